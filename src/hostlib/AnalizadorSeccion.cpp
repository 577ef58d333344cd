/*
 * Parses a section's text once, replacing the keys loaded before, and answers lookups from the
 * result, cutting each found value.
 */
#include "hostlib/AnalizadorSeccion.h"

namespace qor::hostlib {

void AnalizadorSeccion::Cargar(const QString& textoSeccion)
{
    claves_ = ArchivoPerfil::DesdeSeccion(textoSeccion);
}

QVariant AnalizadorSeccion::Valor(const QString& clave, const QVariant& porDefecto) const
{
    if (auto v = claves_.Valor(clave))
        return CortarValor(*v);
    return porDefecto;
}

} // namespace qor::hostlib
