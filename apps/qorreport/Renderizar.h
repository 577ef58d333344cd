#pragma once

#include <QStringList>

namespace qor {
// `qorreport render KEY [options] (--pdf FILE | --png DIR | --print [PRINTER] | --preview)`:
// runs a report on its database and sends the document where asked. With
// `volcar`, `qorreport dump KEY [options] --rows`: the recorded rows as CSV.
int Renderizar(const QStringList& argumentos, bool volcar = false);
} // namespace qor
