#pragma once

#include "render/LienzoPintor.h"

#include <QImage>

namespace qor {

// A picture: an image at screen resolution on a white background. What is
// drawn stays until Cls; a resize keeps what still fits.
class LienzoImagen : public LienzoPintor {
public:
    explicit LienzoImagen(int anchoPixeles = 1, int altoPixeles = 1, double dpi = 96);
    ~LienzoImagen() override;

    bool EsImpresora() const override { return false; }

    // Width and Height are in the container's units: twips (1, the default),
    // points (2) or pixels (3).
    int32_t ContainerScaleMode() const override { return modoContenedor_; }
    void setContainerScaleMode(int32_t modo) override;
    double Width() const override;
    double Height() const override;
    void setWidth(double ancho) override;
    void setHeight(double alto) override;
    void Redimensionar(int anchoPixeles, int altoPixeles);

    double TwipsPerPixelY() const override { return 1440.0 / dpi_; }

    void Cls() override;
    void NewPage() override { }
    void EndDoc() override { }
    int32_t Copies() const override { return 1; }

    // The picture as drawn so far.
    const QImage& Imagen();
    // Saves the picture as a PNG file, whole or not at all: a file that
    // cannot be written completely is an error and replaces nothing.
    void GuardarPng(const QString& ruta);

protected:
    QPaintDevice* Dispositivo() override { return &imagen_; }
    QSizeF AreaPixeles() const override { return QSizeF(imagen_.size()); }
    double DpiX() const override { return dpi_; }
    double DpiY() const override { return dpi_; }
    [[noreturn]] void NoSePudoIniciar() override;

private:
    // Container units per pixel.
    double UnidadContenedor() const;
    int APixeles(double medida) const;

    double dpi_;
    int32_t modoContenedor_ = vbTwips;
    QImage imagen_;
};

} // namespace qor
