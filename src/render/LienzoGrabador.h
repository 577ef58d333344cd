#pragma once

#include "render/Lienzo.h"

#include <QStringList>

namespace qor {

// A canvas that draws nothing and writes down every call with its arguments,
// one line each ("setFontSize(5)", "Print(Hola)", "Line(0,0,100,0)"), so a
// test can pin the exact sequence a replay produces. Getters answer from the
// state the calls left and are not written down.
//
// Measurement is a fixed model: a character is FontSize × 10 twips wide and a
// line FontSize × 20 twips high, in a twips coordinate system.
class LienzoGrabador : public Lienzo {
public:
    explicit LienzoGrabador(bool impresora = false, double twipsPorPixel = 1.2);

    const QStringList& Registro() const { return registro_; }
    void Olvidar() { registro_.clear(); }
    // Writing the log down costs time a benchmark does not want to measure.
    void setGrabar(bool grabar) { grabar_ = grabar; }

    bool EsImpresora() const override { return impresora_; }

    int32_t ScaleMode() const override { return scaleMode_; }
    void setScaleMode(int32_t modo) override;
    void Scale(double x1, double y1, double x2, double y2) override;
    double ScaleWidth() const override { return scaleWidth_; }
    double ScaleHeight() const override { return scaleHeight_; }
    double Width() const override { return width_; }
    double Height() const override { return height_; }
    void setWidth(double ancho) override;
    void setHeight(double alto) override;
    double TwipsPerPixelY() const override { return twipsPorPixel_; }

    double CurrentX() const override { return x_; }
    double CurrentY() const override { return y_; }
    void setCurrentX(double x) override;
    void setCurrentY(double y) override;

    QString FontName() const override { return fontName_; }
    void setFontName(const QString& nombre) override;
    bool FontBold() const override { return bold_; }
    void setFontBold(bool negrita) override;
    bool FontItalic() const override { return italic_; }
    void setFontItalic(bool cursiva) override;
    double FontSize() const override { return fontSize_; }
    void setFontSize(double puntos) override;

    int32_t ForeColor() const override { return foreColor_; }
    void setForeColor(int32_t color) override;
    int32_t DrawWidth() const override { return drawWidth_; }
    void setDrawWidth(int32_t ancho) override;
    int32_t DrawStyle() const override { return drawStyle_; }
    void setDrawStyle(int32_t estilo) override;

    void Print(QStringView texto) override;
    void PrintRotado(const QString& texto, double x, double y, int32_t decimas) override;
    double TextWidth(const QString& texto) override;
    double TextHeight(const QString& texto) override;

    void Line(double x1, double y1, double x2, double y2) override;
    void Circle(double x, double y, double radio, double inicio, double fin) override;
    void PaintPicture(const QImage& imagen, double x, double y, double ancho, double alto) override;

    void Cls() override;
    int32_t ContainerScaleMode() const override { return containerScaleMode_; }
    void setContainerScaleMode(int32_t modo) override;
    void NewPage() override;
    void EndDoc() override;
    int32_t Copies() const override { return 1; }

private:
    void Anotar(const QString& linea);

    bool impresora_;
    bool grabar_ = true;
    double twipsPorPixel_;
    QStringList registro_;
    int32_t scaleMode_ = vbTwips;
    int32_t containerScaleMode_ = vbTwips;
    double scaleWidth_ = 11906;
    double scaleHeight_ = 16838;
    double width_ = 11906; // A4 in twips
    double height_ = 16838;
    double x_ = 0;
    double y_ = 0;
    QString fontName_ = QStringLiteral("Arial");
    bool bold_ = false;
    bool italic_ = false;
    double fontSize_ = 10;
    int32_t foreColor_ = 0;
    int32_t drawWidth_ = 1;
    int32_t drawStyle_ = vbSolid;
};

} // namespace qor
