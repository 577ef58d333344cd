#include "render/LienzoImagen.h"

#include "runtime/ArchivoAtomico.h"
#include "runtime/Error.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qor {

namespace {
// Large enough for any page at any zoom the preview offers (an A4 page at
// 800 % and 96 dpi is 57 million pixels), small enough that a wrong unit
// cannot ask for gigabytes.
constexpr int kMaxLado = 32767;
constexpr qint64 kMaxPixeles = 64LL * 1024 * 1024;

int Acotar(int pixeles)
{
    return std::clamp(pixeles, 1, kMaxLado);
}

// A picture over the budget is refused, not silently cut.
QImage Nueva(int ancho, int alto)
{
    ancho = Acotar(ancho);
    alto = Acotar(alto);
    if (qint64(ancho) * alto > kMaxPixeles)
        Lanzar(ErrMemoria, QStringLiteral("Una imagen de %1 × %2 píxeles es demasiado grande").arg(ancho).arg(alto));
    return QImage(ancho, alto, QImage::Format_RGB32);
}

// Screen resolutions lie between these; anything else is a wrong value.
double Dpi(double dpi)
{
    return std::isfinite(dpi) && dpi >= 1 && dpi <= 9600 ? dpi : 96;
}
} // namespace

LienzoImagen::LienzoImagen(int anchoPixeles, int altoPixeles, double dpi)
    : dpi_(Dpi(dpi))
    , imagen_(Nueva(anchoPixeles, altoPixeles))
{
    imagen_.fill(Qt::white);
    const int ppm = int(std::lround(dpi_ / 0.0254));
    imagen_.setDotsPerMeterX(ppm);
    imagen_.setDotsPerMeterY(ppm);
    IniciarEscala();
}

LienzoImagen::~LienzoImagen()
{
    TerminarPintor();
}

void LienzoImagen::NoSePudoIniciar()
{
    Lanzar(ErrArgumentoInvalido, QStringLiteral("No se puede dibujar en la imagen"));
}

void LienzoImagen::setContainerScaleMode(int32_t modo)
{
    if (modo != vbTwips && modo != vbPoints && modo != vbPixels)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("ScaleMode %1 no es válido para el contenedor").arg(modo));
    modoContenedor_ = modo;
}

double LienzoImagen::UnidadContenedor() const
{
    switch (modoContenedor_) {
    case vbPoints:
        return 72.0 / dpi_;
    case vbPixels:
        return 1;
    default:
        return 1440.0 / dpi_;
    }
}

int LienzoImagen::APixeles(double medida) const
{
    const double px = medida / UnidadContenedor();
    if (!(px >= 1))
        return 1;
    return px >= kMaxPixeles ? kMaxPixeles : int(std::lround(px));
}

double LienzoImagen::Width() const
{
    return imagen_.width() * UnidadContenedor();
}

double LienzoImagen::Height() const
{
    return imagen_.height() * UnidadContenedor();
}

void LienzoImagen::setWidth(double ancho)
{
    Redimensionar(APixeles(ancho), imagen_.height());
}

void LienzoImagen::setHeight(double alto)
{
    Redimensionar(imagen_.width(), APixeles(alto));
}

void LienzoImagen::Redimensionar(int anchoPixeles, int altoPixeles)
{
    anchoPixeles = Acotar(anchoPixeles);
    altoPixeles = Acotar(altoPixeles);
    if (anchoPixeles == imagen_.width() && altoPixeles == imagen_.height())
        return;
    QImage nueva = Nueva(anchoPixeles, altoPixeles);
    TerminarPintor();
    nueva.setDotsPerMeterX(imagen_.dotsPerMeterX());
    nueva.setDotsPerMeterY(imagen_.dotsPerMeterY());
    nueva.fill(Qt::white);
    {
        QPainter p(&nueva);
        p.drawImage(0, 0, imagen_);
    }
    imagen_ = std::move(nueva);
}

void LienzoImagen::Cls()
{
    TerminarPintor();
    imagen_.fill(Qt::white);
    setCurrentX(0);
    setCurrentY(0);
}

const QImage& LienzoImagen::Imagen()
{
    // A copy taken while the painter is active would keep changing with it.
    TerminarPintor();
    return imagen_;
}

void LienzoImagen::GuardarPng(const QString& ruta)
{
    const QString que = QStringLiteral("la imagen «%1»").arg(QDir::toNativeSeparators(ruta));
    // Encoded in memory first: Qt's PNG writer leaks when a write fails.
    QByteArray png;
    QBuffer bufer(&png);
    bufer.open(QIODevice::WriteOnly);
    if (!Imagen().save(&bufer, "PNG"))
        Lanzar(ErrMemoria, QStringLiteral("Memoria insuficiente para guardar %1").arg(que));
    const QFileInfo info(ruta);
    ArchivoAtomico archivo;
    if (!archivo.Crear(info.absolutePath(), info.fileName()))
        Lanzar(ErrRutaArchivo, QStringLiteral("Error de acceso a la ruta o el archivo: no se pudo crear %1").arg(que));
    archivo.write(png);
    archivo.Reemplazar(ruta, que);
}

} // namespace qor
