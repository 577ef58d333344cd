#pragma once

#include <QString>

namespace qor {

// One page of a document. Plain data for the host: the component sets only
// Key (empty) and reads none of it; a page's objects are the body rows whose
// Pagina is its position in the page collection.
class cPagina {
public:
    float Ancho = 0;
    float Alto = 0;
    float MSup = 0;
    float MInf = 0;
    float MIzq = 0;
    float MDer = 0;
    float X = 0;
    float Y = 0;
    QString Key;
};

} // namespace qor
