#include "document/Reproduccion.h"

namespace qor {

VistaDocumento VistaDe(cDocumento& documento)
{
    VistaDocumento v;
    v.fuentes = documento.Fonts.get();
    v.paginas = documento.Paginas()->Count();
    auto imagenes = documento.Imagenes();
    v.imagen = [imagenes](const QString& clave) -> std::optional<QImage> {
        if (const auto i = imagenes->Item(clave))
            return i->StdImagen;
        return std::nullopt;
    };
    return v;
}

void ImprimirPagina(cDocumento& documento, Lienzo& lienzo, int16_t pagina, double& factor)
{
    ReproducirPagina(VistaDe(documento), documento.RsEP.get(), documento.Paginas()->RsObjetos().get(),
                     documento.RsPP.get(), lienzo, pagina, factor);
}

void ImprimirObjetos(cDocumento& documento, Recordset* tabla, Lienzo& lienzo, double factor, int16_t pagina,
                     bool sustituir)
{
    ReproducirObjetos(VistaDe(documento), tabla, lienzo, factor, pagina, sustituir);
}

} // namespace qor
