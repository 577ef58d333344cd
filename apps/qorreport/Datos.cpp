#include "Datos.h"

#include "definitions/cReporte.h"
#include "runtime/Error.h"
#include "runtime/Recordset.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QUrl>
#include <QUrlQuery>
#include <limits>

namespace qor {

namespace {

QString TextoError(const QSqlError& e)
{
    QString s = e.text().trimmed();
    return s.isEmpty() ? QStringLiteral("error desconocido del controlador") : s;
}

QSqlDatabase NuevaConexion(const QString& controlador, const QString& conexion)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(controlador, conexion);
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(conexion);
        Lanzar(ErrConexion,
               QStringLiteral("No está instalado el controlador %1 de Qt para bases de datos").arg(controlador));
    }
    return db;
}

QString ConexionUnica()
{
    static QAtomicInteger<quint64> siguiente = 0;
    return QStringLiteral("qorreport-datos-%1").arg(siguiente.fetchAndAddRelaxed(1));
}

[[noreturn]] void DireccionInvalida(const QString& url)
{
    Lanzar(ErrArgumentoInvalido,
           QStringLiteral("La dirección de base de datos «%1» no es válida: se espera sqlite:RUTA o "
                          "postgresql://usuario[:clave]@servidor[:puerto]/base")
               .arg(DireccionSinClave(url)));
}

bool EsPostgres(const QString& url)
{
    return url.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// The identifier of an existing table or view, quoted by the driver. Only
// names the database itself lists get here, and each part is checked to be
// one the driver really quotes (it leaves names with quotes or brackets as
// they are).
// A column named from the command line, quoted by the driver: it is a name, never SQL.
QString CampoEscapado(QSqlDatabase& db, const QString& campo)
{
    const QString limpio = campo.trimmed();
    if (limpio.isEmpty() || limpio.contains(u'"') || limpio.contains(u'[') || limpio.contains(u']')
        || limpio.contains(u'`'))
        Lanzar(ErrArgumentoInvalido, QStringLiteral("«%1» no es un nombre de campo válido").arg(campo));
    return db.driver()->escapeIdentifier(limpio, QSqlDriver::FieldName);
}

QString IdentificadorDeTabla(QSqlDatabase& db, const QString& nombre)
{
    const QString buscado = nombre.trimmed();
    const QStringList tablas = db.tables(QSql::AllTables);
    QString real;
    for (const QString& t : tablas) {
        if (t == buscado) {
            real = t;
            break;
        }
        if (real.isEmpty() && t.compare(buscado, Qt::CaseInsensitive) == 0)
            real = t;
    }
    if (buscado.isEmpty() || real.isEmpty())
        Lanzar(ErrSinTabla, QStringLiteral("No existe la tabla o vista «%1» en la base de datos").arg(buscado));

    const QSqlDriver* driver = db.driver();
    QStringList partes;
    for (const QString& parte : real.split(u'.')) {
        static const QRegularExpression raros(QStringLiteral("[\"\\[\\]`]"));
        const QString citada = driver->escapeIdentifier(parte, QSqlDriver::TableName);
        if (parte.isEmpty() || parte.contains(raros) || !driver->isIdentifierEscaped(citada, QSqlDriver::TableName))
            Lanzar(ErrSinTabla, QStringLiteral("El nombre de tabla «%1» no se puede citar").arg(real));
        partes << citada;
    }
    return partes.join(u'.');
}

[[noreturn]] void ConsultaFallida(const QSqlQuery& q, const QString& sql)
{
    Lanzar(ErrConsulta, QStringLiteral("Falló la consulta: %1\nSQL: %2").arg(TextoError(q.lastError()), sql));
}

// Native values go to the table as they are; texts for numbers are read with
// "." as SQL writes them, not by the user's locale.
QVariant ValorPara(TipoCampo tipo, const QVariant& v)
{
    switch (tipo) {
    case TipoCampo::Entero16:
    case TipoCampo::Entero32: {
        bool ok = false;
        const qlonglong x
            = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
        if (!ok)
            return v; // the table says why it does not convert
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
            Lanzar(ErrDesbordamiento);
        return int(x);
    }
    case TipoCampo::Doble:
    case TipoCampo::Decimal: {
        bool ok = false;
        const double x = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        return ok ? QVariant(x) : v;
    }
    case TipoCampo::Booleano:
        return v.typeId() == QMetaType::Bool ? v : QVariant(v.toBool());
    case TipoCampo::Fecha:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            QDateTime f = QDateTime::fromString(s, Qt::ISODate);
            if (!f.isValid())
                f = QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0));
            return f.isValid() ? QVariant(f) : v;
        }
        return v;
    case TipoCampo::Texto:
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(Qt::ISODate);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(Qt::ISODate);
        return v.toString();
    }
    return v;
}

} // namespace

