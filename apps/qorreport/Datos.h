#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <memory>

namespace qor {
class Recordset;
class cReporte;

// Error numbers of the data layer, as ADO raised them to the hosts that test
// them (the values of the provider's HRESULTs).
enum NumeroErrorDatos : int {
    ErrConexion = 3709, // the database does not open or its driver is missing
    ErrConsulta = -2147217900, // the statement fails; the message holds its text
    ErrSinTabla = -2147217865, // a table or view that the database lacks
    ErrSinParametro = -2147217904, // a listed parameter without a value
};

// One open database on a connection of its own, closed and removed when the
// object dies. Queries made on it must die first.
class BaseDatos {
public:
    BaseDatos(QSqlDatabase db, QString conexion);
    ~BaseDatos();
    BaseDatos(const BaseDatos&) = delete;
    BaseDatos& operator=(const BaseDatos&) = delete;

    QSqlDatabase& Db() { return db_; }
    // The address it was opened with, its password masked: for messages.
    const QString& Direccion() const { return direccion_; }

private:
    friend std::unique_ptr<BaseDatos> AbrirBaseDatos(const QString& url);
    QSqlDatabase db_;
    QString conexion_;
    QString direccion_;
};

// Opens "sqlite:PATH" (an existing file, read-only: reports only read, and a
// mistyped path never becomes a new empty database) or
// "postgresql://user[:password]@host[:port]/dbname[?option=value&...]"
// (also "postgres://"; the options go to libpq). Errors: 5 for an address of
// another kind, 53 for a missing SQLite file, ErrConexion with the driver's
// text when the database does not open. Passwords never reach a message.
std::unique_ptr<BaseDatos> AbrirBaseDatos(const QString& url);

// The address with its password replaced by "***".
QString DireccionSinClave(const QString& url);

// Runs the report's query, prepared and forward-only so a long result is
// streamed rather than held twice.
// TipoOrigen "VIEW" (any case): SELECT * FROM <OrigenDatos> [WHERE Filtro]
// [ORDER BY Ordenar]. The name must be a table or view of the database
// (ErrSinTabla otherwise); it is matched without regard to case and quoted by
// the driver, "schema.table" part by part. Any other TipoOrigen: OrigenDatos
// is the SQL, run as written.
// Each name in Parametros (";" or "," separated, an optional leading ":") is
// bound to the placeholder ":name" from `parametros` (names compared without
// regard to case); values are bound as text, never written into the SQL.
// Errors: 5 without OrigenDatos, ErrSinParametro naming a listed parameter
// without a value, ErrConsulta with the driver's message and the statement.
// With `primeroPor`, the rows come ordered by that column first (quoted by the
// driver), so that the rows of each of its values come together.
QSqlQuery ConsultaDeReporte(BaseDatos& db, const cReporte& reporte, const QMap<QString, QString>& parametros,
                            const QString& primeroPor = {});

// The company table "Empresas" as an in-memory table of the twelve company
// text fields (Nit, Empresa, Establecimiento, RepLegal, Regimen, Direccion,
// Ciudad, Pais, Tel1, Tel2, Fax, Email), positioned on its first row; nulls
// stay null. ErrSinTabla when the database lacks it, 3265 naming a missing
// field.
std::shared_ptr<Recordset> TablaEmpresas(BaseDatos& db);

// An open, empty table with one field per column, in order: integers of a
// table's column as Entero32 (a value out of its range raises 6 when copied),
// computed integers (no table behind the column) as Doble, doubles and
// decimals as Doble, Booleans, dates and date-times as Fecha, anything else
// as unbounded text. SQLite has no date type, so its DATE columns arrive as
// their ISO text and stay text fields (the text sorts and compares as the
// date does); drivers with dates give Fecha fields. A column without a name
// is called "CampoN" (1-based) and a repeated name gets "_2", "_3"...
std::shared_ptr<Recordset> TablaParaConsulta(const QSqlRecord& columnas);

// Appends the query's current row to a table made by TablaParaConsulta from
// the same query. A value that does not fit its field raises the table's
// error naming the field, and the row is not added.
void CopiarFila(const QSqlQuery& consulta, Recordset& destino);

} // namespace qor
