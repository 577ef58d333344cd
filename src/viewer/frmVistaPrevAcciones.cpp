#include "viewer/frmVistaPrev.h"

namespace qor {

void frmVistaPrev::CargarMarcadores()
{
    MostrarOpcion(1);
}
void frmVistaPrev::ImprimirSeleccion() { }
void frmVistaPrev::Buscar() { }
void frmVistaPrev::ExportarPdf() { }
void frmVistaPrev::EnviarPdf() { }
void frmVistaPrev::MarcarEncontrado() { }

} // namespace qor
