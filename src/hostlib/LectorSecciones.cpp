/*
 * Looks up a section's text through the profile cache, falling back to the caller's default.
 */
#include "hostlib/LectorSecciones.h"

#include "runtime/ArchivoPerfil.h"

namespace qor::hostlib {

LectorSecciones& LectorSecciones::Instancia()
{
    static LectorSecciones lector;
    return lector;
}

QString LectorSecciones::LeerSeccion(const QString& definicion, const QString& seccion, const QString& porDefecto) const
{
    QString ruta = definicion;
    ruta.replace(u'\\', u'/');
    const auto archivo = CachePerfiles::Obtener(ruta);
    // Only a missing value takes the default; a present but empty text is returned empty.
    return archivo->TextoSeccion(seccion).value_or(porDefecto);
}

} // namespace qor::hostlib
