#include "render/LienzoPintor.h"

#include "runtime/Error.h"

#include <QColor>
#include <QHashFunctions>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace qor {

namespace {

constexpr double kDosPi = 2 * std::numbers::pi;
// Fonts of a long preview session (every zoom is a new size) stay bounded.
constexpr size_t kMaxFuentes = 256;

QColor ColorDe(int32_t bgr)
{
    const auto v = static_cast<uint32_t>(bgr);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Calls f(line) for every line of the text; "\r\n", "\n" and "\r" each end a line.
template <class F> void PorLinea(const QString& texto, F&& f)
{
    const qsizetype n = texto.size();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto[i];
        if (c != u'\n' && c != u'\r')
            continue;
        f(texto.mid(inicio, i - inicio));
        if (c == u'\r' && i + 1 < n && texto[i + 1] == u'\n')
            ++i;
        inicio = i + 1;
    }
    f(inicio == 0 ? texto : texto.mid(inicio));
}

int Lineas(const QString& texto)
{
    int lineas = 1;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto[i];
        if (c == u'\r' && i + 1 < n && texto[i + 1] == u'\n')
            ++i;
        if (c == u'\n' || c == u'\r')
            ++lineas;
    }
    return lineas;
}

// Dash patterns in 1/96 inch, as the platform drew them on screen; on paper
// they keep their length instead of shrinking to device pixels.
QList<qreal> Patron(int32_t estilo)
{
    switch (estilo) {
    case vbDash:
        return {18, 6};
    case vbDot:
        return {3, 3};
    case vbDashDot:
        return {9, 6, 3, 6};
    case vbDashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

} // namespace

size_t LienzoPintor::HashFuente::operator()(const ClaveFuente& c) const noexcept
{
    return qHashMulti(0, c.nombre, c.negrita, c.cursiva, c.veintavos);
}

LienzoPintor::LienzoPintor()
{
    fuente_.nombre = QStringLiteral("Arial");
}

LienzoPintor::~LienzoPintor() = default;

void LienzoPintor::FactoresDeModo()
{
    origenX_ = origenY_ = 0;
    switch (modo_) {
    case vbTwips:
        factorX_ = DpiX() / 1440.0;
        factorY_ = DpiY() / 1440.0;
        break;
    case vbPoints:
        factorX_ = DpiX() / 72.0;
        factorY_ = DpiY() / 72.0;
        break;
    case vbPixels:
        factorX_ = factorY_ = 1;
        break;
    default:
        break;
    }
}

void LienzoPintor::setScaleMode(int32_t modo)
{
    if (modo < vbUser || modo > vbPixels)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("ScaleMode %1 no es válido").arg(modo));
    modo_ = modo;
    // User mode keeps the coordinate system in effect.
    if (modo != vbUser)
        FactoresDeModo();
}

void LienzoPintor::Scale(double x1, double y1, double x2, double y2)
{
    if (!(x1 != x2) || !(y1 != y2) || !std::isfinite(x2 - x1) || !std::isfinite(y2 - y1))
        Lanzar(ErrArgumentoInvalido, QStringLiteral("La escala necesita un ancho y un alto distintos de cero"));
    const QSizeF area = AreaPixeles();
    modo_ = vbUser;
    origenX_ = x1;
    origenY_ = y1;
    factorX_ = area.width() / (x2 - x1);
    factorY_ = area.height() / (y2 - y1);
}

double LienzoPintor::ScaleWidth() const
{
    return AreaPixeles().width() / factorX_;
}

double LienzoPintor::ScaleHeight() const
{
    return AreaPixeles().height() / factorY_;
}

void LienzoPintor::setFontName(const QString& nombre)
{
    if (nombre != fuente_.nombre) {
        fuente_.nombre = nombre;
        CambioDeFuente();
    }
}

void LienzoPintor::setFontBold(bool negrita)
{
    if (negrita != fuente_.negrita) {
        fuente_.negrita = negrita;
        CambioDeFuente();
    }
}

void LienzoPintor::setFontItalic(bool cursiva)
{
    if (cursiva != fuente_.cursiva) {
        fuente_.cursiva = cursiva;
        CambioDeFuente();
    }
}

