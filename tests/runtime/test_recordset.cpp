/*
 * Tests an in-memory table with a cursor, from declaring its fields to filtering its rows. Fields
 * are appended first, Open then fixes the schema, and rows go in through AddNew, setValue and
 * Update or whole through AgregarFila. Clones share the rows but keep their own filter and
 * position, so several tests write through one object and read through another. Expected failures
 * are compared by error number through NumeroDeError. The larger tests keep a plain model of the
 * rows beside the table and compare every cell or every filtered view with it, using fixed random
 * seeds so that a failure repeats.
 */
#include "runtime/Error.h"
#include "runtime/Recordset.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <utility>
#include <vector>

using namespace qor;

namespace {

// Gives 0 when f returns normally, so comparing with an error code also fails when nothing was
// thrown. An exception that is not an Error passes through and fails the test.
int NumeroDeError(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.Number();
    }
    return 0;
}

// A size of 0 leaves a text unbounded; texts of tens of thousands of characters go into such
// fields further down.
struct DefCampo {
    const char* nombre;
    TipoCampo tipo;
    int tamano = 0;
};

// Returns the table already open, since rows are refused before Open and fields after it.
std::unique_ptr<Recordset> Tabla(std::initializer_list<DefCampo> campos)
{
    auto rs = std::make_unique<Recordset>();
    for (const auto& c : campos)
        rs->AppendField(QString::fromLatin1(c.nombre), c.tipo, c.tamano);
    rs->Open();
    return rs;
}

// Fields left out of the list stay null. After Update the new row is current if it passes the
// filter of rs; otherwise rs is left at EOF.
void Anexar(Recordset& rs, std::initializer_list<std::pair<const char*, QVariant>> valores)
{
    rs.AddNew();
    for (const auto& [campo, valor] : valores)
        rs.setValue(QString::fromLatin1(campo), valor);
    rs.Update();
}

// The view walked from the first row, checking position and count agree.
std::vector<int> Ids(Recordset& rs, const char* campo = "Id")
{
    std::vector<int> ids;
    // MoveFirst throws ErrSinRegistro on an empty view, so that case has to leave first.
    if (rs.RecordCount() == 0)
        return ids;
    // The walk ends at EOF, and callers that go on using rs find its cursor there.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        // Positions count from 1 within the filtered view, not within the table: the second
        // passing row is at 2 whatever rows were skipped before it.
        EXPECT_EQ(rs.AbsolutePosition(), int(ids.size()) + 1);
        ids.push_back(rs.Value(QString::fromLatin1(campo)).toInt());
    }
    EXPECT_EQ(rs.RecordCount(), int(ids.size()));
    return ids;
}

// Changes the default locale for the length of a scope and puts the former one back on the way
// out, also when a failed ASSERT returns early, so later tests are not affected.
class LocaleTemporal {
public:
    explicit LocaleTemporal(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleTemporal() { QLocale::setDefault(anterior_); }

private:
    // Has no initialiser on purpose to be seen: a default-built QLocale copies the default in
    // force, and members are built before the constructor body replaces that default.
    QLocale anterior_;
};

} // namespace

// --- schema ---------------------------------------------------------------------

TEST(RecordsetEsquema, CamposDeclaradosYBuscadosSinCaso)
{
    Recordset rs;
    rs.AppendField("Nombre", TipoCampo::Texto, 20);
    rs.AppendField("Pagina", TipoCampo::Entero32, 99);
    rs.AppendField("Año", TipoCampo::Entero16);
    EXPECT_FALSE(rs.IsOpen());
    rs.Open();
    EXPECT_TRUE(rs.IsOpen());

    EXPECT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.FieldName(1), "Pagina");
    EXPECT_EQ(rs.FieldType(2), TipoCampo::Entero16);
    EXPECT_EQ(rs.FieldSize(0), 20);
    EXPECT_EQ(rs.FieldSize(1), 0); // a size only bounds texts
    EXPECT_EQ(rs.FieldIndex("PAGINA"), 1);
    EXPECT_EQ(rs.FieldIndex("aÑo"), 2);
    // A prefix is no match. An unknown name answers -1 without throwing, whereas an index out of
    // range throws ErrCampo.
    EXPECT_EQ(rs.FieldIndex("Pagin"), -1);
    EXPECT_EQ(rs.FieldIndex(""), -1);
    // The valid indexes are 0 to 2, so these are the nearest ones outside at either end.
    for (int i : {-1, 3})
        EXPECT_EQ(NumeroDeError([&] { rs.FieldName(i); }), ErrCampo);
}

