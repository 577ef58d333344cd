#pragma once

#include <QString>
#include <QStringList>

namespace qor {

// Splits at ";" into at most `limite` parts (0: no limit); the last part
// keeps any further separators. The empty text gives no parts at all, as the
// runtime's Split does.
QStringList Partir(const QString& texto, int limite = 0);

} // namespace qor

#include <functional>

namespace qor {

// Pairs the values of a line-item definition (split into at most `limite`
// parts) with the column names of `orden`, by position. Each value reaches
// `aplicar` trimmed, with its column name trimmed and upper-cased. A value
// without a column name is the subscript error, raised when it is reached.
void ParearColumnas(const QString& definicion, const QString& orden, int limite,
                    const std::function<void(const QString& columna, const QString& valor)>& aplicar);

} // namespace qor
