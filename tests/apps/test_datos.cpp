#include "AplicacionPrueba.h"
#include "ArchivosPrueba.h"
#include "Datos.h"
#include "definitions/cReporte.h"
#include "runtime/Error.h"
#include "runtime/Recordset.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QtGlobal>
#include <functional>
#include <gtest/gtest.h>

using namespace qor;

// Drivers are plugins, and Qt loads plugins only with an application object.
const auto* gQt = ::testing::AddGlobalTestEnvironment(new qor::prueba::AplicacionDe<QCoreApplication>);

namespace {

// Runs `cuerpo`, which must raise error `numero`, and returns the error's text.
QString ErrorDe(int numero, const std::function<void()>& cuerpo)
{
    try {
        cuerpo();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), numero) << e.Description().toStdString();
        return e.Description();
    }
    ADD_FAILURE() << "no error raised, expected " << numero;
    return {};
}

// A report whose data come from `origen`.
cReporte Reporte(const QString& origen, const QString& tipo, const QString& filtro = {}, const QString& ordenar = {},
                 const QString& parametros = {})
{
    cReporte r;
    auto o = r.OrigenDatos();
    o->QUERY = origen;
    o->TipoOrigen = tipo;
    o->Ordenar = ordenar;
    o->Parametros = parametros;
    r.Filtro = filtro;
    return r;
}

// A small sales database written through a connection of the test's own,
// removed before the code under test opens the file.
class BaseDePrueba : public ::testing::Test {
protected:
    void SetUp() override
    {
        ruta_ = carpeta_.Archivo(QStringLiteral("ventas.db"));
        Ejecutar({
            "CREATE TABLE Ventas (id INTEGER PRIMARY KEY, fecha DATE, ciudad TEXT, cliente INTEGER, "
            "cantidad INTEGER, precio NUMERIC(12,2), nota TEXT)",
            "INSERT INTO Ventas VALUES (1, '2026-01-05', 'Bogotá', 10, 2, 1500.50, 'primera')",
            "INSERT INTO Ventas VALUES (2, '2026-01-07', 'Cali', 11, 1, 820, NULL)",
            "INSERT INTO Ventas VALUES (3, '2026-02-01', 'Bogotá', 12, 5, 99.99, 'con ''comillas''')",
            "INSERT INTO Ventas VALUES (4, '2026-02-03', 'Medellín', 10, 3, 1200, 'cuarta')",
            "CREATE VIEW VistaVentas AS SELECT id, ciudad, cantidad * precio AS total FROM Ventas",
            "CREATE TABLE Empresas (Nit TEXT, Empresa TEXT, Establecimiento TEXT, RepLegal TEXT, Regimen TEXT, "
            "Direccion TEXT, Ciudad TEXT, Pais TEXT, Tel1 TEXT, Tel2 TEXT, Fax TEXT, Email TEXT, Extra INTEGER)",
            "INSERT INTO Empresas VALUES ('900.1-2', 'Andinas S.A.S.', 'Sede Principal', 'María Rojas', 'Común', "
            "'Calle 1', 'Bogotá', 'Colombia', '601 1', NULL, '', 'a@andinas.example', 7)",
            "INSERT INTO Empresas VALUES ('830.5-1', 'El Tornillo', 'Almacén Norte', 'Jorge Pérez', 'Simple', "
            "'Carrera 7', 'Medellín', 'Colombia', '604 2', '604 3', '604 4', 'v@tornillo.example', 8)",
        });
    }

    void Ejecutar(std::initializer_list<const char*> sentencias)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("preparar"));
            db.setDatabaseName(ruta_);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(db.transaction()); // one sync to disk, not one per statement
            for (const char* s : sentencias)
                ASSERT_TRUE(q.exec(QString::fromUtf8(s))) << s << ": " << q.lastError().text().toStdString();
            ASSERT_TRUE(db.commit());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("preparar"));
    }

    std::unique_ptr<BaseDatos> Abrir() { return AbrirBaseDatos(QStringLiteral("sqlite:") + ruta_); }

    // The first column of every row, as text.
    static QStringList Columna(QSqlQuery q)
    {
        QStringList r;
        while (q.next())
            r << q.value(0).toString();
        return r;
    }

    prueba::Carpeta carpeta_;
    QString ruta_;
};