TEST(RecordsetEsquema, ReglasDeOpen)
{
    struct Caso {
        const char* que;
        std::function<void(Recordset&)> hacer;
    };
    // In each case the last call is the one to be refused and those before it only set the stage.
    // All of them report the same number, ErrArgumentoInvalido, whatever the rule broken.
    const Caso casos[] = {
        {"campo repetido con otra caja",
         [](Recordset& rs) {
             rs.AppendField("A", TipoCampo::Texto);
             rs.AppendField("a", TipoCampo::Entero32);
         }},
        {"nombre vacío", [](Recordset& rs) { rs.AppendField("", TipoCampo::Texto); }},
        {"tamaño negativo", [](Recordset& rs) { rs.AppendField("A", TipoCampo::Texto, -1); }},
        {"Open sin campos", [](Recordset& rs) { rs.Open(); }},
        {"campo tras Open",
         [](Recordset& rs) {
             rs.AppendField("A", TipoCampo::Texto);
             rs.Open();
             rs.AppendField("B", TipoCampo::Texto);
         }},
        {"Open dos veces",
         [](Recordset& rs) {
             rs.AppendField("A", TipoCampo::Texto);
             rs.Open();
             rs.Open();
         }},
        {"AddNew sin abrir",
         [](Recordset& rs) {
             rs.AppendField("A", TipoCampo::Texto);
             rs.AddNew();
         }},
        {"Value sin abrir",
         [](Recordset& rs) {
             rs.AppendField("A", TipoCampo::Texto);
             rs.Value(0);
         }},
        {"Eof sin abrir",
         [](Recordset& rs) {
             rs.AppendField("A", TipoCampo::Texto);
             rs.Eof();
         }},
        {"RecordCount sin abrir", [](Recordset& rs) { rs.RecordCount(); }},
        {"filtro sin abrir",
         [](Recordset& rs) {
             rs.AppendField("A", TipoCampo::Texto);
             rs.setFilter("A = 'x'");
         }},
        {"Clone sin abrir", [](Recordset& rs) { rs.Clone(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        // A new object for each case, because some cases leave it open and others leave it with
        // fields.
        Recordset rs;
        EXPECT_EQ(NumeroDeError([&] { c.hacer(rs); }), ErrArgumentoInvalido);
    }

    // A refused field leaves the schema as it was.
    Recordset rs;
    rs.AppendField("A", TipoCampo::Texto);
    // The second declaration has another type, so the checks that follow would notice both an
    // extra field and a first field that was overwritten.
    EXPECT_NE(NumeroDeError([&] { rs.AppendField("A", TipoCampo::Doble); }), 0);
    EXPECT_EQ(rs.FieldCount(), 1);
    EXPECT_EQ(rs.FieldType(0), TipoCampo::Texto);
}

// --- values -----------------------------------------------------------------------

TEST(RecordsetValores, CadaTipoIdaYVueltaConConversion)
{
    // A leap day with milliseconds, so a store that dropped the fraction of a second would not
    // give the same moment back.
    const QDateTime momento(QDate(2024, 2, 29), QTime(13, 45, 10, 250));
    struct Caso {
        TipoCampo tipo;
        QVariant entrada;
        QVariant esperado; // invalid: null
    };
    // The expected value also fixes the type that comes out: Entero16 answers with an int, Decimal
    // with a double, and Fecha with a QDateTime, at midnight when only a date went in. Fractions
    // round to the nearest integer with halves going to the even one, so 2.5 gives 2 and 3.5 gives
    // 4. "&HFF" is hexadecimal, 15 * 16 + 15 = 255.
    const Caso casos[] = {
        {TipoCampo::Texto, QStringLiteral("hola"), QStringLiteral("hola")},
        {TipoCampo::Texto, QString(), QStringLiteral("")}, // empty text, not null
        {TipoCampo::Texto, 3.5, QStringLiteral("3.5")},
        {TipoCampo::Texto, false, QStringLiteral("False")},
        {TipoCampo::Texto, QVariant(), QVariant()},
        {TipoCampo::Entero16, -32768, -32768},
        {TipoCampo::Entero16, QStringLiteral(" 12 "), 12},
        {TipoCampo::Entero16, 2.5, 2}, // halves to even
        {TipoCampo::Entero32, 2147483647, 2147483647},
        {TipoCampo::Entero32, 3.5, 4},
        {TipoCampo::Entero32, QStringLiteral("&HFF"), 255},
        {TipoCampo::Entero32, QVariant(), QVariant()},
        {TipoCampo::Doble, -1.25e-7, -1.25e-7},
        {TipoCampo::Doble, QStringLiteral("1.5"), 1.5},
        {TipoCampo::Doble, 7, 7.0},
        {TipoCampo::Decimal, 1234.5678, 1234.5678},
        {TipoCampo::Booleano, false, false},
        {TipoCampo::Booleano, QStringLiteral("True"), true},
        {TipoCampo::Booleano, 0, false},
        {TipoCampo::Booleano, -1, true},
        {TipoCampo::Booleano, QVariant(), QVariant()},
        {TipoCampo::Fecha, momento, momento},
        {TipoCampo::Fecha, QDate(1899, 12, 30), QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {TipoCampo::Fecha, QDate(1200, 3, 1), QDateTime(QDate(1200, 3, 1), QTime(0, 0))},
        {TipoCampo::Fecha, QStringLiteral("2024-02-29 13:45:10"), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10))},
        {TipoCampo::Fecha, QStringLiteral("05/01/2024"), QDateTime(QDate(2024, 1, 5), QTime(0, 0))}, // day first
        {TipoCampo::Fecha, QStringLiteral("2024-01-05T07:08"), QDateTime(QDate(2024, 1, 5), QTime(7, 8))},
        {TipoCampo::Fecha, QVariant(), QVariant()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada.toString().toStdString() + " as type " + std::to_string(int(c.tipo)));
        Recordset rs;
        // A field in front puts V at index 1, so the reads by name and by index have to find the
        // right column and not just the first.
        rs.AppendField("Otro", TipoCampo::Entero32);
        rs.AppendField("V", c.tipo);
        rs.Open();
        rs.AddNew();
        rs.setValue("Otro", 1);
        rs.setValue("v", c.entrada);
        // Read once while the row is pending and once after Update: the conversion happens on
        // setValue, and storing the row must not change its result.
        const QVariant pendiente = rs.Value("V");
        rs.Update();
        const QVariant guardado = rs.Value(1);
        for (const QVariant& v : {pendiente, guardado}) {
            EXPECT_EQ(v.isValid(), c.esperado.isValid());
            if (c.esperado.isValid()) {
                // QVariant compares numbers of different types by value, so 7 and 7.0 would pass
                // as equal. The type needs its own check.
                EXPECT_EQ(v.typeId(), c.esperado.typeId());
                EXPECT_EQ(v, c.esperado);
            }
        }
    }
}

TEST(RecordsetValores, ConversionRechazadaDejaElValorAnteriorYLaFilaUsable)
{
    struct Caso {
        TipoCampo tipo;
        int tamano;
        QVariant valido;
        QVariant malo;
        int error;
    };
    // A number that does not fit gives ErrDesbordamiento: 40000 is over 32767 and 3e10 over
    // 2147483647. A value that cannot be read as the type gives ErrTipos, which covers a date that
    // does not exist, such as 31/02, and a plain number given to a date field. A text over its
    // field's size gives ErrDatoLargo.
    const Caso casos[] = {
        {TipoCampo::Entero16, 0, 5, 40000, ErrDesbordamiento},
        {TipoCampo::Entero16, 0, 5, QStringLiteral("abc"), ErrTipos},
        {TipoCampo::Entero32, 0, 5, 3e10, ErrDesbordamiento},
        {TipoCampo::Entero32, 0, 5, QStringLiteral("12abc"), ErrTipos},
        {TipoCampo::Doble, 0, 2.5, QStringLiteral("x"), ErrTipos},
        {TipoCampo::Doble, 0, 2.5, QDate(2024, 1, 1), ErrTipos},
        {TipoCampo::Booleano, 0, true, QStringLiteral("quizás"), ErrTipos},
        {TipoCampo::Fecha, 0, QDate(2024, 1, 1), QStringLiteral("31/02/2024"), ErrTipos},
        {TipoCampo::Fecha, 0, QDate(2024, 1, 1), QStringLiteral("mañana"), ErrTipos},
        {TipoCampo::Fecha, 0, QDate(2024, 1, 1), 45000, ErrTipos},
        {TipoCampo::Texto, 3, QStringLiteral("abc"), QStringLiteral("abcd"), ErrDatoLargo},
        {TipoCampo::Texto, 1, QStringLiteral("ñ"), 10, ErrDatoLargo}, // converted text counts too
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.malo.toString().toStdString());
        Recordset rs;
        rs.AppendField("V", c.tipo, c.tamano);
        rs.AppendField("N", TipoCampo::Entero32);
        rs.Open();
        rs.AddNew();
        rs.setValue(0, c.valido);
        // Taken from the table and not from c.valido, because the stored form can differ: a QDate
        // comes back as a QDateTime.
        const QVariant antes = rs.Value(0);
        EXPECT_EQ(NumeroDeError([&] { rs.setValue("V", c.malo); }), c.error);
        // A refused value does not end the edit. The row stays pending, keeps the earlier value,
        // and can still take other fields and be committed.
        EXPECT_TRUE(rs.EditMode());
        EXPECT_EQ(rs.Value(0), antes);
        rs.setValue("N", 7);
        rs.Update();
        EXPECT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs.Value(0), antes);
        EXPECT_EQ(rs.Value(1).toInt(), 7);
    }
}