BaseDatos::BaseDatos(QSqlDatabase db, QString conexion)
    : db_(std::move(db))
    , conexion_(std::move(conexion))
{
}

BaseDatos::~BaseDatos()
{
    db_.close();
    db_ = QSqlDatabase(); // the last handle must go before the connection is removed
    QSqlDatabase::removeDatabase(conexion_);
}

QString DireccionSinClave(const QString& url)
{
    // scheme://user:password@host...: the password runs from the first ":" to
    // the last "@". A password may hold "@" or "/"; an "@" further on (in an
    // option) only masks more than needed, never less.
    const qsizetype inicio = url.indexOf(QLatin1String("://"));
    if (inicio < 0)
        return url;
    const qsizetype arroba = url.lastIndexOf(u'@');
    const qsizetype dosPuntos = url.indexOf(u':', inicio + 3);
    if (arroba < 0 || dosPuntos < 0 || dosPuntos > arroba)
        return url;
    QString s = url;
    s.replace(dosPuntos + 1, arroba - dosPuntos - 1, QStringLiteral("***"));
    return s;
}

std::unique_ptr<BaseDatos> AbrirBaseDatos(const QString& url)
{
    return ComoError([&]() -> std::unique_ptr<BaseDatos> {
        const QString conexion = ConexionUnica();
        if (url.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
            QString ruta = url.mid(7);
            if (ruta.startsWith(QLatin1String("///")))
                ruta = ruta.mid(2);
            if (ruta.isEmpty())
                DireccionInvalida(url);
            const QFileInfo info(ruta);
            if (!info.exists())
                Lanzar(ErrArchivo, QStringLiteral("No existe la base de datos «%1»").arg(ruta));
            if (!info.isFile())
                Lanzar(ErrArchivo, QStringLiteral("«%1» no es un archivo de base de datos").arg(ruta));
            auto bd = std::make_unique<BaseDatos>(NuevaConexion(QStringLiteral("QSQLITE"), conexion), conexion);
            bd->direccion_ = url;
            QSqlDatabase& db = bd->Db();
            db.setDatabaseName(ruta);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!db.open())
                Lanzar(
                    ErrConexion,
                    QStringLiteral("No se pudo abrir la base de datos «%1»: %2").arg(ruta, TextoError(db.lastError())));
            // SQLite opens anything lazily: reading its catalogue tells a database from another file.
            QSqlQuery prueba(db);
            if (!prueba.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                Lanzar(ErrConexion,
                       QStringLiteral("No se pudo abrir la base de datos «%1»: %2")
                           .arg(ruta, TextoError(prueba.lastError())));
            return bd;
        }
        if (!EsPostgres(url))
            DireccionInvalida(url);
        const QUrl u(url, QUrl::StrictMode);
        const QString base = u.path().mid(1);
        if (!u.isValid() || base.isEmpty() || base.contains(u'/'))
            DireccionInvalida(url);
        auto bd = std::make_unique<BaseDatos>(NuevaConexion(QStringLiteral("QPSQL"), conexion), conexion);
        bd->direccion_ = DireccionSinClave(url);
        QSqlDatabase& db = bd->Db();
        db.setDatabaseName(base);
        db.setHostName(u.host());
        if (u.port() > 0)
            db.setPort(u.port());
        db.setUserName(u.userName());
        db.setPassword(u.password());
        QStringList opciones;
        for (const auto& [clave, valor] : QUrlQuery(u).queryItems(QUrl::FullyDecoded))
            opciones << clave + u'=' + valor;
        db.setConnectOptions(opciones.join(u';'));
        if (!db.open())
            Lanzar(ErrConexion,
                   QStringLiteral("No se pudo abrir la base de datos «%1»: %2")
                       .arg(bd->direccion_, TextoError(db.lastError())));
        return bd;
    });
}

