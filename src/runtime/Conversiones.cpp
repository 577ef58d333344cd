/*
 * Converts loosely typed values into numbers, Booleans, texts and formatted dates, and back from
 * text. Most number conversions run through ANumero, which turns a variant into a double; the
 * integer ones then go through Entero, which rounds and checks the range. Text is read by
 * NumeroLocale, which tries the "&H"/"&O" form, then a quick reader, then QLocale's parser, while
 * Val reads with "." on its own path. Dates are formatted in two steps: the pattern is cut into
 * pieces, then the pieces are written one by one. Readers that return an optional leave the
 * failure to their caller; the conversions raise it through Lanzar.
 */
#include "runtime/Conversiones.h"

#include "runtime/Error.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <locale.h>
#include <stdlib.h>
#include <vector>

namespace qor {

namespace {

bool EsLocaleC(const QLocale& l)
{
    return l.language() == QLocale::C;
}

// Both words must end in a null character, because QString::fromUtf16 is called on them without a
// length.
struct PalabrasBool {
    QLocale::Language idioma;
    const char16_t* verdadero;
    const char16_t* falso;
};

// The runtime accepts the English words everywhere and the words of the
// user's language besides; in the C locale, where every text of ours is
// Spanish, the Spanish ones.
const PalabrasBool kPalabras[] = {
    {QLocale::Spanish, u"Verdadero", u"Falso"}, {QLocale::Portuguese, u"Verdadeiro", u"Falso"},
    {QLocale::French, u"Vrai", u"Faux"},        {QLocale::German, u"Wahr", u"Falsch"},
    {QLocale::Italian, u"Vero", u"Falso"},
};

// The result points into the static table, so it stays valid and is not to be freed. Null means
// the language has no entry, as with English, and callers must test for it.
const PalabrasBool* PalabrasDe(QLocale::Language idioma)
{
    for (const auto& p : kPalabras)
        if (p.idioma == idioma)
            return &p;
    return nullptr;
}

// Compares the whole text, so callers trim it first. Nothing means "not a Boolean word", which is
// different from false. "Vrai" is accepted only while the text locale is French, "True" under any
// locale.
std::optional<bool> PalabraBool(const QString& t)
{
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    if (const auto* p = PalabrasDe(LocaleTextos().language())) {
        if (t.compare(QString::fromUtf16(p->verdadero), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QString::fromUtf16(p->falso), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

// "&H1F" and "&O17", as the runtime reads them.
std::optional<double> NumeroPrefijado(const QString& t)
{
    // Three characters are the least that can hold the mark, the base letter and one digit.
    if (t.size() < 3 || t[0] != u'&')
        return std::nullopt;
    const QChar k = t[1].toUpper();
    const int base = k == u'H' ? 16 : k == u'O' ? 8 : 0;
    if (base == 0)
        return std::nullopt;
    bool ok = false;
    const qulonglong v = t.mid(2).toULongLong(&ok, base);
    // Anything wider than 32 bits is not taken as a prefixed number at all, so NumeroLocale goes
    // on to its other readers.
    if (!ok || v > 0xFFFFFFFFull)
        return std::nullopt;
    // Like the runtime, a 16-bit literal with its top bit set is negative.
    if (t.size() - 2 <= (base == 16 ? 4 : 6) && v > 0x7FFF && v <= 0xFFFF)
        return static_cast<double>(static_cast<int16_t>(v));
    // The same sign rule for 32 bits: "&HFFFFFFFF" gives -1. The 16-bit test above also looks at
    // how many digits were written, so "&HFFFF" gives -1 but "&H0FFFF", with five digits, gives
    // 65535.
    if (v > 0x7FFFFFFF)
        return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
    return static_cast<double>(v);
}

// The common step behind the numeric conversions. True counts as -1, not 1, both as a Boolean and
// as a word. A text is tried as a number first and as a Boolean word second; if neither fits,
// Lanzar throws, so control does not run on into the next case.
double ANumero(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1.0 : 0.0;
    case QMetaType::QString: {
        if (auto n = NumeroLocale(v.toString()))
            return *n;
        if (auto b = PalabraBool(v.toString().trimmed()))
            return *b ? -1.0 : 0.0;
        Lanzar(ErrTipos);
    }
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        // An empty variant converts to zero; a null one is a type mismatch
        // in the runtime, but nothing here passes one on purpose.
        return 0.0;
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            Lanzar(ErrTipos);
        return d;
    }
    }
}

// Rounds first and checks the range afterwards, so the limits apply to the rounded value: for
// int16_t, 32767.4 becomes 32767 and fits, while 32767.5 becomes 32768 and overflows. For uint8_t,
// -0.5 rounds to zero and fits.
template <class T> T Entero(const QVariant& v)
{
    const double r = RedondearPar(ANumero(v));
    // Written as a negated "inside the range" test so that NaN, which fails every comparison, is
    // also an overflow. The cast below is undefined for a value outside the type, so it must stay
    // behind this check.
    if (!(r >= static_cast<double>(std::numeric_limits<T>::min())
          && r <= static_cast<double>(std::numeric_limits<T>::max())))
        Lanzar(ErrDesbordamiento);
    return static_cast<T>(r);
}

// Definition files are mostly plain numbers ("12", "-3", "8,5"): read those
// without the locale's full parser, to the same value it would give.
std::optional<double> NumeroSimple(const QString& t, const QLocale& locale)
{
    // Expects a trimmed, non-empty text, since t[0] is read below without a check; NumeroLocale
    // sees to both. Returning nothing here only means "not simple": the full parser still gets its
    // turn.
    const QString punto = locale.decimalPoint();
    const QString menos = locale.negativeSign();
    // The 40-character limit keeps the digits, sign and point inside the 48-byte buffer. Raising
    // one means raising the other.
    if (punto.size() != 1 || menos.size() != 1 || t.size() > 40)
        return std::nullopt;
    char ascii[48];
    int n = 0;
    qsizetype i = 0;
    if (t[0] == menos[0]) {
        ascii[n++] = '-';
        ++i;
    }
    // Digits before and after the decimal point. A negative despues means no point has been seen
    // yet, so a second point falls into the last branch and is left to the full parser.
    int antes = 0;
    int despues = -1;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ascii[n++] = static_cast<char>(c);
            despues >= 0 ? ++despues : ++antes;
        } else if (c == punto[0].unicode() && despues < 0) {
            ascii[n++] = '.';
            despues = 0;
        } else {
            return std::nullopt;
        }
    }
    // Forms such as ",5" or "5," are handed on, so that the locale's parser decides whether they
    // are numbers.
    if (antes == 0 || despues == 0)
        return std::nullopt;
    double d = 0;
    // from_chars ignores the locale and expects ".", which is why the loop wrote "." in place of
    // the locale's own point: with a decimal comma, "-8,5" arrives here as "-8.5".
    const auto r = std::from_chars(ascii, ascii + n, d);
    if (r.ec != std::errc() || r.ptr != ascii + n)
        return std::nullopt;
    return d;
}

} // namespace

double RedondearPar(double v)
{
    // nearbyint follows the current floating-point rounding mode; the default one sends halves to
    // the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(v);
}

QLocale LocaleNumeros()
{
    // A default-constructed QLocale is the application's current default, asked for on each call,
    // so a later change of default takes effect without any reset here.
    QLocale l;
    return EsLocaleC(l) ? QLocale::c() : l;
}

QLocale LocaleTextos()
{
    QLocale l;
    return EsLocaleC(l) ? QLocale(QLocale::Spanish, QLocale::Spain) : l;
}

// The order matters for cost, not only for meaning: the cheap readers come first, and the locale's
// full parser sees just what they turn down, such as group separators or exponents. An empty or
// blank text is not a number, not zero.
std::optional<double> NumeroLocale(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (auto p = NumeroPrefijado(t))
        return p;
    const QLocale locale = LocaleNumeros();
    if (auto r = NumeroSimple(t, locale))
        return r;
    bool ok = false;
    const double d = locale.toDouble(t, &ok);
    // The finite check turns away texts the parser may read as infinity or NaN, so callers receive
    // an ordinary number or nothing.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Boolean is left out on purpose of use: Coleccion takes whatever passes here as a position and
// the rest as keys, and IsNumeric accepts Booleans by a case of its own.
bool EsTipoNumerico(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Narrower than what the conversions accept: the text "True" is not numeric here, yet CInt turns
// it into -1.
bool IsNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return NumeroLocale(v.toString()).has_value();
    case QMetaType::Bool:
        return true;
    case QMetaType::UnknownType:
        return true; // an empty value counts as zero
    default:
        return EsTipoNumerico(v);
    }
}

int16_t CInt(const QVariant& v)
{
    return Entero<int16_t>(v);
}
int32_t CLng(const QVariant& v)
{
    return Entero<int32_t>(v);
}
uint8_t CByte(const QVariant& v)
{
    return Entero<uint8_t>(v);
}

float CSng(const QVariant& v)
{
    return ASingle(ANumero(v));
}

double CDbl(const QVariant& v)
{
    return ANumero(v);
}

// For texts the Boolean words are tried before numbers, and any number other than zero is true. An
// empty text is neither, so it raises the type mismatch, while an empty variant goes through
// ANumero as zero and gives false.
bool CBool(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (auto b = PalabraBool(t))
            return *b;
        if (auto n = NumeroLocale(t))
            return *n != 0.0;
        Lanzar(ErrTipos);
    }
    return ANumero(v) != 0.0;
}