TEST(DireccionSinClave, MasksThePasswordOnly)
{
    const struct {
        const char* url;
        const char* esperada;
    } casos[] = {
        {"postgresql://ana:secreta@servidor:5432/ventas", "postgresql://ana:***@servidor:5432/ventas"},
        {"postgresql://ana:s3cr@t/o@servidor/ventas", "postgresql://ana:***@servidor/ventas"},
        {"postgresql://ana@servidor:5432/ventas", "postgresql://ana@servidor:5432/ventas"},
        {"postgresql://servidor:5432/ventas", "postgresql://servidor:5432/ventas"},
        {"mysql://root:clave@localhost/x", "mysql://root:***@localhost/x"},
        {"sqlite:/tmp/a:b@c.db", "sqlite:/tmp/a:b@c.db"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DireccionSinClave(QString::fromUtf8(c.url)).toStdString(), c.esperada) << c.url;
}

TEST(AbrirBaseDatos, AnAddressOfAnotherKindIsError5WithTheAddressMasked)
{
    const struct {
        const char* url;
        const char* enMensaje;
    } casos[] = {
        {"mysql://root:clave@localhost/ventas", "mysql://root:***@localhost/ventas"},
        {"ventas.db", "ventas.db"},
        {"", "«»"},
        {"sqlite:", "sqlite:"},
        {"postgresql://ana:clave@servidor/", "postgresql://ana:***@servidor/"},
        {"postgresql://ana@servidor/a/b", "postgresql://ana@servidor/a/b"},
    };
    for (const auto& c : casos) {
        const QString m = ErrorDe(ErrArgumentoInvalido, [&] { AbrirBaseDatos(QString::fromUtf8(c.url)); });
        EXPECT_TRUE(m.contains(QString::fromUtf8(c.enMensaje))) << m.toStdString();
        EXPECT_FALSE(m.contains(QLatin1String("clave@"))) << m.toStdString();
    }
}

TEST(AbrirBaseDatos, AServerThatDoesNotAnswerGivesTheDriverTextWithoutThePassword)
{
    // Port 1 on the loopback refuses at once; no server is needed.
    const QString m
        = ErrorDe(ErrConexion, [] { AbrirBaseDatos(QStringLiteral("postgresql://ana:secreta@127.0.0.1:1/ventas")); });
    EXPECT_TRUE(m.contains(QLatin1String("ana:***@127.0.0.1:1/ventas"))) << m.toStdString();
    EXPECT_FALSE(m.contains(QLatin1String("secreta"))) << m.toStdString();
    const QString prefijo = QStringLiteral("«postgresql://ana:***@127.0.0.1:1/ventas»: ");
    ASSERT_TRUE(m.contains(prefijo)) << m.toStdString();
    EXPECT_GT(m.size() - m.indexOf(prefijo) - prefijo.size(), 10) << "the driver's own text follows";
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
}

TEST_F(BaseDePrueba, OpensAnExistingFileAndRemovesItsConnectionWhenDone)
{
    const auto antes = QSqlDatabase::connectionNames().size();
    {
        auto a = Abrir();
        auto b = AbrirBaseDatos(QStringLiteral("sqlite:") + ruta_);
        EXPECT_TRUE(a->Db().isOpen());
        EXPECT_NE(a->Db().connectionName(), b->Db().connectionName());
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), antes + 2);
    }
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), antes);
}

TEST_F(BaseDePrueba, AMissingFileIsAnErrorAndIsNotCreated)
{
    const QString falta = carpeta_.Archivo(QStringLiteral("no_existe.db"));
    const QString m = ErrorDe(ErrArchivo, [&] { AbrirBaseDatos(QStringLiteral("sqlite:") + falta); });
    EXPECT_TRUE(m.contains(falta)) << m.toStdString();
    EXPECT_FALSE(QFile::exists(falta));
    ErrorDe(ErrArchivo, [&] { AbrirBaseDatos(QStringLiteral("sqlite:") + carpeta_.Ruta()); });
}

TEST_F(BaseDePrueba, AFileThatIsNotADatabaseDoesNotOpen)
{
    const QString otro = carpeta_.Escribir(QStringLiteral("texto.db"), QByteArray(4096, 'x'));
    const QString m = ErrorDe(ErrConexion, [&] { AbrirBaseDatos(QStringLiteral("sqlite:") + otro); });
    EXPECT_TRUE(m.contains(otro)) << m.toStdString();
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
}

TEST_F(BaseDePrueba, AViewReadsTheNamedSourceWithFilterAndOrder)
{
    auto bd = Abrir();
    const struct {
        const char* origen;
        const char* tipo;
        const char* filtro;
        const char* ordenar;
        QStringList ids;
    } casos[] = {
        {"Ventas", "VIEW", "", "", {"1", "2", "3", "4"}},
        {"ventas", "view", "ciudad = 'Bogotá'", "", {"1", "3"}},
        {" VENTAS ", "View", "cantidad > 1", "precio DESC", {"1", "4", "3"}},
        {"VistaVentas", "VIEW", "total > 1000", "total", {"1", "4"}},
        {"Ventas", "VIEW", "", "cliente, id DESC", {"4", "1", "2", "3"}},
    };
    for (const auto& c : casos) {
        const auto r = Reporte(QString::fromUtf8(c.origen), QString::fromUtf8(c.tipo), QString::fromUtf8(c.filtro),
                               QString::fromUtf8(c.ordenar));
        EXPECT_EQ(Columna(ConsultaDeReporte(*bd, r, {})), c.ids) << c.origen << " / " << c.filtro;
    }
}

