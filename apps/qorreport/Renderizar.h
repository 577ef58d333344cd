#pragma once

#include <QStringList>

namespace qor {
// `qorreport render KEY [options] (--pdf FILE | --png DIR | --print [PRINTER] | --preview)`:
// runs a report on its database and sends the document where asked.
int Renderizar(const QStringList& argumentos);
} // namespace qor
