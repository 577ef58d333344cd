/*
 * Holds a table's rows by column and handles adding, reading and finding them. Anexar takes values
 * already converted for their columns, stores them through ParaEscribir and Poner, and raises
 * filas only when the whole row is in. Texts go through GuardarTexto, which looks for an equal
 * stored one before adding to the arena, so the column keeps 32-bit references. On reading, Celda
 * finds the segment or reports a null, then Leer fetches the value by the column's type.
 */
#pragma once

#include "runtime/Error.h"
#include "runtime/Plegar.h"
#include "runtime/Recordset.h"
#include "runtime/recordset/ArenaTextos.h"
#include "runtime/recordset/Columna.h"
#include "runtime/recordset/Fechas.h"
#include "runtime/recordset/Filtro.h"
#include "runtime/recordset/IndiceIgualdad.h"

#include <QHash>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace qor {

namespace recordset {

// A row being written: the values assigned since AddNew.
struct Pendiente {
    bool nulo = true;
    bool tocada = false;
    int64_t entero = 0; // Entero16/32, Booleano, Fecha key
    double real = 0;
    QString texto;
};

// A value converted and checked for its column, ready to be stored. Plain
// data, so a row's worth on the stack costs nothing to set up.
struct ValorListo {
    int campo;
    int64_t entero; // Entero16/32, Booleano, Fecha key
    double real;
    // Borrowed characters: they must stay alive until Anexar has copied them.
    const QChar* texto;
    qsizetype largo;

    QStringView Texto() const { return {texto, largo}; }
};

} // namespace recordset

// The rows and schema every clone of a table shares.
struct Recordset::Datos {
    std::vector<recordset::Columna> campos;
    std::vector<int> tablaNombres; // open addressing: field + 1, 0 empty
    bool abierto = false;
    bool conteoDesconocido = false;
    uint32_t filas = 0;
    recordset::ArenaTextos textos;
    QHash<QStringView, uint32_t> internados; // keys point into the arena
    // Indexed by field and filled by IndiceDe on first use, so it must be as long as campos.
    std::vector<std::unique_ptr<recordset::IndiceIgualdad>> indices;

    static constexpr qsizetype kInternarHasta = 16;
    static constexpr qsizetype kMaxInternados = 1 << 16;

    // Hosts pass the same name strings row after row: remember where each
    // one's characters live, and confirm against the field's name on a hit.
    struct NombreVisto {
        const QChar* datos = nullptr;
        qsizetype n = 0;
        int campo = -1;
    };
    mutable NombreVisto vistos[64];

    int BuscarRapido(const QString& nombre) const
    {
        const QChar* p = nombre.constData();
        // Drops the low address bits, which alignment makes alike, and picks one of 64 slots; a
        // newcomer simply replaces the old entry.
        const auto h = (reinterpret_cast<uintptr_t>(p) >> 4) & 63;
        NombreVisto& e = vistos[h];
        // The same address may since have been reused for another name of equal length, so the
        // pointer alone proves nothing.
        if (e.datos == p && e.n == nombre.size() && IgualesSinCaso(campos[size_t(e.campo)].nombre, nombre))
            return e.campo;
        const int campo = Buscar(nombre);
        if (campo >= 0)
            e = {p, nombre.size(), campo};
        return campo;
    }

    int Buscar(QStringView nombre) const
    {
        if (tablaNombres.empty())
            return -1;
        const size_t mascara = tablaNombres.size() - 1;
        // Steps on from the hashed slot until a match or a 0. Wrapping by mask needs the
        // power-of-two size that RehacerNombres gives the table.
        for (size_t h = HashSinCaso(nombre) & mascara;; h = (h + 1) & mascara) {
            const int v = tablaNombres[h];
            if (v == 0)
                return -1;
            if (IgualesSinCaso(campos[size_t(v - 1)].nombre, nombre))
                return v - 1;
        }
    }

    void RehacerNombres();

    recordset::IndiceIgualdad& IndiceDe(int campo)
    {
        auto& ix = indices[size_t(campo)];
        if (!ix)
            ix = std::make_unique<recordset::IndiceIgualdad>();
        ix->PonerAlDia(campos[size_t(campo)], filas);
        return *ix;
    }

    // Texts already stored for the row being written, to store a repeat once.
    struct TextoFila {
        const QChar* datos;
        qsizetype n;
        uint32_t ref;
    };

