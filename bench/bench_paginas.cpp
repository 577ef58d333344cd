// Recording into the page store and drawing one page of a large document.
#include "document/Reproduccion.h"
#include "render/LienzoGrabador.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <memory>

namespace {

using namespace qor;

QString TextoFila(int i)
{
    return QStringLiteral("Cliente %1 - Factura %2").arg(i, 7, 10, QLatin1Char('0')).arg(i % 9973);
}

// Text rows as a report records them: 50 a page, every text its own.
void BM_AddDato(benchmark::State& state)
{
    const int filas = static_cast<int>(state.range(0));
    std::vector<QString> textos;
    textos.reserve(static_cast<size_t>(filas));
    for (int i = 0; i < filas; ++i)
        textos.push_back(TextoFila(i));
    for (auto _ : state) {
        state.PauseTiming();
        auto d = cDocumento::Crear();
        auto& p = *d->Paginas();
        p.Add();
        state.ResumeTiming();
        for (int i = 0; i < filas; ++i) {
            if (i % 50 == 49)
                p.Add();
            p.AddDato(textos[static_cast<size_t>(i)], 1000 + (i % 5) * 2000, 1500 + (i % 50) * 280,
                      QStringLiteral("F1"), 9);
        }
        benchmark::DoNotOptimize(d);
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * filas);
}
BENCHMARK(BM_AddDato)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Heap in use (glibc's count, which sees Qt's allocations as well as ours).
size_t EnUso()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Bytes a text row costs beyond its text (UTF-16), over a million rows.
void BM_MemoriaPorFila(benchmark::State& state)
{
    const int filas = 1000000;
    for (auto _ : state) {
        std::vector<QString> textos;
        textos.reserve(filas);
        size_t bytesTexto = 0;
        for (int i = 0; i < filas; ++i) {
            textos.push_back(TextoFila(i));
            bytesTexto += static_cast<size_t>(textos.back().size()) * sizeof(char16_t);
        }
        malloc_trim(0);
        const size_t antes = EnUso();
        auto d = cDocumento::Crear();
        auto& p = *d->Paginas();
        p.Add();
        for (int i = 0; i < filas; ++i) {
            if (i % 50 == 49)
                p.Add();
            p.AddDato(textos[static_cast<size_t>(i)], 1000, 1500 + (i % 50) * 280, QStringLiteral("F1"), 9);
        }
        const size_t despues = EnUso();
        state.counters["bytes_por_fila"]
            = (static_cast<double>(despues) - static_cast<double>(antes) - static_cast<double>(bytesTexto)) / filas;
        state.counters["bytes_texto_por_fila"] = static_cast<double>(bytesTexto) / filas;
    }
}
BENCHMARK(BM_MemoriaPorFila)->Unit(benchmark::kMillisecond)->Iterations(1);

// A document of `paginas` pages of 50 rows (40 texts, 10 lines), built once per size.
cDocumento& Documento(int paginas)
{
    static std::map<int, std::shared_ptr<cDocumento>> hechos;
    auto& d = hechos[paginas];
    if (!d) {
        d = cDocumento::Crear();
        d->Fonts = std::make_shared<Fuentes>();
        d->Fonts->Add(QStringLiteral("F1; Arial; Normal; TrueType"));
        auto& p = *d->Paginas();
        for (int pg = 1; pg <= paginas; ++pg) {
            p.Add();
            for (int i = 0; i < 40; ++i)
                p.AddDato(TextoFila(pg * 40 + i), 1000, 1500 + i * 300, QStringLiteral("F1"), 9);
            for (int i = 0; i < 10; ++i)
                p.AddLinea(1000, 1600 + i * 1200, 11000, 1600 + i * 1200);
        }
        auto ep = d->RsEP;
        p.AddDato(QStringLiteral("Pag. {Pag} de {Pags}"), 9000, 500, QStringLiteral("F1"), 8, {}, &ep);
    }
    return *d;
}

// Page N/2 of an N-page document: what showing one page costs as the document grows.
void BM_ImprimirPagina(benchmark::State& state)
{
    const int paginas = static_cast<int>(state.range(0));
    cDocumento& d = Documento(paginas);
    LienzoGrabador lienzo(true);
    lienzo.setGrabar(false);
    const auto pagina = static_cast<int16_t>(paginas / 2);
    for (auto _ : state) {
        double factor = 1;
        ImprimirPagina(d, lienzo, pagina, factor);
    }
    if (d.RsObjetos->RecordCount() != 50)
        state.SkipWithError("wrong page");
}
BENCHMARK(BM_ImprimirPagina)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
