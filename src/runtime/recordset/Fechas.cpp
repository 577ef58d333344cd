/*
 * Turns dates into single 64-bit keys and back, and reads dates from text. A key is the Julian day
 * times 86400000 plus the milliseconds of the day, so comparing keys compares moments. LeerFecha
 * splits the text by hand, checks the parts through QDate and QTime, and ends in ClaveFecha;
 * FechaDeClave undoes the key.
 */
#include "runtime/recordset/Fechas.h"

#include "runtime/Error.h"

#include <limits>

namespace qor::recordset {

namespace {

constexpr int64_t kMsDia = 86400000;
// Beyond this many days the millisecond key would overflow.
constexpr int64_t kMaxDias = std::numeric_limits<int64_t>::max() / kMsDia - 1;

} // namespace

std::optional<int64_t> ClaveFecha(const QDate& d, const QTime& t)
{
    if (!d.isValid())
        return std::nullopt;
    const int64_t dia = d.toJulianDay();
    if (dia > kMaxDias || dia < -kMaxDias)
        Lanzar(ErrDesbordamiento);
    // An invalid time counts as midnight.
    return dia * kMsDia + (t.isValid() ? t.msecsSinceStartOfDay() : 0);
}

QDateTime FechaDeClave(int64_t clave)
{
    int64_t dia = clave / kMsDia;
    int64_t ms = clave % kMsDia;
    // Division rounds toward zero, so keys before day 0 need the day moved down: -1 gives day 0
    // and -1 ms, corrected to day -1 and 86399999 ms.
    if (ms < 0) {
        ms += kMsDia;
        --dia;
    }
    return QDateTime(QDate::fromJulianDay(dia), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

std::optional<int64_t> LeerFecha(QStringView t, bool mesPrimero)
{
    t = t.trimmed();
    qsizetype i = 0;
    // Reads at most maxDigitos digits and stops; a longer run fails at the check that follows, as
    // its next digit is no separator.
    auto numero = [&](int maxDigitos, int& v, int& digitos) {
        v = 0;
        digitos = 0;
        while (i < t.size() && digitos < maxDigitos && t[i] >= u'0' && t[i] <= u'9') {
            v = v * 10 + (t[i].unicode() - u'0');
            ++digitos;
            ++i;
        }
        return digitos > 0;
    };
    int a, b, c, da, db, dc;
    if (!numero(4, a, da) || i >= t.size())
        return std::nullopt;
    const QChar sep = t[i];
    if (sep != u'/' && sep != u'-' && sep != u'.')
        return std::nullopt;
    ++i;
    if (!numero(2, b, db) || i >= t.size() || t[i] != sep)
        return std::nullopt;
    ++i;
    if (!numero(4, c, dc))
        return std::nullopt;
    int y, m, d;
    // Four leading digits mean year first, whatever mesPrimero says.
    if (da == 4) {
        if (dc > 2)
            return std::nullopt;
        y = a, m = b, d = c;
    } else {
        if (da > 2 || (dc != 2 && dc != 4))
            return std::nullopt;
        // 29 becomes 2029, 30 becomes 1930.
        y = dc == 2 ? (c < 30 ? 2000 + c : 1900 + c) : c;
        m = mesPrimero ? a : b;
        d = mesPrimero ? b : a;
    }
    const QDate fecha(y, m, d);
    if (!fecha.isValid())
        return std::nullopt;
    QTime hora(0, 0);
    if (i < t.size()) {
        if (t[i] == u'T')
            ++i;
        else if (t[i] == u' ')
            while (i < t.size() && t[i] == u' ')
                ++i;
        else
            return std::nullopt;
        int h, mi, s = 0, ms = 0, dh, dm, ds;
        if (!numero(2, h, dh) || i >= t.size() || t[i] != u':')
            return std::nullopt;
        ++i;
        // Hours may have one digit, minutes and seconds need two.
        if (!numero(2, mi, dm) || dm != 2)
            return std::nullopt;
        if (i < t.size() && t[i] == u':') {
            ++i;
            if (!numero(2, s, ds) || ds != 2)
                return std::nullopt;
            if (i < t.size() && t[i] == u'.') {
                ++i;
                int f, df;
                if (!numero(3, f, df))
                    return std::nullopt;
                // The fraction is scaled by its digits: .5 is 500 ms, .05 is 50 ms.
                ms = df == 1 ? f * 100 : df == 2 ? f * 10 : f;
            }
        }
        if (i != t.size())
            return std::nullopt;
        hora = QTime(h, mi, s, ms);
        if (!hora.isValid())
            return std::nullopt;
    }
    return ClaveFecha(fecha, hora);
}

} // namespace qor::recordset
