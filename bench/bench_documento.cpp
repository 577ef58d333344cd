// Drawing texts through the document: recording with measuring, and a whole
// document recorded then printed page by page to PDF, next to Qt's own
// QPdfWriter drawing the same texts and ReportLab as a reference point.
#include "document/Reproduccion.h"
#include "render/LienzoImagen.h"
#include "render/LienzoImpresora.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>

namespace {

using namespace qor;

constexpr int kPaginas = 4000;
constexpr int kPorPagina = 50; // 200,000 texts

QString Texto(int n)
{
    return QStringLiteral("Texto %1").arg(n, 6, 10, QLatin1Char('0'));
}

double X(int i)
{
    return 1134 + (i % 2) * 5000;
}

double Y(int i)
{
    return 1134 + (i / 2) * 560;
}

std::shared_ptr<cDocumento> Documento()
{
    auto d = cDocumento::Crear();
    d->Fonts = std::make_shared<Fuentes>();
    d->Fonts->Add(QStringLiteral("F1; Arial; Normal; TrueType"));
    d->setPictureOUT(std::make_shared<LienzoImagen>(794, 1123));
    return d;
}

// The recording path as a host drives it: a row and a measurement a call.
void BM_ImprimirTexto(benchmark::State& state)
{
    auto d = Documento();
    d->Paginas()->Add();
    int n = 0;
    const QString fuente = QStringLiteral("F1");
    for (auto _ : state) {
        d->ImprimirTexto(Texto(n), float(X(n % kPorPagina)), float(Y(n % kPorPagina)), fuente, 9);
        if (++n % kPorPagina == 0) {
            // Page numbers stop at 32767; a long run goes on in a fresh document.
            if (d->Paginas()->Count() == INT16_MAX) {
                state.PauseTiming();
                d = Documento();
                state.ResumeTiming();
            }
            d->Paginas()->Add();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImprimirTexto)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

QTemporaryDir& Carpeta()
{
    static QTemporaryDir dir;
    return dir;
}

void Informar(benchmark::State& state, const QString& pdf)
{
    state.counters["MB"] = double(QFileInfo(pdf).size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * kPaginas * kPorPagina);
}

// Qt alone: the same texts drawn directly with QPdfWriter.
void BM_QPdfWriterDirecto(benchmark::State& state)
{
    const QString pdf = Carpeta().filePath(QStringLiteral("qpdfwriter.pdf"));
    for (auto _ : state) {
        QPdfWriter w(pdf);
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        w.setResolution(1200);
        QPainter p(&w);
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(9);
        p.setFont(f);
        const double pxPorTwip = 1200.0 / 1440.0;
        const double ascenso = QFontMetricsF(f, &w).ascent();
        int n = 0;
        for (int pg = 0; pg < kPaginas; ++pg) {
            if (pg > 0)
                w.newPage();
            for (int i = 0; i < kPorPagina; ++i, ++n)
                p.drawText(QPointF(X(i) * pxPorTwip, Y(i) * pxPorTwip + ascenso), Texto(n));
        }
    }
    Informar(state, pdf);
}
BENCHMARK(BM_QPdfWriterDirecto)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Ours: record the document, then replay it page by page on a PDF printer.
void BM_GrabarEImprimirPdf(benchmark::State& state)
{
    const QString pdf = Carpeta().filePath(QStringLiteral("qorreport.pdf"));
    for (auto _ : state) {
        auto d = Documento();
        auto& pags = *d->Paginas();
        int n = 0;
        const QString fuente = QStringLiteral("F1");
        for (int pg = 0; pg < kPaginas; ++pg) {
            pags.Add();
            for (int i = 0; i < kPorPagina; ++i, ++n)
                d->ImprimirTexto(Texto(n), float(X(i)), float(Y(i)), fuente, 9);
        }
        LienzoImpresora impresora(LienzoImpresora::SalidaPdf::Archivo, pdf);
        for (int16_t pg = 1; pg <= kPaginas; ++pg) {
            if (pg > 1)
                impresora.NewPage();
            double factor = 1;
            ImprimirPagina(*d, impresora, pg, factor);
        }
        impresora.EndDoc();
    }
    Informar(state, pdf);
}
BENCHMARK(BM_GrabarEImprimirPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// ReportLab, run by Debian's own python3 (a python3 earlier on PATH may not
// have it), with Liberation Sans embedded as the others embed it.
void BM_ReportLab(benchmark::State& state)
{
    const QString pdf = Carpeta().filePath(QStringLiteral("reportlab.pdf"));
    const QString guion = QStringLiteral(QOR_BENCH_DIR "/reportlab_textos.py");
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {guion, pdf, QString::number(kPaginas), QString::number(kPorPagina)});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError(("reportlab: " + p.readAllStandardError().toStdString()).c_str());
            return;
        }
    }
    Informar(state, pdf);
}
BENCHMARK(BM_ReportLab)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
