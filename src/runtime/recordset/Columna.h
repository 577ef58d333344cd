#pragma once

#include "runtime/Recordset.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace qor::recordset {

// Rows are stored in blocks of 4096 per column; a column allocates its part
// of a block on the first non-null value, so columns a row leaves null cost
// nothing.
constexpr int kBitsBloque = 12;
constexpr uint32_t kFilasBloque = 1u << kBitsBloque;
constexpr uint32_t kMascaraBloque = kFilasBloque - 1;
constexpr uint32_t kMaxFilas = std::numeric_limits<uint32_t>::max();

// One column's share of a block: a presence bitmap and the values, grown in
// powers of two up to the block size so small tables stay small. While every
// value written to it is the same (a row kind, a font, an angle repeated row
// after row), it keeps that one value alone and costs its presence bits only.
struct Segmento {
    enum class Modo : uint8_t { SinValor, Constante, Lleno };
    uint32_t cap = 0;
    Modo modo = Modo::SinValor;
    std::unique_ptr<uint64_t[]> presentes;
    std::unique_ptr<uint64_t[]> verdaderos; // Booleano values
    std::unique_ptr<std::byte[]> valores; // one value while Constante

    bool Presente(uint32_t k) const { return k < cap && ((presentes[k >> 6] >> (k & 63)) & 1u); }
};

struct Columna {
    QString nombre;
    TipoCampo tipo;
    int tamano;
    int ancho; // bytes per value; 0 for Booleano (kept as bits)
    std::vector<std::unique_ptr<Segmento>> segmentos;
    // Interning stops for a column whose short texts rarely repeat (object ids).
    bool internar = true;
    uint32_t intentos = 0;
    uint32_t aciertos = 0;
    uint32_t ultimoTexto = 0xFFFFFFFFu; // this column's text in the previous row
    uint32_t bloqueEscrito = 0xFFFFFFFFu; // and where it was written
    Segmento* escrito = nullptr;

    const Segmento* Celda(uint32_t fila, uint32_t& k) const
    {
        const uint32_t b = fila >> kBitsBloque;
        if (b >= segmentos.size())
            return nullptr;
        const Segmento* s = segmentos[b].get();
        k = fila & kMascaraBloque;
        return s && s->Presente(k) ? s : nullptr;
    }

    Segmento& ParaEscribir(uint32_t fila)
    {
        const uint32_t b = fila >> kBitsBloque;
        // Rows are appended: the block written last is nearly always the one.
        if (b == bloqueEscrito && (fila & kMascaraBloque) < escrito->cap)
            return *escrito;
        if (segmentos.size() <= b)
            segmentos.resize(b + 1);
        auto& s = segmentos[b];
        if (!s)
            s = std::make_unique<Segmento>();
        const uint32_t k = fila & kMascaraBloque;
        // A column that filled its last block will fill this one too: it
        // gets the whole block at once instead of growing through every size.
        if (k >= s->cap)
            Crecer(*s, b > 0 && segmentos[b - 1] && segmentos[b - 1]->cap == kFilasBloque ? kFilasBloque : k + 1);
        bloqueEscrito = b;
        escrito = s.get();
        return *s;
    }

    void Crecer(Segmento& s, uint32_t minimo) const;

    // Stores a value at k, keeping a segment of one value as long as it can.
    template <class T> void Poner(Segmento& s, uint32_t k, T v)
    {
        switch (s.modo) {
        case Segmento::Modo::SinValor:
            s.valores = std::make_unique_for_overwrite<std::byte[]>(sizeof(T));
            std::memcpy(s.valores.get(), &v, sizeof(T));
            s.modo = Segmento::Modo::Constante;
            return;
        case Segmento::Modo::Constante:
            if (std::memcmp(s.valores.get(), &v, sizeof(T)) == 0)
                return;
            Llenar(s, k);
            break;
        case Segmento::Modo::Lleno:
            break;
        }
        std::memcpy(s.valores.get() + size_t(k) * sizeof(T), &v, sizeof(T));
    }

    // Gives a segment of one value room for a value a row, and its value to
    // the rows before `hasta` (rows are appended: none after it holds one yet).
    void Llenar(Segmento& s, uint32_t hasta) const;
};

// Bytes a value of the type takes in a column; -1 for no known type.
int AnchoDe(TipoCampo t);

template <class T> T Leer(const Segmento& s, uint32_t k)
{
    T v;
    const size_t i = s.modo == Segmento::Modo::Lleno ? size_t(k) : 0;
    std::memcpy(&v, s.valores.get() + i * sizeof(T), sizeof(T));
    return v;
}

inline bool LeerBit(const uint64_t* bits, uint32_t k)
{
    return (bits[k >> 6] >> (k & 63)) & 1u;
}

} // namespace qor::recordset
