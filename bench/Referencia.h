#pragma once

// The reference workload of the PDF benchmarks: 200,000 short texts at 10 pt,
// 50 a page in two columns of 25, over 4,000 A4 pages.
#include <QString>

namespace qor::bench {

constexpr int kPaginas = 4000;
constexpr int kPorPagina = 50;
constexpr double kTamano = 10;

inline QString Texto(int n)
{
    return QStringLiteral("Row ") + QString::number(n) + QStringLiteral(" value ") + QString::number(7 * n);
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