TEST_F(BaseDePrueba, AnyOtherKindRunsTheSqlAsWrittenAndIsForwardOnly)
{
    auto bd = Abrir();
    for (const char* tipo : {"QUERY", "SQL", ""}) {
        QSqlQuery q = ConsultaDeReporte(
            *bd, Reporte(QStringLiteral("SELECT id FROM Ventas WHERE cantidad < 3 ORDER BY id DESC"), tipo), {});
        EXPECT_TRUE(q.isForwardOnly());
        EXPECT_EQ(Columna(std::move(q)), (QStringList {"2", "1"})) << tipo;
    }
}

TEST_F(BaseDePrueba, ParameterValuesAreBoundNeverSpliced)
{
    auto bd = Abrir();
    const QString ataque = QStringLiteral("'; DROP TABLE Ventas; --");
    const auto porCiudad = Reporte(QStringLiteral("SELECT id FROM Ventas WHERE ciudad = :ciudad ORDER BY id"), "QUERY",
                                   {}, {}, "ciudad");
    const auto vista = Reporte(QStringLiteral("Ventas"), "VIEW", QStringLiteral("ciudad = :ciudad OR nota = :nota"),
                               QStringLiteral("id"), QStringLiteral("ciudad; :nota"));
    const struct {
        const cReporte* reporte;
        QMap<QString, QString> valores;
        QStringList ids;
    } casos[] = {
        {&porCiudad, {{"ciudad", ataque}}, {}},
        {&porCiudad, {{"ciudad", "Bogotá' OR '1'='1"}}, {}},
        {&porCiudad, {{"ciudad", "Bogotá"}}, {"1", "3"}},
        {&porCiudad, {{"CIUDAD", "Cali"}}, {"2"}},
        {&vista, {{"ciudad", ataque}, {"nota", ataque}}, {}},
        {&vista, {{"ciudad", "Cali"}, {"nota", "con 'comillas'"}}, {"2", "3"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Columna(ConsultaDeReporte(*bd, *c.reporte, c.valores)), c.ids) << c.valores.first().toStdString();

    // The value arrives as it was given, and the table is still there.
    const auto eco = Reporte(QStringLiteral("SELECT :v AS v"), "QUERY", {}, {}, "v");
    EXPECT_EQ(Columna(ConsultaDeReporte(*bd, eco, {{"v", ataque}})), QStringList {ataque});
    EXPECT_EQ(Columna(ConsultaDeReporte(*bd, Reporte("SELECT count(*) FROM Ventas", "QUERY"), {})), QStringList {"4"});
}

TEST_F(BaseDePrueba, AListedParameterWithoutAValueIsAnErrorNamingIt)
{
    auto bd = Abrir();
    const auto r = Reporte(QStringLiteral("SELECT id FROM Ventas WHERE ciudad = :ciudad AND cliente = :cliente"),
                           "QUERY", {}, {}, QStringLiteral(" ciudad , cliente "));
    const QString m = ErrorDe(ErrSinParametro, [&] { ConsultaDeReporte(*bd, r, {{"ciudad", "Cali"}}); });
    EXPECT_TRUE(m.contains(QStringLiteral("«cliente»"))) << m.toStdString();
    EXPECT_EQ(Columna(ConsultaDeReporte(*bd, r, {{"ciudad", "Cali"}, {"cliente", "11"}})), QStringList {"2"});
}

TEST_F(BaseDePrueba, AFailingQueryGivesTheDriverMessageAndTheStatement)
{
    auto bd = Abrir();
    const struct {
        const char* origen;
        const char* tipo;
        const char* filtro;
        const char* enMensaje;
    } casos[] = {
        {"SELECT id FROM Ventas WHERE", "QUERY", "", "SELECT id FROM Ventas WHERE"},
        {"SELECT nada FROM Ventas", "QUERY", "", "nada"},
        {"Ventas", "VIEW", "columna_rara = 1", "SELECT * FROM \"Ventas\" WHERE columna_rara = 1"},
        {"DELETE FROM Ventas", "QUERY", "", "DELETE FROM Ventas"}, // the file is opened read-only
    };
    for (const auto& c : casos) {
        const QString m = ErrorDe(ErrConsulta, [&] {
            ConsultaDeReporte(*bd, Reporte(QString::fromUtf8(c.origen), c.tipo, QString::fromUtf8(c.filtro)), {});
        });
        EXPECT_TRUE(m.contains(QString::fromUtf8(c.enMensaje))) << m.toStdString();
    }
    EXPECT_EQ(Columna(ConsultaDeReporte(*bd, Reporte("SELECT count(*) FROM Ventas", "QUERY"), {})), QStringList {"4"});
}

TEST_F(BaseDePrueba, AViewOfAMissingOrUnquotableNameIsAnErrorNamingIt)
{
    auto bd = Abrir();
    for (const char* nombre : {"NoExiste", "Ventas; DROP TABLE Ventas", "\"Ventas\"", "main.Ventas x"}) {
        const QString m
            = ErrorDe(ErrSinTabla, [&] { ConsultaDeReporte(*bd, Reporte(QString::fromUtf8(nombre), "VIEW"), {}); });
        EXPECT_TRUE(m.contains(QString::fromUtf8(nombre))) << m.toStdString();
    }
    ErrorDe(ErrArgumentoInvalido, [&] { ConsultaDeReporte(*bd, Reporte(QString(), "VIEW"), {}); });
    cReporte sinOrigen;
    sinOrigen.setOrigenDatos(nullptr);
    ErrorDe(ErrArgumentoInvalido, [&] { ConsultaDeReporte(*bd, sinOrigen, {}); });
}

TEST_F(BaseDePrueba, TheCompanyTableHasTheTwelveTextFields)
{
    auto bd = Abrir();
    const auto rs = TablaEmpresas(*bd);
    ASSERT_EQ(rs->FieldCount(), 12);
    const QStringList nombres {
        "Nit", "Empresa", "Establecimiento", "RepLegal", "Regimen", "Direccion", "Ciudad", "Pais", "Tel1", "Tel2",
        "Fax", "Email"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(rs->FieldName(i), nombres[i]);
        EXPECT_EQ(rs->FieldType(i), TipoCampo::Texto);
    }
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(rs->Value("Establecimiento").toString(), QStringLiteral("Sede Principal"));
    EXPECT_FALSE(rs->Value("Tel2").isValid()); // null stays null
    EXPECT_EQ(rs->Value("Fax").toString(), QString());
    rs->MoveNext();
    EXPECT_EQ(rs->Value("Nit").toString(), QStringLiteral("830.5-1"));
    EXPECT_EQ(rs->Value("Email").toString(), QStringLiteral("v@tornillo.example"));
}

TEST_F(BaseDePrueba, TheCompanyTableMissingOrLackingAFieldIsAnErrorNamingIt)
{
    Ejecutar({"ALTER TABLE Empresas RENAME TO Companias"});
    {
        auto bd = Abrir();
        const QString m = ErrorDe(ErrSinTabla, [&] { TablaEmpresas(*bd); });
        EXPECT_TRUE(m.contains(QStringLiteral("«Empresas»"))) << m.toStdString();
    }
    Ejecutar({"CREATE TABLE empresas (Nit TEXT, Empresa TEXT, Establecimiento TEXT)"});
    auto bd = Abrir();
    const QString m = ErrorDe(ErrCampo, [&] { TablaEmpresas(*bd); });
    EXPECT_TRUE(m.contains(QStringLiteral("«RepLegal»"))) << m.toStdString();
}

TEST(TablaParaConsulta, MapsColumnTypesToFieldTypes)
{
    const struct {
        QMetaType::Type tipo;
        TipoCampo campo;
    } casos[] = {
        {QMetaType::Int, TipoCampo::Entero32},      {QMetaType::LongLong, TipoCampo::Entero32},
        {QMetaType::UInt, TipoCampo::Entero32},     {QMetaType::Short, TipoCampo::Entero32},
        {QMetaType::Double, TipoCampo::Doble},      {QMetaType::Float, TipoCampo::Doble},
        {QMetaType::Bool, TipoCampo::Booleano},     {QMetaType::QDate, TipoCampo::Fecha},
        {QMetaType::QDateTime, TipoCampo::Fecha},   {QMetaType::QString, TipoCampo::Texto},
        {QMetaType::QTime, TipoCampo::Texto},       {QMetaType::QByteArray, TipoCampo::Texto},
        {QMetaType::UnknownType, TipoCampo::Texto},
    };
    QSqlRecord columnas;
    for (const auto& c : casos)
        columnas.append(QSqlField(QStringLiteral("c") + QString::number(columnas.count()), QMetaType(c.tipo),
                                  QStringLiteral("Ventas")));
    const auto rs = TablaParaConsulta(columnas);
    ASSERT_EQ(rs->FieldCount(), int(std::size(casos)));
    EXPECT_TRUE(rs->IsOpen());
    EXPECT_EQ(rs->RecordCount(), 0);
    for (int i = 0; i < rs->FieldCount(); ++i) {
        EXPECT_EQ(rs->FieldType(i), casos[i].campo) << QMetaType(casos[i].tipo).name();
        EXPECT_EQ(rs->FieldSize(i), 0) << "texts are not cut";
    }
}

TEST(TablaParaConsulta, ComputedIntegersAreNumbers)
{
    QSqlRecord columnas;
    columnas.append(QSqlField(QStringLiteral("id"), QMetaType(QMetaType::LongLong), QStringLiteral("Ventas")));
    columnas.append(QSqlField(QStringLiteral("suma"), QMetaType(QMetaType::LongLong)));
    const auto rs = TablaParaConsulta(columnas);
    EXPECT_EQ(rs->FieldType(0), TipoCampo::Entero32);
    EXPECT_EQ(rs->FieldType(1), TipoCampo::Doble);
}

TEST(TablaParaConsulta, NamesUnnamedAndRepeatedColumns)
{
    QSqlRecord columnas;
    for (const char* n : {"id", "", "ID", "id_2", "total"})
        columnas.append(QSqlField(QString::fromUtf8(n), QMetaType(QMetaType::Int)));
    const auto rs = TablaParaConsulta(columnas);
    QStringList nombres;
    for (int i = 0; i < rs->FieldCount(); ++i)
        nombres << rs->FieldName(i);
    EXPECT_EQ(nombres, (QStringList {"id", "Campo2", "ID_2", "id_2_2", "total"}));
    ErrorDe(ErrArgumentoInvalido, [] { TablaParaConsulta(QSqlRecord()); });
}

TEST_F(BaseDePrueba, CopiesRowsWithTheirTypes)
{
    auto bd = Abrir();
    QSqlQuery q = ConsultaDeReporte(
        *bd,
        Reporte(QStringLiteral("SELECT id, fecha, ciudad, precio, cantidad * precio AS total, nota, "
                               "CASE WHEN id = 1 THEN 7 ELSE id + 0.5 END AS mixto FROM Ventas ORDER BY id"),
                "QUERY"),
        {});
    const auto rs = TablaParaConsulta(q.record());
    while (q.next())
        CopiarFila(q, *rs);
    ASSERT_EQ(rs->RecordCount(), 4);
    EXPECT_EQ(rs->FieldType(rs->FieldIndex("id")), TipoCampo::Entero32);
    EXPECT_EQ(rs->FieldType(rs->FieldIndex("fecha")), TipoCampo::Texto); // SQLite: the ISO text
    EXPECT_EQ(rs->FieldType(rs->FieldIndex("ciudad")), TipoCampo::Texto);
    EXPECT_EQ(rs->FieldType(rs->FieldIndex("precio")), TipoCampo::Doble);
    EXPECT_EQ(rs->FieldType(rs->FieldIndex("total")), TipoCampo::Doble); // typed by its first value
    EXPECT_EQ(rs->FieldType(rs->FieldIndex("mixto")), TipoCampo::Doble); // its first value is an integer

    rs->MoveFirst();
    EXPECT_EQ(rs->Value("id"), QVariant(1));
    EXPECT_EQ(rs->Value("fecha"), QVariant(QStringLiteral("2026-01-05")));
    EXPECT_EQ(rs->Value("ciudad"), QVariant(QStringLiteral("Bogotá")));
    EXPECT_EQ(rs->Value("precio"), QVariant(1500.5));
    EXPECT_EQ(rs->Value("total"), QVariant(3001.0));
    rs->MoveNext();
    EXPECT_EQ(rs->Value("precio"), QVariant(820.0)); // stored by SQLite as an integer
    EXPECT_FALSE(rs->Value("nota").isValid());
    rs->MoveNext();
    EXPECT_EQ(rs->Value("nota"), QVariant(QStringLiteral("con 'comillas'")));
    EXPECT_DOUBLE_EQ(rs->Value("total").toDouble(), 499.95);
    EXPECT_EQ(rs->Value("mixto"), QVariant(3.5)); // not rounded to the first row's type
}

TEST_F(BaseDePrueba, AValueThatDoesNotFitIsAnErrorNamingTheFieldAndAddsNoRow)
{
    Ejecutar({"CREATE TABLE Grandes (id INTEGER, grande INTEGER)", "INSERT INTO Grandes VALUES (1, 0)",
              "INSERT INTO Grandes VALUES (2, 3000000000)"});
    auto bd = Abrir();
    QSqlQuery q
        = ConsultaDeReporte(*bd, Reporte(QStringLiteral("SELECT id, grande FROM Grandes ORDER BY id"), "QUERY"), {});
    const auto rs = TablaParaConsulta(q.record());
    ASSERT_TRUE(q.next());
    CopiarFila(q, *rs); // 0 fits
    ASSERT_TRUE(q.next());
    const QString m = ErrorDe(ErrDesbordamiento, [&] { CopiarFila(q, *rs); });
    EXPECT_TRUE(m.contains(QStringLiteral("«grande»"))) << m.toStdString();
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_FALSE(rs->EditMode());
}

TEST(BaseDemo, NumbersFromTheCommandLineCompareAsNumbersOnComputedColumns)
{
    auto bd = AbrirBaseDatos(QStringLiteral("sqlite:" QOR_DEMO_DB));
    const auto contar = [&](const QString& filtro, const QMap<QString, QString>& valores) {
        const auto r = Reporte(QStringLiteral("VentasPorCiudad"), "VIEW", filtro, {}, QStringLiteral("v"));
        QSqlQuery q = ConsultaDeReporte(*bd, r, valores);
        int n = 0;
        while (q.next())
            ++n;
        return n;
    };
    // lineas is a count: a column without a declared type.
    EXPECT_EQ(contar(QStringLiteral("lineas > :v"), {{"v", "10"}}), 36);
    EXPECT_EQ(contar(QStringLiteral("total > :v"), {{"v", "0.5"}}), 36);
    EXPECT_EQ(contar(QStringLiteral("lineas > :v"), {{"v", "1000000"}}), 0);
    // Texts that look like numbers but are written as codes stay texts.
    for (const char* codigo : {"007", "1.50", "+3", "1e3", " 5"}) {
        const auto r = Reporte(QStringLiteral("SELECT :v AS v"), "QUERY", {}, {}, QStringLiteral("v"));
        QSqlQuery q = ConsultaDeReporte(*bd, r, {{"v", QString::fromLatin1(codigo)}});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QString::fromLatin1(codigo));
    }
}

TEST(BaseDemo, HoldsTheSalesAndItsViewsWork)
{
    ASSERT_TRUE(QFile::exists(QStringLiteral(QOR_DEMO_DB)));
    auto bd = AbrirBaseDatos(QStringLiteral("sqlite:" QOR_DEMO_DB));
    const auto contar = [&](const char* sql) {
        QSqlQuery q = ConsultaDeReporte(*bd, Reporte(QString::fromUtf8(sql), "QUERY"), {});
        return q.next() ? q.value(0).toInt() : -1;
    };
    EXPECT_EQ(contar("SELECT count(*) FROM Ventas"), 20000);
    EXPECT_EQ(contar("SELECT count(*) FROM VentasDetalle"), 20000);
    EXPECT_EQ(contar("SELECT count(*) FROM Clientes"), 200);
    EXPECT_EQ(contar("SELECT count(*) FROM Productos"), 40);
    EXPECT_EQ(contar("SELECT count(*) FROM Vendedores"), 6);
    EXPECT_EQ(contar("SELECT count(*) FROM Ciudades"), 6);
    EXPECT_EQ(contar("SELECT count(*) FROM VentasPorCiudad"), 36); // 6 cities by 6 months
    EXPECT_EQ(contar("SELECT count(*) FROM VentasPorVendedor"), 36);
    EXPECT_EQ(contar("SELECT count(*) FROM Ventas WHERE total <> cantidad * precio"), 0);
    EXPECT_EQ(contar("SELECT count(DISTINCT ciudad) FROM VentasDetalle"), 6);

    const auto empresas = TablaEmpresas(*bd);
    EXPECT_EQ(empresas->RecordCount(), 3);
    EXPECT_FALSE(empresas->Value("Establecimiento").toString().isEmpty());

    // A report over the detail view, streamed into the run's table.
    const auto r = Reporte(QStringLiteral("VentasDetalle"), "VIEW", QStringLiteral("ciudad = :ciudad AND mes = :mes"),
                           QStringLiteral("fecha, id"), QStringLiteral("ciudad;mes"));
    QSqlQuery q = ConsultaDeReporte(*bd, r, {{"ciudad", "Cali"}, {"mes", "2"}});
    const auto rs = TablaParaConsulta(q.record());
    double suma = 0;
    while (q.next()) {
        CopiarFila(q, *rs);
        suma += q.value("total").toDouble();
    }
    EXPECT_EQ(rs->RecordCount(), contar("SELECT count(*) FROM VentasDetalle WHERE ciudad = 'Cali' AND mes = 2"));
    EXPECT_GT(rs->RecordCount(), 100);
    rs->MoveFirst();
    EXPECT_EQ(rs->Value("fecha").toString().left(7), QStringLiteral("2026-02"));
    EXPECT_EQ(rs->Value("ciudad").toString(), QStringLiteral("Cali"));
    EXPECT_EQ(rs->FieldType(rs->FieldIndex("cantidad")), TipoCampo::Entero32);
    EXPECT_EQ(rs->FieldType(rs->FieldIndex("total")), TipoCampo::Doble);
    EXPECT_GT(suma, 0);
}

// Two lists of rows, reported by their first difference rather than whole.
::testing::AssertionResult MismasFilas(const QStringList& a, const QStringList& b)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i])
            return ::testing::AssertionFailure()
                << "row " << i << " differs:\n  " << a[i].toStdString() << "\n  " << b[i].toStdString();
    }
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " rows against " << b.size();
    return ::testing::AssertionSuccess();
}

