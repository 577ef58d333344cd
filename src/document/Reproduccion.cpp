/*
 * Hands a document's tables, fonts, pictures and page count to the replay engine, which does the
 * drawing. Printing a whole document goes page by page through the single-page function, then
 * passes the bookmarks on if the canvas is a LienzoImpresora, and ends the print job last.
 */
#include "document/Reproduccion.h"

#include "document/Marcadores.h"
#include "render/LienzoImpresora.h"

#include <QHash>

namespace qor {

VistaDocumento VistaDe(cDocumento& documento)
{
    VistaDocumento v;
    v.fuentes = documento.Fonts.get();
    v.paginas = documento.Paginas()->Count();
    auto imagenes = documento.Imagenes();
    // The lambda holds its own shared reference to the picture collection, while the fonts go in
    // as a plain pointer: the view is usable only as long as the document keeps its Fonts.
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
    auto* pdf = dynamic_cast<LienzoImpresora*>(&impresora);
    if (pdf && !documento.Titulo.isEmpty())
        pdf->setTitulo(documento.Titulo);
    const int32_t paginas = documento.Paginas()->Count();
    for (int32_t n = 1; n <= paginas; ++n) {
        if (n > 1)
            impresora.NewPage();
        // The factor is passed by non-const reference, so each page starts from a fresh 1.
        double uno = 1;
        ImprimirPagina(documento, impresora, n, uno);
    }
    if (pdf && paginas > 0) {
        // The bookmarks become the file's outline, nested by their parents'
        // names; one whose parent is not (yet) known goes to the top.
        const auto marcadores = documento.Marcadores();
        QHash<QString, int> numeros;
        for (int32_t i = 1; i <= marcadores->Count(); ++i) {
            const auto m = marcadores->Item(i);
            // A bookmark outside the pages leaves no number for children to find: with 3 pages,
            // one for page 5 is skipped.
            if (m->Page < 1 || m->Page > paginas)
                continue;
            const int n = pdf->Marcador(m->Descripcion, m->Page, numeros.value(m->Parent.toUpper(), 0));
            // A repeated name replaces the earlier number, so later children attach to the newest
            // bookmark of that name, whatever its case.
            numeros.insert(m->Name.toUpper(), n);
        }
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
