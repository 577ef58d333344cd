#pragma once

// The reference workload of the PDF benchmarks: 200,000 short texts at 10 pt,
// 50 a page in two columns of 25, over 4,000 A4 pages.
#include <QString>

namespace qor::bench {

constexpr int kPaginas = 4000;
constexpr int kPorPagina = 50;
constexpr double kTamano = 10;

// "Row n value 7n", written straight into the string: the floor formats its
// numbers with to_chars, and a host making its texts should not cost more
// than the engine drawing them.
inline QString Texto(int n)
{
    char16_t b[48];
    int k = 0;
    const auto cifras = [&](long long v) {
        char16_t t[20];
        int m = 0;
        do {
            t[m++] = char16_t(u'0' + v % 10);
            v /= 10;
        } while (v > 0);
        while (m > 0)
            b[k++] = t[--m];
    };
    for (char16_t c : u"Row ")
        if (c)
            b[k++] = c;
    cifras(n);
    for (char16_t c : u" value ")
        if (c)
            b[k++] = c;
    cifras(7LL * n);
    return QString(reinterpret_cast<const QChar*>(b), k);
}

// The top-left corner of the i-th text of a page, in twips from the paper's corner.
inline double X(int i)
{
    return 1134 + (i % 2) * 5000;
}

inline double Y(int i)
{
    return 1134 + (i / 2) * 560;
}

} // namespace qor::bench
