#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace qor {

// Column types of an in-memory table. Decimal is kept as a double.
enum class TipoCampo { Texto, Entero16, Entero32, Doble, Decimal, Booleano, Fecha };

class Recordset;

// Read-only access to one committed row, handed to predicate filters.
class FilaRef {
public:
    FilaRef(const Recordset& rs, qsizetype fila) : rs_(rs), fila_(fila) {}
    QVariant Value(int campo) const;
    QVariant Value(const QString& campo) const;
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
    QString FieldName(int campo) const;   // 0-based
    TipoCampo FieldType(int campo) const;
    int FieldSize(int campo) const;
    int FieldIndex(const QString& nombre) const; // without regard to case; -1 when absent

    // --- appending --------------------------------------------------------
    // Starts a pending row (all fields null) that becomes current; values are
    // assigned to it until Update commits it. The pending row is not counted
    // by RecordCount until it is committed.
    void AddNew();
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

    // --- cursor -----------------------------------------------------------
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    bool Eof() const; // named so because EOF is a C macro
    bool Bof() const;

    // Rows passing the filter; -1 when the table declares its count unknown.
    int RecordCount() const;
    // 1-based position in the filtered rows; -2 before the first, -3 after the last.
    int AbsolutePosition() const;
    void setAbsolutePosition(int posicion);

    // Hosts whose tables cannot count (forward-only cursors) report -1.
    void setConteoDesconocido(bool desconocido);

    // --- filters ----------------------------------------------------------
    // ADO filter syntax: `Campo op valor` joined by AND / OR, with parentheses;
    // op is = <> < > <= >= or LIKE; values are numbers, 'texts' (with ''
    // for a quote) or #dates#; LIKE takes * or % as wildcards at the ends.
    // Text comparisons ignore letter case. The expression is parsed, never
    // executed as code. The empty text removes the filter. Equality on an
    // integer field is answered from an index, not by walking every row.
    void setFilter(const QString& expresion);
    void setFilter(std::function<bool(const FilaRef&)> predicado);
    void ClearFilter();
    QString Filter() const;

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
