/*
 * Checks how Formatear turns a QVariant, a format string and a locale into report text, with
 * tables of cases run under Spanish (Colombia), English (United States) and the C locale. Most
 * tables go to Revisar, which compares each row with its expected text and reports a raised Error
 * against that row, so the rows after it still run. Values that must be refused have a table of
 * their own, which checks the error's number and description. The last test makes single calls in
 * a fixed order, to show that one result does not leak into the next.
 */
#include "Formato.h"
#include "runtime/Error.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace qor;

// Failures show texts as texts, blanks visible between quotes.
void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

// Colombia writes 1.234,50 and the United States 1,234.50, so running a pattern under both shows
// that "." and "," in a pattern are roles, not the characters printed.
const QLocale kColombia(QLocale::Spanish, QLocale::Colombia);
const QLocale kEeuu(QLocale::English, QLocale::UnitedStates);
// Numbers under the C locale use the decimal point, but words and month names are still expected
// in Spanish (Sí, marzo), so it can't stand in for the United States locale.
const QLocale kC = QLocale::c();

// One row of a table. The format stays a UTF-8 char pointer so that a failure message can print it
// as written; Revisar decodes it before the call.
struct Caso {
    QVariant valor;
    const char* formato;
    QString esperado;
};

// All rows share one EXPECT line, so a failure can be traced to its row only by the value, format
// and locale in the message.
void Revisar(const std::vector<Caso>& casos, const QLocale& locale)
{
    for (const auto& c : casos) {
        const QString formato = QString::fromUtf8(c.formato);
        try {
            EXPECT_EQ(Formatear(c.valor, formato, locale), c.esperado)
                << "valor " << c.valor.toString().toStdString() << " formato " << c.formato << " locale "
                << locale.name().toStdString();
        } catch (const Error& e) {
            ADD_FAILURE() << "valor " << c.valor.toString().toStdString() << " formato " << c.formato << " raised "
                          << e.what();
        }
    }
}

// Decodes as UTF-8, which the expected texts with accents or the euro sign need.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// The parts differ from one another (day 5, month 3, hour 14, minute 7, second 9), so a swapped
// field shows. Single digits reveal missing zero padding, and hour 14 tells the 24-hour clock from
// the 12-hour one.
const QDateTime kMomento(QDate(2026, 3, 5), QTime(14, 7, 9));
const QDate kDia(2026, 3, 5);

} // namespace

