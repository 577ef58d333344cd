#pragma once

#include "render/Lienzo.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <unordered_map>

class QPaintDevice;

namespace qor {

namespace pdf {
class CaraFuente;
} // namespace pdf

// The drawing and measuring operations of both canvases, on a QPainter.
//
// Geometry is drawn in device pixels with no painter transform, so a pen is
// exactly DrawWidth pixels wide. Text is laid out in physical twips: fonts are
// sized in pixels of a 1440-dpi unit (points × 20) without hinting, and drawn
// through a transform that takes those twips to device pixels. A text thus
// measures the same on a 96-dpi picture as on a 1200-dpi printer.
//
// The position is kept in device pixels; the coordinate system maps a value u
// in current units to the pixel (u - origen) × factor on each axis.
class LienzoPintor : public Lienzo {
public:
    LienzoPintor();
    ~LienzoPintor() override;
    LienzoPintor(const LienzoPintor&) = delete;
    LienzoPintor& operator=(const LienzoPintor&) = delete;

    int32_t ScaleMode() const override { return modo_; }
    void setScaleMode(int32_t modo) override;
    void Scale(double x1, double y1, double x2, double y2) override;
    double ScaleLeft() const { return origenX_; }
    double ScaleTop() const { return origenY_; }
    double ScaleWidth() const override;
    double ScaleHeight() const override;

    double CurrentX() const override { return origenX_ + posX_ / factorX_; }
    double CurrentY() const override { return origenY_ + posY_ / factorY_; }
    void setCurrentX(double x) override { posX_ = (x - origenX_) * factorX_; }
    void setCurrentY(double y) override { posY_ = (y - origenY_) * factorY_; }

    QString FontName() const override { return fuente_.nombre; }
    void setFontName(const QString& nombre) override;
    bool FontBold() const override { return fuente_.negrita; }
    void setFontBold(bool negrita) override;
    bool FontItalic() const override { return fuente_.cursiva; }
    void setFontItalic(bool cursiva) override;
    double FontSize() const override { return fuente_.veintavos / 20.0; }
    void setFontSize(double puntos) override;

    int32_t ForeColor() const override { return colorTinta_; }
    void setForeColor(int32_t color) override { colorTinta_ = color; }
    int32_t DrawWidth() const override { return anchoLinea_; }
    void setDrawWidth(int32_t ancho) override { anchoLinea_ = ancho < 1 ? 1 : ancho; }
    int32_t DrawStyle() const override { return estilo_; }
    void setDrawStyle(int32_t estilo) override;

    void Print(QStringView texto) override;
    void PrintRotado(const QString& texto, double x, double y, int32_t decimas) override;
    double TextWidth(const QString& texto) override;
    double TextHeight(const QString& texto) override;

    void Line(double x1, double y1, double x2, double y2) override;
    void Circle(double x, double y, double radio, double inicio, double fin) override;
    void PaintPicture(const QImage& imagen, double x, double y, double ancho, double alto) override;

protected:
    // The device the painter draws on, its drawable area in device pixels and
    // its resolution in dots per inch.
    virtual QPaintDevice* Dispositivo() = 0;
    virtual QSizeF AreaPixeles() const = 0;
    virtual double DpiX() const = 0;
    virtual double DpiY() const = 0;
    // Called when the painter cannot begin on the device; must throw.
    [[noreturn]] virtual void NoSePudoIniciar() = 0;
    // Called just before the painter begins (a printer starts its job here).
    virtual void AntesDeIniciar() { }

    // A pen: its colour, width and dash pattern in device pixels (empty: solid).
    struct Trazo {
        QColor color;
        double ancho = 1;
        QList<qreal> patron;
    };

