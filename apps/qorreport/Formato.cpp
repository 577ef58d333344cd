#include "Formato.h"

#include "runtime/Conversiones.h"
#include "runtime/Error.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qor {

namespace {

// Month and day names and words: in the C locale the reports still speak Spanish.
QLocale LocaleNombres(const QLocale& l)
{
    return l.language() == QLocale::C ? QLocale(QLocale::Spanish, QLocale::Spain) : l;
}

bool EnEspanol(const QLocale& l)
{
    return LocaleNombres(l).language() == QLocale::Spanish;
}

// A number as decimal digits, value = 0.d1d2d3... x 10^exponente. Texts from
// the database keep every digit they bring; doubles keep the 15 significant
// digits they can be trusted with, so 2.675 rounds as written, not as stored.
struct Decimal {
    bool negativo = false;
    std::string digitos; // no leading or trailing zeros; empty for zero
    qint64 exponente = 0;

    bool EsCero() const { return digitos.empty(); }
};

void Normalizar(Decimal& d)
{
    const auto primero = d.digitos.find_first_not_of('0');
    if (primero == std::string::npos) {
        d.digitos.clear();
        d.exponente = 0;
        return;
    }
    d.digitos.erase(0, primero);
    d.exponente -= static_cast<qint64>(primero);
    d.digitos.erase(d.digitos.find_last_not_of('0') + 1);
}

Decimal DeDouble(double v, int cifras)
{
    if (!std::isfinite(v))
        Lanzar(ErrDesbordamiento);
    Decimal d;
    d.negativo = std::signbit(v) && v != 0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, cifras - 1);
    const std::string s(buf, r.ptr);
    const auto e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digitos += s[i];
    d.exponente = std::stoll(s.substr(e + 1)) + 1;
    Normalizar(d);
    return d;
}

Decimal DeEntero(const QString& texto)
{
    Decimal d;
    d.negativo = texto.startsWith(u'-');
    d.digitos = texto.mid(d.negativo ? 1 : 0).toStdString();
    d.exponente = static_cast<qint64>(d.digitos.size());
    Normalizar(d);
    return d;
}

// A decimal as the database writes it: optional sign, digits, "." and digits.
std::optional<Decimal> DeTextoDecimal(const QString& t)
{
    Decimal d;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        d.negativo = t[i++] == u'-';
    bool punto = false;
    bool cifra = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            d.digitos += static_cast<char>(c.unicode());
            if (!punto)
                ++d.exponente;
            cifra = true;
        } else if (c == u'.' && !punto) {
            punto = true;
        } else {
            return std::nullopt;
        }
    }
    if (!cifra)
        return std::nullopt;
    Normalizar(d);
    d.negativo = d.negativo && !d.EsCero();
    return d;
}

std::optional<Decimal> DeTexto(const QString& texto, const QLocale& locale)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Database texts first: "1.234" is one point two three four, whatever the locale groups with.
    if (auto d = DeTextoDecimal(t))
        return d;
    bool ok = false;
    double v = locale.toDouble(t, &ok);
    if (!ok) {
        // Exponents and the like, in C notation.
        const std::string s = t.toStdString();
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        ok = r.ec == std::errc() && r.ptr == s.data() + s.size();
        if (r.ec == std::errc::result_out_of_range)
            Lanzar(ErrDesbordamiento);
    }
    if (!ok)
        return std::nullopt;
    return DeDouble(v, 15);
}

bool EsNulo(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.typeId() == QMetaType::Nullptr;
}

// The value as a number; nothing for a value that is not one (a date, a text
// that does not read as a number). Booleans count as -1 and 0.
std::optional<Decimal> ValorNumero(const QVariant& v, const QLocale& locale)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return DeEntero(v.toBool() ? QStringLiteral("-1") : QStringLiteral("0"));
    case QMetaType::Double:
        return DeDouble(v.toDouble(), 15);
    case QMetaType::Float:
        return DeDouble(v.toFloat(), 7);
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return DeEntero(QString::number(v.toULongLong()));
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return DeEntero(QString::number(v.toLongLong()));
    case QMetaType::QString:
        return DeTexto(v.toString(), locale);
    default:
        return std::nullopt;
    }
}

