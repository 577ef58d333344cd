#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace qor {

// Column types of an in-memory table. Decimal is kept as a double.
enum class TipoCampo { Texto, Entero16, Entero32, Doble, Decimal, Booleano, Fecha };

class Recordset;

// Read-only access to one committed row, handed to predicate filters.
class FilaRef {
public:
    FilaRef(const Recordset& rs, qsizetype fila)
        : rs_(rs)
        , fila_(fila)
    {
    }
    QVariant Value(int campo) const;
    QVariant Value(const QString& campo) const;
    // A text field's characters where the table keeps them, for predicates
    // that read every row; null for a null field, 13 for a field of another
    // type. Valid as long as the table.
    QStringView Texto(int campo) const;
    // An integer, real or decimal field; 0 for a null one, 13 for a field of another type.
    double Numero(int campo) const;
    qsizetype Indice() const { return fila_; }

private:
    const Recordset& rs_;
    qsizetype fila_;
};

// An in-memory table in the manner of an ADO Recordset opened without a
// connection: fields declared before Open, rows appended with AddNew / value
// assignment / Update, a cursor over the rows that pass the current filter.
//
// Rows live in storage shared by every Clone(); each Recordset object is a
// view with its own filter and position. Rows are only appended, never edited
// after Update, so views see rows added through any other view (when they
// pass their filter).
//
// Errors (qor::Error): 3265 unknown field, 3021 no current row, 3001 bad
// filter expression or position, 3367 text longer than its field, 13 a value
// that does not convert, 6 a value out of the field's range, 5 schema change
// after Open or an operation needing an open table.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // --- schema -----------------------------------------------------------
    // Size is the maximum length of a text field (0: unbounded); ignored for others.
    void AppendField(const QString& nombre, TipoCampo tipo, int tamano = 0);
    void Open();
    bool IsOpen() const;

    int FieldCount() const;
    QString FieldName(int campo) const; // 0-based
    TipoCampo FieldType(int campo) const;
    int FieldSize(int campo) const;
    int FieldIndex(const QString& nombre) const; // without regard to case; -1 when absent

    // --- appending --------------------------------------------------------
    // Starts a pending row (all fields null) that becomes current; values are
    // assigned to it until Update commits it. The pending row is not counted
    // by RecordCount until it is committed. A pending row still open is
    // committed first, as it is by any move or filter change.
    void AddNew();
    // Without a pending row: 3021 when there is no current row, 5 on a
    // committed one (rows are not edited).
    void setValue(const QString& campo, const QVariant& valor);
    void setValue(int campo, const QVariant& valor);
    void Update();
    void CancelUpdate();
    bool EditMode() const;

    // Value of the current row (the pending row while one is open); a null
    // field is an invalid QVariant. Texts are QString, integers int, doubles
    // and decimals double, Booleans bool, dates QDateTime.
    QVariant Value(const QString& campo) const;
    QVariant Value(int campo) const;

    // --- whole rows, for loops over many of them ---------------------------
    // One value of a row given to AgregarFila. Texts are only read during the call.
    struct ValorNuevo {
        enum class Clase : uint8_t { Texto, Entero, Real, Variante };
        int campo = -1;
        Clase clase = Clase::Variante;
        union {
            int64_t entero = 0;
            double real;
            const QVariant* variante;
        };
        QStringView texto;

        ValorNuevo() = default;
        static ValorNuevo DeTexto(int campo, QStringView t) { return ValorNuevo(campo, Clase::Texto).Con(t); }
        static ValorNuevo DeEntero(int campo, int64_t x) { return ValorNuevo(campo, Clase::Entero).Con(x); }
        static ValorNuevo DeReal(int campo, double x) { return ValorNuevo(campo, Clase::Real).Con(x); }
        // A text variant is taken as its text; any other goes through the conversions of setValue.
        static ValorNuevo De(int campo, const QVariant& v);

    private:
        ValorNuevo(int c, Clase k)
            : campo(c)
            , clase(k)
        {
        }
        ValorNuevo& Con(QStringView t) { return texto = t, *this; }
        ValorNuevo& Con(int64_t x) { return entero = x, *this; }
        ValorNuevo& Con(double x) { return real = x, *this; }
        ValorNuevo& Con(const QVariant* x) { return variante = x, *this; }
    };
    // Appends one row and makes it current, as AddNew, a setValue per value
    // and Update would, with their conversions and errors, but without
    // building variants. A value the table refuses appends nothing.
    void AgregarFila(std::span<const ValorNuevo> valores);

    // The current row, to read many fields of it: valid until the cursor
    // moves. 3021 with no current row or while a new one is pending.
    FilaRef FilaActual() const;

    // --- cursor -----------------------------------------------------------
    // MoveFirst / MoveLast on an empty view, MoveNext at EOF and MovePrevious
    // at BOF raise 3021; MovePrevious from EOF goes to the last row.
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    bool Eof() const; // named so because EOF is a C macro
    bool Bof() const;

    // Rows passing the filter; -1 when the table declares its count unknown.
    int RecordCount() const;
    // 1-based position in the filtered rows; -2 before the first, -3 after the
    // last, -1 while the view is empty or a new row is pending.
    int AbsolutePosition() const;
    void setAbsolutePosition(int posicion);

    // Hosts whose tables cannot count (forward-only cursors) report -1.
    // A property of the table: clones share it.
    void setConteoDesconocido(bool desconocido);

    // --- filters ----------------------------------------------------------
    // ADO filter syntax: `Campo op valor` joined by AND / OR, with parentheses;
    // op is = <> < > <= >= or LIKE; values are numbers, 'texts' (with ''
    // for a quote), #dates# (yyyy-mm-dd or m/d/yyyy, optionally hh:mm[:ss])
    // or True/False; LIKE takes * or % as wildcards at the ends.
    // Text comparisons ignore letter case. The expression is parsed, never
    // executed as code. The empty text removes the filter. Equality on an
    // integer field is answered from an index, not by walking every row.
    // A null field passes no comparison. A number against a text field
    // compares the text read as a number. A bad expression (3001) leaves the
    // previous filter in place.
    void setFilter(const QString& expresion);
    // The predicate is called lazily, as the view needs rows, once per row.
    void setFilter(std::function<bool(const FilaRef&)> predicado);
    void ClearFilter();
    QString Filter() const; // empty with no filter or a predicate

    // A new view over the same rows: no filter, positioned on the first row.
    std::shared_ptr<Recordset> Clone() const;

private:
    friend class FilaRef;
    struct Datos;
    struct Vista;
    std::shared_ptr<Datos> datos_;
    std::unique_ptr<Vista> vista_;
};

} // namespace qor