namespace {

// A value from the command line, bound as data. SQLite compares a text with
// a computed column (one without a declared type) as text, so "10" would never
// be greater than 9 there: a number written the way numbers are written is
// bound as a number. "007" or "1.50" stay texts, as they may be codes.
// PostgreSQL converts a text value to the column's type itself.
QVariant ValorParametro(const QSqlDatabase& db, const QString& valor)
{
    if (db.driverName() != u"QSQLITE")
        return valor;
    static const QRegularExpression entero(QStringLiteral("^-?(0|[1-9][0-9]{0,17})$"));
    static const QRegularExpression decimal(QStringLiteral("^-?(0|[1-9][0-9]{0,14})\\.[0-9]{0,14}[1-9]$"));
    if (entero.match(valor).hasMatch())
        return valor.toLongLong();
    if (decimal.match(valor).hasMatch())
        return valor.toDouble();
    return valor;
}

} // namespace

QSqlQuery ConsultaDeReporte(BaseDatos& bd, const cReporte& reporte, const QMap<QString, QString>& parametros,
                            const QString& primeroPor)
{
    return ComoError([&]() -> QSqlQuery {
        const auto origen = reporte.OrigenDatos();
        if (!origen || origen->QUERY.trimmed().isEmpty())
            Lanzar(ErrArgumentoInvalido, QStringLiteral("El informe no indica su origen de datos (OrigenDatos)"));

        QString sql;
        if (origen->TipoOrigen.trimmed().compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0) {
            sql = QStringLiteral("SELECT * FROM ") + IdentificadorDeTabla(bd.Db(), origen->QUERY);
            if (!reporte.Filtro.trimmed().isEmpty())
                sql += QStringLiteral(" WHERE ") + reporte.Filtro.trimmed();
            QStringList orden;
            if (!primeroPor.isEmpty())
                orden << CampoEscapado(bd.Db(), primeroPor);
            if (!origen->Ordenar.trimmed().isEmpty())
                orden << origen->Ordenar.trimmed();
            if (!orden.isEmpty())
                sql += QStringLiteral(" ORDER BY ") + orden.join(QStringLiteral(", "));
        } else {
            sql = origen->QUERY;
            // The rows of one value together; within it, the database's order.
            if (!primeroPor.isEmpty())
                sql = QStringLiteral("SELECT * FROM (%1) qor_partes ORDER BY %2")
                          .arg(sql, CampoEscapado(bd.Db(), primeroPor));
        }

        QSqlQuery q(bd.Db());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            ConsultaFallida(q, sql);
        static const QRegularExpression separadores(QStringLiteral("[;,]"));
        for (QString nombre : origen->Parametros.split(separadores, Qt::SkipEmptyParts)) {
            nombre = nombre.trimmed();
            if (nombre.startsWith(u':'))
                nombre = nombre.mid(1);
            if (nombre.isEmpty())
                continue;
            auto it = parametros.constFind(nombre);
            if (it == parametros.cend()) {
                for (auto j = parametros.cbegin(); j != parametros.cend(); ++j) {
                    if (j.key().compare(nombre, Qt::CaseInsensitive) == 0) {
                        it = j;
                        break;
                    }
                }
            }
            if (it == parametros.cend())
                Lanzar(ErrSinParametro, QStringLiteral("Falta el valor del parámetro «%1»").arg(nombre));
            q.bindValue(u':' + nombre, ValorParametro(bd.Db(), it.value()));
        }
        if (!q.exec())
            ConsultaFallida(q, sql);
        return q;
    });
}