// A value that a numeric format needs as a number: a type mismatch otherwise.
Decimal NumeroExigido(const QVariant& v, const QLocale& locale)
{
    auto d = ValorNumero(v, locale);
    if (!d)
        Lanzar(ErrTipos);
    return *d;
}

void Redondear(Decimal& d, qint64 decimales)
{
    const qint64 quedan = d.exponente + decimales;
    if (quedan < 0) {
        // Below half of the last place shown: nothing is left.
        d.digitos.clear();
        d.exponente = 0;
        return;
    }
    if (static_cast<qint64>(d.digitos.size()) <= quedan)
        return;
    // Halves go away from zero.
    const bool arriba = d.digitos[static_cast<size_t>(quedan)] >= '5';
    d.digitos.resize(static_cast<size_t>(quedan));
    if (arriba) {
        qint64 i = quedan - 1;
        for (; i >= 0 && d.digitos[static_cast<size_t>(i)] == '9'; --i)
            d.digitos[static_cast<size_t>(i)] = '0';
        if (i >= 0) {
            ++d.digitos[static_cast<size_t>(i)];
        } else {
            d.digitos.insert(d.digitos.begin(), '1');
            ++d.exponente;
        }
    }
    const bool negativo = d.negativo;
    Normalizar(d);
    d.negativo = negativo;
}

char Cifra(const Decimal& d, qint64 posicion)
{
    return posicion >= 0 && posicion < static_cast<qint64>(d.digitos.size()) ? d.digitos[static_cast<size_t>(posicion)]
                                                                             : '0';
}

QString ParteEntera(const Decimal& d)
{
    QString r;
    for (qint64 i = 0; i < d.exponente; ++i)
        r += QLatin1Char(Cifra(d, i));
    return r;
}