TEST(Formato, PatronesNumericosConComaDecimal)
{
    // Sections run positive;negative;zero;null. An empty one falls back to the first, so -3 with
    // an empty second section gives -3,00. A percent sign multiplies by 100 unless it is escaped,
    // and each trailing comma divides by 1000: 1234567890 with two of them is 1234.56789, printed
    // 1.235. Text is read with "." as the decimal mark first, so "1.234" is a little over one even
    // here, while "1.234,5" is read by the locale.
    Revisar(
        {
            {1234.5, "0", U("1235")},
            {2.5, "0", U("3")},
            {-2.5, "0", U("-3")},
            {3.5, "0", U("4")},
            {0.5, "0", U("1")},
            {0.125, "0.00", U("0,13")},
            {2.675, "0.00", U("2,68")},
            {1.005, "0.00", U("1,01")},
            {-0.125, "0.00", U("-0,13")},
            {0.995, "0.00", U("1,00")},
            {-0.001, "0.00", U("0,00")},
            {1234567.891, "#,##0", U("1.234.568")},
            {1234567.891, "#,##0.00", U("1.234.567,89")},
            {-1234.5, "#,##0.00", U("-1.234,50")},
            {999.995, "#,##0.00", U("1.000,00")},
            {0, "#,##0.00", U("0,00")},
            {0.0, "#,##0", U("0")},
            {12, "#,##0.00", U("12,00")},
            {1234.5, "#,##0.00;(#,##0.00)", U("1.234,50")},
            {-1234.5, "#,##0.00;(#,##0.00)", U("(1.234,50)")},
            {0, "#,##0.00;(#,##0.00);\"cero\"", U("cero")},
            {-3, "#,##0.00;;\"cero\"", U("-3,00")},
            {0, "#,##0.00;(#,##0.00);", U("0,00")},
            {QVariant(), "#,##0.00;(#,##0.00);\"cero\";\"sin dato\"", U("sin dato")},
            {QVariant(), "#,##0.00", QString()},
            {0.256, "0%", U("26%")},
            {0.1234, "0.0%", U("12,3%")},
            {0.0005, "0.0%", U("0,1%")},
            {-0.5, "0%", U("-50%")},
            {42, "0\\%", U("42%")},
            {1234.5, "$#,##0.00", U("$1.234,50")},
            {-1234.5, "$#,##0.00", U("-$1.234,50")},
            {1234.5, "#,##0.00 €", U("1.234,50 €")},
            {42, "\"Total: \"0", U("Total: 42")},
            {5, "0 \"días\"", U("5 días")},
            {5, "0 \\k\\g", U("5 kg")},
            {42, "0000", U("0042")},
            {123456, "0000", U("123456")},
            {-7, "000", U("-007")},
            {0, "#", QString()},
            {42, "#", U("42")},
            {0.5, "#.##", U(",5")},
            {1.5, "0.##", U("1,5")},
            {1.0, "0.##", U("1,")},
            {5551234567LL, "(###) ###-####", U("(555) 123-4567")},
            {1234567890, "#,##0,,", U("1.235")},
            {1234.5, "0.00E+00", U("1,23E+03")},
            {-1234.5, "0.00E+00", U("-1,23E+03")},
            {0.000123, "0.00E+00", U("1,23E-04")},
            {999999.0, "0.00E+00", U("1,00E+06")},
            {0, "0.00E+00", U("0,00E+00")},
            {1234.5, "0.00E-00", U("1,23E03")},
            {1e300, "0.0E+00", U("1,0E+300")},
            {true, "0", U("-1")},
            {false, "0", U("0")},
            {7, "0.00", U("7,00")},
            {QVariant(9223372036854775807LL), "#,##0", U("9.223.372.036.854.775.807")},
            {QVariant(18446744073709551615ULL), "0", U("18446744073709551615")},
            {1e20, "#,##0", U("100.000.000.000.000.000.000")},
            {1e300, "0", U("1") + QString(300, u'0')},
            {-1e300, "#,##0", U("-1") + QString(".000").repeated(100)},
            {1e-300, "0.00", U("0,00")},
            {0.1f, "0.0000000000", U("0,1000000000")},
            // Database decimals keep every digit; they use "." whatever the locale.
            {U("12345678901234567890.125"), "#,##0.00", U("12.345.678.901.234.567.890,13")},
            {U("1234.5"), "#,##0.00", U("1.234,50")},
            {U("1.234"), "0.000", U("1,234")},
            {U(" -0.5 "), "0", U("-1")},
            {U("1.234,5"), "#,##0.00", U("1.234,50")},
            {U("1e3"), "0", U("1000")},
            {U("1") + QString(5000, u'0'), "0", U("1") + QString(5000, u'0')},
        },
        kColombia);
}

// Both locales must agree on these rows. The last one feeds text that already carries grouping
// commas, which must be read as 1234.5 and not refused.
TEST(Formato, PatronesNumericosConPuntoDecimal)
{
    const std::vector<Caso> casos = {
        {1234567.891, "#,##0.00", U("1,234,567.89")},
        {-1234.5, "#,##0.00;(#,##0.00)", U("(1,234.50)")},
        {0.125, "0.00", U("0.13")},
        {0.1234, "0.0%", U("12.3%")},
        {1234.5, "$#,##0.00", U("$1,234.50")},
        {1234.5, "0.00E+00", U("1.23E+03")},
        {U("1234.5"), "#,##0.0", U("1,234.5")},
        {U("1,234.5"), "#,##0.0", U("1,234.5")},
    };
    Revisar(casos, kC);
    Revisar(casos, kEeuu);
}