void LienzoPintor::setFontSize(double puntos)
{
    // Twentieths of a point are the twips the font is sized in; a zoomed-out
    // preview may ask for less than that, and a font needs at least one.
    const double v = puntos * 20;
    const int veintavos = !(v >= 1) ? 1 : v > 20000 ? 20000 : int(std::lround(v));
    if (veintavos != fuente_.veintavos) {
        fuente_.veintavos = veintavos;
        CambioDeFuente();
    }
}

void LienzoPintor::setDrawStyle(int32_t estilo)
{
    if (estilo < vbSolid || estilo > vbInsideSolid)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("DrawStyle %1 no es válido").arg(estilo));
    estilo_ = estilo;
}

const LienzoPintor::FuenteMedida& LienzoPintor::Fuente()
{
    if (medida_)
        return *medida_;
    auto it = fuentes_.find(fuente_);
    if (it == fuentes_.end()) {
        if (fuentes_.size() >= kMaxFuentes) {
            fuentes_.clear();
            fuenteEnPintor_ = nullptr;
        }
        QFont f;
        f.setFamily(fuente_.nombre);
        f.setPixelSize(fuente_.veintavos);
        f.setBold(fuente_.negrita);
        f.setItalic(fuente_.cursiva);
        // Unhinted outlines: advances scale linearly with the size.
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setStyleStrategy(QFont::ForceOutline);
        auto m = std::unique_ptr<FuenteMedida>(new FuenteMedida {f, QFontMetricsF(f), 0, 0});
        m->ascenso = m->metricas.ascent();
        m->linea = m->metricas.lineSpacing();
        it = fuentes_.emplace(fuente_, std::move(m)).first;
    }
    medida_ = it->second.get();
    return *medida_;
}

QPainter& LienzoPintor::Pintor()
{
    if (!pintor_.isActive()) {
        AntesDeIniciar();
        if (!pintor_.begin(Dispositivo()))
            NoSePudoIniciar();
        fuenteEnPintor_ = nullptr;
    }
    return pintor_;
}

bool LienzoPintor::TerminarPintor()
{
    fuenteEnPintor_ = nullptr;
    return pintor_.isActive() ? pintor_.end() : true;
}

void LienzoPintor::AplicarFuente(QPainter& p, const FuenteMedida& f)
{
    if (fuenteEnPintor_ != &f) {
        p.setFont(f.fuente);
        fuenteEnPintor_ = &f;
    }
    p.setPen(ColorDe(colorTinta_));
}

void LienzoPintor::AplicarPluma(QPainter& p)
{
    p.setTransform(QTransform());
    p.setBrush(Qt::NoBrush);
    if (estilo_ == vbInvisible) {
        p.setPen(Qt::NoPen);
        return;
    }
    const double ancho = anchoLinea_;
    QPen pluma(ColorDe(colorTinta_), ancho);
    const QList<qreal> patron = Patron(estilo_);
    if (patron.isEmpty()) {
        pluma.setCapStyle(Qt::RoundCap);
        pluma.setJoinStyle(Qt::RoundJoin);
    } else {
        // Qt counts dashes in pen widths; a wide pen stretches its pattern.
        const double unidad = std::max(ancho, std::max(1.0, DpiX() / 96.0));
        QList<qreal> enAnchos;
        enAnchos.reserve(patron.size());
        for (qreal v : patron)
            enAnchos.append(v * unidad / ancho);
        pluma.setDashPattern(enAnchos);
        pluma.setCapStyle(Qt::FlatCap);
    }
    p.setPen(pluma);
}

void LienzoPintor::DibujarLineaTexto(QPainter& p, const FuenteMedida& f, const QString& linea, double x, double y)
{
    if (linea.isEmpty())
        return;
    p.setTransform(QTransform(DpiX() / 1440.0, 0, 0, DpiY() / 1440.0, x, y));
    p.drawText(QPointF(0, f.ascenso), linea);
}

void LienzoPintor::Print(const QString& texto)
{
    const FuenteMedida& f = Fuente();
    QPainter& p = Pintor();
    AplicarFuente(p, f);
    const double alto = TwipsAPixelesY(f.linea);
    PorLinea(texto, [&](const QString& linea) {
        DibujarLineaTexto(p, f, linea, posX_, posY_);
        posX_ = 0; // the left edge of the scale
        posY_ += alto;
    });
}