// "General Number": plain digits; doubles too large or too small for that turn to an exponent.
QString NumeroGeneral(Decimal d, bool exacto, const QLocale& locale)
{
    QString r = d.negativo && !d.EsCero() ? QStringLiteral("-") : QString();
    if (d.EsCero())
        return QStringLiteral("0");
    if (!exacto && (d.exponente > 15 || d.exponente < -3)) {
        r += QLatin1Char(d.digitos[0]);
        if (d.digitos.size() > 1)
            r += locale.decimalPoint() + QString::fromStdString(d.digitos.substr(1));
        const qint64 e = d.exponente - 1;
        r += (e < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
            + QString::number(std::abs(e)).rightJustified(2, u'0');
        return r;
    }
    const QString entero = ParteEntera(d);
    r += entero.isEmpty() ? QStringLiteral("0") : entero;
    QString fraccion;
    for (qint64 i = std::max<qint64>(d.exponente, 0); i < static_cast<qint64>(d.digitos.size()); ++i)
        fraccion += QLatin1Char(d.digitos[static_cast<size_t>(i)]);
    for (qint64 i = d.exponente; i < 0; ++i)
        fraccion.prepend(u'0');
    if (!fraccion.isEmpty())
        r += locale.decimalPoint() + fraccion;
    return r;
}

bool FuenteExacta(const QVariant& v)
{
    return v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// ---- Format text: literals, sections ------------------------------------

// Splits at the separators outside quotes and escapes; an unclosed quote or a
// trailing backslash makes the format unreadable.
QStringList Secciones(const QString& formato)
{
    QStringList r {QString()};
    for (qsizetype i = 0; i < formato.size(); ++i) {
        const QChar c = formato[i];
        if (c == u'"') {
            const qsizetype fin = formato.indexOf(u'"', i + 1);
            if (fin < 0)
                Lanzar(ErrArgumentoInvalido);
            r.back() += formato.mid(i, fin - i + 1);
            i = fin;
        } else if (c == u'\\') {
            if (i + 1 >= formato.size())
                Lanzar(ErrArgumentoInvalido);
            r.back() += formato.mid(i, 2);
            ++i;
        } else if (c == u';') {
            r.append(QString());
        } else {
            r.back() += c;
        }
    }
    return r;
}

// The format with its literals taken out, to tell what kind of format it is.
QString SinLiterales(const QString& formato)
{
    QString r;
    for (qsizetype i = 0; i < formato.size(); ++i) {
        if (formato[i] == u'"') {
            const qsizetype fin = formato.indexOf(u'"', i + 1);
            i = fin < 0 ? formato.size() : fin;
        } else if (formato[i] == u'\\') {
            ++i;
        } else {
            r += formato[i];
        }
    }
    return r;
}

// ---- Numeric sections ---------------------------------------------------

struct PiezaNumero {
    enum Tipo { Literal, Cero, Almohadilla, Coma, Porcentaje } tipo;
    QString texto;

    bool EsCifra() const { return tipo == Cero || tipo == Almohadilla; }
};

struct SeccionNumero {
    std::vector<PiezaNumero> entero;
    std::vector<PiezaNumero> decimal;
    std::vector<PiezaNumero> exponente;
    bool punto = false;
    QString marcaExp; // "E+", "e-", ... when the section is scientific
    bool agrupar = false;
    int miles = 0; // commas after the last integer digit: thousands taken off
    bool porcentaje = false;
};

SeccionNumero LeerSeccion(const QString& texto)
{
    SeccionNumero s;
    auto* parte = &s.entero;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        const auto literal = [&](const QString& t) {
            if (!parte->empty() && parte->back().tipo == PiezaNumero::Literal)
                parte->back().texto += t;
            else
                parte->push_back({PiezaNumero::Literal, t});
        };
        if (c == u'"') {
            const qsizetype fin = texto.indexOf(u'"', i + 1);
            literal(texto.mid(i + 1, fin - i - 1));
            i = fin;
        } else if (c == u'\\') {
            literal(texto.mid(i + 1, 1));
            ++i;
        } else if (c == u'0') {
            parte->push_back({PiezaNumero::Cero, {}});
        } else if (c == u'#') {
            parte->push_back({PiezaNumero::Almohadilla, {}});
        } else if (c == u'.' && parte == &s.entero) {
            s.punto = true;
            parte = &s.decimal;
        } else if (c == u',' && parte == &s.entero) {
            parte->push_back({PiezaNumero::Coma, {}});
        } else if (c == u'%') {
            s.porcentaje = true;
            parte->push_back({PiezaNumero::Porcentaje, QStringLiteral("%")});
        } else if ((c == u'E' || c == u'e') && i + 1 < texto.size() && (texto[i + 1] == u'+' || texto[i + 1] == u'-')
                   && parte != &s.exponente) {
            s.marcaExp = texto.mid(i, 2);
            parte = &s.exponente;
            ++i;
        } else if (c != u',') {
            literal(QString(c));
        }
    }
    // A comma between integer digits groups; commas after the last one scale by a thousand each.
    bool cifraAntes = false;
    for (size_t i = 0; i < s.entero.size(); ++i) {
        if (s.entero[i].EsCifra())
            cifraAntes = true;
        if (s.entero[i].tipo != PiezaNumero::Coma || !cifraAntes)
            continue;
        bool cifraDespues = false;
        for (size_t k = i + 1; k < s.entero.size(); ++k)
            cifraDespues = cifraDespues || s.entero[k].EsCifra();
        if (cifraDespues)
            s.agrupar = true;
        else
            ++s.miles;
    }
    return s;
}

int Cifras(const std::vector<PiezaNumero>& piezas)
{
    int n = 0;
    for (const auto& p : piezas)
        n += p.EsCifra() ? 1 : 0;
    return n;
}

// The integer digits into their places, right to left; the leftmost place takes whatever is left over.
QString LlenarEntero(const std::vector<PiezaNumero>& piezas, const QString& cifras, bool agrupar, const QLocale& locale)
{
    int restantes = Cifras(piezas);
    qsizetype siguiente = cifras.size() - 1;
    int puestas = 0;
    QString r;
    const auto poner = [&](QChar c) {
        if (agrupar && puestas > 0 && puestas % 3 == 0)
            r.prepend(locale.groupSeparator());
        r.prepend(c);
        ++puestas;
    };
    for (size_t i = piezas.size(); i-- > 0;) {
        const PiezaNumero& p = piezas[i];
        if (!p.EsCifra()) {
            if (p.tipo != PiezaNumero::Coma)
                r.prepend(p.texto);
            continue;
        }
        --restantes;
        if (siguiente >= 0)
            poner(cifras[siguiente--]);
        else if (p.tipo == PiezaNumero::Cero)
            poner(u'0');
        if (restantes == 0)
            while (siguiente >= 0)
                poner(cifras[siguiente--]);
    }
    return r;
}

QString LlenarDecimal(const std::vector<PiezaNumero>& piezas, const Decimal& d, const QLocale& locale)
{
    // Trailing zeros under "#" are dropped.
    std::vector<char> cifras;
    std::vector<bool> opcional;
    for (const auto& p : piezas)
        if (p.EsCifra()) {
            cifras.push_back(Cifra(d, d.exponente + static_cast<qint64>(cifras.size())));
            opcional.push_back(p.tipo == PiezaNumero::Almohadilla);
        }
    size_t mostrar = cifras.size();
    while (mostrar > 0 && opcional[mostrar - 1] && cifras[mostrar - 1] == '0')
        --mostrar;
    QString r = locale.decimalPoint();
    size_t k = 0;
    for (const auto& p : piezas) {
        if (p.EsCifra()) {
            if (k < mostrar)
                r += QLatin1Char(cifras[k]);
            ++k;
        } else {
            r += p.texto;
        }
    }
    return r;
}

// Writes |d| under one section (the sign is the caller's); `d` comes out rounded as shown.
QString FormatearSeccion(const SeccionNumero& s, Decimal& d, const QLocale& locale)
{
    if (s.porcentaje && !d.EsCero())
        d.exponente += 2;
    if (!d.EsCero())
        d.exponente -= 3 * s.miles;
    const int decimales = Cifras(s.decimal);
    qint64 potencia = 0;
    if (!s.marcaExp.isEmpty() && !d.EsCero()) {
        const int enteras = std::max(1, Cifras(s.entero));
        potencia = d.exponente - enteras;
        d.exponente = enteras;
        Redondear(d, decimales);
        if (d.exponente > enteras) {
            ++potencia;
            d.exponente = enteras;
        }
    } else {
        Redondear(d, decimales);
    }
    QString r = LlenarEntero(s.entero, ParteEntera(d), s.agrupar, locale);
    if (s.punto)
        r += LlenarDecimal(s.decimal, d, locale);
    if (!s.marcaExp.isEmpty()) {
        r += s.marcaExp[0];
        if (potencia < 0)
            r += u'-';
        else if (s.marcaExp[1] == u'+')
            r += u'+';
        const QString cifras = QString::number(std::abs(potencia));
        r += LlenarEntero(s.exponente, cifras, false, locale);
    }
    return r;
}

// A report formats the same few patterns thousands of times: each is split
// once, and each of its sections read the first time it is needed.
struct PatronNumero {
    QStringList secciones;
    std::optional<SeccionNumero> leidas[4];

    const SeccionNumero& Seccion(int i)
    {
        if (!leidas[i])
            leidas[i] = LeerSeccion(secciones[i]);
        return *leidas[i];
    }
};

PatronNumero& Patron(const QString& formato)
{
    thread_local QHash<QString, std::shared_ptr<PatronNumero>> leidos;
    if (const auto it = leidos.constFind(formato); it != leidos.constEnd())
        return **it;
    auto p = std::make_shared<PatronNumero>();
    p->secciones = Secciones(formato); // an unreadable format is not kept
    if (leidos.size() >= 256)
        leidos.clear();
    leidos.insert(formato, p);
    return *p;
}

QString FormatearNumero(const std::optional<Decimal>& valor, const QString& formato, const QLocale& locale)
{
    PatronNumero& patron = Patron(formato);
    const QStringList& secciones = patron.secciones;
    if (!valor) {
        // The fourth section is what a null shows.
        if (secciones.size() < 4)
            return {};
        Decimal cero;
        return FormatearSeccion(patron.Seccion(3), cero, locale);
    }
    Decimal d = *valor;
    const bool negativo = d.negativo && !d.EsCero();
    d.negativo = false;
    if (d.EsCero() && secciones.size() >= 3 && !secciones[2].isEmpty())
        return FormatearSeccion(patron.Seccion(2), d, locale);
    if (negativo && secciones.size() >= 2 && !secciones[1].isEmpty())
        return FormatearSeccion(patron.Seccion(1), d, locale);
    const QString r = FormatearSeccion(patron.Seccion(0), d, locale);
    // A value that rounds to nothing shows no sign.
    return negativo && !d.EsCero() ? QStringLiteral("-") + r : r;
}

QString Moneda(const Decimal& d, const QLocale& locale)
{
    QString simbolo = locale.currencySymbol();
    if (simbolo.isEmpty())
        simbolo = QStringLiteral("$");
    Decimal a = d;
    a.negativo = false;
    Redondear(a, 2);
    const bool negativo = d.negativo && !a.EsCero();
    const QString cifras = FormatearNumero(a, QStringLiteral("#,##0.00"), locale);
    // The locale's own arrangement of symbol, sign and number, with our digits in place of its 1.00.
    QString plantilla = locale.toCurrencyString(negativo ? -1.0 : 1.0, simbolo, 2);
    const QString uno = QStringLiteral("1") + locale.decimalPoint() + QStringLiteral("00");
    const qsizetype donde = plantilla.indexOf(uno);
    // The C locale has no arrangement of its own; the symbol goes first, as in "$".
    if (locale.language() == QLocale::C || donde < 0 || !plantilla.contains(simbolo))
        return (negativo ? QStringLiteral("-") : QString()) + simbolo + cifras;
    return plantilla.replace(donde, uno.size(), cifras);
}

// ---- Dates ---------------------------------------------------------------

struct Fecha {
    QDateTime momento;
    bool conHora = false;
    bool soloHora = false;
};

std::optional<Fecha> ValorFecha(const QVariant& v)
{
    const auto deMomento = [](const QDateTime& m) -> std::optional<Fecha> {
        if (!m.isValid())
            return std::nullopt;
        return Fecha {m, m.time() != QTime(0, 0), false};
    };
    switch (v.typeId()) {
    case QMetaType::QDate:
        if (!v.toDate().isValid())
            return std::nullopt;
        return Fecha {QDateTime(v.toDate(), QTime(0, 0)), false, false};
    case QMetaType::QDateTime:
        return deMomento(v.toDateTime());
    case QMetaType::QTime:
        if (!v.toTime().isValid())
            return std::nullopt;
        return Fecha {QDateTime(FechaCero().date(), v.toTime()), true, true};
    case QMetaType::QString: {
        const QString t = v.toString().trimmed();
        // The date alone only when nothing follows it: Qt reads the first ten characters and stops.
        if (t.size() > 10) {
            QString iso = t;
            if (iso[10] == u' ')
                iso[10] = u'T';
            if (auto f = deMomento(QDateTime::fromString(iso, Qt::ISODateWithMs)))
                return f;
        } else if (const QDate d = QDate::fromString(t, Qt::ISODate); d.isValid()) {
            return Fecha {QDateTime(d, QTime(0, 0)), false, false};
        }
        for (const char* patron : {"dd/MM/yyyy", "d/M/yyyy"})
            if (const QDate d = QDate::fromString(t, QString::fromLatin1(patron)); d.isValid())
                return Fecha {QDateTime(d, QTime(0, 0)), false, false};
        for (const char* patron : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm"})
            if (auto f = deMomento(QDateTime::fromString(t, QString::fromLatin1(patron))))
                return f;
        for (const char* patron : {"HH:mm:ss", "HH:mm"})
            if (const QTime h = QTime::fromString(t, QString::fromLatin1(patron)); h.isValid())
                return Fecha {QDateTime(FechaCero().date(), h), true, true};
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The locale's long time without the time zone, which a database value does not carry.
QString HoraLarga(const QTime& t, const QLocale& l)
{
    static const QRegularExpression zona(QStringLiteral("\\s*\\(?\\bt+\\b\\)?"));
    return l.toString(t, l.timeFormat(QLocale::LongFormat).remove(zona).trimmed());
}

const char* const kFechasConNombre[]
    = {"General Date", "Long Date", "Medium Date", "Short Date", "Long Time", "Medium Time", "Short Time"};

bool EsFechaConNombre(const QString& nombre)
{
    for (const char* n : kFechasConNombre)
        if (nombre.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<QString> FechaConNombre(const Fecha& f, const QString& nombre, const QLocale& locale)
{
    const QLocale l = LocaleNombres(locale);
    const QDate d = f.momento.date();
    const QTime t = f.momento.time();
    const auto es = [&](const char* n) { return nombre.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (es("General Date")) {
        const QString fecha = l.toString(d, QLocale::ShortFormat);
        if (f.soloHora)
            return HoraLarga(t, l);
        return f.conHora ? fecha + u' ' + HoraLarga(t, l) : fecha;
    }
    if (es("Long Date"))
        return l.toString(d, QLocale::LongFormat);
    if (es("Medium Date"))
        return FormatearFecha(f.momento, QStringLiteral("dd-mmm-yy"), l);
    if (es("Short Date"))
        return l.toString(d, QLocale::ShortFormat);
    if (es("Long Time"))
        return HoraLarga(t, l);
    if (es("Medium Time"))
        return FormatearFecha(f.momento, QStringLiteral("hh:nn AMPM"), l);
    if (es("Short Time"))
        return FormatearFecha(f.momento, QStringLiteral("hh:nn"), l);
    return std::nullopt;
}

// ---- Plain text and text formats ----------------------------------------

QString PalabraBool(bool v, const QLocale& locale)
{
    if (EnEspanol(locale))
        return v ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

QString Texto(const QVariant& v, const QLocale& locale)
{
    if (EsNulo(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return PalabraBool(v.toBool(), locale);
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: {
        const auto f = ValorFecha(v);
        if (!f)
            return {};
        const QLocale l = LocaleNombres(locale);
        if (f->soloHora)
            return FormatearFecha(f->momento, QStringLiteral("hh:nn:ss"), l);
        return FormatearFecha(f->momento,
                              f->conHora ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : QStringLiteral("dd/mm/yyyy"), l);
    }
    default:
        if (auto d = ValorNumero(v, locale))
            return NumeroGeneral(*d, FuenteExacta(v), locale);
        if (v.canConvert<QString>())
            return v.toString();
        Lanzar(ErrTipos);
    }
}

// "@" takes a character or a blank, "&" a character or nothing; they fill from
// the right unless "!" asks for the left. "<" and ">" change the case.
QString FormatearTexto(const QString& texto, const QString& formato)
{
    struct Pieza {
        QChar lugar; // '@', '&' or null for a literal
        QString texto;
    };
    std::vector<Pieza> piezas;
    QString valor = texto;
    bool izquierda = false;
    for (qsizetype i = 0; i < formato.size(); ++i) {
        const QChar c = formato[i];
        if (c == u'"') {
            const qsizetype fin = formato.indexOf(u'"', i + 1);
            piezas.push_back({QChar(), formato.mid(i + 1, fin - i - 1)});
            i = fin;
        } else if (c == u'\\') {
            piezas.push_back({QChar(), formato.mid(i + 1, 1)});
            ++i;
        } else if (c == u'<') {
            valor = texto.toLower();
        } else if (c == u'>') {
            valor = texto.toUpper();
        } else if (c == u'!') {
            izquierda = true;
        } else if (c == u'@' || c == u'&') {
            piezas.push_back({c, {}});
        } else {
            piezas.push_back({QChar(), QString(c)});
        }
    }
    qsizetype lugares = 0;
    for (const auto& p : piezas)
        lugares += p.lugar.isNull() ? 0 : 1;
    QString r;
    if (lugares == 0) {
        for (const auto& p : piezas)
            r += p.texto;
        return r + valor;
    }
    const auto poner = [](QChar lugar, qsizetype i, const QString& v) {
        if (i >= 0 && i < v.size())
            return QString(v[i]);
        return lugar == u'@' ? QStringLiteral(" ") : QString();
    };
    if (izquierda) {
        qsizetype i = 0;
        qsizetype visto = 0;
        for (const auto& p : piezas) {
            if (p.lugar.isNull()) {
                r += p.texto;
                continue;
            }
            r += poner(p.lugar, i++, valor);
            if (++visto == lugares && i < valor.size())
                r += valor.mid(i);
        }
        return r;
    }
    qsizetype i = valor.size() - 1;
    qsizetype visto = 0;
    for (size_t k = piezas.size(); k-- > 0;) {
        const auto& p = piezas[k];
        if (p.lugar.isNull()) {
            r.prepend(p.texto);
            continue;
        }
        r.prepend(poner(p.lugar, i--, valor));
        if (++visto == lugares && i >= 0)
            r.prepend(valor.left(i + 1));
    }
    return r;
}

// ---- Which kind of format -------------------------------------------------

enum class Clase { Numero, Fecha, Texto, Literal };

Clase LeerClase(const QString& formato)
{
    const QString s = SinLiterales(formato);
    if (s.contains(u'0') || s.contains(u'#'))
        return Clase::Numero;
    for (const QChar c : s)
        if (QStringView(u"dmyhnsqDMYHNSQ").contains(c))
            return Clase::Fecha;
    for (const QChar c : s)
        if (QStringView(u"@&<>!").contains(c))
            return Clase::Texto;
    return Clase::Literal;
}

Clase ClaseDe(const QString& formato)
{
    thread_local QHash<QString, Clase> clases;
    if (const auto it = clases.constFind(formato); it != clases.constEnd())
        return *it;
    const Clase c = LeerClase(formato);
    if (clases.size() >= 256)
        clases.clear();
    clases.insert(formato, c);
    return c;
}

std::optional<QString> PatronConNombre(const QString& nombre)
{
    struct Nombre {
        const char* nombre;
        const char* patron;
    };
    static const Nombre kNombres[]
        = {{"Fixed", "0.00"}, {"Standard", "#,##0.00"}, {"Percent", "0.00%"}, {"Scientific", "0.00E+00"}};
    for (const auto& n : kNombres)
        if (nombre.compare(QLatin1String(n.nombre), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(n.patron);
    return std::nullopt;
}

std::optional<QString> SiNo(const QVariant& valor, const QString& nombre, const QLocale& locale)
{
    struct Palabras {
        const char* nombre;
        const char16_t* si;
        const char16_t* no;
        const char16_t* siEs;
        const char16_t* noEs;
    };
    static const Palabras kPalabras[] = {
        {"Yes/No", u"Yes", u"No", u"Sí", u"No"},
        {"True/False", u"True", u"False", u"Verdadero", u"Falso"},
        {"On/Off", u"On", u"Off", u"Activado", u"Desactivado"},
    };
    for (const auto& p : kPalabras) {
        if (nombre.compare(QLatin1String(p.nombre), Qt::CaseInsensitive) != 0)
            continue;
        if (EsNulo(valor))
            return QString();
        const bool si = !NumeroExigido(valor, locale).EsCero();
        const bool es = EnEspanol(locale);
        return QString::fromUtf16(si ? (es ? p.siEs : p.si) : (es ? p.noEs : p.no));
    }
    return std::nullopt;
}

QString FormatearPatron(const QVariant& valor, const QString& formato, const QLocale& locale)
{
    switch (ClaseDe(formato)) {
    case Clase::Numero: {
        if (EsNulo(valor))
            return FormatearNumero(std::nullopt, formato, locale);
        return FormatearNumero(NumeroExigido(valor, locale), formato, locale);
    }
    case Clase::Fecha: {
        if (EsNulo(valor))
            return {};
        const auto f = ValorFecha(valor);
        if (!f)
            Lanzar(ErrTipos);
        Secciones(formato); // an unclosed quote is as wrong here as anywhere
        return FormatearFecha(f->momento, formato, LocaleNombres(locale));
    }
    case Clase::Texto:
        Secciones(formato);
        if (EsNulo(valor))
            return {};
        return FormatearTexto(Texto(valor, locale), formato);
    case Clase::Literal:
        break;
    }
    // Only literal text: numbers may still choose a section by their sign.
    if (EsNulo(valor))
        return FormatearNumero(std::nullopt, formato, locale);
    if (const auto d = ValorNumero(valor, locale))
        return FormatearNumero(d, formato, locale);
    return FormatearTexto(QString(), Secciones(formato).front());
}

QString FormatearSinMemoria(const QVariant& valor, const QString& formato, const QLocale& locale);

} // namespace

QString Formatear(const QVariant& valor, const QString& formato, const QLocale& locale)
{
    // Down a sorted report a column often repeats its value (a date, a
    // city): the last result of each format is kept.
    struct Ultimo {
        QVariant valor;
        QLocale locale;
        QString texto;
    };
    thread_local QHash<QString, Ultimo> ultimos;
    if (const auto it = ultimos.constFind(formato);
        it != ultimos.constEnd() && it->valor.typeId() == valor.typeId() && it->valor == valor && it->locale == locale)
        return it->texto;
    QString texto = FormatearSinMemoria(valor, formato, locale);
    if (ultimos.size() >= 256)
        ultimos.clear();
    ultimos.insert(formato, {valor, locale, texto});
    return texto;
}

namespace {

QString FormatearSinMemoria(const QVariant& valor, const QString& formato, const QLocale& locale)
{
    return ComoError([&]() -> QString {
        if (valor.typeId() == QMetaType::Double && !std::isfinite(valor.toDouble()))
            Lanzar(ErrDesbordamiento);
        if (valor.typeId() == QMetaType::Float && !std::isfinite(valor.toFloat()))
            Lanzar(ErrDesbordamiento);
        const QString nombre = formato.trimmed();
        if (nombre.isEmpty())
            return Texto(valor, locale);
        const bool general = nombre.compare(u"General Number", Qt::CaseInsensitive) == 0;
        if (general || nombre.compare(u"Currency", Qt::CaseInsensitive) == 0) {
            if (EsNulo(valor))
                return QString();
            const Decimal d = NumeroExigido(valor, locale);
            return general ? NumeroGeneral(d, FuenteExacta(valor), locale) : Moneda(d, locale);
        }
        if (const auto patron = PatronConNombre(nombre))
            return FormatearPatron(valor, *patron, locale);
        if (auto palabras = SiNo(valor, nombre, locale))
            return *palabras;
        if (EsFechaConNombre(nombre)) {
            if (EsNulo(valor))
                return QString();
            const auto f = ValorFecha(valor);
            if (!f)
                Lanzar(ErrTipos);
            return *FechaConNombre(*f, nombre, locale);
        }
        return FormatearPatron(valor, formato, locale);
    });
}

} // namespace

} // namespace qor