// A whole row given at once stores what a setValue per value would, typed
// values included, and refuses what it refuses, leaving no row behind.
TEST(RecordsetValores, FilaEnteraComoValorPorValor)
{
    using V = Recordset::ValorNuevo;
    struct Caso {
        TipoCampo tipo;
        int tamano;
        QVariant entrada;
    };
    const Caso casos[] = {
        {TipoCampo::Texto, 0, QStringLiteral("hola")},
        {TipoCampo::Texto, 0, QString()},
        {TipoCampo::Texto, 3, QStringLiteral("abcd")},
        {TipoCampo::Texto, 0, 7},
        {TipoCampo::Texto, 0, 3.5},
        {TipoCampo::Texto, 0, QVariant()},
        {TipoCampo::Entero16, 0, -32768},
        {TipoCampo::Entero16, 0, 40000},
        {TipoCampo::Entero16, 0, 2.5},
        {TipoCampo::Entero32, 0, 2147483647},
        {TipoCampo::Entero32, 0, qlonglong(1) << 40},
        {TipoCampo::Entero32, 0, 3.5},
        {TipoCampo::Entero32, 0, QStringLiteral("12")},
        {TipoCampo::Entero32, 0, QStringLiteral("x")},
        {TipoCampo::Doble, 0, 7},
        {TipoCampo::Doble, 0, -1.25e-7},
        {TipoCampo::Doble, 0, QStringLiteral("1.5")},
        {TipoCampo::Decimal, 0, 1234.5678},
        {TipoCampo::Booleano, 0, -1},
        {TipoCampo::Fecha, 0, QStringLiteral("2024-02-29")},
        {TipoCampo::Fecha, 0, 45000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada.toString().toStdString() + " as type " + std::to_string(int(c.tipo)));
        // Both routes start from tables with the same schema, N at index 0 and the field under
        // test at 1.
        const auto nueva = [&] {
            auto rs = std::make_unique<Recordset>();
            rs->AppendField("N", TipoCampo::Entero32);
            rs->AppendField("V", c.tipo, c.tamano);
            rs->Open();
            return rs;
        };
        auto uno = nueva();
        uno->AddNew();
        uno->setValue(0, 1);
        // The value-by-value route sets the standard: 0 when it takes the value, otherwise the
        // error that AgregarFila must give as well. Update runs in either case, but the row of uno
        // is only compared when there was no error.
        const int errorUno = NumeroDeError([&] { uno->setValue(1, c.entrada); });
        uno->Update();

        const QString texto = c.entrada.toString();
        const int tipo = c.entrada.typeId();
        // Picks the typed constructor that fits the variant: 7 goes through DeEntero, 3.5 through
        // DeReal and a string through DeTexto. The null variant has no typed form and goes through
        // De.
        const V valor = tipo == QMetaType::QString                  ? V::DeTexto(1, texto)
            : tipo == QMetaType::Int || tipo == QMetaType::LongLong ? V::DeEntero(1, c.entrada.toLongLong())
            : tipo == QMetaType::Double                             ? V::DeReal(1, c.entrada.toDouble())
                                                                    : V::De(1, c.entrada);
        // The same value runs twice, typed and as a plain QVariant, and both have to match the
        // standard.
        for (const V& v : {valor, V::De(1, c.entrada)}) {
            auto todo = nueva();
            const V fila[] = {V::DeEntero(0, 1), v};
            EXPECT_EQ(NumeroDeError([&] { todo->AgregarFila(fila); }), errorUno);
            if (errorUno) {
                // AgregarFila takes the row whole or not at all, unlike AddNew, where a refused
                // value leaves the row pending.
                EXPECT_EQ(todo->RecordCount(), 0);
                continue;
            }
            ASSERT_EQ(todo->RecordCount(), 1);
            EXPECT_EQ(todo->AbsolutePosition(), 1);
            const QVariant esperado = uno->Value(1);
            // Checked apart from the value, since a null text and an empty one both turn into an
            // empty string in the comparisons below.
            EXPECT_EQ(todo->Value(1).isValid(), esperado.isValid());
            EXPECT_EQ(todo->Value(1), esperado);
            // The typed read has to agree with Value. Texto serves the text field and Numero the
            // integer, Doble and Decimal ones; Numero refuses a date, and the boolean is left out
            // too.
            if (c.tipo == TipoCampo::Texto) {
                EXPECT_EQ(todo->FilaActual().Texto(1).toString(), esperado.toString());
            } else if (c.tipo != TipoCampo::Booleano && c.tipo != TipoCampo::Fecha) {
                EXPECT_EQ(todo->FilaActual().Numero(1), esperado.toDouble());
            }
        }
    }
}

// The current row's typed reads answer as Value does, a null field
// included, and refuse a field of another type or a row still pending.
TEST(RecordsetValores, LecturasTipadasDeLaFilaActual)
{
    auto rs = Tabla(
        {{"T", TipoCampo::Texto}, {"E", TipoCampo::Entero16}, {"D", TipoCampo::Doble}, {"F", TipoCampo::Fecha}});
    // The two rows complement each other: the first has no date and the second has nothing else,
    // so the second shows what typed reads give for nulls.
    Anexar(*rs, {{"T", QStringLiteral("uno")}, {"E", -3}, {"D", 2.5}});
    Anexar(*rs, {{"F", QDate(2024, 1, 1)}});
    rs->MoveFirst();
    const FilaRef uno = rs->FilaActual();
    EXPECT_EQ(uno.Texto(0), u"uno");
    EXPECT_EQ(uno.Numero(1), -3);
    EXPECT_EQ(uno.Numero(2), 2.5);
    rs->MoveNext();
    const FilaRef dos = rs->FilaActual();
    // A null text gives a null view, but a null number gives 0, so a caller that must tell null
    // from zero has to ask Value.
    EXPECT_TRUE(dos.Texto(0).isNull());
    EXPECT_EQ(dos.Numero(1), 0);
    EXPECT_EQ(NumeroDeError([&] { dos.Numero(3); }), ErrTipos);
    // D is null in this row and still refused as a text: the field's type decides, not what the
    // row holds.
    EXPECT_EQ(NumeroDeError([&] { dos.Texto(2); }), ErrTipos);
    rs->AddNew();
    EXPECT_EQ(NumeroDeError([&] { rs->FilaActual(); }), ErrSinRegistro);
    // A row with nothing set is committed all the same and becomes the current one, so the
    // MoveNext after it reaches EOF, where there is no row to refer to.
    rs->Update();
    rs->MoveNext();
    EXPECT_EQ(NumeroDeError([&] { rs->FilaActual(); }), ErrSinRegistro);
}

TEST(RecordsetValores, NumerosDeTextoSeLeenEnElLocale)
{
    // In Spanish the decimal sign is a comma, and this has to hold both ways: the text "1,5" is
    // read as 1.5 and the number 2.25 is written as "2,25". The guard must stay alive through the
    // writes and the reads.
    LocaleTemporal es(QLocale(QLocale::Spanish, QLocale::Spain));
    auto rs = Tabla({{"D", TipoCampo::Doble}, {"T", TipoCampo::Texto}});
    Anexar(*rs, {{"D", QStringLiteral("1,5")}, {"T", 2.25}});
    EXPECT_EQ(rs->Value("D").toDouble(), 1.5);
    EXPECT_EQ(rs->Value("T").toString(), "2,25");
}

TEST(RecordsetValores, CampoDesconocido)
{
    auto rs = Tabla({{"A", TipoCampo::Texto}});
    // Gives the calls a pending row, so that the error comes from the unknown field and not from
    // the lack of a row.
    rs->AddNew();
    EXPECT_EQ(NumeroDeError([&] { rs->setValue("B", 1); }), ErrCampo);
    EXPECT_EQ(NumeroDeError([&] { rs->setValue(1, 1); }), ErrCampo);
    EXPECT_EQ(NumeroDeError([&] { rs->Value("B"); }), ErrCampo);
    EXPECT_EQ(NumeroDeError([&] { rs->Value(-1); }), ErrCampo);
}

