#pragma once

#include "runtime/recordset/Columna.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qor::recordset {

// Value -> ascending rows of an integer column. Built on first use and caught
// up with appended rows whenever a view asks, so Update itself never pays.
struct IndiceIgualdad {
    std::unordered_map<int32_t, std::vector<uint32_t>> cubetas; // references stay put on rehash
    uint32_t hasta = 0;

    void PonerAlDia(const Columna& col, uint32_t filas);

    const std::vector<uint32_t>* Buscar(int32_t clave) const
    {
        auto it = cubetas.find(clave);
        return it == cubetas.end() ? nullptr : &it->second;
    }
};

} // namespace qor::recordset
