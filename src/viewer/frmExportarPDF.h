#pragma once

#include "render/Impresoras.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace qor {

class cDocumento;
class Lienzo;

// The PDF export dialog. The preview sets ObjDoc and ImpresoraVP, then calls
// Cargar (or lets the first show do it) and runs it modally.
//
// Loading looks for the "PDFCreator" printer queue and, when there is one,
// makes it the application's current printer with the preview's paper; the
// printer that was current before is put back when the dialog closes, so
// later printing keeps its own settings (copies). "Generar" writes the PDF
// itself (ExportarPdf): it needs no virtual printer and stays enabled
// without one.
//
// Object names, for tests: txtFilename, cmdExaminar, OkButton ("Generar"),
// CancelButton ("Cerrar"), txtStatus.
class frmExportarPDF : public QDialog {
public:
    explicit frmExportarPDF(QWidget* parent = nullptr);
    ~frmExportarPDF() override;

    std::shared_ptr<cDocumento> ObjDoc;
    std::shared_ptr<Lienzo> ImpresoraVP;

    // The installed printers; tests put a list of their own.
    std::function<std::vector<InfoImpresora>()> ListaImpresoras = &Printers;

    // The load step. A missing ObjDoc is error 91; so is a missing
    // ImpresoraVP when the PDF printer is found.
    void Cargar();

    // Position (from 0) of the first installed printer whose device name
    // equals `nombre` without regard to case; -1 when there is none.
    static int32_t BuscarImpresora(const QString& nombre);
    static int32_t BuscarImpresora(const QString& nombre, const std::vector<InfoImpresora>& impresoras);

    // "" for a path of spaces only; otherwise the path without its leading
    // and trailing spaces (written back into `ruta`) ending in a separator
    // ("/" is appended unless it ends with "/" or "\").
    static QString CompletePath(QString& ruta);

    // Appends "<time>: <texto>" as a new line of the log (time in the
    // system's format) and puts the caret at its end.
    void AgregarEstado(const QString& texto);

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Examinar();
    void Generar();
    void RestaurarImpresora();

    QPlainTextEdit* txtFilename_;
    QPushButton* cmdExaminar_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPlainTextEdit* txtStatus_;

    bool cargado_ = false;
    // The current printer before loading replaced it; put back on close.
    bool impresoraCambiada_ = false;
    std::shared_ptr<LienzoImpresora> impresoraAnterior_;
};

// Writes every page of the document to `archivo` as a PDF on the paper of
// `impresoraVP`. The file is put in place only once complete; a failure is
// a numbered error and leaves no file. `estado` is told of the start, the
// page count and the end.
void ExportarPdf(cDocumento& documento, Lienzo& impresoraVP, const QString& archivo,
                 const std::function<void(const QString&)>& estado = {});

// "Enviar...": exports the document to a PDF in a new temporary folder and
// opens the desktop's mail composer with it attached (xdg-email, from
// xdg-utils). Without xdg-email, or when the export fails, the user is told
// through the interaction service. Returns whether the composer started.
// The PDF stays behind for the composer, which reads it later.
bool EnviarPorCorreo(cDocumento& documento, Lienzo& impresoraVP);

} // namespace qor