// Many rows across block and chunk boundaries, sparse columns, repeated,
// shared and very long texts: every cell reads back as written.
// Runs of one value, as a page store has them (a row kind, a font, an angle),
// broken inside a block, at a block's first row, by nulls and by a value
// equal to the run's but not the same (-0.0): every cell reads back, and an
// indexed filter counts the same rows.
TEST(RecordsetValores, RachasDeUnValorSeLeenIgual)
{
    auto rs = Tabla({{"T", TipoCampo::Texto},
                     {"N", TipoCampo::Entero32},
                     {"E", TipoCampo::Entero16},
                     {"D", TipoCampo::Doble},
                     {"F", TipoCampo::Fecha}});
    const QDateTime dia(QDate(2026, 12, 25), QTime(0, 0));
    // The row's content depends on its number alone, so the reading loop works out the expected
    // values again instead of storing them.
    const auto valores = [&](int i) {
        // Every thousandth row is null, the first being 999. The others repeat "Texto" up to row
        // 4999, then hold i / 700, which changes every 700 rows, and from row 9000 on repeat
        // "Line".
        QVariant t = i % 1000 == 999 ? QVariant()
            : i < 5000               ? QVariant(QStringLiteral("Texto"))
            : i < 9000               ? QVariant(QString::number(i / 700))
                                     : QVariant(QStringLiteral("Line"));
        // Rows 0 to 4095 hold 5 and row 4096 alone holds 6. After that the value goes by groups of
        // fifty, one group in three with 5: row 4097 is in group 81, a multiple of 3, and holds 5;
        // row 4100 starts group 82 and holds 7.
        QVariant n = i < 4096 ? 5 : i == 4096 ? 6 : (i / 50) % 3 == 0 ? 5 : 7;
        // Nulls alternate with values, so no two neighbouring rows are alike, and the value itself
        // turns from 0 to 1 at row 8192.
        QVariant e = i % 2 ? QVariant() : QVariant(int(i >= 8192));
        QVariant d = i < 6000 ? 0.0 : i == 6000 ? -0.0 : 2.5;
        return std::vector<QVariant> {t, n, e, d, QVariant(dia)};
    };
    // 12388 rows: three full stretches of 4096 and a last one of 100.
    const int kFilas = 3 * 4096 + 100;
    int cincos = 0;
    for (int i = 0; i < kFilas; ++i) {
        const auto v = valores(i);
        // Counted from the model while writing, to have a figure for the filter that does not come
        // from the table.
        cincos += v[1].toInt() == 5;
        rs->AddNew();
        for (int c = 0; c < int(v.size()); ++c)
            if (v[size_t(c)].isValid())
                rs->setValue(c, v[size_t(c)]);
        rs->Update();
    }
    int i = 0;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++i) {
        const auto v = valores(i);
        for (int c = 0; c < int(v.size()); ++c) {
            const QVariant x = rs->Value(c);
            ASSERT_EQ(x.isValid(), v[size_t(c)].isValid()) << i << " " << c;
            if (x.isValid()) {
                ASSERT_EQ(x, v[size_t(c)]) << i << " " << c;
            }
        }
        // -0.0 == 0.0 holds, so the comparison above cannot see a lost sign. Only row 6000 may
        // have the sign bit set; a run that took it in as one more 0.0 would clear it.
        ASSERT_EQ(std::signbit(rs->Value(3).toDouble()), i == 6000) << i;
    }
    EXPECT_EQ(i, kFilas);
    rs->setFilter(QStringLiteral("N = 5"));
    EXPECT_EQ(rs->RecordCount(), cincos);
    rs->setFilter(QStringLiteral("N = 6"));
    EXPECT_EQ(rs->RecordCount(), 1);
}

TEST(RecordsetValores, MuchasFilasDispersasSeLeenIgual)
{
    // C is bounded at 40000, exactly the longest text written below, so the largest allowed size
    // is used too.
    auto rs = Tabla({{"A", TipoCampo::Texto},
                     {"B", TipoCampo::Texto},
                     {"C", TipoCampo::Texto, 40000},
                     {"N", TipoCampo::Entero16},
                     {"D", TipoCampo::Doble},
                     {"L", TipoCampo::Booleano}});
    std::mt19937 azar(7);
    // "F1" and "f1" differ only in case, so a store that shares equal texts must not take them for
    // one. QString() stands for the empty text, which has to read back as a value and not as null.
    const QString repetidos[] = {QStringLiteral("Texto"), QStringLiteral("F1"), QStringLiteral("f1"), QString()};
    auto texto = [&]() -> std::optional<QString> {
        switch (azar() % 6) {
        case 0:
            return std::nullopt;
        case 1:
            return repetidos[azar() % 4];
        case 2: // now and then past 32767, where the length takes two units
            // One draw in forty picks the upper bound of 33000 instead of 3000, so most of these
            // texts stay under 3000 characters.
            return QString(int(azar() % (azar() % 40 ? 3000 : 33000)), QChar(char16_t(u'a' + azar() % 26)));
        // Up to 39 characters out of the 58 codes from A to z, which makes nearly every text of
        // some length a new one.
        default: {
            QString s;
            for (int i = int(azar() % 40); i > 0; --i)
                s += QChar(char16_t(u'A' + azar() % 58));
            return s;
        }
        }
    };
    // The model of a row. An empty optional stands for a null field, which keeps it apart from an
    // empty text, a 0 or a false.
    struct Fila {
        std::optional<QString> a, b, c;
        std::optional<int> n;
        std::optional<double> d;
        std::optional<bool> l;
    };
    std::vector<Fila> filas;
    for (int i = 0; i < 10000; ++i) {
        Fila f;
        f.a = texto();
        // Same object, equal copy, or unrelated: stored once or not, it reads the same.
        switch (azar() % 3) {
        case 0:
            f.b = f.a;
            break;
        case 1:
            // Building from a pointer and a length copies the characters into a new buffer. Plain
            // assignment, as in the case above, would share the buffer of f.a.
            f.b = f.a ? std::optional<QString>(QString(f.a->constData(), f.a->size())) : std::nullopt;
            break;
        default:
            f.b = texto();
            break;
        }
        f.c = azar() % 500 == 0 ? std::optional<QString>(QString(40000, u'z')) : texto();
        // The sparse columns: N has a value only in every seventh row, over the whole 16-bit
        // range, and D has none before row 5001, so thousands of rows go by before it first gets
        // one.
        if (i % 7 == 0)
            f.n = int(azar() % 65536) - 32768;
        if (i > 5000 && azar() % 3 == 0)
            f.d = double(azar()) / 3.0;
        if (azar() % 2)
            f.l = azar() % 2 == 0;

        rs->AddNew();
        auto poner = [&](int campo, const auto& v) {
            // A null is written by leaving the field alone, which relies on AddNew starting every
            // field as null.
            if (v)
                rs->setValue(campo, QVariant(*v));
        };
        poner(0, f.a);
        poner(1, f.b);
        poner(2, f.c);
        poner(3, f.n);
        poner(4, f.d);
        poner(5, f.l);
        rs->Update();
        // Moved only now, since the calls above still read f.
        filas.push_back(std::move(f));
    }
    ASSERT_EQ(rs->RecordCount(), 10000);

    // Compares the current row of v with row i of the model. The ASSERT inside igual only leaves
    // igual, so the remaining fields are still checked.
    auto comprobar = [&](Recordset& v, int i) {
        SCOPED_TRACE(i);
        const Fila& f = filas[size_t(i)];
        auto igual = [&](int campo, const auto& esperado) {
            const QVariant x = v.Value(campo);
            ASSERT_EQ(x.isValid(), esperado.has_value()) << "campo " << campo;
            if (esperado) {
                EXPECT_EQ(x, QVariant(*esperado)) << "campo " << campo;
            }
        };
        igual(0, f.a);
        igual(1, f.b);
        igual(2, f.c);
        igual(3, f.n);
        igual(4, f.d);
        igual(5, f.l);
    };
    int i = 0;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        comprobar(*rs, i++);
    EXPECT_EQ(i, 10000);

    // After the walk in order come jumps to random rows, through a clone. It has no filter, so row
    // p of the model is at position p + 1.
    auto otra = rs->Clone();
    for (int k = 0; k < 300; ++k) {
        const int p = int(azar() % 10000);
        otra->setAbsolutePosition(p + 1);
        comprobar(*otra, p);
    }
}

