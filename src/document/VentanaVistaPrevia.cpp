/*
 * Decides which preview window a document gets: the one made by the registered factory, or a
 * screenless one that still supplies a picture for measuring text.
 */
#include "document/VentanaVistaPrevia.h"

#include "render/LienzoImagen.h"

namespace qor {

namespace {

// Batch runs without a screen: text is measured on an off-screen picture of
// the page's size, and nothing is shown.
class VentanaSinPantalla : public VentanaVistaPrevia {
public:
    void setImpresoraVP(std::shared_ptr<Lienzo>) override { }
    void SizePreview(double, double) override { }
    void PreviewPagina(const std::shared_ptr<cDocumento>&, int16_t, int16_t) override { }
    void PrepararPrgresoCarga(int32_t) override { }
    void StatusCarga(int32_t, bool& Cancelado, bool) override { Cancelado = false; }
    void Show() override { }
    std::shared_ptr<Lienzo> PictureBox() override
    {
        // Made on first request and then kept, so a size set on it holds for later measuring.
        if (!picture_)
            picture_ = std::make_shared<LienzoImagen>();
        return picture_;
    }

private:
    std::shared_ptr<Lienzo> picture_;
};

FabricaVentana& Fabrica()
{
    // One slot per thread: a factory registered on one thread is unknown to the others.
    thread_local FabricaVentana fabrica;
    return fabrica;
}

} // namespace

void setFabricaVentana(FabricaVentana fabrica)
{
    Fabrica() = std::move(fabrica);
}

bool HayFabricaVentana()
{
    return static_cast<bool>(Fabrica());
}

std::shared_ptr<VentanaVistaPrevia> NuevaVentanaVistaPrevia()
{
    // A factory that returns null counts as no factory, so the caller still receives a window.
    if (Fabrica())
        if (auto v = Fabrica()())
            return v;
    return std::make_shared<VentanaSinPantalla>();
}

} // namespace qor
