#include "render/LienzoPintor.h"

#include "pdf/CaraFuente.h"
#include "runtime/Error.h"

#include <QColor>
#include <QHashFunctions>
#include <QPainterPath>
#include <QPen>
#include <QRawFont>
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
template <class F> void PorLinea(QStringView texto, F&& f)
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
    f(texto.mid(inicio));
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
            ++generacionFuentes_;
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

LienzoPintor::Trazo LienzoPintor::TrazoActual() const
{
    Trazo t {ColorDe(colorTinta_), double(anchoLinea_), {}};
    const QList<qreal> patron = Patron(estilo_);
    if (!patron.isEmpty()) {
        // The pattern keeps its length on paper, and a wide pen stretches it.
        const double unidad = std::max(t.ancho, std::max(1.0, DpiX() / 96.0));
        t.patron.reserve(patron.size());
        for (qreal v : patron)
            t.patron.append(v * unidad);
    }
    return t;
}

void LienzoPintor::AplicarPluma(QPainter& p, const Trazo& trazo)
{
    p.setTransform(QTransform());
    p.setBrush(Qt::NoBrush);
    QPen pluma(trazo.color, trazo.ancho);
    if (trazo.patron.isEmpty()) {
        pluma.setCapStyle(Qt::RoundCap);
        pluma.setJoinStyle(Qt::RoundJoin);
    } else {
        // Qt counts dashes in pen widths.
        QList<qreal> enAnchos;
        enAnchos.reserve(trazo.patron.size());
        for (qreal v : trazo.patron)
            enAnchos.append(v / trazo.ancho);
        pluma.setDashPattern(enAnchos);
        pluma.setCapStyle(Qt::FlatCap);
    }
    p.setPen(pluma);
}

void LienzoPintor::PintarTexto(const QFont& fuente, double ascenso, QStringView linea, QPointF origen, double dy,
                               double grados, const QColor& color)
{
    QPainter& p = Pintor();
    if (fuenteEnPintor_ != &fuente) {
        p.setFont(fuente);
        fuenteEnPintor_ = &fuente;
    }
    p.setPen(color);
    // Twips of the text are turned first and taken to device pixels last, so
    // the text keeps its shape on a device whose pixels are not square.
    QTransform t = QTransform::fromTranslate(origen.x(), origen.y());
    t.scale(DpiX() / 1440.0, DpiY() / 1440.0);
    if (grados != 0)
        t.rotate(-grados); // Qt turns clockwise on a y-down page
    p.setTransform(t);
    p.drawText(QPointF(0, dy + ascenso), linea.toString());
}

void LienzoPintor::PintarLinea(QPointF a, QPointF b, const Trazo& trazo)
{
    QPainter& p = Pintor();
    AplicarPluma(p, trazo);
    p.drawLine(a, b);
}

void LienzoPintor::PintarElipse(const QRectF& caja, const Trazo& trazo)
{
    QPainter& p = Pintor();
    AplicarPluma(p, trazo);
    p.drawEllipse(caja);
}

void LienzoPintor::PintarArco(const QRectF& caja, double inicioGrados, double barridoGrados, const Trazo& trazo)
{
    QPainter& p = Pintor();
    AplicarPluma(p, trazo);
    QPainterPath arco;
    arco.arcMoveTo(caja, inicioGrados);
    arco.arcTo(caja, inicioGrados, barridoGrados);
    p.drawPath(arco);
}

void LienzoPintor::PintarImagen(const QImage& imagen, const QRectF& destino, bool espejoX, bool espejoY)
{
    QPainter& p = Pintor();
    p.setTransform(QTransform());
    // Enlarged pixels stay sharp blocks, as a stretched blit leaves them;
    // a reduced picture (a zoomed-out preview) is smoothed instead of thinned.
    p.setRenderHint(QPainter::SmoothPixmapTransform,
                    destino.width() < imagen.width() || destino.height() < imagen.height());
    // A negative extent mirrors the picture, as a stretched blit does.
    if (espejoX || espejoY)
        p.drawImage(destino, imagen.mirrored(espejoX, espejoY));
    else
        p.drawImage(destino, imagen);
}

