#pragma once

#include <QString>
#include <QVariant>

namespace qor {

// One value of a definition file, as text: the default (handed over as
// text) when the section or key is missing. A guarded operation: with debug
// mode off a failing read gives the empty text.
QString LeerIni(const QString& archivo, const QString& seccion, const QString& clave, const QVariant& porDefecto);

// Fills the company placeholders ("@EMPRESA", "@NIT", ...) from the current
// row of the host's company table, and "@FECHAPRG" / "@FECHA" with the
// session date and today. Placeholders match with exact letter case. Never
// fails: a replacement that cannot be made leaves its placeholder.
QString ReemplazarVariables(const QString& texto);

} // namespace qor