// --- cursor -------------------------------------------------------------------------

TEST(RecordsetCursor, TablaVacia)
{
    auto rs = Tabla({{"Id", TipoCampo::Entero32}});
    EXPECT_TRUE(rs->Bof());
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->RecordCount(), 0);
    // On an empty view the position is -1. BOF and EOF both hold, a state that a table with rows
    // and no filter does not show.
    EXPECT_EQ(rs->AbsolutePosition(), -1);
    EXPECT_EQ(NumeroDeError([&] { rs->Value(0); }), ErrSinRegistro);
    // Goes through pointers to members so that all four moves get the same check. Not even
    // MoveFirst is allowed without rows.
    for (auto mover : {&Recordset::MoveFirst, &Recordset::MoveLast, &Recordset::MoveNext, &Recordset::MovePrevious})
        EXPECT_EQ(NumeroDeError([&] { (rs.get()->*mover)(); }), ErrSinRegistro);
    EXPECT_EQ(NumeroDeError([&] { rs->setAbsolutePosition(1); }), ErrFiltro);
    EXPECT_TRUE(rs->Bof() && rs->Eof());
}

TEST(RecordsetCursor, RecorridoYPosicionAbsoluta)
{
    auto rs = Tabla({{"Id", TipoCampo::Entero32}});
    for (int i = 1; i <= 3; ++i) {
        Anexar(*rs, {{"Id", i}});
        EXPECT_EQ(rs->AbsolutePosition(), i); // the committed row is current
    }
    rs->MoveFirst();
    EXPECT_FALSE(rs->Bof());
    EXPECT_EQ(rs->Value(0).toInt(), 1);
    rs->MoveNext();
    rs->MoveNext();
    EXPECT_EQ(rs->Value(0).toInt(), 3);
    // One step past the last row is allowed and lands on EOF. The next one throws, and the cursor
    // stays at EOF, from where MovePrevious returns to the last row.
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_FALSE(rs->Bof());
    EXPECT_EQ(rs->AbsolutePosition(), -3);
    EXPECT_EQ(NumeroDeError([&] { rs->Value(0); }), ErrSinRegistro);
    EXPECT_EQ(NumeroDeError([&] { rs->MoveNext(); }), ErrSinRegistro);
    rs->MovePrevious(); // from EOF to the last row
    EXPECT_EQ(rs->Value(0).toInt(), 3);

    rs->MoveFirst();
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    // Positions below zero are states and not places: -1 for no position, -2 at BOF and -3 at EOF.
    EXPECT_EQ(rs->AbsolutePosition(), -2);
    EXPECT_EQ(NumeroDeError([&] { rs->Value(0); }), ErrSinRegistro);
    EXPECT_EQ(NumeroDeError([&] { rs->MovePrevious(); }), ErrSinRegistro);
    rs->MoveNext(); // from BOF to the first row
    EXPECT_EQ(rs->Value(0).toInt(), 1);

    rs->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    rs->setAbsolutePosition(2);
    EXPECT_EQ(rs->Value(0).toInt(), 2);
    // Only 1 to 3 can be set. The negative answers of AbsolutePosition cannot be handed back, and
    // a refused position leaves the cursor where it was.
    for (int p : {0, 4, -1, -3}) {
        EXPECT_EQ(NumeroDeError([&] { rs->setAbsolutePosition(p); }), ErrFiltro) << p;
        EXPECT_EQ(rs->AbsolutePosition(), 2);
    }
}

TEST(RecordsetCursor, FilaPendiente)
{
    auto rs = Tabla({{"Id", TipoCampo::Entero32}, {"T", TipoCampo::Texto}});
    Anexar(*rs, {{"Id", 1}});
    Anexar(*rs, {{"Id", 2}});
    rs->MoveFirst();

    rs->AddNew();
    EXPECT_TRUE(rs->EditMode());
    EXPECT_FALSE(rs->Bof() || rs->Eof());
    // The pending row is current, so neither BOF nor EOF holds, but it has no place in the view
    // yet and RecordCount leaves it out.
    EXPECT_EQ(rs->AbsolutePosition(), -1);
    EXPECT_FALSE(rs->Value("Id").isValid()); // every field starts null
    rs->setValue("Id", 3);
    EXPECT_EQ(rs->Value("Id").toInt(), 3);
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->CancelUpdate();
    EXPECT_FALSE(rs->EditMode());
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Value("Id").toInt(), 1); // back where it was

    // A second AddNew, or a move, commits the open row.
    rs->AddNew();
    rs->setValue("Id", 3);
    rs->AddNew();
    rs->setValue("Id", 4);
    // The second AddNew has committed the row with Id 3, and the one with Id 4 is still pending.
    // MoveFirst then commits that one, which brings the count to 4.
    EXPECT_EQ(rs->RecordCount(), 3);
    rs->MoveFirst();
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_EQ(Ids(*rs), (std::vector<int> {1, 2, 3, 4}));

    // Committed rows are not edited; at EOF there is no row at all.
    rs->MoveFirst();
    EXPECT_EQ(NumeroDeError([&] { rs->setValue("Id", 9); }), ErrArgumentoInvalido);
    rs->MoveLast();
    rs->MoveNext();
    // The error tells the two cases apart: ErrArgumentoInvalido on a committed row, ErrSinRegistro
    // where there is no row.
    EXPECT_EQ(NumeroDeError([&] { rs->setValue("Id", 9); }), ErrSinRegistro);
    rs->Update(); // nothing pending: nothing happens
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_TRUE(rs->Eof());
}

TEST(RecordsetCursor, ConteoDesconocido)
{
    auto rs = Tabla({{"Id", TipoCampo::Entero32}});
    Anexar(*rs, {{"Id", 1}});
    Anexar(*rs, {{"Id", 2}});
    // Cloned before the flag changes, so the -1 it answers shows that the flag belongs to the
    // shared rows and not to one view.
    auto otra = rs->Clone();
    rs->setConteoDesconocido(true);
    EXPECT_EQ(rs->RecordCount(), -1);
    EXPECT_EQ(otra->RecordCount(), -1);
    rs->MoveLast(); // the rows are still there
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    rs->setConteoDesconocido(false);
    EXPECT_EQ(otra->RecordCount(), 2);
}