void LienzoPintor::PrintRotado(const QString& texto, double x, double y, int32_t decimas)
{
    const FuenteMedida& f = Fuente();
    QPainter& p = Pintor();
    p.save();
    p.setFont(f.fuente);
    p.setPen(ColorDe(colorTinta_));
    // Twips of the text are rotated first and taken to device pixels last, so
    // the text keeps its shape on a device whose pixels are not square.
    p.setTransform(QTransform::fromTranslate(PixelesX(x), PixelesY(y)));
    p.scale(DpiX() / 1440.0, DpiY() / 1440.0);
    p.rotate(-decimas / 10.0); // Qt turns clockwise on a y-down page
    double dy = 0;
    PorLinea(texto, [&](const QString& linea) {
        if (!linea.isEmpty())
            p.drawText(QPointF(0, dy + f.ascenso), linea);
        dy += f.linea;
    });
    p.restore();
    fuenteEnPintor_ = nullptr; // restore() may have put another font back
}

double LienzoPintor::TextWidth(const QString& texto)
{
    const FuenteMedida& f = Fuente();
    double ancho = 0;
    PorLinea(texto, [&](const QString& linea) {
        if (!linea.isEmpty())
            ancho = std::max(ancho, f.metricas.horizontalAdvance(linea));
    });
    return TwipsAPixelesX(ancho) / std::abs(factorX_);
}

double LienzoPintor::TextHeight(const QString& texto)
{
    const FuenteMedida& f = Fuente();
    return TwipsAPixelesY(Lineas(texto) * f.linea) / std::abs(factorY_);
}

void LienzoPintor::Line(double x1, double y1, double x2, double y2)
{
    QPainter& p = Pintor();
    const QPointF a(PixelesX(x1), PixelesY(y1));
    const QPointF b(PixelesX(x2), PixelesY(y2));
    if (estilo_ != vbInvisible) {
        AplicarPluma(p);
        p.drawLine(a, b);
    }
    posX_ = b.x();
    posY_ = b.y();
}

void LienzoPintor::Circle(double x, double y, double radio, double inicio, double fin)
{
    QPainter& p = Pintor();
    const QPointF centro(PixelesX(x), PixelesY(y));
    // The radius is in horizontal units; the circle stays round on the device.
    const double rx = std::abs(radio * factorX_);
    const double ry = rx * DpiY() / DpiX();
    posX_ = centro.x();
    posY_ = centro.y();
    if (estilo_ == vbInvisible || !(rx > 0) || !std::isfinite(rx))
        return;
    AplicarPluma(p);
    const QRectF caja(centro.x() - rx, centro.y() - ry, 2 * rx, 2 * ry);

    // The sign of an angle only asked the platform for a radius line.
    double a = std::abs(inicio), b = std::abs(fin);
    if (!std::isfinite(a) || !std::isfinite(b))
        return;
    if (a > kDosPi)
        a = std::fmod(a, kDosPi);
    if (b > kDosPi)
        b = std::fmod(b, kDosPi);
    double barrido = b - a;
    if (barrido < 0)
        barrido += kDosPi; // the arc crosses three o'clock
    if (barrido == 0 || barrido >= kDosPi) {
        p.drawEllipse(caja);
        return;
    }
    const double grados = 180.0 / std::numbers::pi;
    QPainterPath arco;
    arco.arcMoveTo(caja, a * grados);
    arco.arcTo(caja, a * grados, barrido * grados);
    p.drawPath(arco);
}

void LienzoPintor::PaintPicture(const QImage& imagen, double x, double y, double ancho, double alto)
{
    if (imagen.isNull())
        return;
    QPainter& p = Pintor();
    const double x0 = PixelesX(x), y0 = PixelesY(y);
    const double x1 = PixelesX(x + ancho), y1 = PixelesY(y + alto);
    if (x0 == x1 || y0 == y1)
        return;
    p.setTransform(QTransform());
    const QRectF destino = QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized();
    // Enlarged pixels stay sharp blocks, as a stretched blit leaves them;
    // a reduced picture (a zoomed-out preview) is smoothed instead of thinned.
    p.setRenderHint(QPainter::SmoothPixmapTransform,
                    destino.width() < imagen.width() || destino.height() < imagen.height());
    // A negative extent mirrors the picture, as a stretched blit does.
    if (x1 < x0 || y1 < y0)
        p.drawImage(destino, imagen.mirrored(x1 < x0, y1 < y0));
    else
        p.drawImage(destino, imagen);
}

} // namespace qor
