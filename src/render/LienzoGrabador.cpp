/*
 * Keeps a canvas's state in plain members and turns state changes and drawing calls into lines of
 * text instead of pixels. Calls store their values and hand a formatted line to Anotar, the one
 * place that adds to the log. Print, Line and Cls also move the current position, writing x_ and
 * y_ directly so that no extra setCurrentX or setCurrentY lines appear. Text measures need only
 * the lines of the text and the font size.
 */
#include "render/LienzoGrabador.h"

#include <algorithm>

namespace qor {

namespace {

// Fifteen significant digits without trailing zeros keep the log readable: 100.0 gives "100" and
// 0.1 gives "0.1", where 17 digits would show the binary rounding error.
QString N(double v)
{
    return QString::number(v, 'g', 15);
}

// Windows line breaks become single ones first, so no stray "\r" counts towards a width. Empty
// text still gives one empty line, and a trailing break adds another.
QStringList Lineas(const QString& texto)
{
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(u'\n');
}

} // namespace

LienzoGrabador::LienzoGrabador(bool impresora, double twipsPorPixel)
    : impresora_(impresora)
    , twipsPorPixel_(twipsPorPixel)
{
}

void LienzoGrabador::Anotar(const QString& linea)
{
    // With recording off only the log stands still; the callers update their state either way.
    if (grabar_)
        registro_.append(linea);
}

void LienzoGrabador::setScaleMode(int32_t modo)
{
    scaleMode_ = modo;
    if (modo == vbTwips) { // the model keeps no border: the drawable area is the outer size
        scaleWidth_ = width_;
        scaleHeight_ = height_;
    }
    Anotar(QStringLiteral("setScaleMode(%1)").arg(modo));
}

void LienzoGrabador::Scale(double x1, double y1, double x2, double y2)
{
    scaleMode_ = vbUser;
    // The extents are signed differences: Scale(0, 100, 50, 0) leaves a ScaleHeight of -100.
    scaleWidth_ = x2 - x1;
    scaleHeight_ = y2 - y1;
    Anotar(QStringLiteral("Scale(%1,%2,%3,%4)").arg(N(x1), N(y1), N(x2), N(y2)));
}

void LienzoGrabador::setWidth(double ancho)
{
    width_ = ancho;
    if (scaleMode_ == vbTwips)
        scaleWidth_ = ancho;
    Anotar(QStringLiteral("setWidth(%1)").arg(N(ancho)));
}

void LienzoGrabador::setHeight(double alto)
{
    height_ = alto;
    if (scaleMode_ == vbTwips)
        scaleHeight_ = alto;
    Anotar(QStringLiteral("setHeight(%1)").arg(N(alto)));
}

void LienzoGrabador::setCurrentX(double x)
{
    x_ = x;
    Anotar(QStringLiteral("setCurrentX(%1)").arg(N(x)));
}

void LienzoGrabador::setCurrentY(double y)
{
    y_ = y;
    Anotar(QStringLiteral("setCurrentY(%1)").arg(N(y)));
}

void LienzoGrabador::setFontName(const QString& nombre)
{
    fontName_ = nombre;
    Anotar(QStringLiteral("setFontName(%1)").arg(nombre));
}

void LienzoGrabador::setFontBold(bool negrita)
{
    bold_ = negrita;
    Anotar(QStringLiteral("setFontBold(%1)").arg(negrita ? 1 : 0));
}

void LienzoGrabador::setFontItalic(bool cursiva)
{
    italic_ = cursiva;
    Anotar(QStringLiteral("setFontItalic(%1)").arg(cursiva ? 1 : 0));
}

void LienzoGrabador::setFontSize(double puntos)
{
    fontSize_ = puntos;
    Anotar(QStringLiteral("setFontSize(%1)").arg(N(puntos)));
}

void LienzoGrabador::setForeColor(int32_t color)
{
    foreColor_ = color;
    Anotar(QStringLiteral("setForeColor(%1)").arg(color));
}

void LienzoGrabador::setDrawWidth(int32_t ancho)
{
    drawWidth_ = ancho;
    Anotar(QStringLiteral("setDrawWidth(%1)").arg(ancho));
}

void LienzoGrabador::setDrawStyle(int32_t estilo)
{
    drawStyle_ = estilo;
    Anotar(QStringLiteral("setDrawStyle(%1)").arg(estilo));
}

void LienzoGrabador::Print(QStringView texto)
{
    const QString t = texto.toString();
    Anotar(QStringLiteral("Print(%1)").arg(t));
    x_ = 0;
    // Two lines at size 10 move the position down by 2 × 10 × 20 = 400.
    y_ += TextHeight(t);
}

void LienzoGrabador::PrintRotado(const QString& texto, double x, double y, int32_t decimas)
{
    Anotar(QStringLiteral("PrintRotado(%1,%2,%3,%4)").arg(texto, N(x), N(y)).arg(decimas));
}

double LienzoGrabador::TextWidth(const QString& texto)
{
    // The longest line decides: "Hola" at size 10 is 4 × 10 × 10 = 400 wide. size() counts UTF-16
    // units, so a character stored as a surrogate pair counts twice.
    qsizetype mayor = 0;
    for (const QString& l : Lineas(texto))
        mayor = std::max(mayor, l.size());
    return static_cast<double>(mayor) * fontSize_ * 10;
}

double LienzoGrabador::TextHeight(const QString& texto)
{
    return static_cast<double>(Lineas(texto).size()) * fontSize_ * 20;
}

void LienzoGrabador::Line(double x1, double y1, double x2, double y2)
{
    Anotar(QStringLiteral("Line(%1,%2,%3,%4)").arg(N(x1), N(y1), N(x2), N(y2)));
    // Drawing a line moves the position to its second point; Circle and PaintPicture leave it
    // alone.
    x_ = x2;
    y_ = y2;
}

void LienzoGrabador::Circle(double x, double y, double radio, double inicio, double fin)
{
    Anotar(QStringLiteral("Circle(%1,%2,%3,%4,%5)").arg(N(x), N(y), N(radio), N(inicio), N(fin)));
}

void LienzoGrabador::PaintPicture(const QImage& imagen, double x, double y, double ancho, double alto)
{
    // The log holds the image's size but not its pixels, so two images of equal size at the same
    // place give the same line.
    Anotar(QStringLiteral("PaintPicture(%1x%2,%3,%4,%5,%6)")
               .arg(imagen.width())
               .arg(imagen.height())
               .arg(N(x), N(y), N(ancho), N(alto)));
}

void LienzoGrabador::Cls()
{
    x_ = 0;
    y_ = 0;
    Anotar(QStringLiteral("Cls"));
}

void LienzoGrabador::setContainerScaleMode(int32_t modo)
{
    containerScaleMode_ = modo;
    Anotar(QStringLiteral("setContainerScaleMode(%1)").arg(modo));
}

void LienzoGrabador::NewPage()
{
    Anotar(QStringLiteral("NewPage"));
}

void LienzoGrabador::EndDoc()
{
    Anotar(QStringLiteral("EndDoc"));
}

} // namespace qor