float ASingle(double v)
{
    // NaN needs its own test, because the comparison with FLT_MAX below is false for it and it
    // would pass as a valid float. Infinity is caught by that comparison.
    if (std::isnan(v))
        Lanzar(ErrDesbordamiento);
    if (std::fabs(v) > static_cast<double>(FLT_MAX)) {
        // Values that round to FLT_MAX still fit.
        if (std::fabs(v) >= 3.4028235677973366e38)
            Lanzar(ErrDesbordamiento);
    }
    return static_cast<float>(v);
}

int16_t AEntero16(double v)
{
    // Wrapped in a variant to share Entero's rounding and range check; ANumero hands a double back
    // unchanged.
    return Entero<int16_t>(QVariant(v));
}
uint8_t AByte(double v)
{
    return Entero<uint8_t>(QVariant(v));
}

double Val(const QString& texto)
{
    // Blanks, tabs and line feeds are skipped anywhere in the number.
    std::string s;
    s.reserve(static_cast<size_t>(texto.size()));
    qsizetype i = 0;
    auto saltar = [&] {
        while (i < texto.size() && (texto[i] == u' ' || texto[i] == u'\t' || texto[i] == u'\n' || texto[i] == u'\r'))
            ++i;
    };
    saltar();
    // Hex and octal texts take a separate path. Letters and digits are gathered greedily and then
    // dropped from the end until the reader accepts them: "&H1FG" is tried whole, then as "&H1F",
    // which gives 31. With nothing acceptable left the result is 0.
    if (i + 1 < texto.size() && texto[i] == u'&') {
        QString resto;
        resto += u'&';
        resto += texto[i + 1];
        for (qsizetype j = i + 2; j < texto.size() && texto[j].isLetterOrNumber(); ++j)
            resto += texto[j];
        // Take the longest prefix the hex/octal reader accepts.
        while (resto.size() > 2) {
            if (auto p = NumeroPrefijado(resto))
                return *p;
            resto.chop(1);
        }
        return 0.0;
    }
    if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) {
        s += static_cast<char>(texto[i].unicode());
        ++i;
    }
    bool digitos = false, punto = false;
    // Blanks are passed over and a second point ends the number, so "1 234.5.6" reads as 1234.5.
    // The index stays on the character that stopped the loop, where the exponent check picks up.
    for (; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (c >= u'0' && c <= u'9') {
            s += static_cast<char>(c.unicode());
            digitos = true;
        } else if (c == u'.' && !punto) {
            s += '.';
            punto = true;
        } else {
            break;
        }
    }
    // A lone sign or point, as in "-.", is no number and gives 0 without reaching strtod_l.
    if (!digitos)
        return 0.0;
    if (i < texto.size()) {
        const QChar e = texto[i].toUpper();
        // "D" marks an exponent as well as "E", and is written as "e" because strtod_l does not
        // know it: "1D3" gives 1000.
        if (e == u'E' || e == u'D') {
            std::string exp = "e";
            qsizetype j = i + 1;
            while (j < texto.size() && texto[j] == u' ')
                ++j;
            if (j < texto.size() && (texto[j] == u'-' || texto[j] == u'+'))
                exp += static_cast<char>(texto[j++].unicode());
            bool hay = false;
            for (; j < texto.size(); ++j) {
                const QChar c = texto[j];
                if (c == u' ')
                    continue;
                if (c < u'0' || c > u'9')
                    break;
                exp += static_cast<char>(c.unicode());
                hay = true;
            }
            // An exponent mark without digits is dropped rather than failing the number: "5E" and
            // "5E+" both give 5.
            if (hay)
                s += exp;
        }
    }
    // Val reads "." whatever the process locale says: the C library's own
    // number locale follows the environment once an application object exists.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    const double d = strtod_l(s.c_str(), nullptr, c);
    // A number too large for a double, such as "1E400", comes back as infinity and is raised as an
    // overflow.
    if (!std::isfinite(d))
        Lanzar(ErrDesbordamiento);
    return d;
}

