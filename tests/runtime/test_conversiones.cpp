/*
 * Checks the conversions between text and numbers, booleans and dates, and which of them follow
 * the current locale. Tests put a ConLocale in scope before converting, and inner blocks end one
 * locale before the next begins. Most expectations sit in tables of input and result, with
 * failures compared by error number through NumeroDe. Val is the exception to the locale rule and
 * is tested against both the Qt locale and the C library's.
 */
#include "ArchivosPrueba.h"
#include "runtime/Conversiones.h"
#include "runtime/Error.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>

using namespace qor;
using qor::prueba::ConLocale;

namespace {
// Returns the number of the Error thrown by f, or 0 if it ends normally.
template <class F> int NumeroDe(F f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.Number();
    }
    return 0;
}
const QLocale kEspana(QLocale::Spanish, QLocale::Spain);
const QLocale kEeuu(QLocale::English, QLocale::UnitedStates);
} // namespace

TEST(Conversiones, IntegersRoundHalvesToEvenAndCheckRange)
{
    ConLocale c(QLocale::c());
    struct Caso {
        const char* texto;
        int esperado; // -999: error
        int error;
    };
    // Rounding comes before the range check: 255.4 becomes 255 and fits, while 255.5 becomes 256
    // and overflows. Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Text that is
    // no number is a type error, not an overflow.
    const Caso bytes[] = {
        {"0", 0, 0},
        {"255", 255, 0},
        {" 7 ", 7, 0},
        {"2.5", 2, 0},
        {"3.5", 4, 0},
        {"255.4", 255, 0},
        {"255.5", -999, ErrDesbordamiento},
        {"300", -999, ErrDesbordamiento},
        {"-1", -999, ErrDesbordamiento},
        {"abc", -999, ErrTipos},
        {"", -999, ErrTipos},
        {"12abc", -999, ErrTipos},
        {"&HFF", 255, 0},
        {"True", -999, ErrDesbordamiento}, // True is -1
    };
    for (const auto& k : bytes) {
        SCOPED_TRACE(k.texto);
        const QString t = QString::fromUtf8(k.texto);
        // The -999 in failing rows is never compared; only the error number counts.
        if (k.error)
            EXPECT_EQ(NumeroDe([&] { CByte(t); }), k.error);
        else
            EXPECT_EQ(CByte(t), k.esperado);
    }
    // The 16-bit limits: -32768 still fits, 32768 is one too many.
    EXPECT_EQ(CInt(QStringLiteral("-32768")), -32768);
    EXPECT_EQ(NumeroDe([] { CInt(QStringLiteral("32768")); }), ErrDesbordamiento);
    // Halves go to even below zero too: -1.5 lies between -2 and -1, and -2 is the even one.
    EXPECT_EQ(CInt(QStringLiteral("-1.5")), -2);
    EXPECT_EQ(CInt(QStringLiteral("True")), -1);
    EXPECT_EQ(AEntero16(10.5), 10);
    EXPECT_EQ(AEntero16(11.5), 12);
}

TEST(Conversiones, NumbersFollowTheLocale)
{
    {
        ConLocale c(QLocale::c());
        EXPECT_FLOAT_EQ(CSng(QStringLiteral("12.5")), 12.5f);
        // The comma must be refused here, not skipped as a separator, which would read 125.
        EXPECT_EQ(NumeroDe([] { CSng(QStringLiteral("12,5")); }), ErrTipos);
        EXPECT_EQ(CStr(12.5f), QStringLiteral("12.5"));
    }
    {
        ConLocale c(kEspana);
        EXPECT_FLOAT_EQ(CSng(QStringLiteral("12,5")), 12.5f);
        EXPECT_TRUE(IsNumeric(QStringLiteral("1,5")));
        EXPECT_EQ(CStr(12.5f), QStringLiteral("12,5"));
        // A default handed over as text comes back as the same value.
        EXPECT_FLOAT_EQ(CSng(CStr(0.1f)), 0.1f);
    }
    ConLocale c(QLocale::c());
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the narrowing has to be
    // checked.
    EXPECT_EQ(NumeroDe([] { CSng(QStringLiteral("1e39")); }), ErrDesbordamiento);
    EXPECT_FALSE(IsNumeric(QStringLiteral("")));
    EXPECT_FALSE(IsNumeric(QStringLiteral("1x")));
}

