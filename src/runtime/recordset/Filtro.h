#pragma once

#include "runtime/recordset/Columna.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace qor::recordset {

enum class Op { Igual, Distinto, Menor, Mayor, MenorIgual, MayorIgual, Como };

// How a comparison reads its cell, fixed when the expression is parsed.
enum class Modo {
    Texto, // text field, 'text' value: ignoring case
    TextoNumero, // text field, number: the cell read as a number
    Numero, // numeric field
    Fecha, // date field
    Logico, // Boolean field, = and <> only
    ComoTexto, // LIKE on a text field
    ComoOtro, // LIKE on any other field, against its text form
};

enum class Comodin { Ninguno, Prefijo, Sufijo, Contiene };

struct Nodo {
    enum Clase { Y, O, Hoja } clase = Hoja;
    std::vector<Nodo> hijos;
    int campo = -1;
    Op op = Op::Igual;
    Modo modo = Modo::Numero;
    Comodin comodin = Comodin::Ninguno;
    double numero = 0;
    int64_t fecha = 0;
    QString texto;
};

template <class T> bool Aplicar(Op op, const T& a, const T& b)
{
    switch (op) {
    case Op::Igual:
        return a == b;
    case Op::Distinto:
        return a != b;
    case Op::Menor:
        return a < b;
    case Op::Mayor:
        return a > b;
    case Op::MenorIgual:
        return a <= b;
    case Op::MayorIgual:
        return a >= b;
    case Op::Como:
        return false;
    }
    return false;
}

inline bool Encaja(QStringView v, const Nodo& n)
{
    switch (n.comodin) {
    case Comodin::Ninguno:
        return v.compare(n.texto, Qt::CaseInsensitive) == 0;
    case Comodin::Prefijo:
        return v.startsWith(n.texto, Qt::CaseInsensitive);
    case Comodin::Sufijo:
        return v.endsWith(n.texto, Qt::CaseInsensitive);
    case Comodin::Contiene:
        return v.contains(n.texto, Qt::CaseInsensitive);
    }
    return false;
}

// The tree of an ADO filter expression over `campos`; `buscar` finds a field
// by name. Every failure is the bad-filter error.
Nodo AnalizarFiltro(const std::vector<Columna>& campos, std::function<int(QStringView)> buscar, QStringView texto);

// An equality on an integer field with a whole value can be answered by the
// index: `clave` is the value to look up.
bool Indexable(const Nodo& n, const std::vector<Columna>& campos, int32_t& clave);

} // namespace qor::recordset
