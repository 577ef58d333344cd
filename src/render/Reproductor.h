#pragma once

#include "definitions/Fuentes.h"
#include "render/Lienzo.h"
#include "runtime/Recordset.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace qor {

// What replaying a document's rows needs of it, and nothing more.
struct VistaDocumento {
    const Fuentes* fuentes = nullptr; // required by text rows
    // The picture registered under a name, if any.
    std::function<std::optional<QImage>(const QString& clave)> imagen;
    int32_t paginas = 0; // for "{Pags}"
};

// Replays every row of `tabla` through its current filter, in order. Only
// font sizes are multiplied by `factor`. With `sustituir`, "{Pag}" and
// "{Pags}" in texts become the page number and the page count.
void ReproducirObjetos(const VistaDocumento& doc, Recordset* tabla, Lienzo& lienzo, double factor, int16_t pagina,
                       bool sustituir);

// Draws one page: header rows, the page's body rows, footer rows. On a
// picture the canvas is cleared first and a factor of 0 becomes 1 (also in
// the caller's variable); a printer always draws at factor 1. The page filter
// stays on the body table.
void ReproducirPagina(const VistaDocumento& doc, Recordset* encabezado, Recordset* cuerpo, Recordset* pie,
                      Lienzo& lienzo, int16_t pagina, double& factor);

// Fits a picture to the printer page, keeping the page's proportions, gives
// it the page's coordinates in twips and returns the render factor.
double AjustarLienzo(Lienzo& picture, Lienzo& printer);

// Replaces "{Campo}" with the value of that field in the table's current
// row (case-sensitive; null values and unknown names stay) and trims the
// result. A missing table is the object error.
QString ReemplazarCampos(const QString& texto, Recordset* tabla);

} // namespace qor