// The same demo database loaded into a PostgreSQL server: `make test` runs
// the suite through scripts/con-postgres, which starts one and gives its
// address in QOR_PG_URL. Without it (a plain ctest) these tests are skipped.
class DemoEnPostgres : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString url = qEnvironmentVariable("QOR_PG_URL");
        if (url.isEmpty())
            GTEST_SKIP() << "QOR_PG_URL is not set: no PostgreSQL server to test against "
                            "(make test starts one through scripts/con-postgres)";
        try {
            pg_ = AbrirBaseDatos(url);
            sqlite_ = AbrirBaseDatos(QStringLiteral("sqlite:" QOR_DEMO_DB));
        } catch (const Error& e) {
            FAIL() << e.Number() << ": " << e.Description().toStdString();
        }
    }

    // The rows of a report as they reach the run's table, one text per row
    // after a header of the column names: numbers as numbers (an integer and
    // a double of the same value agree), dates as their ISO text (SQLite
    // keeps them so), nulls apart from "".
    static QStringList Filas(BaseDatos& bd, const cReporte& r, const QMap<QString, QString>& parametros = {})
    {
        QSqlQuery q = ConsultaDeReporte(bd, r, parametros);
        const auto rs = TablaParaConsulta(q.record());
        while (q.next())
            CopiarFila(q, *rs);
        return Textos(*rs);
    }

    static QStringList Textos(Recordset& rs)
    {
        QStringList filas;
        QStringList nombres;
        for (int i = 0; i < rs.FieldCount(); ++i)
            nombres << rs.FieldName(i).toLower();
        filas << nombres.join(u'|');
        if (rs.RecordCount() == 0)
            return filas;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            QStringList valores;
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const QVariant v = rs.Value(i);
                switch (v.typeId()) {
                case QMetaType::UnknownType:
                    valores << QStringLiteral("<null>");
                    break;
                case QMetaType::QDate:
                case QMetaType::QDateTime:
                    valores << u'"' + v.toDate().toString(Qt::ISODate) + u'"';
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Double:
                    valores << QString::number(v.toDouble(), 'g', 17);
                    break;
                default:
                    valores << u'"' + v.toString() + u'"';
                }
            }
            filas << valores.join(u'|');
        }
        return filas;
    }

    static int Contar(BaseDatos& bd, const QString& sql)
    {
        QSqlQuery q = ConsultaDeReporte(bd, Reporte(sql, "QUERY"), {});
        return q.next() ? q.value(0).toInt() : -1;
    }

    std::unique_ptr<BaseDatos> pg_;
    std::unique_ptr<BaseDatos> sqlite_;
};

