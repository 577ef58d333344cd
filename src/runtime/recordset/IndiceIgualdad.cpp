#include "runtime/recordset/IndiceIgualdad.h"

namespace qor::recordset {

void IndiceIgualdad::PonerAlDia(const Columna& col, uint32_t filas)
{
    int32_t ultimaClave = 0;
    std::vector<uint32_t>* ultima = nullptr;
    for (uint32_t r = hasta; r < filas; ++r) {
        uint32_t k;
        const Segmento* s = col.Celda(r, k);
        if (!s)
            continue;
        const int32_t v = col.tipo == TipoCampo::Entero16 ? Leer<int16_t>(*s, k) : Leer<int32_t>(*s, k);
        // Rows of one page come together: skip the hash for runs of a value.
        if (!ultima || v != ultimaClave) {
            ultima = &cubetas[v];
            ultimaClave = v;
        }
        ultima->push_back(r);
    }
    hasta = filas;
}

} // namespace qor::recordset
