// The PDF writer on a report's usual load: 200,000 short texts, 50 a page
// over 4,000 A4 pages, in 10 pt Liberation Sans embedded as a subset; next
// to Qt's QPdfWriter drawing the same texts. Besides the time, each run
// reports the file's size and the process's peak resident memory, which
// must not grow with the page count (the 40,000-page run).
#include "Referencia.h"
#include "pdf/EscritorPdf.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace {

using namespace qor::pdf;
namespace bench = qor::bench;

using bench::kPorPagina;
using bench::Texto;
constexpr double kAnchoA4 = 595.276;
constexpr double kAltoA4 = 841.89;

// Baselines in points, the texts' corners where the document benchmark puts them.
double X(int i)
{
    return bench::X(i) / 20;
}

double Y(int i)
{
    return bench::Y(i) / 20 + 0.905 * bench::kTamano;
}

QTemporaryDir& Carpeta()
{
    static QTemporaryDir dir(QStringLiteral("/tmp/bench_pdf-XXXXXX"));
    return dir;
}

// VmHWM (peak) or VmRSS (now) from /proc, in MB.
double MemoriaMb(const char* campo)
{
    std::ifstream estado("/proc/self/status");
    std::string linea;
    const std::string prefijo = std::string(campo) + ':';
    while (std::getline(estado, linea))
        if (linea.rfind(prefijo, 0) == 0)
            return std::stod(linea.substr(prefijo.size())) / 1024;
    return 0;
}

// The peak resident memory starts again from the current one (Linux);
// returns that one, the memory before the run.
double ReiniciarPico()
{
    std::ofstream(std::string("/proc/self/clear_refs")) << "5";
    return MemoriaMb("VmRSS");
}

// Takes the bytes and forgets them: the writer's own cost alone.
class SalidaNula : public QIODevice {
public:
    SalidaNula() { open(QIODevice::WriteOnly); }
    qint64 escritos = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 n) override
    {
        escritos += n;
        return n;
    }
};

const std::shared_ptr<CaraFuente>& Liberation()
{
    static const auto cara = CaraFuente::DesdeQRawFont(QRawFont::fromFont(QFont(QStringLiteral("Liberation Sans"))));
    return cara;
}

void Escribir(QIODevice& salida, int paginas)
{
    const auto& cara = Liberation();
    EscritorPdf w(salida);
    w.Info(QStringLiteral("Banco de pruebas"));
    int n = 0;
    for (int p = 0; p < paginas; ++p) {
        w.EmpezarPagina(kAnchoA4, kAltoA4);
        for (int i = 0; i < kPorPagina; ++i, ++n)
            w.Texto(cara, 10, X(i), Y(i), Texto(n));
        w.TerminarPagina();
    }
    w.Terminar();
}

void Informar(benchmark::State& state, double bytes, int paginas, double rssAntes)
{
    state.counters["MB"] = bytes / 1e6;
    state.counters["picoRSS_MB"] = MemoriaMb("VmHWM");
    state.counters["crecioRSS_MB"] = MemoriaMb("VmHWM") - rssAntes;
    state.SetItemsProcessed(state.iterations() * paginas * kPorPagina);
}

void BM_EscritorPdfArchivo(benchmark::State& state)
{
    const int paginas = int(state.range(0));
    const QString pdf = Carpeta().filePath(QStringLiteral("escritorpdf.pdf"));
    Liberation();
    const double antes = ReiniciarPico();
    for (auto _ : state) {
        QFile f(pdf);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("cannot open the output file");
            return;
        }
        Escribir(f, paginas);
    }
    Informar(state, double(QFileInfo(pdf).size()), paginas, antes);
}
BENCHMARK(BM_EscritorPdfArchivo)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EscritorPdfNulo(benchmark::State& state)
{
    const int paginas = int(state.range(0));
    Liberation();
    const double antes = ReiniciarPico();
    double bytes = 0;
    for (auto _ : state) {
        SalidaNula nula;
        Escribir(nula, paginas);
        bytes = double(nula.escritos);
    }
    Informar(state, bytes, paginas, antes);
}
BENCHMARK(BM_EscritorPdfNulo)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Qt's own writer with QPainter::drawText, the same texts at the same places.
void BM_QPdfWriter(benchmark::State& state)
{
    const int paginas = int(state.range(0));
    const QString pdf = Carpeta().filePath(QStringLiteral("qpdfwriter.pdf"));
    const double antes = ReiniciarPico();
    for (auto _ : state) {
        QPdfWriter w(pdf);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        w.setResolution(1200);
        QPainter p(&w);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(10);
        p.setFont(f);
        const double pxPorPunto = 1200.0 / 72.0;
        int n = 0;
        for (int pg = 0; pg < paginas; ++pg) {
            if (pg > 0)
                w.newPage();
            for (int i = 0; i < kPorPagina; ++i, ++n)
                p.drawText(QPointF(X(i) * pxPorPunto, Y(i) * pxPorPunto), Texto(n));
        }
    }
    Informar(state, double(QFileInfo(pdf).size()), paginas, antes);
}
BENCHMARK(BM_QPdfWriter)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
