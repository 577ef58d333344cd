#pragma once

#include "document/cDocumento.h"
#include "render/Lienzo.h"
#include "render/Reproductor.h"

#include <cstdint>

namespace qor {

// The document's parts as the replay engine sees them.
VistaDocumento VistaDe(cDocumento& documento);

// Draws one page of the document on the canvas (see ReproducirPagina). A
// page number past 16 bits is the overflow error and draws nothing.
void ImprimirPagina(cDocumento& documento, Lienzo& lienzo, int32_t pagina, double& factor);

// Draws every page of the document on a printer, a new page before each but
// the first, and ends the printer document.
void ImprimirDocumento(cDocumento& documento, Lienzo& impresora);

// Replays one table of the document (see ReproducirObjetos).
void ImprimirObjetos(cDocumento& documento, Recordset* tabla, Lienzo& lienzo, double factor, int32_t pagina,
                     bool sustituir);

} // namespace qor
