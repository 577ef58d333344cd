#pragma once

#include "render/LienzoPintor.h"

#include <QDateTime>
#include <QPrinter>
#include <QString>

namespace qor {

// A printer: an installed printer queue, or a PDF file. Twip (0, 0) is the
// corner of the paper. The job starts with the first drawing operation and is
// sent by EndDoc.
class LienzoImpresora : public LienzoPintor {
public:
    // Where a PDF printer writes: one given file, or a new file per job in a
    // folder ("Documento yyyyMMdd-hhmmss.pdf", never over an existing one).
    enum class SalidaPdf { Archivo, Carpeta };

    // The installed printer queue of that name.
    explicit LienzoImpresora(const QString& nombreCola);
    LienzoImpresora(SalidaPdf salida, const QString& ruta);
    // A PDF job left unfinished is dropped and replaces no file. A queue's
    // job is sent as it stands: Qt cannot take back what it has spooled.
    ~LienzoImpresora() override;

    bool EsImpresora() const override { return true; }
    // The queue's name; empty for a PDF printer.
    QString DeviceName() const { return pdf_ ? QString() : nombreCola_; }
    bool EsPdf() const { return pdf_; }
    // The file of the last job a PDF printer finished; before that, the file
    // it writes (empty for a folder).
    QString ArchivoPdf() const { return archivoPdf_; }

    // The paper, in twips. Setting a side gives a custom paper size.
    double Width() const override;
    double Height() const override;
    void setWidth(double ancho) override;
    void setHeight(double alto) override;
    double TwipsPerPixelY() const override;

    int32_t Copies() const override;
    void setCopies(int32_t copias);
    // The job title the spooler shows.
    void setTitulo(const QString& titulo) { impresora_.setDocName(titulo); }

    void Cls() override { }
    void NewPage() override;
    void EndDoc() override;
    // Whether a job is in progress.
    bool EnTrabajo() const { return PintorActivo(); }

    // For the settings of print dialogs (duplex, colour, ...).
    QPrinter& ImpresoraQt() { return impresora_; }

protected:
    QPaintDevice* Dispositivo() override { return &impresora_; }
    QSizeF AreaPixeles() const override;
    double DpiX() const override { return impresora_.resolution(); }
    double DpiY() const override { return impresora_.resolution(); }
    void AntesDeIniciar() override;
    [[noreturn]] void NoSePudoIniciar() override;

private:
    void Preparar();
    void CambiarPapel(double ancho, double alto);
    void BorrarTemporal();

    QPrinter impresora_;
    QString nombreCola_;
    bool pdf_ = false;
    SalidaPdf salida_ = SalidaPdf::Archivo;
    QString rutaPdf_; // the file or the folder
    QString archivoPdf_; // see ArchivoPdf
    QString temporal_; // the file the job in progress writes
    QDateTime inicioTrabajo_;
};

} // namespace qor