TEST_F(DemoEnPostgres, HoldsTheSameRowsAsTheSqliteDemo)
{
    EXPECT_EQ(pg_->Db().driverName(), QStringLiteral("QPSQL"));
    for (const char* tabla :
         {"Empresas", "Ciudades", "Meses", "Calendario", "Clientes", "Productos", "Vendedores", "Ventas",
          "VentasDetalle", "VentasPorCiudad", "VentasPorVendedor", "ClientesDetalle", "FacturasDetalle"}) {
        const QString sql = QStringLiteral("SELECT count(*) FROM ") + QString::fromUtf8(tabla);
        const int enSqlite = Contar(*sqlite_, sql);
        EXPECT_GT(enSqlite, 0) << tabla;
        EXPECT_EQ(Contar(*pg_, sql), enSqlite) << tabla;
    }
    // The generated columns agree too, not only their number.
    const QString suma = QStringLiteral("SELECT sum(total) FROM Ventas");
    QSqlQuery a = ConsultaDeReporte(*pg_, Reporte(suma, "QUERY"), {});
    QSqlQuery b = ConsultaDeReporte(*sqlite_, Reporte(suma, "QUERY"), {});
    ASSERT_TRUE(a.next() && b.next());
    EXPECT_DOUBLE_EQ(a.value(0).toDouble(), b.value(0).toDouble());
}

