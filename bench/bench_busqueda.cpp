// The preview's text search over a large document, and filling its result tree.
#include "document/cDocumento.h"
#include "viewer/Busqueda.h"

#include <QApplication>
#include <QString>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace qor;

constexpr int kFilas = 1000000;

// A million text rows, 50 a page, with the body table left on one page as
// the renderer leaves it.
const std::shared_ptr<cDocumento>& Documento()
{
    static const std::shared_ptr<cDocumento> d = [] {
        auto doc = cDocumento::Crear();
        auto& p = *doc->Paginas();
        p.Add();
        for (int i = 0; i < kFilas; ++i) {
            if (i % 50 == 49)
                p.Add();
            p.AddDato(QStringLiteral("Row %1 value %2").arg(i).arg(7 * i), 1000, 1500 + (i % 50) * 280,
                      QStringLiteral("F1"), 9);
        }
        doc->RsObjetos->setFilter(QStringLiteral("Pagina = 7"));
        return doc;
    }();
    return d;
}

void BM_BuscarTexto(benchmark::State& state, const char* texto)
{
    const auto& cuerpo = Documento()->RsObjetos;
    const QString buscado = QString::fromUtf8(texto);
    int encontradas = 0;
    for (auto _ : state) {
        auto r = BuscarTexto(cuerpo, buscado);
        encontradas = r ? r->RecordCount() : 0;
        benchmark::DoNotOptimize(r);
    }
    state.counters["encontradas"] = encontradas;
    state.SetItemsProcessed(state.iterations() * kFilas);
}
// 11 rows: "Row 99999" and "Row 999990".."Row 999999".
BENCHMARK_CAPTURE(BM_BuscarTexto, pocas, "ROW 99999")->Unit(benchmark::kMillisecond);
// The rows whose second number starts with 1, about one in six.
BENCHMARK_CAPTURE(BM_BuscarTexto, muchas, "value 1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuscarTexto, todas, "VALUE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuscarTexto, ninguna, "Fila 'x' 100%")->Unit(benchmark::kMillisecond);

// The result tree for n results: linear in n, so 10x the results cost 10x.
void BM_LlenarResultados(benchmark::State& state)
{
    const auto n = static_cast<int>(state.range(0));
    // Every tenth body row, as a result table of n rows.
    auto resultados = Documento()->RsObjetos->Clone();
    resultados->setFilter([n](const FilaRef& f) { return f.Indice() % 10 == 0 && f.Indice() < 10LL * n; });
    QTreeWidget arbol;
    for (auto _ : state)
        LlenarResultados(arbol, *resultados);
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LlenarResultados)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Documento();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
