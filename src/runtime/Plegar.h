#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace qor {

// Names and keys are compared without regard to letter case. Most are plain
// ASCII, so that case is settled without Unicode case tables.

constexpr char16_t PlegarAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

inline char16_t Plegar(char16_t c)
{
    if (c < 0x80)
        return PlegarAscii(c);
    return QChar(c).toCaseFolded().unicode();
}

inline bool IgualesSinCaso(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && Plegar(a[i].unicode()) != Plegar(b[i].unicode()))
            return false;
    return true;
}

// FNV-1a over the folded characters: equal without regard to case, equal hash.
inline uint32_t HashSinCaso(QStringView s)
{
    uint32_t h = 2166136261u;
    for (QChar c : s) {
        h ^= Plegar(c.unicode());
        h *= 16777619u;
    }
    return h;
}

// A key folded for comparison without regard to letter case. One already
// folded is returned as it is, without a copy.
inline QString Plegar(const QString& s)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    qsizetype primera = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 0x80)
            return s.toCaseFolded();
        if (primera < 0 && PlegarAscii(c) != c)
            primera = i;
    }
    if (primera < 0)
        return s;
    QString r = s;
    char16_t* q = reinterpret_cast<char16_t*>(r.data());
    for (qsizetype i = primera; i < n; ++i)
        q[i] = PlegarAscii(q[i]);
    return r;
}

} // namespace qor