TEST_F(DemoEnPostgres, AViewReportGivesTheSameRowsAsOnSqlite)
{
    // Text, integer, decimal and date columns, filtered and ordered with
    // bound parameters; ties on fecha are broken by id so the order is one.
    const auto r = Reporte(QStringLiteral("VentasDetalle"), "VIEW",
                           QStringLiteral("ciudad = :ciudad AND cantidad >= :minimo AND mes <= :mes"),
                           QStringLiteral("fecha DESC, vendedor, id"), QStringLiteral("ciudad; minimo; mes"));
    const QMap<QString, QString> valores {{"ciudad", "Medellín"}, {"minimo", "9"}, {"mes", "3"}};
    const QStringList enPg = Filas(*pg_, r, valores);
    const QStringList enSqlite = Filas(*sqlite_, r, valores);
    ASSERT_GT(enSqlite.size(), 100);
    EXPECT_EQ(enSqlite[0],
              QStringLiteral("id|fecha|mes|nombre_mes|ciudad|cliente|producto|vendedor|cantidad|"
                             "precio|total"));
    EXPECT_TRUE(MismasFilas(enPg, enSqlite));

    // Another city through the same report: the values really are bound.
    const QStringList otra = Filas(*pg_, r, {{"ciudad", "Cali"}, {"minimo", "9"}, {"mes", "3"}});
    EXPECT_TRUE(MismasFilas(otra, Filas(*sqlite_, r, {{"ciudad", "Cali"}, {"minimo", "9"}, {"mes", "3"}})));
    EXPECT_GT(otra.size(), 1);
    EXPECT_FALSE(MismasFilas(otra, enPg));
}