    // The drawing surface, in device pixels. By default a QPainter on
    // Dispositivo(); a canvas that writes its device itself overrides them
    // all. PintarTexto draws one line of a text block whose top-left corner is
    // `origen`: the font is sized in twips (pixel size = twentieths of a
    // point), the line starts `dy` twips down the block, and the block turns
    // `grados` counterclockwise about its corner.
    virtual void PintarTexto(const QFont& fuente, double ascenso, QStringView linea, QPointF origen, double dy,
                             double grados, const QColor& color);
    virtual void PintarLinea(QPointF a, QPointF b, const Trazo& trazo);
    virtual void PintarElipse(const QRectF& caja, const Trazo& trazo);
    virtual void PintarArco(const QRectF& caja, double inicioGrados, double barridoGrados, const Trazo& trazo);
    virtual void PintarImagen(const QImage& imagen, const QRectF& destino, bool espejoX, bool espejoY);
    // The face Qt resolved for a font, shaped and measured by HarfBuzz as Qt
    // does: TextWidth on every canvas and the glyphs a PDF places agree.
    const std::shared_ptr<pdf::CaraFuente>& Cara(const QFont& fuente);

    // The painter, begun on the device on first use.
    QPainter& Pintor();
    bool PintorActivo() const { return pintor_.isActive(); }
    // Ends the painter; the next drawing operation begins it again. A derived
    // canvas calls it in its destructor: its device dies before this base.
    bool TerminarPintor();

    // Puts the current position at the origin of the device.
    void PosicionEnOrigen() { posX_ = posY_ = 0; }
    // Sets the factors of the twips mode; derived constructors call it once
    // the device is there.
    void IniciarEscala() { FactoresDeModo(); }

private:
    struct ClaveFuente {
        QString nombre;
        bool negrita = false;
        bool cursiva = false;
        int veintavos = 200; // size in twentieths of a point: physical twips
        bool operator==(const ClaveFuente&) const = default;
    };
    struct HashFuente {
        size_t operator()(const ClaveFuente& c) const noexcept;
    };
    // A resolved font and the metrics every text operation needs.
    struct FuenteMedida {
        QFont fuente;
        QFontMetricsF metricas;
        double ascenso; // physical twips
        double linea; // physical twips
    };

    const FuenteMedida& Fuente();
    void CambioDeFuente() { medida_ = nullptr; }
    void AplicarPluma(QPainter& p, const Trazo& trazo);
    Trazo TrazoActual() const;
    // Converts between current units and device pixels on each axis.
    double PixelesX(double u) const { return (u - origenX_) * factorX_; }
    double PixelesY(double u) const { return (u - origenY_) * factorY_; }
    // Physical twips to device pixels.
    double TwipsAPixelesX(double t) const { return t * DpiX() / 1440.0; }
    double TwipsAPixelesY(double t) const { return t * DpiY() / 1440.0; }
    void FactoresDeModo();

    QPainter pintor_;
    int32_t modo_ = vbTwips;
    double origenX_ = 0, origenY_ = 0;
    double factorX_ = 1, factorY_ = 1; // device pixels per unit
    double posX_ = 0, posY_ = 0;

    ClaveFuente fuente_;
    int32_t colorTinta_ = 0;
    int32_t anchoLinea_ = 1;
    int32_t estilo_ = vbSolid;

    std::unordered_map<ClaveFuente, std::unique_ptr<FuenteMedida>, HashFuente> fuentes_;
    const FuenteMedida* medida_ = nullptr; // the current font, once resolved
    const QFont* fuenteEnPintor_ = nullptr; // the font last set on the painter
    uint64_t generacionFuentes_ = 0; // changes when the fonts above are freed
    // Faces by the font asked for (family, bold, italic): all sizes share one.
    std::unordered_map<QString, std::shared_ptr<pdf::CaraFuente>> caras_;
    // The face of the font last used, by its address while it lives.
    const QFont* ultimaFuente_ = nullptr;
    uint64_t generacionUltima_ = 0;
    std::shared_ptr<pdf::CaraFuente> ultimaCara_;
};

} // namespace qor