// --- filters ---------------------------------------------------------------------------

class RecordsetFiltro : public ::testing::Test {
protected:
    // Every filter test starts from these seven rows, with Ids 1 to 7 in the order of the list.
    // Row 5 is null in everything but its Id, and row 4 has no date, so each comparison meets a
    // null.
    void SetUp() override
    {
        rs = Tabla({{"Id", TipoCampo::Entero32},
                    {"Nombre", TipoCampo::Texto, 30},
                    {"Pagina", TipoCampo::Entero32},
                    {"Precio", TipoCampo::Doble},
                    {"Activo", TipoCampo::Booleano},
                    {"Alta", TipoCampo::Fecha},
                    {"Codigo", TipoCampo::Texto},
                    {"Corto", TipoCampo::Entero16}});
        const QVariant nulo;
        // Rows 1 and 6 fall on the same day, one at midnight and the other at noon, so an equality
        // on the date alone can be seen to match only the first.
        auto fecha = [](int y, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi)); };
        struct F {
            QVariant nombre, pagina, precio, activo, alta, codigo;
        };
        const F filas[] = {
            {"Ana", 1, 10.5, true, fecha(2024, 1, 5), "9"},
            {"abel", 2, 20, false, fecha(2024, 2, 10, 8, 30), "10"},
            {"O'Brien", 2, -3, true, fecha(2023, 12, 31), "x7"},
            {"Beatriz", 3, 10.5, false, nulo, "010"},
            {nulo, nulo, nulo, nulo, nulo, nulo},
            {"ANA MARIA", 10, 1e3, true, fecha(2024, 1, 5, 12), "abc"},
            {"Maximo", 1, 0, true, fecha(2025, 6, 1), ""},
        };
        int id = 0;
        for (const F& f : filas) {
            ++id;
            // Corto gets the same number as Pagina, so one condition can be tried on a 16-bit and
            // on a 32-bit field and must give the same rows.
            Anexar(*rs,
                   {{"Id", id},
                    {"Nombre", f.nombre},
                    {"Pagina", f.pagina},
                    {"Corto", f.pagina},
                    {"Precio", f.precio},
                    {"Activo", f.activo},
                    {"Alta", f.alta},
                    {"Codigo", f.codigo}});
        }
    }

    std::unique_ptr<Recordset> rs;
};

TEST_F(RecordsetFiltro, Expresiones)
{
    using V = std::vector<int>;
    // A number the field cannot hold is no error, it just matches nothing: 2.5 is not rounded to
    // 2, and 70000 against the 16-bit Corto gives no rows. The kind of literal decides how Codigo
    // is compared: > 9 reads the texts as numbers and keeps "10" and "010", while > '9' compares
    // texts and keeps "x7" and "abc".
    const struct {
        const char* expr;
        V ids;
    } casos[] = {
        {"Pagina = 2", {2, 3}},
        {"Corto = 2", {2, 3}},
        {"Pagina <> 2", {1, 4, 6, 7}}, // a null passes nothing
        {"Pagina < 2", {1, 7}},
        {"Pagina > 2", {4, 6}},
        {"Pagina <= 2", {1, 2, 3, 7}},
        {"Pagina >= 3", {4, 6}},
        {"Pagina = '2'", {2, 3}},
        {"Pagina = 2.5", {}},
        {"Pagina = 99", {}},
        {"Corto = 70000", {}},
        {"pagina=3", {4}},
        {"  [Pagina]   =   3  ", {4}},
        {"((Pagina = 2))", {2, 3}},
        {"Precio = 10.5", {1, 4}},
        {"Precio < 0", {3}},
        {"Precio = -3", {3}},
        {"Precio >= 1E3", {6}},
        {"Precio > -3.5", {1, 2, 3, 4, 6, 7}},
        {"Nombre = 'ana'", {1}},
        {"NOMBRE = 'ANA'", {1}},
        {"Nombre <> 'ana'", {2, 3, 4, 6, 7}},
        {"Nombre < 'b'", {1, 2, 6}},
        {"Nombre LIKE 'ab*'", {2}},
        {"Nombre LIKE 'A%'", {1, 2, 6}},
        {"Nombre like '*ia'", {6}},
        {"Nombre LIKE '*ri*'", {3, 4, 6}},
        {"Nombre LIKE '%x%'", {7}},
        {"Nombre LIKE 'ana'", {1}},
        {"Nombre LIKE '*'", {1, 2, 3, 4, 6, 7}},
        {"Nombre = 'O''Brien'", {3}},
        {"Nombre LIKE 'o''b*'", {3}},
        {"Pagina LIKE '1*'", {1, 6, 7}}, // other types against their text
        {"Pagina = 2 AND Precio > 0", {2}},
        {"Pagina = 1 or Pagina = 3", {1, 4, 7}},
        {"(Pagina = 1 OR Pagina = 3) AND Activo = True", {1, 7}},
        {"Pagina = 1 OR Pagina = 3 AND Activo = False", {1, 4, 7}}, // AND binds tighter
        {"Activo = True AND (Nombre LIKE 'a*' OR (Precio < 0 AND Pagina = 2))", {1, 3, 6}},
        {"Activo = True", {1, 3, 6, 7}},
        {"Activo = 0", {2, 4}},
        {"Activo <> 'True'", {2, 4}},
        {"Alta = #2024-01-05#", {1}},
        {"Alta >= #1/5/2024#", {1, 2, 6, 7}}, // month first between #
        {"Alta < '01/01/2024'", {3}}, // day first in text, as values are written
        {"Alta = #2024-02-10 08:30#", {2}},
        {"Codigo > 9", {2, 4}}, // numbers compare the text read as a number
        {"Codigo = 10", {2, 4}},
        {"Codigo < 50", {1, 2, 4}}, // a text that is no number passes neither way
        {"Codigo = '10'", {2}}, // texts compare as texts
        {"Codigo > '9'", {3, 6}},
        {"Codigo = ''", {7}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.expr);
        // Each expression replaces the one before without clearing it, so a condition left over
        // from the last case would show in the Ids.
        rs->setFilter(QString::fromLatin1(c.expr));
        EXPECT_EQ(rs->Filter(), QString::fromLatin1(c.expr));
        EXPECT_EQ(Ids(*rs), c.ids);
    }
    // The empty expression takes the filter off and puts the cursor on the first row.
    rs->setFilter("");
    EXPECT_EQ(rs->RecordCount(), 7);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_TRUE(rs->Filter().isEmpty());
}