TEST_F(DemoEnPostgres, ASummaryViewGivesTheSameRowsAsOnSqlite)
{
    // Grouped and summed columns, with no table behind them.
    const auto r = Reporte(QStringLiteral("VentasPorCiudad"), "VIEW", QStringLiteral("ciudad <> :ciudad"),
                           QStringLiteral("ciudad, mes"), QStringLiteral("ciudad"));
    const QStringList enPg = Filas(*pg_, r, {{"ciudad", "Cali"}});
    EXPECT_EQ(enPg.size(), 1 + 30);
    EXPECT_TRUE(MismasFilas(enPg, Filas(*sqlite_, r, {{"ciudad", "Cali"}})));
}

TEST_F(DemoEnPostgres, TheCompanyTableIsTheSameAsOnSqlite)
{
    const auto enPg = TablaEmpresas(*pg_);
    const auto enSqlite = TablaEmpresas(*sqlite_);
    EXPECT_EQ(enPg->AbsolutePosition(), 1);
    EXPECT_EQ(enPg->RecordCount(), 3);
    ASSERT_EQ(enPg->FieldCount(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(enPg->FieldName(i), enSqlite->FieldName(i)); // the names the host asks for, not the server's
        EXPECT_EQ(enPg->FieldType(i), TipoCampo::Texto);
    }
    EXPECT_EQ(enPg->Value("Establecimiento").toString(), QStringLiteral("Sede Principal"));
    EXPECT_TRUE(MismasFilas(Textos(*enPg), Textos(*enSqlite)));
}

TEST_F(DemoEnPostgres, ParameterValuesWithQuotesAndSemicolonsAreData)
{
    const QString ataques[] = {
        QStringLiteral("'; DROP TABLE Ventas; --"),
        QStringLiteral("Cali' OR '1'='1"),
        QStringLiteral("\\'; DELETE FROM Ventas; --"),
        QStringLiteral("$1; \"x\"; $$ ' $$"),
    };
    const auto vista = Reporte(QStringLiteral("VentasDetalle"), "VIEW", QStringLiteral("ciudad = :ciudad"),
                               QStringLiteral("id"), QStringLiteral("ciudad"));
    const auto eco = Reporte(QStringLiteral("SELECT CAST(:v AS TEXT) AS v"), "QUERY", {}, {}, QStringLiteral("v"));
    for (const QString& a : ataques) {
        EXPECT_EQ(Filas(*pg_, vista, {{"ciudad", a}}).size(), 1) << "only the header: " << a.toStdString();
        QSqlQuery q = ConsultaDeReporte(*pg_, eco, {{"v", a}});
        ASSERT_TRUE(q.next()) << a.toStdString();
        EXPECT_EQ(q.value(0).toString(), a);
    }
    EXPECT_EQ(Contar(*pg_, QStringLiteral("SELECT count(*) FROM Ventas")), 20000);
    EXPECT_TRUE(
        MismasFilas(Filas(*pg_, vista, {{"ciudad", "Bogotá"}}), Filas(*sqlite_, vista, {{"ciudad", "Bogotá"}})));
}

} // namespace