// Names match without regard to case, as the "general number" row shows. General Number drops
// binary noise, so 0.1 + 0.2 prints 0,3, yet keeps the digits of a decimal that arrives as text.
TEST(Formato, FormatosNumericosConNombre)
{
    // The two-word formats test for zero: -5 and 2.5 count as true, and the text "0" as false. A
    // null gives an empty text, not the word for false. Currency rounds before it decides on the
    // sign, so -0.004 prints $0,00.
    Revisar(
        {
            {1234.5, "General Number", U("1234,5")},
            {-0.25, "General Number", U("-0,25")},
            {0.1 + 0.2, "General Number", U("0,3")},
            {1e20, "General Number", U("1E+20")},
            {1.5e-7, "General Number", U("1,5E-07")},
            {42, "General Number", U("42")},
            {U("12345678901234567890.5"), "general number", U("12345678901234567890,5")},
            {QVariant(), "General Number", QString()},
            {1234.5, "Currency", U("$1.234,50")},
            {-1234.5, "Currency", U("$-1.234,50")},
            {-0.004, "Currency", U("$0,00")},
            {1234.567, "Fixed", U("1234,57")},
            {-1234.567, "Fixed", U("-1234,57")},
            {1234.567, "Standard", U("1.234,57")},
            {0.1234, "Percent", U("12,34%")},
            {1234.5, "Scientific", U("1,23E+03")},
            {1, "Yes/No", U("Sí")},
            {0, "Yes/No", U("No")},
            {-5, "Yes/No", U("Sí")},
            {true, "Yes/No", U("Sí")},
            {U("0"), "Yes/No", U("No")},
            {QVariant(), "Yes/No", QString()},
            {0, "True/False", U("Falso")},
            {2.5, "True/False", U("Verdadero")},
            {1, "On/Off", U("Activado")},
            {false, "On/Off", U("Desactivado")},
        },
        kColombia);
    // The place of the minus in Currency follows the locale: $-1.234,50 in Colombia, parentheses
    // in the United States, and a leading -$ under C in the next table.
    Revisar(
        {
            {1234.5, "General Number", U("1234.5")},
            {1234.5, "Currency", U("$1,234.50")},
            {-1234.5, "Currency", U("($1,234.50)")},
            {1234.567, "Standard", U("1,234.57")},
            {1, "Yes/No", U("Yes")},
            {0, "True/False", U("False")},
            {1, "On/Off", U("On")},
            {0, "On/Off", U("Off")},
        },
        kEeuu);
    Revisar(
        {
            {1234.5, "Currency", U("$1,234.50")},
            {-1234.5, "Currency", U("-$1,234.50")},
            {1234.567, "Fixed", U("1234.57")},
            {1, "Yes/No", U("Sí")},
        },
        kC);
}

// mm means minutes when it follows hours or precedes seconds, and the month otherwise; "dd/mm
// hh:mm" needs both readings in one pattern and gives 05/03 14:07.
TEST(Formato, PatronesDeFecha)
{
    // With an AM/PM mark the hour goes to the 12-hour clock, where 0:30 is 12:30 AM, and the case
    // of the mark is kept. A date without a time counts as midnight. Slashed text is read day
    // first, so 05/03/2026 is the fifth of March.
    Revisar(
        {
            {kMomento, "dd/mm/yyyy", U("05/03/2026")},
            {kMomento, "d/m/yy", U("5/3/26")},
            {kMomento, "dd-mmm-yyyy", U("05-mar-2026")},
            {QDate(2026, 9, 1), "mmm", U("sept")},
            {kMomento, "mmmm yyyy", U("marzo 2026")},
            {kMomento, "dddd d \"de\" mmmm", U("jueves 5 de marzo")},
            {kMomento, "dd \\d\\e mmmm", U("05 de marzo")},
            {kMomento, "ddd", U("jue")},
            {kMomento, "hh:nn", U("14:07")},
            {kMomento, "hh:nn:ss", U("14:07:09")},
            {kMomento, "hh:mm", U("14:07")},
            {kMomento, "mm:ss", U("07:09")},
            {kMomento, "dd/mm hh:mm", U("05/03 14:07")},
            {kMomento, "yyyy-mm-dd", U("2026-03-05")},
            {kMomento, "h:nn AM/PM", U("2:07 PM")},
            {kMomento, "h:nn am/pm", U("2:07 pm")},
            {kMomento, "h A/P", U("2 P")},
            {QDateTime(kDia, QTime(0, 30)), "h:nn AM/PM", U("12:30 AM")},
            {QDateTime(kDia, QTime(9, 5)), "hh:nn AM/PM", U("09:05 AM")},
            {kMomento, "\"T\"q yyyy", U("T1 2026")},
            {kDia, "dd/mm/yyyy hh:nn", U("05/03/2026 00:00")},
            {QTime(8, 15), "hh:nn", U("08:15")},
            {U("2026-03-05"), "dd/mm/yyyy", U("05/03/2026")},
            {U("2026-03-05 14:07:09"), "hh:nn", U("14:07")},
            {U("2026-03-05T14:07:09"), "d mmmm yyyy hh:nn:ss", U("5 marzo 2026 14:07:09")},
            {U("05/03/2026"), "yyyy-mm-dd", U("2026-03-05")},
            {QVariant(), "dd/mm/yyyy", QString()},
        },
        kColombia);
    Revisar({{kMomento, "dddd d mmmm", U("Thursday 5 March")}, {kMomento, "dd-mmm-yy", U("05-Mar-26")}}, kEeuu);
    // The C locale prints Spanish names like every other report text.
    Revisar({{kMomento, "dd mmmm yyyy", U("05 marzo 2026")}}, kC);
}

