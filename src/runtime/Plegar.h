#pragma once

#include <QString>

namespace qor {

// A key folded for comparison without regard to letter case. Keys are mostly
// plain ASCII, often already in lower case: those cost a scan, not Unicode
// case tables, and one already folded is returned as it is, without a copy.
inline QString Plegar(const QString& s)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype primera = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 0x80)
            return s.toCaseFolded();
        if (primera < 0 && c >= u'A' && c <= u'Z')
            primera = i;
    }
    if (primera < 0)
        return s;
    QString r = s;
    char16_t* q = reinterpret_cast<char16_t*>(r.data());
    for (qsizetype i = primera; i < n; ++i)
        if (q[i] >= u'A' && q[i] <= u'Z')
            q[i] = static_cast<char16_t>(q[i] + (u'a' - u'A'));
    return r;
}

} // namespace qor
