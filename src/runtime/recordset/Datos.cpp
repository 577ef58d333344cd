/*
 * Builds the hash table of field names and tests one row against a parsed filter. RehacerNombres
 * has to run after the fields change, since Buscar finds them only through that table. Evaluar
 * walks the tree of nodes and, at a leaf, relies on the mode that the filter parser chose from the
 * column's type, because Leer copies raw bytes without checking it.
 */
#include "runtime/recordset/Datos.h"

#include "runtime/Conversiones.h"

namespace qor {

using namespace recordset;

void Recordset::Datos::RehacerNombres()
{
    size_t tam = 8;
    // At least half the slots stay empty, so probing always meets a 0: 5 fields get 16 slots.
    while (tam < campos.size() * 2)
        tam *= 2;
    tablaNombres.assign(tam, 0);
    for (size_t i = 0; i < campos.size(); ++i) {
        size_t h = HashSinCaso(campos[i].nombre) & (tam - 1);
        while (tablaNombres[h])
            h = (h + 1) & (tam - 1);
        tablaNombres[h] = int(i) + 1;
    }
}

bool Recordset::Datos::Evaluar(const Nodo& n, uint32_t fila) const
{
    switch (n.clase) {
    case Nodo::Y:
        for (const Nodo& h : n.hijos)
            if (!Evaluar(h, fila))
                return false;
        return true;
    case Nodo::O:
        for (const Nodo& h : n.hijos)
            if (Evaluar(h, fila))
                return true;
        return false;
    case Nodo::Hoja:
        break;
    }
    const Columna& col = campos[size_t(n.campo)];
    uint32_t k;
    const Segmento* s = col.Celda(fila, k);
    if (!s)
        return false; // a null passes no comparison
    switch (n.modo) {
    case Modo::Texto:
        return Aplicar(n.op, textos.Ver(Leer<uint32_t>(*s, k)).compare(n.texto, Qt::CaseInsensitive), 0);
    case Modo::TextoNumero: {
        const auto v = NumeroLocale(textos.Ver(Leer<uint32_t>(*s, k)).toString());
        // Text that does not read as a number passes no comparison, not even <>.
        return v && Aplicar(n.op, *v, n.numero);
    }
    case Modo::Numero: {
        double v = 0;
        switch (col.tipo) {
        case TipoCampo::Entero16:
            v = Leer<int16_t>(*s, k);
            break;
        case TipoCampo::Entero32:
            v = Leer<int32_t>(*s, k);
            break;
        // Doble and Decimal are both stored as double.
        default:
            v = Leer<double>(*s, k);
            break;
        }
        return Aplicar(n.op, v, n.numero);
    }
    case Modo::Fecha:
        return Aplicar(n.op, Leer<int64_t>(*s, k), n.fecha);
    case Modo::Logico:
        return Aplicar(n.op, LeerBit(s->verdaderos.get(), k), n.numero != 0);
    case Modo::ComoTexto:
        return Encaja(textos.Ver(Leer<uint32_t>(*s, k)), n);
    case Modo::ComoOtro:
        return Encaja(CStr(Valor(n.campo, fila)), n);
    }
    return false;
}

} // namespace qor
