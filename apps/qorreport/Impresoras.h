#pragma once

#include <QStringList>

namespace qor {
// `qorreport printers`: the installed printers and the current one.
int ListarImpresoras(const QStringList& argumentos);
} // namespace qor
