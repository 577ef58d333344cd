#pragma once

#include "runtime/Recordset.h"
#include "runtime/recordset/Datos.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qor {

// One Recordset object's own state over the shared rows: its filter, the rows
// that passed it so far, its position and its pending row.
struct Recordset::Vista {
    enum class Estado { Antes, Fila, Despues, Vacia };
    // Where the rows passing the filter come from.
    enum class Origen {
        Todas, // no filter: position k is row k
        Cubeta, // a bare indexed equality: the index bucket is the answer
        Lista, // candidates (all rows or a bucket) checked one by one, passes kept in `filas`
    };

    QString texto;
    std::unique_ptr<recordset::Nodo> expr;
    std::function<bool(const FilaRef&)> predicado;
    Origen origen = Origen::Todas;
    int campoIndice = -1; // bucket candidates for Cubeta and, when set, for Lista
    int32_t clave = 0;
    const std::vector<uint32_t>* cubeta = nullptr;
    std::vector<uint32_t> filas;
    uint32_t revisadas = 0; // candidates examined (rows, or positions in the bucket)

    Estado estado = Estado::Vacia;
    uint32_t pos = 0;

    bool pendiente = false;
    Estado estadoPrevio = Estado::Vacia;
    uint32_t posPrevia = 0;
    std::vector<recordset::Pendiente> celdas;
    std::vector<int> tocadas;
    // Reused by every commit: the values ready to store, and the conversions
    // AgregarFila makes for values not of their field's type.
    std::vector<recordset::ValorListo> lista;
    std::vector<recordset::Pendiente> convertidas;

    void QuitarFiltro();
    void Refrescar(Datos& d);
    bool Pasa(const Datos& d, const Recordset& rs, uint32_t fila) const;
    // Examines candidates until one more passes; false when none is left.
    bool Avanzar(Datos& d, const Recordset& rs);

    // Whether the view has a k-th row (0-based), looking no further than needed.
    bool Existe(Datos& d, const Recordset& rs, uint32_t k)
    {
        switch (origen) {
        case Origen::Todas:
            return k < d.filas;
        case Origen::Cubeta:
            if (cubeta && k < cubeta->size())
                return true;
            Refrescar(d);
            return cubeta && k < cubeta->size();
        case Origen::Lista:
            while (filas.size() <= k)
                if (!Avanzar(d, rs))
                    return false;
            return true;
        }
        return false;
    }

    uint32_t Contar(Datos& d, const Recordset& rs);

    uint32_t Fila(uint32_t k) const
    {
        switch (origen) {
        case Origen::Todas:
            return k;
        case Origen::Cubeta:
            return (*cubeta)[k];
        case Origen::Lista:
            return filas[k];
        }
        return k;
    }

    void IrAPrimera(Datos& d, const Recordset& rs);
    // After `fila` (the newest row) was committed through this view.
    void IrANueva(Datos& d, const Recordset& rs, uint32_t fila)
    {
        if (origen == Origen::Todas) {
            estado = Estado::Fila;
            pos = fila;
            return;
        }
        const uint32_t n = Contar(d, rs);
        if (n > 0 && Fila(n - 1) == fila) {
            estado = Estado::Fila;
            pos = n - 1;
        } else {
            estado = Estado::Despues;
        }
    }
    void LimpiarPendiente()
    {
        for (int c : tocadas) {
            recordset::Pendiente& p = celdas[size_t(c)];
            p.nulo = true;
            p.tocada = false;
            p.texto = QString();
        }
        tocadas.clear();
        pendiente = false;
    }
};

} // namespace qor