// Plain numbers take a short road; it must end where the locale's parser does.
TEST(Conversiones, PlainNumbersReadAsTheLocaleReadsThem)
{
    // Covers the places where a shortcut could stray: leading zeros, a lone sign, a bare point,
    // two points, and a number too long for a 64-bit integer. In "1,000" the comma is a decimal
    // mark in Spanish and German, giving 1. Neither 0.1 nor 2.675 is exact in binary, so a
    // careless calculation would miss by the last bit.
    const char* const textos[] = {"0",     "12",    "-3", "007",   "12.5",  "12,5",
                                  "-0.25", "1.",    ".5", "1.2.3", "1,000", "123456789012345678901234567890",
                                  "0.1",   "2.675", "-",  "9,99"};
    for (const QLocale& l : {QLocale::c(), kEspana, QLocale(QLocale::German, QLocale::Germany)}) {
        ConLocale c(l);
        for (const char* t : textos) {
            bool ok = false;
            // Qt's own parser supplies the expected value, so the table needs no results per
            // locale.
            const double esperado = l.toDouble(QString::fromLatin1(t), &ok);
            const auto leido = qor::NumeroLocale(QString::fromLatin1(t));
            // Both must accept or both refuse; the assertion also guards the dereference below.
            ASSERT_EQ(leido.has_value(), ok) << t << " in " << l.name().toStdString();
            if (ok) {
                // Exact equality on purpose: EXPECT_DOUBLE_EQ would let a difference of a few last
                // bits pass.
                EXPECT_EQ(*leido, esperado) << t << " in " << l.name().toStdString();
            }
        }
    }
}

TEST(Conversiones, BooleansTakeEnglishAndLocaleWordsAndNumbers)
{
    {
        ConLocale c(kEspana);
        EXPECT_TRUE(CBool(QStringLiteral("verdadero")));
        EXPECT_FALSE(CBool(QStringLiteral("FALSO")));
        EXPECT_TRUE(CBool(QStringLiteral("True")));
        EXPECT_EQ(CStr(true), QStringLiteral("Verdadero"));
        // The word written for a locale must be readable in that same locale.
        EXPECT_TRUE(CBool(CStr(true)));
    }
    ConLocale c(QLocale::c());
    EXPECT_TRUE(CBool(QStringLiteral("tRUE")));
    EXPECT_FALSE(CBool(QStringLiteral("0")));
    EXPECT_TRUE(CBool(QStringLiteral("-1")));
    // Any number other than zero is true, fractions included.
    EXPECT_TRUE(CBool(QStringLiteral("2.5")));
    EXPECT_EQ(NumeroDe([] { CBool(QStringLiteral("si")); }), ErrTipos);
    // Empty text is a type error, not False.
    EXPECT_EQ(NumeroDe([] { CBool(QString()); }), ErrTipos);
}

// Every text is Spanish in the C locale, and so are the words of files written
// on Spanish-language machines; other locales keep their own words.
TEST(Conversiones, BooleanWordsByLocale)
{
    const QLocale kAlemania(QLocale::German, QLocale::Germany);
    // Rechazada marks words that must raise ErrTipos, which a plain bool could not express.
    enum Esperado { Falso, Verdadero, Rechazada };
    // The C locale takes Spanish and English words, in any case and with spaces around them, but
    // not German ones or a cut-off "Verdader". German takes its own and the English words; the
    // United States locale refuses "Falso".
    const struct {
        QLocale locale;
        const char* palabra;
        Esperado esperado;
    } casos[] = {
        {QLocale::c(), "Verdadero", Verdadero},
        {QLocale::c(), "vERDADERO", Verdadero},
        {QLocale::c(), "falso", Falso},
        {QLocale::c(), " Falso ", Falso},
        {QLocale::c(), "True", Verdadero},
        {QLocale::c(), "FALSE", Falso},
        {QLocale::c(), "Wahr", Rechazada},
        {QLocale::c(), "Verdader", Rechazada},
        {kAlemania, "wahr", Verdadero},
        {kAlemania, "Falsch", Falso},
        {kAlemania, "true", Verdadero},
        {kAlemania, "Verdadero", Rechazada},
        {kEeuu, "Falso", Rechazada},
        {kEspana, "Falso", Falso},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.palabra) + " in " + k.locale.name().toStdString());
        ConLocale c(k.locale);
        const QString palabra = QString::fromUtf8(k.palabra);
        if (k.esperado == Rechazada) {
            EXPECT_EQ(NumeroDe([&] { CBool(palabra); }), ErrTipos);
        } else {
            EXPECT_EQ(CBool(palabra), k.esperado == Verdadero);
        }
    }
}

// Numbers are written in plain digits; only very large or very small ones
// take an exponent.
TEST(Conversiones, NumbersBecomePlainDigits)
{
    ConLocale c(QLocale::c());
    // The rows sit on both sides of the switch to an exponent: 0.0001 stays plain while 1e-5
    // becomes 1E-05. The float 0.1f must give "0.1", without the extra digits that widening it to
    // double would reveal.
    struct Caso {
        QVariant valor;
        const char* texto;
    } casos[] = {
        {100000.0, "100000"}, {2500000.0, "2500000"}, {-1e6, "-1000000"}, {0.0001, "0.0001"},    {12.25, "12.25"},
        {0.0, "0"},           {1e15, "1E+15"},        {1e-5, "1E-05"},    {300000.0f, "300000"}, {0.1f, "0.1"},
    };
    for (const auto& k : casos)
        EXPECT_EQ(CStr(k.valor), QString::fromLatin1(k.texto)) << k.texto;
}