TEST_F(RecordsetFiltro, ExpresionMalaEsErrorYConservaElFiltro)
{
    // Unknown fields, broken syntax and literals that do not suit their field all give ErrFiltro.
    // LIKE takes its wildcards only at the ends, hence 'a*b' is refused, a boolean has no order
    // for >, and 1e999 is beyond what a double holds.
    const char* malas[] = {
        "Falta = 1",
        "[Falta] = 1",
        "[Pagina = 1",
        "Nombre = 'abc",
        "Nombre = 'abc''",
        "(Pagina = 1",
        "Pagina = 1)",
        "((Pagina = 1)",
        "Pagina =",
        "Pagina",
        "= 1",
        "Pagina = 1 AND",
        "Pagina = 1 OR OR Pagina = 2",
        "Pagina == 1",
        "Pagina = 1 2",
        "garbage !!",
        "Pagina = abc",
        "Pagina = 'abc'",
        "Alta = #31/31/2024#",
        "Alta = #2024-01-05",
        "Alta = 5",
        "Nombre LIKE 'a*b'",
        "Nombre LIKE 5",
        "Activo > True",
        "Activo = 'quizás'",
        "Nombre = #2024-01-01#",
        "Pagina = #2024-01-01#",
        "Pagina = 1e999",
        "Pagina = .",
        "Pagina = -",
        "Pagina = 1 AND ()",
        "()",
        "Pagina LIKE",
        "Pagina = 1;",
        "Pagina = 1 NOT",
        "1 = Pagina",
    };
    rs->setFilter("Pagina = 2");
    // The second row of the filtered view, so that a refused filter which still moved the cursor
    // to the first row would be noticed.
    rs->MoveNext();
    for (const char* m : malas) {
        SCOPED_TRACE(m);
        EXPECT_EQ(NumeroDeError([&] { rs->setFilter(QString::fromLatin1(m)); }), ErrFiltro);
        EXPECT_EQ(rs->Filter(), "Pagina = 2");
        EXPECT_EQ(rs->AbsolutePosition(), 2);
    }
    EXPECT_EQ(Ids(*rs), (std::vector<int> {2, 3}));
}

TEST_F(RecordsetFiltro, AnidamientoAcotadoYCadenasLargas)
{
    // Wraps a valid condition in n pairs of parentheses. The deepest nesting accepted is 100.
    auto anidada = [](int n) { return QString(n, u'(') + QStringLiteral("Pagina = 2") + QString(n, u')'); };
    rs->setFilter(anidada(100));
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(NumeroDeError([&] { rs->setFilter(anidada(101)); }), ErrFiltro);
    // The depth limit has to act while reading: a parser that went one call deeper for each of
    // these parentheses could use up the stack before finding the expression incomplete.
    EXPECT_EQ(NumeroDeError([&] { rs->setFilter(QString(200000, u'(')); }), ErrFiltro);

    QString larga = QStringLiteral("Pagina = 2");
    // Length is not depth: 20000 more terms at one level are accepted. They ask for pages 100 to
    // 20099, which no row has, so the result is still that of Pagina = 2.
    for (int i = 0; i < 20000; ++i)
        larga += QStringLiteral(" OR Pagina = %1 AND Id > 0").arg(100 + i);
    rs->setFilter(larga);
    EXPECT_EQ(Ids(*rs), (std::vector<int> {2, 3}));
}

TEST_F(RecordsetFiltro, PredicadoPerezosoUnaVezPorFila)
{
    int llamadas = 0;
    rs->setFilter([&](const FilaRef& f) {
        ++llamadas;
        // Reads the same field by name and by index, Precio being number 3. Without the validity
        // check a null would count as 0.
        return f.Value("Precio").isValid() && f.Value(3).toDouble() > 5;
    });
    EXPECT_EQ(llamadas, 1); // positioned on the first passing row, nothing further
    EXPECT_TRUE(rs->Filter().isEmpty());
    EXPECT_EQ(Ids(*rs), (std::vector<int> {1, 2, 4, 6}));
    // Ids asks for the count, goes to the first row and walks the view, and still each of the
    // seven rows is judged only once. The answers are kept, so the count and moves that follow
    // cost no further calls.
    EXPECT_EQ(llamadas, 7);
    rs->RecordCount();
    rs->MoveLast();
    rs->setAbsolutePosition(2);
    EXPECT_EQ(llamadas, 7);

    // Each committed row is judged once, which makes 9 calls. Price 6 passes and price 1 does not,
    // so the count goes from 4 to 5.
    Anexar(*rs, {{"Id", 8}, {"Precio", 6}});
    Anexar(*rs, {{"Id", 9}, {"Precio", 1}});
    EXPECT_TRUE(rs->Eof()); // committed here, but it does not pass
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(llamadas, 9);

    // An empty function takes the filter off, as the empty expression does.
    rs->setFilter(std::function<bool(const FilaRef&)>());
    EXPECT_EQ(rs->RecordCount(), 9);
}

TEST_F(RecordsetFiltro, PredicadoLeeTextosSinCopiarlos)
{
    // Looked up once, outside the predicate, so that the reads inside it go by index.
    const int nombre = rs->FieldIndex("Nombre"), codigo = rs->FieldIndex("Codigo");
    QStringList vistos;
    int errores = 0;
    rs->setFilter([&](const FilaRef& f) {
        const QStringView n = f.Texto(nombre), c = f.Texto(codigo);
        vistos << (n.isNull() ? QStringLiteral("<nulo>") : n.toString()) + QLatin1Char('|')
                + (c.isNull() ? QStringLiteral("<nulo>") : c.toString());
        // Texto on an integer field throws also inside a predicate. NumeroDeError catches it
        // there, so the filtering goes on, and the total of 7 means one refusal for each row.
        errores += NumeroDeError([&] { f.Texto(rs->FieldIndex("Id")); }) == ErrTipos;
        // A null view contains nothing, which leaves row 5 out without a check of its own.
        return n.contains(u"a", Qt::CaseInsensitive);
    });
    EXPECT_EQ(Ids(*rs), (std::vector<int> {1, 2, 4, 6, 7}));
    // An empty text is not a null one.
    EXPECT_EQ(
        vistos,
        (QStringList {"Ana|9", "abel|10", "O'Brien|x7", "Beatriz|010", "<nulo>|<nulo>", "ANA MARIA|abc", "Maximo|"}));
    EXPECT_EQ(errores, 7);
}