std::shared_ptr<Recordset> TablaEmpresas(BaseDatos& bd)
{
    return ComoError([&] {
        static const char* const campos[] = {
            "Nit", "Empresa", "Establecimiento", "RepLegal", "Regimen", "Direccion", "Ciudad", "Pais", "Tel1", "Tel2",
            "Fax", "Email"};
        const QString tabla = QStringLiteral("Empresas");
        const QString sql = QStringLiteral("SELECT * FROM ") + IdentificadorDeTabla(bd.Db(), tabla);
        QSqlQuery q(bd.Db());
        q.setForwardOnly(true);
        if (!q.exec(sql))
            ConsultaFallida(q, sql);

        const QSqlRecord columnas = q.record();
        int origen[std::size(campos)];
        auto rs = std::make_shared<Recordset>();
        for (size_t i = 0; i < std::size(campos); ++i) {
            const QString nombre = QString::fromLatin1(campos[i]);
            origen[i] = columnas.indexOf(nombre);
            if (origen[i] < 0)
                Lanzar(ErrCampo, QStringLiteral("Falta el campo «%1» en la tabla «%2»").arg(nombre, tabla));
            rs->AppendField(nombre, TipoCampo::Texto);
        }
        rs->Open();
        while (q.next()) {
            rs->AddNew();
            for (size_t i = 0; i < std::size(campos); ++i) {
                const QVariant v = q.value(origen[i]);
                if (!v.isNull())
                    rs->setValue(int(i), ValorPara(TipoCampo::Texto, v));
            }
            rs->Update();
        }
        if (rs->RecordCount() > 0)
            rs->MoveFirst();
        return rs;
    });
}

std::shared_ptr<Recordset> TablaParaConsulta(const QSqlRecord& columnas)
{
    return ComoError([&] {
        auto rs = std::make_shared<Recordset>();
        for (int i = 0; i < columnas.count(); ++i) {
            const QSqlField f = columnas.field(i);
            TipoCampo tipo = TipoCampo::Texto;
            switch (f.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                // SQLite types a computed column by its first value: 820 there
                // and 1500.5 further down is a column of numbers, not integers.
                tipo = f.tableName().isEmpty() ? TipoCampo::Doble : TipoCampo::Entero32;
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                tipo = TipoCampo::Doble;
                break;
            case QMetaType::Bool:
                tipo = TipoCampo::Booleano;
                break;
            case QMetaType::QDate:
            case QMetaType::QDateTime:
                tipo = TipoCampo::Fecha;
                break;
            default:
                break;
            }
            const QString base = f.name().isEmpty() ? QStringLiteral("Campo%1").arg(i + 1) : f.name();
            QString nombre = base;
            for (int n = 2; rs->FieldIndex(nombre) >= 0; ++n)
                nombre = base + u'_' + QString::number(n);
            rs->AppendField(nombre, tipo);
        }
        if (columnas.isEmpty())
            Lanzar(ErrArgumentoInvalido, QStringLiteral("La consulta no devuelve columnas"));
        rs->Open();
        return rs;
    });
}

void CopiarFila(const QSqlQuery& consulta, Recordset& destino)
{
    ComoError([&] {
        if (!consulta.isValid())
            Lanzar(ErrSinRegistro, QStringLiteral("La consulta no está en una fila"));
        const int n = destino.FieldCount(); // same columns: the table was made from this query
        destino.AddNew();
        for (int i = 0; i < n; ++i) {
            const QVariant v = consulta.value(i);
            if (v.isNull())
                continue;
            try {
                destino.setValue(i, ValorPara(destino.FieldType(i), v));
            } catch (const Error& e) {
                destino.CancelUpdate();
                Error conCampo(e.Number(),
                               QStringLiteral("%1 (campo «%2», valor «%3»)")
                                   .arg(e.Description(), destino.FieldName(i), v.toString()));
                throw conCampo;
            }
        }
        destino.Update();
    });
}

} // namespace qor
