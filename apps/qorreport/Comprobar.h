#pragma once

#include <QStringList>

namespace qor {
// `qorreport check FILE.ini [options]`: loads one definition and prints it.
int Comprobar(const QStringList& argumentos);
} // namespace qor
