/*
 * Checks how ReemplazarVariables fills the @ placeholders of a text from a company table and the
 * session date. The function is handed nothing but the text: table, session date and company index
 * sit in the shared Ajustes() settings and must be in place before the call. The state of the
 * table decides the result. A current row is used as it is, without one the company index picks a
 * row, and if that fails too just the dates are filled in.
 */
#include "Ayudas.h"
#include "definitions/mDeclaraciones.h"
#include "runtime/Conversiones.h"

#include <QDate>

using namespace qor;
using namespace qor::prueba;

namespace {
// The order of the values has to match the columns that the first test reads back, from @NIT and
// @EMPRESA through to @EMAIL.
QStringList Empresa(const QString& nombre, const QString& ciudad)
{
    return {"900.1", nombre, "Sede", "Ana", "Simple", "Calle 1", ciudad, "Colombia", "601", "602", "603", "a@b.co"};
}
} // namespace

class Variables : public ConAjustes { };

TEST_F(Variables, FillsEveryPlaceholderFromTheCurrentRow)
{
    auto t = TablaEmpresas({Empresa("Uno S.A.", "Cali"), Empresa("Dos @CIUDAD", "Pasto")});
    t->setAbsolutePosition(2);
    Ajustes().RsVariablesPrg = t;
    Ajustes().FechaSesion = QDateTime(QDate(2026, 1, 7), QTime(0, 0));
    // The bars vanish from the result. The name in row 2 itself holds @CIUDAD and comes out as
    // "Dos Pasto", so the city has to be filled in after the name.
    EXPECT_EQ(ReemplazarVariables(QStringLiteral("@NIT|@EMPRESA|@ESTABLECIMIENTO @REPLEGAL @REGIMEN @DIRECCION @PAIS "
                                                 "@TELEFONO1 @TELEFONO2 @FAX @EMAIL")),
              QStringLiteral("900.1Dos PastoSede Ana Simple Calle 1 Colombia 601 602 603 a@b.co"));
    EXPECT_EQ(ReemplazarVariables(QStringLiteral("Corte @FECHAPRG")), QStringLiteral("Corte 07/ene/2026"));
    const QString hoy = FormatearFecha(QDateTime(QDate::currentDate(), QTime()), QStringLiteral("dd/mmm/yyyy"));
    EXPECT_EQ(ReemplazarVariables(QStringLiteral("@FECHA")), hoy);
    EXPECT_EQ(ReemplazarVariables(QStringLiteral("@empresa")), QStringLiteral("@empresa")); // exact case
}

TEST_F(Variables, ShortTextsAndMissingTablesAreLeftAlone)
{
    EXPECT_EQ(ReemplazarVariables(QStringLiteral("@EMPRESA")), QStringLiteral("@EMPRESA")); // no table
    Ajustes().RsVariablesPrg = TablaEmpresas({Empresa("Uno", "Cali")});
    Ajustes().RsVariablesPrg->MoveFirst();
    EXPECT_EQ(ReemplazarVariables(QStringLiteral("|a")), QStringLiteral("|a"));
    EXPECT_EQ(ReemplazarVariables(QStringLiteral(" ab ")), QStringLiteral(" ab "));
    // Three characters lose both bars, while the two characters of "|a" above keep theirs.
    EXPECT_EQ(ReemplazarVariables(QStringLiteral("|x|")), QStringLiteral("x"));
    // A table that cannot count gets no substitution.
    Ajustes().RsVariablesPrg->setConteoDesconocido(true);
    EXPECT_EQ(ReemplazarVariables(QStringLiteral("@EMPRESA")), QStringLiteral("@EMPRESA"));
}

TEST_F(Variables, WithoutACurrentRowTheCompanyIndexPicksOne)
{
    Ajustes().FechaSesion = QDateTime(QDate(2026, 12, 22), QTime(0, 0));
    Ajustes().IndexEmpresa = 2;
    auto tres = TablaEmpresas({Empresa("A", "x"), Empresa("B", "x"), Empresa("C", "x")});
    tres->MoveLast();
    tres->MoveNext(); // after the last row: no current row
    Ajustes().RsVariablesPrg = tres;
    // The index counts from 0: 2 picks the third row here and lies past the end of the two-row
    // table below.
    EXPECT_EQ(ReemplazarVariables(QStringLiteral("@EMPRESA")), QStringLiteral("C"));

    auto dos = TablaEmpresas({Empresa("A", "x"), Empresa("B", "x")});
    dos->MoveLast();
    dos->MoveNext();
    Ajustes().RsVariablesPrg = dos;
    // No row to use: only the dates are filled in.
    EXPECT_EQ(ReemplazarVariables(QStringLiteral("@EMPRESA @FECHAPRG")), QStringLiteral("@EMPRESA 22/dic/2026"));
}

TEST_F(Variables, AMissingOrNullFieldLeavesItsPlaceholder)
{
    auto rs = std::make_shared<Recordset>();
    rs->AppendField(QStringLiteral("Empresa"), TipoCampo::Texto, 50);
    rs->AppendField(QStringLiteral("Ciudad"), TipoCampo::Texto, 50);
    rs->Open();
    rs->AddNew();
    rs->setValue(QStringLiteral("Empresa"), QStringLiteral("Solo"));
    rs->Update(); // Ciudad stays null
    rs->MoveFirst();
    Ajustes().RsVariablesPrg = rs;
    // @NIT has no column and Ciudad is null. Both placeholders stay in the text instead of turning
    // into an empty string.
    EXPECT_EQ(ReemplazarVariables(QStringLiteral("@EMPRESA @NIT @CIUDAD")), QStringLiteral("Solo @NIT @CIUDAD"));
}
