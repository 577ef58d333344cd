/*
 * Grows and unpacks the storage of one column segment. ParaEscribir calls Crecer to make a row
 * fit, and Poner calls Llenar when a second distinct value arrives. Both fill a new buffer before
 * it replaces the old one, and both rely on ancho being the size of the type that Poner and Leer
 * use.
 */
#include "runtime/recordset/Columna.h"

#include <algorithm>

namespace qor::recordset {

void Columna::Crecer(Segmento& s, uint32_t minimo) const
{
    uint32_t cap = s.cap ? s.cap * 2 : 64;
    while (cap < minimo)
        cap *= 2;
    cap = std::min(cap, kFilasBloque);
    const size_t palabras = (cap + 63) / 64, viejas = (s.cap + 63) / 64;
    // Zeroed on allocation, so the rows added by growth read as null.
    auto bits = std::make_unique<uint64_t[]>(palabras);
    if (s.cap)
        std::memcpy(bits.get(), s.presentes.get(), viejas * sizeof(uint64_t));
    s.presentes = std::move(bits);
    if (ancho == 0) {
        auto v = std::make_unique<uint64_t[]>(palabras);
        if (s.cap)
            std::memcpy(v.get(), s.verdaderos.get(), viejas * sizeof(uint64_t));
        s.verdaderos = std::move(v);
    } else if (s.modo == Segmento::Modo::Lleno) {
        auto v = std::make_unique_for_overwrite<std::byte[]>(size_t(cap) * size_t(ancho));
        std::memcpy(v.get(), s.valores.get(), size_t(s.cap) * size_t(ancho));
        s.valores = std::move(v);
    }
    // Set last: if an allocation above throws, the old cap still fits the buffers.
    s.cap = cap;
}

void Columna::Llenar(Segmento& s, uint32_t hasta) const
{
    const size_t a = size_t(ancho);
    auto v = std::make_unique_for_overwrite<std::byte[]>(size_t(s.cap) * a);
    for (uint32_t i = 0; i < hasta; ++i)
        std::memcpy(v.get() + i * a, s.valores.get(), a);
    s.valores = std::move(v);
    s.modo = Segmento::Modo::Lleno;
}

int AnchoDe(TipoCampo t)
{
    switch (t) {
    case TipoCampo::Texto:
        // An ArenaTextos reference, not the characters.
        return 4;
    case TipoCampo::Entero16:
        return 2;
    case TipoCampo::Entero32:
        return 4;
    case TipoCampo::Doble:
    case TipoCampo::Decimal:
    case TipoCampo::Fecha:
        return 8;
    case TipoCampo::Booleano:
        return 0;
    }
    return -1;
}

} // namespace qor::recordset
