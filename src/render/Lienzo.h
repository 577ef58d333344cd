#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

namespace qor {

// Line patterns of DrawStyle.
enum EstiloLinea : int32_t {
    vbSolid = 0,
    vbDash = 1,
    vbDot = 2,
    vbDashDot = 3,
    vbDashDotDot = 4,
    vbInvisible = 5,
    vbInsideSolid = 6,
};

// Units of ScaleMode.
enum ModoEscala : int32_t {
    vbUser = 0, // set by Scale
    vbTwips = 1, // 1440 per inch, origin at the top-left corner
    vbPoints = 2, // 20 twips
    vbPixels = 3, // device pixels
};

// A drawing surface: a printer page or a picture. Coordinates are in the
// canvas's current units (twips unless ScaleMode or Scale say otherwise),
// origin top-left, y downwards. Colours are 0x00BBGGRR, as hosts write them.
//
// Text is laid out in resolution-independent metrics: a text measured on one
// canvas has the same width, in twips, on every other canvas and at every
// resolution, so what is fitted on the screen fits on paper.
class Lienzo {
public:
    virtual ~Lienzo() = default;

    virtual bool EsImpresora() const = 0;

    // --- coordinate system -------------------------------------------------
    virtual int32_t ScaleMode() const = 0;
    virtual void setScaleMode(int32_t modo) = 0;
    // A user coordinate system: (x1, y1) is the top-left corner of the
    // drawable area, (x2, y2) its bottom-right corner. ScaleMode becomes 0.
    virtual void Scale(double x1, double y1, double x2, double y2) = 0;
    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;
    // Outer size: for a printer the paper in twips; for a picture its size in
    // its container's units.
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    virtual void setWidth(double ancho) = 0;
    virtual void setHeight(double alto) = 0;
    // Twips per device pixel, vertically.
    virtual double TwipsPerPixelY() const = 0;

    // --- state -------------------------------------------------------------
    virtual double CurrentX() const = 0;
    virtual double CurrentY() const = 0;
    virtual void setCurrentX(double x) = 0;
    virtual void setCurrentY(double y) = 0;

    virtual QString FontName() const = 0;
    virtual void setFontName(const QString& nombre) = 0;
    virtual bool FontBold() const = 0;
    virtual void setFontBold(bool negrita) = 0;
    virtual bool FontItalic() const = 0;
    virtual void setFontItalic(bool cursiva) = 0;
    // Points; the size read back is the size in effect (kept to 1/20 point).
    virtual double FontSize() const = 0;
    virtual void setFontSize(double puntos) = 0;

    virtual int32_t ForeColor() const = 0;
    virtual void setForeColor(int32_t color) = 0;
    // Device pixels; values below 1 count as 1.
    virtual int32_t DrawWidth() const = 0;
    virtual void setDrawWidth(int32_t ancho) = 0;
    virtual int32_t DrawStyle() const = 0;
    virtual void setDrawStyle(int32_t estilo) = 0;

    // --- output --------------------------------------------------------------
    // Writes the text with the top-left corner of its first character cell at
    // the current position, without background; then the position is at the
    // left edge, one line lower. A line break continues at the left edge.
    // The text is only read during the call.
    virtual void Print(QStringView texto) = 0;
    // Text drawn rotated `decimas` tenths of a degree counter-clockwise about
    // (x, y), the top-left corner of its first character cell. The current
    // position is left where it was.
    virtual void PrintRotado(const QString& texto, double x, double y, int32_t decimas) = 0;
    // In current units; a text of several lines is as wide as its widest line
    // and as high as all of them.
    virtual double TextWidth(const QString& texto) = 0;
    virtual double TextHeight(const QString& texto) = 0;

    virtual void Line(double x1, double y1, double x2, double y2) = 0;
    // Arc counter-clockwise as seen on the page from `inicio` to `fin`
    // (radians, 0 at three o'clock), crossing 0 when fin < inicio.
    virtual void Circle(double x, double y, double radio, double inicio, double fin) = 0;
    virtual void PaintPicture(const QImage& imagen, double x, double y, double ancho, double alto) = 0;

    // --- pictures --------------------------------------------------------------
    // Clears to the background and puts the current position at (0, 0).
    // Printers ignore it.
    virtual void Cls() = 0;
    // Units of the surface that holds a picture, which measure its Width and
    // Height. A printer has no container: twips, and setting it does nothing.
    virtual int32_t ContainerScaleMode() const { return vbTwips; }
    virtual void setContainerScaleMode(int32_t modo) { (void)modo; }

    // --- printers ----------------------------------------------------------------
    // Ends the page and starts the next one; ends the job and sends it.
    // Pictures ignore both.
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual int32_t Copies() const = 0;
};

} // namespace qor