void LienzoPintor::Print(QStringView texto)
{
    const FuenteMedida& f = Fuente();
    const QColor color = ColorDe(colorTinta_);
    const double alto = TwipsAPixelesY(f.linea);
    PorLinea(texto, [&](QStringView linea) {
        if (!linea.isEmpty())
            PintarTexto(f.fuente, f.ascenso, linea, QPointF(posX_, posY_), 0, 0, color);
        posX_ = 0; // the left edge of the scale
        posY_ += alto;
    });
}

void LienzoPintor::PrintRotado(const QString& texto, double x, double y, int32_t decimas)
{
    const FuenteMedida& f = Fuente();
    const QColor color = ColorDe(colorTinta_);
    const QPointF origen(PixelesX(x), PixelesY(y));
    double dy = 0;
    PorLinea(texto, [&](QStringView linea) {
        if (!linea.isEmpty())
            PintarTexto(f.fuente, f.ascenso, linea, origen, dy, decimas / 10.0, color);
        dy += f.linea;
    });
}

const std::shared_ptr<pdf::CaraFuente>& LienzoPintor::Cara(const QFont& fuente)
{
    if (&fuente == ultimaFuente_ && generacionFuentes_ == generacionUltima_ && ultimaCara_)
        return ultimaCara_;
    const QString clave = fuente.family() + (fuente.bold() ? u'N' : u'n') + (fuente.italic() ? u'C' : u'c');
    auto it = caras_.find(clave);
    if (it == caras_.end()) {
        // The face Qt resolved for the font, so paper shows what the screen does.
        const QRawFont cruda = QRawFont::fromFont(fuente);
        if (!cruda.isValid())
            Lanzar(ErrArgumentoInvalido, QStringLiteral("No se encontró la fuente «%1»").arg(fuente.family()));
        it = caras_.emplace(clave, pdf::CaraFuente::DesdeQRawFont(cruda)).first;
    }
    ultimaFuente_ = &fuente;
    generacionUltima_ = generacionFuentes_;
    ultimaCara_ = it->second;
    return ultimaCara_;
}

double LienzoPintor::TextWidth(const QString& texto)
{
    const FuenteMedida& f = Fuente();
    double ancho = 0;
    PorLinea(texto, [&](QStringView linea) {
        if (!linea.isEmpty())
            ancho = std::max(ancho, Cara(f.fuente)->Medir(linea, f.fuente.pixelSize() / 20.0) * 20);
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
    const QPointF a(PixelesX(x1), PixelesY(y1));
    const QPointF b(PixelesX(x2), PixelesY(y2));
    if (estilo_ != vbInvisible)
        PintarLinea(a, b, TrazoActual());
    posX_ = b.x();
    posY_ = b.y();
}

void LienzoPintor::Circle(double x, double y, double radio, double inicio, double fin)
{
    const QPointF centro(PixelesX(x), PixelesY(y));
    // The radius is in horizontal units; the circle stays round on the device.
    const double rx = std::abs(radio * factorX_);
    const double ry = rx * DpiY() / DpiX();
    posX_ = centro.x();
    posY_ = centro.y();
    if (estilo_ == vbInvisible || !(rx > 0) || !std::isfinite(rx))
        return;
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
        PintarElipse(caja, TrazoActual());
        return;
    }
    const double grados = 180.0 / std::numbers::pi;
    PintarArco(caja, a * grados, barrido * grados, TrazoActual());
}

void LienzoPintor::PaintPicture(const QImage& imagen, double x, double y, double ancho, double alto)
{
    if (imagen.isNull())
        return;
    const double x0 = PixelesX(x), y0 = PixelesY(y);
    const double x1 = PixelesX(x + ancho), y1 = PixelesY(y + alto);
    if (x0 == x1 || y0 == y1)
        return;
    PintarImagen(imagen, QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized(), x1 < x0, y1 < y0);
}

} // namespace qor