TEST(Formato, FormatosDeFechaConNombre)
{
    // The afternoon mark comes from Qt's own locale data instead of being typed here, since its
    // exact characters belong to that data. Long Time and General Date are expected to print it in
    // capitals, Medium Time as it stands.
    const QString pm = kColombia.pmText();
    // General Date leaves out the part a value does not have: a plain date prints no time, and a
    // plain time no date.
    Revisar(
        {
            {kMomento, "Long Date", U("jueves, 5 de marzo de 2026")},
            {kMomento, "Medium Date", U("05-mar-26")},
            {kMomento, "Short Date", U("5/03/26")},
            {kMomento, "Long Time", U("2:07:09 ") + pm.toUpper()},
            {kMomento, "Medium Time", U("02:07 ") + pm},
            {kMomento, "Short Time", U("14:07")},
            {kMomento, "General Date", U("5/03/26 2:07:09 ") + pm.toUpper()},
            {kDia, "General Date", U("5/03/26")},
            {QTime(14, 7, 9), "General Date", U("2:07:09 ") + pm.toUpper()},
            {U("2026-03-05"), "Long Date", U("jueves, 5 de marzo de 2026")},
            {QVariant(), "Long Date", QString()},
        },
        kColombia);
    Revisar({{kMomento, "Long Date", U("Thursday, March 5, 2026")},
             {kMomento, "Short Date", U("3/5/26")},
             {kMomento, "Long Time", U("2:07:09 PM")}},
            kEeuu);
    Revisar({{kMomento, "Long Date", U("jueves, 5 de marzo de 2026")}}, kC);
}

// With an empty format the value's type decides: a date and time at midnight prints as a date
// alone, and text passes through untouched, so "1234.5" keeps its point under a comma locale.
TEST(Formato, SinFormatoYFormatosDeTexto)
{
    // Placeholders fill from the right, or from the left after "!". A missing character leaves a
    // blank for @ and nothing for &. Surplus characters are kept at the end where filling
    // finishes: "abcdef" in "@@-@@" gives abcd-ef, and with "!" ab-cdef.
    Revisar(
        {
            {1234.5, "", U("1234,5")},
            {-3, "", U("-3")},
            {0.1 + 0.2, "", U("0,3")},
            {kDia, "", U("05/03/2026")},
            {kMomento, "", U("05/03/2026 14:07:09")},
            {QDateTime(kDia, QTime(0, 0)), "", U("05/03/2026")},
            {QTime(8, 15), "", U("08:15:00")},
            {QVariant(), "", QString()},
            {true, "", U("Verdadero")},
            {U("abc"), "", U("abc")},
            {U("1234.5"), "", U("1234.5")},
            {U("abc"), ">", U("ABC")},
            {U("ÁRBOL"), "<", U("árbol")},
            {U("abc"), "@", U("abc")},
            {42, ">", U("42")},
            {U("1234567"), "@@@-@@@@", U("123-4567")},
            {U("ab"), "@@@@", U("  ab")},
            {U("ab"), "!@@@@", U("ab  ")},
            {U("ab"), "&&&&", U("ab")},
            {U("abcdef"), "@@-@@", U("abcd-ef")},
            {U("abcdef"), "!@@-@@", U("ab-cdef")},
            {QVariant(), "@", QString()},
        },
        kColombia);
    Revisar({{1234.5, "", U("1234.5")}, {false, "", U("False")}}, kEeuu);
}

