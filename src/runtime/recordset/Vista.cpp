/*
 * Finds the rows a recordset view shows, with or without a filter. List views are filled lazily:
 * Avanzar tests candidates until one passes and appends it to `filas`, while `revisadas` remembers
 * where to resume, so rows added later are examined without testing the old ones again.
 */
#include "runtime/recordset/Vista.h"

namespace qor {

using recordset::Pendiente;

void Recordset::Vista::QuitarFiltro()
{
    texto.clear();
    expr.reset();
    predicado = nullptr;
    origen = Origen::Todas;
    campoIndice = -1;
    cubeta = nullptr;
    filas = {};
    revisadas = 0;
}

void Recordset::Vista::Refrescar(Datos& d)
{
    recordset::IndiceIgualdad& ix = d.IndiceDe(campoIndice);
    // A bucket keeps its address on rehash, so one successful lookup is enough. A missing key is
    // looked up again on each call, since a later row may create its bucket.
    if (!cubeta)
        cubeta = ix.Buscar(clave);
}

bool Recordset::Vista::Pasa(const Datos& d, const Recordset& rs, uint32_t fila) const
{
    return expr ? d.Evaluar(*expr, fila) : predicado(FilaRef(rs, fila));
}

bool Recordset::Vista::Avanzar(Datos& d, const Recordset& rs)
{
    if (campoIndice >= 0) {
        if (!cubeta || revisadas >= cubeta->size())
            Refrescar(d);
        while (cubeta && revisadas < cubeta->size()) {
            const uint32_t r = (*cubeta)[revisadas];
            const bool pasa = Pasa(d, rs, r);
            // Counted only after the test returns: if the predicate throws, this candidate is
            // tested again next time.
            ++revisadas;
            if (pasa) {
                filas.push_back(r);
                return true;
            }
        }
        return false;
    }
    while (revisadas < d.filas) {
        const uint32_t r = revisadas;
        const bool pasa = Pasa(d, rs, r);
        ++revisadas;
        if (pasa) {
            filas.push_back(r);
            return true;
        }
    }
    return false;
}

uint32_t Recordset::Vista::Contar(Datos& d, const Recordset& rs)
{
    switch (origen) {
    case Origen::Todas:
        return d.filas;
    case Origen::Cubeta:
        Refrescar(d);
        return cubeta ? static_cast<uint32_t>(cubeta->size()) : 0;
    case Origen::Lista:
        while (Avanzar(d, rs)) { }
        return static_cast<uint32_t>(filas.size());
    }
    return 0;
}

void Recordset::Vista::IrAPrimera(Datos& d, const Recordset& rs)
{
    if (Existe(d, rs, 0)) {
        estado = Estado::Fila;
        pos = 0;
    } else {
        estado = Estado::Vacia;
    }
}

} // namespace qor
