#pragma once

#include "render/Lienzo.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qor {

class cDocumento;

// What a document asks of its preview window. The real window lives in the
// widgets library and registers itself with setFabricaVentana; a document
// never includes a viewer header.
class VentanaVistaPrevia {
public:
    virtual ~VentanaVistaPrevia() = default;

    // The printer whose page the window imitates.
    virtual void setImpresoraVP(std::shared_ptr<Lienzo> impresora) = 0;
    // Sizes the page picture to a page of this size (twips).
    virtual void SizePreview(double ancho, double alto) = 0;
    // Renders and shows one page; documents always pass zoom 0.
    virtual void PreviewPagina(const std::shared_ptr<cDocumento>& documento, int16_t pagina, int16_t zoom) = 0;
    virtual void PrepararPrgresoCarga(int32_t totalRegistros) = 0;
    // Advances or finishes the progress display; Cancelado becomes the
    // window's cancel state (True once the user has closed it).
    virtual void StatusCarga(int32_t RegistroAct, bool& Cancelado, bool CargaCompleta) = 0;
    // Modeless, without owner.
    virtual void Show() = 0;
    // The hidden page-sized picture the document measures text on.
    virtual std::shared_ptr<Lienzo> PictureBox() = 0;
    // Before each new page of the document starts.
    virtual void AntesDeNuevaPagina() { }
};

using FabricaVentana = std::function<std::shared_ptr<VentanaVistaPrevia>()>;

// The factory documents create their preview windows with (per thread). With
// none registered, a window without a screen is used: it measures on an
// off-screen picture, shows nothing and never reports a cancel.
void setFabricaVentana(FabricaVentana fabrica);
bool HayFabricaVentana();
std::shared_ptr<VentanaVistaPrevia> NuevaVentanaVistaPrevia();

} // namespace qor