TEST_F(RecordsetFiltro, VistaFiltradaVeFilasAnexadasDespues)
{
    auto escritor = rs->Clone();
    auto porIndice = rs->Clone();
    auto indiceYResto = rs->Clone();
    auto porRecorrido = rs->Clone();
    // Three kinds of filter: an integer equality alone, the same with a further condition, and a
    // text condition alone. Reading their counts and ends before the writer adds rows makes each
    // view settle on a result that it then has to extend.
    porIndice->setFilter("Pagina = 2");
    indiceYResto->setFilter("Pagina = 2 AND Nombre LIKE 'n*'");
    porRecorrido->setFilter("Nombre LIKE 'n*'");
    EXPECT_EQ(porIndice->RecordCount(), 2);
    EXPECT_TRUE(indiceYResto->Eof());
    EXPECT_TRUE(porRecorrido->Bof() && porRecorrido->Eof());

    Anexar(*escritor, {{"Id", 8}, {"Pagina", 2}, {"Nombre", "nuevo"}});
    Anexar(*escritor, {{"Id", 9}, {"Pagina", 5}, {"Nombre", "nada"}});
    Anexar(*escritor, {{"Id", 10}, {"Pagina", 2}, {"Nombre", "otro"}});
    // The two views that had no rows gain some as well: Id 8 meets both conditions, Id 9 only the
    // name, and Id 10 only the page.
    EXPECT_EQ(Ids(*porIndice), (std::vector<int> {2, 3, 8, 10}));
    EXPECT_EQ(Ids(*indiceYResto), (std::vector<int> {8}));
    EXPECT_EQ(Ids(*porRecorrido), (std::vector<int> {8, 9}));

    // A view at its end moves on to rows that arrived meanwhile.
    porIndice->MoveLast();
    Anexar(*escritor, {{"Id", 11}, {"Pagina", 2}});
    // The view was on its last row, Id 10, and had no reason to expect more. MoveNext has to look
    // at the new rows before it settles for EOF.
    porIndice->MoveNext();
    EXPECT_EQ(porIndice->Value("Id").toInt(), 11);

    // Committed through a filtered view: current when it passes, else EOF.
    Anexar(*porIndice, {{"Id", 12}, {"Pagina", 2}});
    EXPECT_EQ(porIndice->Value("Id").toInt(), 12);
    // The view now holds 2, 3, 8, 10, 11 and 12, so the new row is sixth. Id 13 then goes into the
    // table, but the count of the view stays at 6.
    EXPECT_EQ(porIndice->AbsolutePosition(), 6);
    Anexar(*porIndice, {{"Id", 13}, {"Pagina", 3}});
    EXPECT_TRUE(porIndice->Eof());
    EXPECT_EQ(porIndice->RecordCount(), 6);
    Anexar(*porRecorrido, {{"Id", 14}, {"Nombre", "Nube"}});
    // LIKE ignores case, so "Nube" passes 'n*' and follows Ids 8 and 9.
    EXPECT_EQ(porRecorrido->AbsolutePosition(), 3);
    EXPECT_EQ(rs->RecordCount(), 14);
}

TEST_F(RecordsetFiltro, ClonesCompartenFilasConFiltroYPosicionPropios)
{
    rs->setFilter("Pagina = 2");
    rs->MoveLast();
    // Taken while rs is filtered and on its second row. The clone inherits neither: it starts
    // without a filter on the first row.
    auto otra = rs->Clone();
    EXPECT_TRUE(otra->Filter().isEmpty());
    EXPECT_EQ(otra->AbsolutePosition(), 1);
    EXPECT_EQ(otra->RecordCount(), 7);
    otra->setFilter("Activo = True");
    otra->MoveNext();
    EXPECT_EQ(rs->Value("Id").toInt(), 3); // untouched by the clone
    // Both are on Id 3 but came to it by different filters, each being the second row of its own
    // view.
    EXPECT_EQ(otra->Value("Id").toInt(), 3);

    // The row fails the filter of the clone that adds it and passes that of rs, so the clone goes
    // to EOF while rs, still on Id 3, gains a third row to move on to.
    Anexar(*otra, {{"Id", 8}, {"Pagina", 2}, {"Activo", false}});
    EXPECT_TRUE(otra->Eof());
    EXPECT_EQ(rs->RecordCount(), 3);
    rs->MoveNext();
    EXPECT_EQ(rs->Value("Id").toInt(), 8);

    // The rows outlive the object they were added through.
    rs.reset();
    otra->ClearFilter();
    EXPECT_EQ(otra->RecordCount(), 8);
    otra->MoveLast();
    EXPECT_EQ(otra->Value("Pagina").toInt(), 2);

    auto vacia = Tabla({{"A", TipoCampo::Texto}});
    // A clone of an empty table also sees rows added later through the original, and MoveFirst
    // places it on them.
    auto copia = vacia->Clone();
    EXPECT_TRUE(copia->Bof() && copia->Eof());
    Anexar(*vacia, {{"A", "x"}});
    EXPECT_EQ(copia->RecordCount(), 1);
    copia->MoveFirst();
    EXPECT_EQ(copia->Value("A").toString(), "x");
}

// The index behind integer equality gives the rows a plain scan gives, before
// and after more rows arrive.
TEST(RecordsetIndice, IgualQueUnRecorrido)
{
    auto rs = Tabla({{"Id", TipoCampo::Entero32},
                     {"Pagina", TipoCampo::Entero32},
                     {"Fila", TipoCampo::Entero16},
                     {"Tipo", TipoCampo::Texto}});
    std::mt19937 azar(11);
    // The model of a row. An empty optional equals no number, so the comparisons written on it
    // leave nulls out just as the filters do.
    struct F {
        std::optional<int> pagina, fila;
        QString tipo;
    };
    std::vector<F> filas;
    // Adds n rows to the table and to the model together. Id is the row's index in filas, from 0,
    // which lets Ids be compared directly with the indexes that ingenuo gives.
    auto anexar = [&](int n) {
        for (int i = 0; i < n; ++i) {
            F f;
            // One row in ten has no page and the rest have one from -5 to 54. One in four has no
            // Fila and the rest have 0 to 19.
            if (azar() % 10)
                f.pagina = int(azar() % 60) - 5;
            if (azar() % 4)
                f.fila = int(azar() % 20);
            f.tipo = azar() % 2 ? QStringLiteral("Texto") : QStringLiteral("Linea");
            rs->AddNew();
            rs->setValue(0, int(filas.size()));
            if (f.pagina)
                rs->setValue(1, *f.pagina);
            if (f.fila)
                rs->setValue(2, *f.fila);
            rs->setValue(3, f.tipo);
            rs->Update();
            filas.push_back(f);
        }
    };
    // The plain scan: tries each row of the model in order, so the views must match it in order as
    // well as in content.
    auto ingenuo = [&](const std::function<bool(const F&)>& pasa) {
        std::vector<int> ids;
        for (size_t i = 0; i < filas.size(); ++i)
            if (pasa(filas[i]))
                ids.push_back(int(i));
        return ids;
    };

    anexar(3000);
    std::vector<std::pair<std::shared_ptr<Recordset>, std::function<bool(const F&)>>> vistas;
    // n goes from -6 to 54 in steps of 3. Page -6 does not occur, so its view is empty, while the
    // pair -6 or -5 finds rows through its second half only. For negative n the remainder n % 20
    // is negative too and no Fila matches it.
    for (int n = -6; n <= 56; n += 3) {
        auto porPagina = rs->Clone();
        porPagina->setFilter(QStringLiteral("Pagina = %1").arg(n));
        vistas.emplace_back(porPagina, [n](const F& f) { return f.pagina == n; });
        auto conTipo = rs->Clone();
        // The equality on Fila comes second, behind a text condition, and the text is written in
        // another case than in the rows.
        conTipo->setFilter(QStringLiteral("Tipo = 'texto' AND Fila = %1").arg(n % 20));
        vistas.emplace_back(conTipo, [n](const F& f) { return f.tipo == u"Texto" && f.fila == n % 20; });
        // Two equalities joined by OR: the rows of both pages must come out merged in table order,
        // not one page after the other.
        auto dos = rs->Clone();
        dos->setFilter(QStringLiteral("Pagina = %1 OR Pagina = %2").arg(n).arg(n + 1));
        vistas.emplace_back(dos, [n](const F& f) { return f.pagina == n || f.pagina == n + 1; });
    }
    // The same views are compared twice, over 3000 rows and then over 5000, so the second round
    // shows that rows added after a view was first read are found too.
    for (int ronda = 0; ronda < 2; ++ronda) {
        for (auto& [vista, pasa] : vistas) {
            SCOPED_TRACE(vista->Filter().toStdString());
            EXPECT_EQ(Ids(*vista), ingenuo(pasa));
        }
        anexar(2000);
    }
}
