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

void ImprimirPagina(cDocumento& documento, Lienzo& lienzo, int32_t pagina, double& factor)
{
    const int16_t n = NumeroPagina(pagina);
    ReproducirPagina(VistaDe(documento), documento.RsEP.get(), documento.Paginas()->RsObjetos().get(),
                     documento.RsPP.get(), lienzo, n, factor);
}

void ImprimirDocumento(cDocumento& documento, Lienzo& impresora)
{
    const int32_t paginas = documento.Paginas()->Count();
    for (int32_t n = 1; n <= paginas; ++n) {
        if (n > 1)
            impresora.NewPage();
        double uno = 1;
        ImprimirPagina(documento, impresora, n, uno);
    }
    impresora.EndDoc();
}

void ImprimirObjetos(cDocumento& documento, Recordset* tabla, Lienzo& lienzo, double factor, int32_t pagina,
                     bool sustituir)
{
    const int16_t n = NumeroPagina(pagina);
    ReproducirObjetos(VistaDe(documento), tabla, lienzo, factor, n, sustituir);
}

} // namespace qor
