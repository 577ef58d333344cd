#pragma once

#include "render/LienzoPintor.h"

#include <QDateTime>
#include <QPrinter>
#include <QString>
#include <memory>

namespace qor {

class ArchivoAtomico;

namespace pdf {
class EscritorPdf;
} // namespace pdf

// A printer: an installed printer queue, or a PDF file. Twip (0, 0) is the
// corner of the paper. The job starts with the first drawing operation and is
// sent by EndDoc.
//
// Both kinds draw a PDF with our own writer, text measured by the canvas and
// placed by the writer alike: a file is put in place only once it is complete
// and every write of it succeeded; a queue's job goes to the spooler by
// EndDoc, and a job the spooler refuses is an error, never a silent loss.
class LienzoImpresora : public LienzoPintor {
public:
    // Where a PDF printer writes: one given file, or a new file per job in a
    // folder ("Documento yyyyMMdd-hhmmss.pdf", never over an existing one).
    enum class SalidaPdf { Archivo, Carpeta };

    // The installed printer queue of that name.
    explicit LienzoImpresora(const QString& nombreCola);
    LienzoImpresora(SalidaPdf salida, const QString& ruta);
    // A job left unfinished is dropped: no file is replaced, nothing is sent.
    ~LienzoImpresora() override;

    bool EsImpresora() const override { return true; }
    // The queue's name; empty for a PDF printer.
    QString DeviceName() const { return pdf_ ? QString() : nombreCola_; }
    bool EsPdf() const { return pdf_; }
    // The file of the last job a PDF printer finished; before that, the file
    // it writes (empty for a folder).
    QString ArchivoPdf() const { return archivoPdf_; }
    // Where a PDF printer writes: its file, or the folder of its files.
    QString DestinoPdf() const { return rutaPdf_; }

    // The paper, in twips. Setting a side gives a custom paper size; a side
    // that PDF cannot hold (3 to 14,400 points) is an invalid argument.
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
    bool EnTrabajo() const { return escritor_ != nullptr; }

    // An entry of the job's outline, opening page `pagina` (from 1, a page
    // already drawn) under the entry `padre` returned before (0: the top).
    // Returns the entry's number, or 0 when no job is in progress.
    int Marcador(const QString& titulo, int pagina, int padre = 0);

    // For the settings of print dialogs (copies, duplex, colour).
    QPrinter& ImpresoraQt() { return impresora_; }

protected:
    void PintarTexto(const QFont& fuente, double ascenso, QStringView linea, QPointF origen, double dy, double grados,
                     const QColor& color) override;
    void PintarLinea(QPointF a, QPointF b, const Trazo& trazo) override;
    void PintarElipse(const QRectF& caja, const Trazo& trazo) override;
    void PintarArco(const QRectF& caja, double inicioGrados, double barridoGrados, const Trazo& trazo) override;
    void PintarImagen(const QImage& imagen, const QRectF& destino, bool espejoX, bool espejoY) override;

    QPaintDevice* Dispositivo() override { return nullptr; }
    QSizeF AreaPixeles() const override;
    double DpiX() const override { return resolucion_; }
    double DpiY() const override { return resolucion_; }
    void AntesDeIniciar() override;
    [[noreturn]] void NoSePudoIniciar() override;

private:
    void Preparar();
    // The writer of the job, which starts with the first page.
    pdf::EscritorPdf& Escritor();
    void EmpezarPagina();
    // Runs a writer operation; a write the file refused ends the job with the
    // file's error (a full disk is 61).
    template <class F> void Escribir(F&& f);
    double Puntos(double pixeles) const { return pixeles * 72.0 / resolucion_; }
    void CambiarPapel(double ancho, double alto);
    void Descartar();
    QString QueSeEscribe() const;
    [[noreturn]] void FalloDeEscritura();
    void GuardarPdf();

    QPrinter impresora_;
    QString nombreCola_;
    bool pdf_ = false;
    SalidaPdf salida_ = SalidaPdf::Archivo;
    QString rutaPdf_; // the file or the folder
    QString archivoPdf_; // see ArchivoPdf
    QDateTime inicioTrabajo_;
    // The job in progress: the file it writes and the PDF writer on it.
    std::unique_ptr<ArchivoAtomico> archivo_;
    std::unique_ptr<pdf::EscritorPdf> escritor_;
    // The printer's resolution: asking the printer costs a lookup a call.
    double resolucion_ = 1200;
};

} // namespace qor
