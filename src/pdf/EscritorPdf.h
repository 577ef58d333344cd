#pragma once

#include "pdf/CaraFuente.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace qor::pdf {

// Writes a PDF 1.7 file to a device as it goes: each page is compressed and
// written when it ends, so memory does not grow with the page count. What
// stays until Terminar is the glyphs each font used, the page object
// numbers, the images written so far and the outline.
//
// Coordinates are in points from the page's top-left corner, y downwards.
// Fonts are embedded as subsets (Type0 / CIDFontType2, or CIDFontType0 for
// CFF outlines) with a ToUnicode map, so the text can be copied and searched.
//
// Errors are qor::Error: calls out of order and bad arguments are
// ErrArgumentoInvalido (5) and change nothing. A write the device refuses is
// ErrES (57) at the call that hands it the bytes (bytes are gathered in
// blocks, so at the latest in Terminar, which also flushes a QFileDevice);
// after it every call is ErrES again and the file is to be thrown away.
// Destroyed without Terminar, the writer writes nothing more: the device
// holds an incomplete file.
class EscritorPdf {
public:
    // The device must be open for writing.
    explicit EscritorPdf(QIODevice& salida);
    ~EscritorPdf();
    EscritorPdf(const EscritorPdf&) = delete;
    EscritorPdf& operator=(const EscritorPdf&) = delete;

    // The document information dictionary; the creation date is when the
    // writer was made unless given.
    void Info(const QString& titulo, const QString& productor = QStringLiteral("QorReport"),
              const QDateTime& creado = {});

    // An outline entry opening page `pagina` (from 1, a page already begun)
    // at height y from the top, or the whole page when y is negative. Entries
    // nest under `padre`, a number an earlier call returned, or 0 for the top
    // level. Returns the entry's number.
    int Marcador(const QString& titulo, int pagina, int padre = 0, double y = -1);

    // Page sizes from 3 to 14400 pt.
    void EmpezarPagina(double anchoPt, double altoPt);
    void TerminarPagina();
    int Paginas() const;

    // A text whose baseline starts at (x, y), turned anguloDecimas tenths of
    // a degree counterclockwise about that point. It ends at
    // x + cara->Medir(texto, tamanoPt) along the baseline. A face whose
    // licence refuses embedding is ErrArgumentoInvalido, naming the font.
    void Texto(const std::shared_ptr<CaraFuente>& cara, double tamanoPt, double x, double y, QStringView texto,
               QRgb color = qRgb(0, 0, 0), int anguloDecimas = 0);

    // Lines of anchoPt (0: the thinnest the device shows); guiones alternates
    // dash and gap lengths in points, empty for a solid line.
    void Linea(double x1, double y1, double x2, double y2, double anchoPt, const std::vector<double>& guiones = {},
               QRgb color = qRgb(0, 0, 0));
    // An arc counterclockwise on the page from inicioRad to finRad (radians
    // from the positive x axis); equal angles draw the whole circle.
    void Arco(double cx, double cy, double radio, double inicioRad, double finRad, double anchoPt,
              QRgb color = qRgb(0, 0, 0), const std::vector<double>& guiones = {});
    // A rectangle with its top-left corner at (x, y), filled and/or stroked.
    void Rectangulo(double x, double y, double ancho, double alto, std::optional<QRgb> relleno,
                    std::optional<QRgb> trazo = {}, double anchoPt = 1, const std::vector<double>& guiones = {});

    // A picture stretched over the rectangle with its top-left corner at
    // (x, y). The same image (same QImage::cacheKey) is written once and
    // drawn again from there on every page; alpha becomes a soft mask. A
    // null image draws nothing.
    void Imagen(const QImage& imagen, double x, double y, double ancho, double alto);
    // A JPEG file's bytes, passed through as they are (DCTDecode); the same
    // bytes are written once. Data that is no JPEG is ErrImagen (481).
    void ImagenJpeg(const QByteArray& jpeg, double x, double y, double ancho, double alto);

    // Ends an open page, writes the fonts, the outline, the information
    // dictionary and the cross-reference table. A document without pages is
    // ErrArgumentoInvalido. Nothing can be added afterwards.
    void Terminar();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace qor::pdf
