// The preview window as a user feels it: page 1 on screen once page 2
// starts, going to any page of a large document, the cost of reporting
// progress after each record.
#include "document/cDocumento.h"
#include "render/LienzoGrabador.h"
#include "viewer/frmVistaPrev.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace qor;

namespace {

std::shared_ptr<frmVistaPrev> gVentana;

struct Preparado {
    std::shared_ptr<cDocumento> doc = cDocumento::Crear();
    std::shared_ptr<LienzoGrabador> impresora = std::make_shared<LienzoGrabador>(true);

    Preparado()
    {
        setFabricaVentana([]() -> std::shared_ptr<VentanaVistaPrevia> {
            gVentana = frmVistaPrev::Crear();
            return gVentana;
        });
        doc->Fonts = std::make_shared<Fuentes>();
        doc->Fonts->Add(QStringLiteral("F1; Arial; Normal; TrueType"));
        impresora->setWidth(11906);
        impresora->setHeight(16838);
    }
    // A page of 50 short texts, as a listing has.
    void Pagina(int n)
    {
        for (int i = 0; i < 50; ++i)
            doc->ImprimirTexto(QStringLiteral("Fila %1 valor %2").arg(n * 50 + i).arg(7 * (n * 50 + i)),
                               1440 + (i % 2) * 4000, 1440 + i * 280, QStringLiteral("F1"), 10);
    }
    void Paginas(int cuantas)
    {
        doc->PrepararSalida(impresora, ImpresoraForzarVP, 0);
        doc->Paginas()->Add();
        Pagina(1);
        for (int n = 2; n <= cuantas; ++n) {
            int16_t numero = 0;
            doc->AddPage(numero);
            Pagina(n);
        }
        bool cancelado = false;
        doc->StatusCarga(0, cancelado, true);
    }
    ~Preparado()
    {
        setFabricaVentana(nullptr);
        if (gVentana)
            gVentana->close();
        gVentana.reset();
        doc.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// From the start of page 2 until page 1 is painted in the window.
void BM_PrimeraPaginaEnPantalla(benchmark::State& estado)
{
    for (auto _ : estado) {
        estado.PauseTiming();
        auto p = std::make_unique<Preparado>();
        p->doc->PrepararSalida(p->impresora, VistaPrevia, 100);
        p->doc->Paginas()->Add();
        p->Pagina(1);
        estado.ResumeTiming();
        int16_t numero = 0;
        p->doc->AddPage(numero);
        gVentana->Controles().picPreview->repaint();
        estado.PauseTiming();
        p.reset();
        estado.ResumeTiming();
    }
}
BENCHMARK(BM_PrimeraPaginaEnPantalla)->Unit(benchmark::kMillisecond)->Iterations(20);

// Any page of a 10,000-page document at 100 %: as fast for the last as for the second.
void BM_IrAPagina(benchmark::State& estado)
{
    static std::unique_ptr<Preparado> p;
    if (!p) {
        p = std::make_unique<Preparado>();
        p->Paginas(10000);
    }
    const auto pagina = static_cast<int32_t>(estado.range(0));
    for (auto _ : estado) {
        gVentana->PreviewPagina(p->doc, pagina, 100.0);
        gVentana->Controles().picPreview->repaint();
    }
}
BENCHMARK(BM_IrAPagina)->Arg(2)->Arg(5000)->Arg(9999)->Unit(benchmark::kMillisecond);

// StatusCarga after each record of a million-record load.
void BM_StatusCarga(benchmark::State& estado)
{
    Preparado p;
    p.doc->PrepararSalida(p.impresora, VistaPrevia, 1000000);
    p.doc->Paginas()->Add();
    bool cancelado = false;
    int32_t registro = 0;
    for (auto _ : estado) {
        p.doc->StatusCarga(++registro, cancelado);
        if (registro == 1000000)
            registro = 0;
    }
    estado.SetItemsProcessed(estado.iterations());
}
BENCHMARK(BM_StatusCarga)->Iterations(1000000);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