    // Finds or stores s and returns its reference, trying the cheapest source first: this row's
    // texts, the column's previous text, the intern map, then a new copy in the arena.
    uint32_t GuardarTexto(recordset::Columna& col, QStringView s, TextoFila* fila, int& enFila)
    {
        const qsizetype n = s.size();
        // Empty is not null: Anexar still sets the presence bit. ultimoTexto is left as it was, so
        // an empty cell does not break a run.
        if (n == 0)
            return recordset::ArenaTextos::kVacio;
        for (int i = 0; i < enFila; ++i)
            if (fila[i].n == n
                && (fila[i].datos == s.constData()
                    || std::memcmp(fila[i].datos, s.constData(), size_t(n) * sizeof(QChar)) == 0))
                return col.ultimoTexto = fila[i].ref;
        // Runs of rows of one kind repeat a column's text ("Texto", "F1").
        const QStringView previo = textos.Ver(col.ultimoTexto);
        // At the start ultimoTexto is kVacio, whose view is empty and so differs in size from s.
        if (previo.size() == n && std::memcmp(previo.data(), s.constData(), size_t(n) * sizeof(QChar)) == 0)
            return col.ultimoTexto;
        uint32_t ref;
        if (n <= kInternarHasta && col.internar) {
            // Judged once, at the 4096th lookup: fewer than 1024 hits among the earlier ones turns
            // interning off for the column. Texts matched in the two steps above count neither
            // way.
            if (col.intentos < 4096 && ++col.intentos == 4096 && col.aciertos * 4 < col.intentos)
                col.internar = false;
            auto it = internados.constFind(s);
            if (it != internados.constEnd()) {
                ++col.aciertos;
                ref = it.value();
            } else {
                ref = textos.Guardar(s);
                if (internados.size() < kMaxInternados)
                    internados.insert(textos.Ver(ref), ref);
            }
        } else {
            ref = textos.Guardar(s);
        }
        // Must match the size of textosFila in Anexar; later texts of the row are stored but not
        // remembered.
        if (enFila < 8)
            fila[enFila++] = {s.constData(), n, ref};
        col.ultimoTexto = ref;
        return ref;
    }

    // Commits the cells as a new row (the fields not given stay null); returns its number.
    uint32_t Anexar(const recordset::ValorListo* celdas, size_t n)
    {
        using namespace recordset;
        if (filas == kMaxFilas)
            Lanzar(ErrDesbordamiento);
        const uint32_t r = filas;
        const uint32_t k = r & kMascaraBloque;
        TextoFila textosFila[8];
        int enFila = 0;
        try {
            for (size_t i = 0; i < n; ++i) {
                const ValorListo& p = celdas[i];
                Columna& col = campos[size_t(p.campo)];
                // Comes first: it makes the segment reach row k, which Poner and the bit writes
                // below take for granted.
                Segmento& s = col.ParaEscribir(r);
                switch (col.tipo) {
                case TipoCampo::Texto:
                    col.Poner<uint32_t>(s, k, GuardarTexto(col, p.Texto(), textosFila, enFila));
                    break;
                case TipoCampo::Entero16:
                    col.Poner<int16_t>(s, k, static_cast<int16_t>(p.entero));
                    break;
                case TipoCampo::Entero32:
                    col.Poner<int32_t>(s, k, static_cast<int32_t>(p.entero));
                    break;
                case TipoCampo::Doble:
                case TipoCampo::Decimal:
                    col.Poner<double>(s, k, p.real);
                    break;
                case TipoCampo::Fecha:
                    col.Poner<int64_t>(s, k, p.entero);
                    break;
                case TipoCampo::Booleano:
                    // The bit is written for false as well: the catch below clears only the
                    // presence of an undone row, so its old value may still be here.
                    if (p.entero)
                        s.verdaderos[k >> 6] |= uint64_t(1) << (k & 63);
                    else
                        s.verdaderos[k >> 6] &= ~(uint64_t(1) << (k & 63));
                    break;
                }
                s.presentes[k >> 6] |= uint64_t(1) << (k & 63);
            }
        } catch (...) {
            // Leave no half-written row behind for the next one to inherit.
            for (size_t i = 0; i < n; ++i) {
                Columna& col = campos[size_t(celdas[i].campo)];
                const uint32_t b = r >> kBitsBloque;
                // The failure may have come before this column got its segment or grew to k, so
                // both are checked.
                if (b < col.segmentos.size() && col.segmentos[b] && k < col.segmentos[b]->cap)
                    col.segmentos[b]->presentes[k >> 6] &= ~(uint64_t(1) << (k & 63));
            }
            throw;
        }
        return filas++;
    }

    QVariant Valor(int campo, uint32_t fila) const
    {
        using namespace recordset;
        const Columna& col = campos[size_t(campo)];
        uint32_t k;
        const Segmento* s = col.Celda(fila, k);
        // A null cell gives an invalid QVariant; an empty text gives a string.
        if (!s)
            return {};
        switch (col.tipo) {
        case TipoCampo::Texto:
            return textos.Ver(Leer<uint32_t>(*s, k)).toString();
        case TipoCampo::Entero16:
            return int(Leer<int16_t>(*s, k));
        case TipoCampo::Entero32:
            return int(Leer<int32_t>(*s, k));
        case TipoCampo::Doble:
        case TipoCampo::Decimal:
            return Leer<double>(*s, k);
        case TipoCampo::Booleano:
            return LeerBit(s->verdaderos.get(), k);
        case TipoCampo::Fecha:
            return FechaDeClave(Leer<int64_t>(*s, k));
        }
        return {};
    }

    // An integer, real or decimal cell; 0 for a null one.
    double Numero(int campo, uint32_t fila) const
    {
        using namespace recordset;
        const Columna& col = campos[size_t(campo)];
        uint32_t k = 0;
        const Segmento* s = col.Celda(fila, k);
        // The type is checked even for a null cell, so a text, date or boolean column raises the
        // type error rather than giving 0.
        switch (col.tipo) {
        case TipoCampo::Entero16:
            return s ? Leer<int16_t>(*s, k) : 0;
        case TipoCampo::Entero32:
            return s ? Leer<int32_t>(*s, k) : 0;
        case TipoCampo::Doble:
        case TipoCampo::Decimal:
            return s ? Leer<double>(*s, k) : 0;
        default:
            Lanzar(ErrTipos);
        }
    }

    bool Evaluar(const recordset::Nodo& n, uint32_t fila) const;
};

} // namespace qor