namespace {
QString NumeroATexto(double d, bool simple)
{
    // The runtime writes plain digits ("100000", "0.0001") and turns to an
    // exponent ("1E+15", "1E-05") only for very large or very small values.
    char buf[400];
    const double a = std::fabs(d);
    const bool fijo = a == 0 || (a >= 1e-4 && a < 1e15);
    const auto formato = fijo ? std::chars_format::fixed : std::chars_format::scientific;
    // to_chars writes the shortest digits that read back to the same value, so the type matters:
    // 0.1 held as a float gives "0.1", but widened to double first it would show the float's error
    // digits.
    auto r = simple ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(d), formato)
                    : std::to_chars(buf, buf + sizeof buf, d, formato);
    QString t = QString::fromLatin1(buf, r.ptr - buf);
    if (!fijo)
        t.replace(u'e', u'E');
    // The separator is replaced last, since to_chars writes "." under any locale.
    const QString sep = LocaleNumeros().decimalPoint();
    if (sep != QStringLiteral("."))
        t.replace(u'.', sep);
    return t;
}
} // namespace

QString CStr(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: {
        // Uses the number locale, so in the C locale there is no table entry and the result is
        // "True" or "False"; PalabraBool reads those back under any locale.
        const auto* p = PalabrasDe(LocaleNumeros().language());
        if (p)
            return QString::fromUtf16(v.toBool() ? p->verdadero : p->falso);
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    case QMetaType::Float:
        return NumeroATexto(v.toFloat(), true);
    case QMetaType::Double:
        return NumeroATexto(v.toDouble(), false);
    case QMetaType::QDate:
        return FormatearFecha(QDateTime(v.toDate(), QTime(0, 0)), QStringLiteral("dd/mm/yyyy"));
    case QMetaType::QDateTime:
        return FormatearFecha(v.toDateTime(), QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    case QMetaType::UnknownType:
        return {};
    default:
        return v.toString();
    }
}

namespace {
// One piece of a date pattern. For a token, n is the length of its run of letters; for copied
// text, letra is null and n stays 0, which is how copiar knows it may append to the last piece.
struct PiezaFecha {
    QChar letra; // lower-case token letter, or null for copied text
    qsizetype n = 0;
    QString texto;
};

// The 12-hour markers, longest first so that "AM/PM" is not read as "A" "M".
const char16_t* const kMarcas[] = {u"AM/PM", u"AMPM", u"A/P"};

std::vector<PiezaFecha> PiezasFecha(const QString& patron)
{
    std::vector<PiezaFecha> r;
    const auto copiar = [&r](const QString& t) {
        if (!r.empty() && r.back().letra.isNull() && r.back().n == 0)
            r.back().texto += t;
        else
            r.push_back({QChar(), 0, t});
    };
    qsizetype i = 0;
    while (i < patron.size()) {
        const QChar c = patron[i];
        if (c == u'"') {
            // A quote that is never closed copies the rest of the pattern, and the index then
            // moves past the end and stops the loop.
            const qsizetype fin = patron.indexOf(u'"', i + 1);
            const qsizetype hasta = fin < 0 ? patron.size() : fin;
            copiar(patron.mid(i + 1, hasta - i - 1));
            i = hasta + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < patron.size())
                copiar(patron.mid(i + 1, 1));
            i += 2;
            continue;
        }
        bool marca = false;
        // Markers are looked for before token letters; otherwise the "M" in "AM/PM" would be taken
        // for a month or minute.
        for (const char16_t* m : kMarcas) {
            const QString t = QString::fromUtf16(m);
            if (patron.mid(i, t.size()).compare(t, Qt::CaseInsensitive) == 0) {
                // n = 1 marks the 12-hour marker; the text keeps its case.
                r.push_back({QChar(u'p'), 1, patron.mid(i, t.size())});
                i += t.size();
                marca = true;
                break;
            }
        }
        if (marca)
            continue;
        const QChar l = c.toLower();
        if (QStringView(u"dmqyhns").contains(l)) {
            qsizetype n = 1;
            while (i + n < patron.size() && patron[i + n].toLower() == l)
                ++n;
            r.push_back({l, n, {}});
            i += n;
            continue;
        }
        copiar(QString(c));
        ++i;
    }
    return r;
}

// Whether the token at `i` stands for minutes: an m or mm next to an hour
// before it or to seconds after it, across separators.
bool EsMinuto(const std::vector<PiezaFecha>& piezas, size_t i)
{
    if (piezas[i].n > 2)
        return false;
    // Looks back to the nearest token only, stepping over copied text. In "hh:mm dd/mm" the first
    // "mm" finds the hour and is minutes; the second finds the day, has no seconds after it and is
    // the month.
    for (size_t k = i; k-- > 0;) {
        if (piezas[k].letra.isNull())
            continue;
        if (piezas[k].letra == u'h')
            return true;
        break;
    }
    for (size_t k = i + 1; k < piezas.size(); ++k) {
        if (piezas[k].letra.isNull())
            continue;
        return piezas[k].letra == u's';
    }
    return false;
}
} // namespace

