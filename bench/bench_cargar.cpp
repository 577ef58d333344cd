// Time to load one large definition (200 header, footer and field lines)
// through each loader into a fresh report.
#include "definitions/cReportes.h"
#include "runtime/Error.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>

namespace {

// The 70 header rows, 60 footer rows and 35 fields in each of two sections add up to 200, the
// literal that Completo checks. Change a count here without changing that total and both
// benchmarks end as "incomplete load".
constexpr int kFilasEncabezado = 70;
constexpr int kFilasPie = 60;
constexpr int kCamposPorSeccion = 35;
const QString kClave = QStringLiteral("grande");

// Written once per process: the benchmark measures loading, not writing.
struct Definicion {
    // Owns the folder holding the definition and deletes it when destroyed. The only instance is
    // the static in Archivo(), so the file lasts until the process exits.
    QTemporaryDir dir;
    QString ruta;

    Definicion()
    {
        if (!dir.isValid())
            std::abort();
        ruta = dir.filePath(kClave + QStringLiteral(".ini"));
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        // Declared after f, so it is destroyed first: its buffered text is flushed while the file
        // is still open, and then f closes.
        QTextStream out(&f);
        out << "[General]\n"
               "Version=1.X\nCopyRight=False\nOrigenDatos=SELECT * FROM Movimientos WHERE Periodo = @Periodo\n"
               "TipoOrigen=VIEW\nCampoQuery=Periodo\nCampoCurrent=Cuenta\nCampoLlave=IdMovimiento\nIdxLlave=0\n"
               "OrdenarPor=Cuenta, Fecha\nParametros=@Periodo\nFuente=Arial\nTamaño=9\nFont=F1\n"
               "EstiloEncabezado=1\nSeccionEnc=1\nTipoInforme=1\nTitulo=Libro auxiliar de cuentas\n"
               "SubTitulo=Movimientos al {FechaProg}\nIzq=10\nDer=10\nSup=15\nInf=15\nPapel=1\n"
               "AltoPapel=279.4\nAnchoPapel=215.9\nOrientacion=Vertical\nNumeracion=True\nFechaImpresion=True\n"
               "HoraImpresion=False\nNumeroDeSecciones=2\nFiltro=Valor <> 0\nVerEncab=True\nVerPie=True\n"
               "EstiloFirmas=1\n\n";
        out << "[Fuentes]\n"
               "Fuente1=F1; Arial; Normal; TrueType\nFuente2=F2; Arial; Bold; TrueType\n"
               "Fuente3=F3; Times New Roman; Italic; TrueType\nFuente4=F4; Courier New; BoldItalic; TrueType\n\n";
        out << "[Encabezado]\nOrdenC=Texto; Alin; Ancho; Formato; PosX; PosY; Fuente; Tamaño\n";
        static const char* const kMarcas[]
            = {"@EMPRESA", "NIT @NIT", "@DIRECCION - @CIUDAD", "Tel. @TELEFONO1", "Corte @FECHAPRG"};
        for (int i = 1; i <= kFilasEncabezado; ++i) {
            // Rows 1 to 5 take the five marks, and the test on i keeps the index inside that
            // array. Later rows carry plain numbered text.
            const QString texto
                = i <= 5 ? QString::fromLatin1(kMarcas[i - 1]) : QStringLiteral("Línea de encabezado número %1").arg(i);
            // Fields follow the OrdenC line. Row 1 becomes "Fila1=@EMPRESA;1;190;;10;9;F2;9":
            // alignment cycles through 0 to 2, fonts through F1 to F4 and sizes through 8 to 12.
            out << "Fila" << i << '=' << texto << ';' << i % 3 << ";190;;10;" << 5 + 4 * i << ";F" << 1 + i % 4 << ';'
                << 8 + i % 5 << '\n';
        }
        out << "\n[Pie]\n";
        for (int i = 1; i <= kFilasPie; ++i)
            out << "Fila" << i << "=Nota al pie " << i << " de la página;" << i % 3 << ";190;;10;" << 250 + i
                << ";F1;7\n";
        out << "\n[SubTotalGeneral]\nSubTotal1=5;Total general;1;30;#,##0.00;S;160;0;F2;9;\n";
        // Two sections, to agree with NumeroDeSecciones=2 in [General].
        for (int s = 1; s <= 2; ++s) {
            out << "\n[Seccion" << s
                << "]\nEstilo=1\nAncho=190\nAlto=220\nColumnas=6\nFilas=40\nBordes=1\nEncab=1\nFuente=Arial\n"
                   "Tamaño=8\nAgruparPor=Cuenta\nPosicionX=10\nPosicionY=45\nMaxLineas=2\nIdxMarcador=1\n";
            // The first value is zero-based, and every fourth field carries "S". Field 4 becomes
            // "Campo4=3;Columna 4;1;25;#,##0.00;S;30;0;F1;8;".
            for (int i = 1; i <= kCamposPorSeccion; ++i)
                out << "Campo" << i << '=' << i - 1 << ";Columna " << i << ';' << i % 3 << ";25;#,##0.00;"
                    << (i % 4 == 0 ? "S" : "") << ';' << 10 + 5 * i << ";0;F" << 1 + i % 4 << ";8;\n";
            out << "SubTotal1=4;Subtotal;1;25;#,##0.00;S;30;0;F2;8;\n";
        }
    }
};

const Definicion& Archivo()
{
    // Built on the first call, which Medir makes before its timed loop, so writing the file stays
    // out of the measurement.
    static const Definicion d;
    return d;
}

// A definition that stops loading would make the numbers meaningless.
bool Completo(qor::cReporte& r)
{
    int campos = 0;
    for (const auto& s : *r.Secciones())
        campos += s->Campos()->Count();
    // The 4 matches Fuente1 to Fuente4. Subtotal lines are not counted, so losing one would not
    // show here.
    return r.EncabezadoPag()->Count() + r.PiePag()->Count() + campos == 200 && r.Fuentes()->Count() == 4;
}

// Loads into a fresh report each iteration; `cargar` is one of the two loaders.
void Medir(benchmark::State& state, const std::function<void(qor::cReportes&, qor::cReporte&)>& cargar)
{
    // One registry serves all iterations; only the report is new each time.
    qor::cReportes registro;
    registro.RutaRpt = Archivo().dir.path();
    for (auto _ : state) {
        // Built and destroyed inside the loop with the clock running, so both costs, and the
        // Completo check, are part of the reported time.
        qor::cReporte r;
        try {
            cargar(registro, r);
        } catch (const qor::Error& e) {
            // Marks the run as failed with the loader's message, and returning leaves the loop so
            // no time is reported for a broken load.
            state.SkipWithError(e.what());
            return;
        }
        if (!Completo(r)) {
            state.SkipWithError("incomplete load");
            return;
        }
        benchmark::DoNotOptimize(r);
    }
}

void BM_CargarRpt(benchmark::State& state)
{
    Medir(state, [](qor::cReportes& registro, qor::cReporte& r) { registro.CargarRpt(kClave, r); });
}
BENCHMARK(BM_CargarRpt)->Unit(benchmark::kMillisecond);

// This route reads the sections only while they exist, and here they all do.
void BM_Cargar(benchmark::State& state)
{
    Medir(state, [](qor::cReportes& registro, qor::cReporte& r) { registro.Cargar(Archivo().ruta, r); });
}
BENCHMARK(BM_Cargar)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