// The C library's own number locale follows the environment once an
// application object exists; Val must not.
TEST(Conversiones, ValIgnoresTheCLibraryLocale)
{
    const char* const comas[] = {"es_ES.UTF-8", "es_CO.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
    // A null argument only asks for the current setting. The result is copied because a later
    // setlocale call may overwrite the string it points to.
    const std::string anterior = setlocale(LC_NUMERIC, nullptr);
    bool puesto = false;
    for (const char* l : comas)
        if (setlocale(LC_NUMERIC, l)) {
            puesto = true;
            break;
        }
    if (!puesto)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // A parser that followed the C library's locale would stop at the point and give 12.
    const double v = Val(QStringLiteral("12.5"));
    // Restored before the expectation, since the setting belongs to the whole process and would
    // leak into later tests.
    setlocale(LC_NUMERIC, anterior.c_str());
    EXPECT_DOUBLE_EQ(v, 12.5);
}

TEST(Conversiones, ValReadsTheLeadingNumberWithAPoint)
{
    ConLocale c(kEspana); // Val ignores the locale
    // Val reads as far as it can instead of failing: spaces inside the number are skipped, so "1 2
    // 3" is 123, while a comma or a second point ends it. Text without a leading number gives 0.
    struct Caso {
        const char* texto;
        double esperado;
    } casos[] = {
        {"12.5abc", 12.5}, {"  -3", -3},  {"1 2 3", 123}, {"1,5", 1},   {"", 0},   {"abc", 0},
        {".5", 0.5},       {"2e3", 2000}, {"1.5.6", 1.5}, {"&H10", 16}, {"+7", 7}, {"50", 50},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.texto);
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(k.texto)), k.esperado);
    }
    // Overflow is the case where Val does throw.
    EXPECT_EQ(NumeroDe([] { Val(QStringLiteral("1e999")); }), ErrDesbordamiento);
}

TEST(Conversiones, DatesSpeakSpanishInTheCLocale)
{
    // Day 5 and month 3 differ, so a swap would show, and both have one digit, so d and dd can be
    // told apart.
    const QDateTime d(QDate(2026, 3, 5), QTime(14, 7, 9));
    {
        ConLocale c(QLocale::c());
        EXPECT_EQ(FormatearFecha(d, QStringLiteral("dd/mmmm/yyyy")), QStringLiteral("05/marzo/2026"));
        EXPECT_EQ(FormatearFecha(d, QStringLiteral("dd/mmm/yyyy")), QStringLiteral("05/mar/2026"));
        EXPECT_EQ(FormatearFecha(d, QStringLiteral("d/m/yy hh:nn:ss")), QStringLiteral("5/3/26 14:07:09"));
    }
    {
        ConLocale c(kEeuu);
        EXPECT_EQ(FormatearFecha(d, QStringLiteral("dd/mmmm/yyyy")), QStringLiteral("05/March/2026"));
    }
    ConLocale c(QLocale::c());
    // Tries every month, since a locale's short names may carry a final point or vary in length.
    // The null QTime becomes midnight in QDateTime.
    for (int m = 1; m <= 12; ++m) {
        const QString corto = FormatearFecha(QDateTime(QDate(2026, m, 1), QTime()), QStringLiteral("mmm"));
        EXPECT_FALSE(corto.endsWith(u'.')) << corto.toStdString();
        EXPECT_GE(corto.size(), 3);
    }
    // The zero date is 30 December 1899, not a null date that would print as nothing.
    EXPECT_EQ(FormatearFecha(FechaCero(), QStringLiteral("dd/mm/yyyy")), QStringLiteral("30/12/1899"));
}

TEST(Conversiones, FormatearFechaReadsMinutesQuotesAndTheTwelveHourClock)
{
    ConLocale c(QLocale::c());
    const QDateTime d(QDate(2026, 3, 5), QTime(14, 7, 9));
    // mm means minutes after an hour or before seconds and the month elsewhere, so "dd/mm hh:mm"
    // uses both senses: 03, then 07. A backslash or quotes keep letters literal. An AM/PM mark
    // turns hour 14 into 2, and q gives quarter 1 for March.
    const struct {
        const char* patron;
        const char* esperado;
    } casos[] = {
        {"hh:mm", "14:07"},
        {"mm:ss", "07:09"},
        {"dd/mm hh:mm", "05/03 14:07"},
        {"mm/yyyy", "03/2026"},
        {"d \\d\\e mmmm", "5 de marzo"},
        {"d \"de\" mmmm", "5 de marzo"},
        {"h:nn AM/PM", "2:07 PM"},
        {"h:nn a/p", "2:07 p"},
        {"\"T\"q", "T1"},
    };
    for (const auto& k : casos)
        EXPECT_EQ(FormatearFecha(d, QString::fromUtf8(k.patron)), QString::fromUtf8(k.esperado)) << k.patron;
    // Hour 0 reads as 12 on the twelve-hour clock.
    EXPECT_EQ(FormatearFecha(QDateTime(QDate(2026, 3, 5), QTime(0, 5)), QStringLiteral("h:nn AM/PM")),
              QStringLiteral("12:05 AM"));
    // A locale passed as argument wins over the current one, which would give "marzo".
    EXPECT_EQ(FormatearFecha(d, QStringLiteral("dd mmmm"), QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("05 March"));
}