TEST(Formato, ValoresQueNoTomanElFormato)
{
    // Like Caso, but the outcome is the number of the error that must be raised.
    struct Malo {
        QVariant valor;
        const char* formato;
        int numero;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A value that is not finite overflows even under a date pattern, where the number 5 is a type
    // mismatch, so finiteness takes precedence over kind. An open quote or a trailing backslash
    // makes the format itself invalid, although the value would fit.
    const std::vector<Malo> casos = {
        {U("abc"), "#,##0.00", ErrTipos},
        {U(""), "0", ErrTipos},
        {U("12abc"), "0.00", ErrTipos},
        {U("abc"), "dd/mm/yyyy", ErrTipos},
        {U("2026-13-45"), "dd/mm/yyyy", ErrTipos},
        {5, "dd/mm/yyyy", ErrTipos},
        {true, "hh:nn", ErrTipos},
        {kDia, "0.00", ErrTipos},
        {kMomento, "Currency", ErrTipos},
        {U("abc"), "Yes/No", ErrTipos},
        {U("abc"), "Currency", ErrTipos},
        {U("abc"), "General Number", ErrTipos},
        {U("abc"), "Percent", ErrTipos},
        {5, "Long Date", ErrTipos},
        {nan, "0.00", ErrDesbordamiento},
        {inf, "", ErrDesbordamiento},
        {-inf, "General Number", ErrDesbordamiento},
        {nan, "dd/mm/yyyy", ErrDesbordamiento},
        {std::numeric_limits<float>::infinity(), "0", ErrDesbordamiento},
        {U("1e999"), "0", ErrDesbordamiento},
        {1, "0 \"abc", ErrArgumentoInvalido},
        {1, "0\\", ErrArgumentoInvalido},
        {kMomento, "dd \"de mmmm", ErrArgumentoInvalido},
    };
    for (const auto& c : casos) {
        try {
            // Reaching the next line means the value was accepted, which is the failure here; the
            // text produced goes into the message.
            const QString r = Formatear(c.valor, QString::fromUtf8(c.formato), kColombia);
            ADD_FAILURE() << "valor " << c.valor.toString().toStdString() << " formato " << c.formato << " gave "
                          << r.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), c.numero) << "formato " << c.formato << ": " << e.what();
            EXPECT_EQ(e.Description(), DescripcionError(c.numero));
        }
    }
    // The loop compares descriptions with DescripcionError, which would also agree if both were
    // wrong, so one is pinned to its literal wording.
    try {
        Formatear(U("abc"), U("#,##0.00"), kColombia);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Description(), U("No coinciden los tipos"));
    }
}

TEST(Formato, ValoresVecinosNoSeConfunden)
{
    // A value just below a rounding edge, after one on it, and the same value
    // in two locales: each keeps its own result.
    const QLocale es(QLocale::Spanish, QLocale::Colombia), en(QLocale::English, QLocale::UnitedStates);
    // The order matters: the second value differs from 0.125 only far down its decimals but must
    // round down to 0.12, so reusing the first result would show.
    EXPECT_EQ(Formatear(QVariant(0.125), QStringLiteral("0.00"), en), QStringLiteral("0.13"));
    EXPECT_EQ(Formatear(QVariant(0.12499999999999), QStringLiteral("0.00"), en), QStringLiteral("0.12"));
    // Same value and pattern with only the locale changed, then the same number as text: neither
    // the locale nor the value's type may be ignored.
    EXPECT_EQ(Formatear(QVariant(1234.5), QStringLiteral("#,##0.00"), en), QStringLiteral("1,234.50"));
    EXPECT_EQ(Formatear(QVariant(1234.5), QStringLiteral("#,##0.00"), es), QStringLiteral("1.234,50"));
    EXPECT_EQ(Formatear(QVariant(QStringLiteral("1234.5")), QStringLiteral("#,##0.00"), en),
              QStringLiteral("1,234.50"));
}