QString FormatearFecha(const QDateTime& fecha, const QString& patron)
{
    return FormatearFecha(fecha, patron, LocaleTextos());
}

QString FormatearFecha(const QDateTime& fecha, const QString& patron, const QLocale& loc)
{
    const QDate d = fecha.date();
    const QTime t = fecha.time();
    // Some locales end their short names with a period; it is removed so that the pattern alone
    // decides the punctuation.
    auto sinPunto = [](QString s) {
        if (s.endsWith(u'.'))
            s.chop(1);
        return s;
    };
    const auto dos = [](int x) { return QString::number(x).rightJustified(2, u'0'); };
    const auto piezas = PiezasFecha(patron);
    // The whole pattern is searched for a marker before anything is written, because the hour
    // usually comes before the marker that changes it to 12-hour form.
    bool doce = false;
    for (const auto& p : piezas)
        doce = doce || p.letra == u'p';
    QString r;
    for (size_t i = 0; i < piezas.size(); ++i) {
        const PiezaFecha& p = piezas[i];
        const QChar c = p.letra;
        const qsizetype n = p.n;
        if (c.isNull()) {
            r += p.texto;
        } else if (c == u'd') {
            if (n == 1)
                r += QString::number(d.day());
            else if (n == 2)
                r += dos(d.day());
            else if (n == 3)
                r += sinPunto(loc.dayName(d.dayOfWeek(), QLocale::ShortFormat));
            else
                r += loc.dayName(d.dayOfWeek(), QLocale::LongFormat);
        } else if (c == u'm' && EsMinuto(piezas, i)) {
            r += n == 1 ? QString::number(t.minute()) : dos(t.minute());
        } else if (c == u'm') {
            if (n == 1)
                r += QString::number(d.month());
            else if (n == 2)
                r += dos(d.month());
            else if (n == 3)
                r += sinPunto(loc.monthName(d.month(), QLocale::ShortFormat));
            else
                r += loc.monthName(d.month(), QLocale::LongFormat);
        } else if (c == u'q') {
            // Integer division gives the quarter: January (1 + 2) / 3 = 1, April 6 / 3 = 2,
            // December 14 / 3 = 4.
            r += QString::number((d.month() + 2) / 3).repeated(n);
        } else if (c == u'y') {
            if (n <= 2)
                r += dos(d.year() % 100);
            else
                r += QString::number(d.year()).rightJustified(4, u'0');
        } else if (c == u'h') {
            // On the 12-hour clock both midnight and noon are written as 12, and 15 becomes 3.
            const int h = doce ? (t.hour() % 12 == 0 ? 12 : t.hour() % 12) : t.hour();
            r += n == 1 ? QString::number(h) : dos(h);
        } else if (c == u'n') {
            r += n == 1 ? QString::number(t.minute()) : dos(t.minute());
        } else if (c == u's') {
            r += n == 1 ? QString::number(t.second()) : dos(t.second());
        } else if (c == u'p') {
            const bool tarde = t.hour() >= 12;
            const QString& m = p.texto;
            if (m.compare(u"AMPM", Qt::CaseInsensitive) == 0) {
                r += tarde ? loc.pmText() : loc.amText();
            } else {
                // "AM/PM" or "A/P": the half before or after the slash, as written.
                const qsizetype barra = m.indexOf(u'/');
                r += tarde ? m.mid(barra + 1) : m.left(barra);
            }
        }
    }
    return r;
}

QDateTime FechaCero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace qor
