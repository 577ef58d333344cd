// The reference load through every path that can print it: 200,000 texts
// "Row n value 7n" in 10 pt Arial (Liberation Sans), 50 a page in two
// columns over 4,000 A4 pages. The document recording alone, recorded then
// replayed to PDF, printing directly; a bare PDF writer as the floor, Qt's
// QPdfWriter and ReportLab next to them.
//
// Each variant runs in a child process of its own, so its peak resident
// memory is its own; the parent holds no Qt application and starts no
// threads, which keeps fork safe. The clock covers the work only: a child
// starts its application first and waits to be told to go.
//
// After the runs a summary gives the ratios to the floor and to ReportLab,
// in elapsed and in processor time, and the memory the replay adds to the
// recording (--benchmark_repetitions=3 for three runs;
// --benchmark_enable_random_interleaving=true mixes the variants' runs, so a
// busy moment of a shared machine does not fall on one variant alone).
#include "Referencia.h"
#include "document/Reproduccion.h"
#include "render/LienzoImagen.h"
#include "render/LienzoImpresora.h"
#include "runtime/Error.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

using namespace qor;

using bench::kPaginas;
using bench::kPorPagina;
using bench::kTamano;
using bench::Texto;
using bench::X;
using bench::Y;

const QString& Fuente()
{
    static const QString f = QStringLiteral("F1");
    return f;
}

std::shared_ptr<cDocumento> Documento()
{
    auto d = cDocumento::Crear();
    d->Fonts = std::make_shared<Fuentes>();
    d->Fonts->Add(QStringLiteral("F1; Arial; Normal; TrueType"));
    d->setPictureOUT(std::make_shared<LienzoImagen>(794, 1123));
    return d;
}

std::shared_ptr<cDocumento> Grabado()
{
    auto d = Documento();
    auto& pags = *d->Paginas();
    int n = 0;
    for (int pg = 0; pg < kPaginas; ++pg) {
        pags.Add();
        for (int i = 0; i < kPorPagina; ++i, ++n)
            d->ImprimirTexto(Texto(n), float(X(i)), float(Y(i)), Fuente(), kTamano);
    }
    return d;
}

void Grabar(const std::string&)
{
    benchmark::DoNotOptimize(Grabado());
}

void GrabarEImprimirPdf(const std::string& pdf)
{
    auto d = Grabado();
    LienzoImpresora impresora(LienzoImpresora::SalidaPdf::Archivo, QString::fromStdString(pdf));
    ImprimirDocumento(*d, impresora);
}

// As a host prints without preview: page 1 opened before the output is set,
// then each text goes to the printer as it is drawn.
void ImprimirDirecto(const std::string& pdf)
{
    auto d = cDocumento::Crear();
    d->Fonts = std::make_shared<Fuentes>();
    d->Fonts->Add(QStringLiteral("F1; Arial; Normal; TrueType"));
    d->Paginas()->Add();
    auto impresora
        = std::make_shared<LienzoImpresora>(LienzoImpresora::SalidaPdf::Archivo, QString::fromStdString(pdf));
    d->PrepararSalida(impresora, DirectoImpresora, kPaginas * kPorPagina);
    int n = 0;
    for (int pg = 0; pg < kPaginas; ++pg) {
        if (pg > 0) {
            int16_t numero = 0;
            d->AddPage(numero);
        }
        for (int i = 0; i < kPorPagina; ++i, ++n)
            d->ImprimirTexto(Texto(n), float(X(i)), float(Y(i)), Fuente(), kTamano);
    }
    impresora->EndDoc();
}

// Numbers by to_chars, or by printf as a plain writer would format them.
bool gConPrintf = false;

template <class T> void Numero(std::string& s, T v)
{
    char b[32];
    if (gConPrintf) {
        const int n = std::is_floating_point_v<T> ? std::snprintf(b, sizeof b, "%.2f", double(v))
                                                  : std::snprintf(b, sizeof b, "%lld", (long long)v);
        s.append(b, size_t(n));
        return;
    }
    const auto r = [&] {
        if constexpr (std::is_floating_point_v<T>)
            return std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 2);
        else
            return std::to_chars(b, b + sizeof b, v);
    }();
    s.append(b, r.ptr);
}

// The floor: the least a PDF of these texts takes. Standard Helvetica, not
// embedded, one deflated stream a page at our writer's level, no measuring,
// numbers by to_chars; PisoPrintf is the same writer formatting them by printf.
void Piso(const std::string& ruta)
{
    constexpr double kAlto = 841.89;
    constexpr double kAscenso = 0.905 * kTamano; // Liberation Sans, as the others place it
    FILE* f = std::fopen(ruta.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot open " + ruta);
    std::vector<char> bufer(1 << 20);
    std::setvbuf(f, bufer.data(), _IOFBF, bufer.size());
    // 1 catalog, 2 page tree, 3 font, then a page and its stream each.
    const int objetos = 4 + 2 * kPaginas;
    std::vector<long> posiciones(objetos, 0);
    long pos = 0;
    const auto poner = [&](std::string_view s) {
        std::fwrite(s.data(), 1, s.size(), f);
        pos += long(s.size());
    };
    char linea[256];
    const auto imprimir = [&](const char* formato, auto... args) {
        poner({linea, size_t(std::snprintf(linea, sizeof linea, formato, args...))});
    };
    const auto objeto = [&](int numero) {
        posiciones[numero] = pos;
        imprimir("%d 0 obj\n", numero);
    };

    poner("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    objeto(3);
    poner("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n");

    z_stream z {};
    deflateInit(&z, 1);
    std::string contenido, comprimido;
    int n = 0;
    for (int pg = 0; pg < kPaginas; ++pg) {
        contenido.clear();
        for (int i = 0; i < kPorPagina; ++i, ++n) {
            // The numbers by to_chars: printf's would weigh more than the rest.
            contenido += "BT /F1 10 Tf ";
            Numero(contenido, X(i) / 20);
            contenido += ' ';
            Numero(contenido, kAlto - Y(i) / 20 - kAscenso);
            contenido += " Td (Row ";
            Numero(contenido, n);
            contenido += " value ";
            Numero(contenido, 7 * n);
            contenido += ") Tj ET\n";
        }
        deflateReset(&z);
        comprimido.resize(deflateBound(&z, uLong(contenido.size())));
        z.next_in = reinterpret_cast<Bytef*>(contenido.data());
        z.avail_in = uInt(contenido.size());
        z.next_out = reinterpret_cast<Bytef*>(comprimido.data());
        z.avail_out = uInt(comprimido.size());
        deflate(&z, Z_FINISH);
        comprimido.resize(z.total_out);

        const int pagina = 4 + 2 * pg;
        objeto(pagina);
        imprimir("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /Font << /F1 3 0 R >> >> "
                 "/Contents %d 0 R >>\nendobj\n",
                 pagina + 1);
        objeto(pagina + 1);
        imprimir("<< /Length %zu /Filter /FlateDecode >>\nstream\n", comprimido.size());
        poner(comprimido);
        poner("\nendstream\nendobj\n");
    }
    deflateEnd(&z);

    objeto(2);
    imprimir("<< /Type /Pages /Count %d /Kids [", kPaginas);
    for (int pg = 0; pg < kPaginas; ++pg)
        imprimir("%d 0 R ", 4 + 2 * pg);
    poner("] >>\nendobj\n");
    objeto(1);
    poner("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");

    const long xref = pos;
    imprimir("xref\n0 %d\n0000000000 65535 f \n", objetos);
    for (int i = 1; i < objetos; ++i)
        imprimir("%010ld 00000 n \n", posiciones[i]);
    imprimir("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%ld\n%%%%EOF\n", objetos, xref);
    if (std::fclose(f) != 0)
        throw std::runtime_error("cannot write " + ruta);
}

// The same floor with its numbers formatted by printf.
void PisoPrintf(const std::string& ruta)
{
    gConPrintf = true;
    Piso(ruta);
}

// Qt alone: the same texts drawn with QPdfWriter.
void QPdfWriterDirecto(const std::string& pdf)
{
    QPdfWriter w(QString::fromStdString(pdf));
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setResolution(1200);
    QPainter p(&w);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(kTamano);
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

// --- running a variant in a child ----------------------------------------------

struct Resultado {
    double segundos = 0;
    double cpu = 0; // user and system seconds of the variant, all its threads

    double mb = 0;
    double picoMb = 0;
};

std::map<std::string, std::vector<Resultado>>& Resultados()
{
    static std::map<std::string, std::vector<Resultado>> r;
    return r;
}

int gArgc = 1;
char** gArgv = nullptr;

const std::string& Carpeta()
{
    static QTemporaryDir dir(QStringLiteral("/tmp/bench_documento-XXXXXX"));
    static const std::string ruta = dir.path().toStdString();
    return ruta;
}

bool LeerTodo(int fd, std::string& s)
{
    char b[512];
    ssize_t n;
    while ((n = read(fd, b, sizeof b)) > 0)
        s.append(b, size_t(n));
    return n == 0;
}

Resultado Medido(double segundos, const std::string& archivo, const rusage& uso)
{
    Resultado r;
    r.segundos = segundos;
    r.mb = archivo.empty() ? 0 : double(QFileInfo(QString::fromStdString(archivo)).size()) / 1e6;
    r.picoMb = double(uso.ru_maxrss) / 1024;
    return r;
}

void Informar(benchmark::State& state, const std::string& nombre, const Resultado& r)
{
    Resultados()[nombre].push_back(r);
    state.counters["MB"] = r.mb;
    state.counters["picoRSS_MB"] = r.picoMb;
    if (r.cpu > 0)
        state.counters["cpu_ms"] = r.cpu * 1e3;
    state.SetItemsProcessed(state.iterations() * kPaginas * kPorPagina);
}

double SegundosDeCpu()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    const auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// The child starts its Qt application, says so with one byte, waits for one
// back, runs the variant and answers "ok" and the processor time it took, or
// the error.
void EnHijo(benchmark::State& state, const std::string& nombre, void (*variante)(const std::string&), bool conPdf)
{
    const std::string archivo = conPdf ? Carpeta() + "/" + nombre + ".pdf" : std::string();
    Resultado r;
    for (auto _ : state) {
        state.PauseTiming();
        int listo[2], ya[2];
        if (pipe(listo) != 0 || pipe(ya) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(listo[0]);
            close(ya[1]);
            std::string respuesta = "ok";
            {
                QGuiApplication app(gArgc, gArgv);
                char c = 1;
                if (write(listo[1], &c, 1) != 1 || read(ya[0], &c, 1) != 1)
                    _exit(1);
                try {
                    const double antes = SegundosDeCpu();
                    variante(archivo);
                    respuesta.append(1, ' ').append(std::to_string(SegundosDeCpu() - antes));
                } catch (const Error& e) {
                    respuesta = e.Mensaje().toStdString();
                } catch (const std::exception& e) {
                    respuesta = e.what();
                }
                // Closed now: the parent's clock stops here, not after our exit.
                if (write(listo[1], respuesta.data(), respuesta.size()) < 0)
                    _exit(1);
                close(listo[1]);
            }
            _exit(0); // nothing of the parent's may run here
        }
        close(listo[1]);
        close(ya[0]);
        char c = 0;
        const bool arranco = pid > 0 && read(listo[0], &c, 1) == 1;
        state.ResumeTiming();
        const auto inicio = std::chrono::steady_clock::now();
        std::string respuesta;
        if (arranco && write(ya[1], &c, 1) == 1)
            LeerTodo(listo[0], respuesta);
        const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        state.PauseTiming();
        close(listo[0]);
        close(ya[1]);
        rusage uso {};
        int estado = 0;
        if (pid > 0)
            wait4(pid, &estado, 0, &uso);
        state.ResumeTiming();
        if (respuesta.rfind("ok ", 0) != 0) {
            state.SkipWithError((nombre + ": " + (respuesta.empty() ? "the child failed" : respuesta)).c_str());
            return;
        }
        r = Medido(segundos, archivo, uso);
        r.cpu = std::stod(respuesta.substr(3));
    }
    Informar(state, nombre, r);
}

// ReportLab, run by Debian's own python3 (a python3 earlier on PATH may not
// have it), with Liberation Sans embedded as the others embed it. The script
// says when it has loaded, and the clock starts when it is told to go.
void ReportLabTTF(benchmark::State& state)
{
    const std::string nombre = "ReportLabTTF";
    const std::string archivo = Carpeta() + "/" + nombre + ".pdf";
    const std::string guion = QOR_BENCH_DIR "/reportlab_textos.py";
    const std::string paginas = std::to_string(kPaginas), porPagina = std::to_string(kPorPagina);
    Resultado r;
    for (auto _ : state) {
        state.PauseTiming();
        int entrada[2], salida[2];
        if (pipe(entrada) != 0 || pipe(salida) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(entrada[0], 0);
            dup2(salida[1], 1);
            close(entrada[0]);
            close(entrada[1]);
            close(salida[0]);
            close(salida[1]);
            execl("/usr/bin/python3", "python3", guion.c_str(), archivo.c_str(), paginas.c_str(), porPagina.c_str(),
                  "--esperar", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(entrada[0]);
        close(salida[1]);
        FILE* de = fdopen(salida[0], "r");
        char linea[64] = {};
        const bool arranco = pid > 0 && std::fgets(linea, sizeof linea, de) != nullptr;
        state.ResumeTiming();
        const auto inicio = std::chrono::steady_clock::now();
        bool hecho = false;
        if (arranco && write(entrada[1], "\n", 1) == 1)
            hecho = std::fgets(linea, sizeof linea, de) != nullptr && std::string(linea) == "hecho\n";
        const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        state.PauseTiming();
        std::fclose(de);
        close(entrada[1]);
        rusage uso {};
        int estado = 0;
        if (pid > 0)
            wait4(pid, &estado, 0, &uso);
        state.ResumeTiming();
        if (!hecho || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
            state.SkipWithError("reportlab failed (python3 with ReportLab at /usr/bin/python3?)");
            return;
        }
        r = Medido(segundos, archivo, uso);
    }
    Informar(state, nombre, r);
}

// --- summary -----------------------------------------------------------------------

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The value of a variant in run r, the median of the runs (r = -1) or the
// least of them (r = -2): on a shared machine the least is the run others
// disturbed least.
bool Valor(const std::string& nombre, int r, double Resultado::*campo, double& valor)
{
    const auto it = Resultados().find(nombre);
    if (it == Resultados().end() || it->second.empty() || r >= int(it->second.size()))
        return false;
    if (r >= 0) {
        valor = it->second[size_t(r)].*campo;
        return true;
    }
    std::vector<double> v;
    for (const auto& x : it->second)
        v.push_back(x.*campo);
    valor = r == -1 ? Mediana(v) : *std::min_element(v.begin(), v.end());
    return true;
}

void Resumen()
{
    size_t corridas = 0;
    for (const auto& [nombre, v] : Resultados())
        corridas = std::max(corridas, v.size());
    if (corridas == 0)
        return;
    // Each run, then the ratios of the medians and of the least times when
    // there are several runs.
    for (int r = 0; r <= int(corridas) + 1; ++r) {
        const int cual = r < int(corridas) ? r : r == int(corridas) ? -1 : -2;
        if (cual < 0 && corridas < 2)
            break;
        std::string linea;
        char b[160];
        double piso = 0, pisoPrintf = 0, rl = 0, qt = 0;
        const bool hayPiso = Valor("Piso", cual, &Resultado::segundos, piso);
        const bool hayPisoPrintf = Valor("PisoPrintf", cual, &Resultado::segundos, pisoPrintf);
        const bool hayRl = Valor("ReportLabTTF", cual, &Resultado::segundos, rl);
        double pisoCpu = 0;
        const bool hayPisoCpu = Valor("Piso", cual, &Resultado::cpu, pisoCpu) && pisoCpu > 0;
        for (const char* nuestro : {"GrabarEImprimirPdf", "ImprimirDirecto"}) {
            double t = 0, cpu = 0;
            if (!Valor(nuestro, cual, &Resultado::segundos, t))
                continue;
            if (hayPiso)
                linea.append(b, size_t(std::snprintf(b, sizeof b, "  %s/Piso %.2fx", nuestro, t / piso)));
            if (hayPisoCpu && Valor(nuestro, cual, &Resultado::cpu, cpu))
                linea.append(b, size_t(std::snprintf(b, sizeof b, " (cpu %.2fx)", cpu / pisoCpu)));
            if (hayPisoPrintf)
                linea.append(b, size_t(std::snprintf(b, sizeof b, "  %s/PisoPrintf %.2fx", nuestro, t / pisoPrintf)));
            if (hayRl)
                linea.append(b, size_t(std::snprintf(b, sizeof b, "  ReportLabTTF/%s %.2fx", nuestro, rl / t)));
        }
        // Where each floor stands to Qt's engine, to compare with a floor measured elsewhere.
        if (Valor("QPdfWriter", cual, &Resultado::segundos, qt)) {
            if (hayPiso)
                linea.append(b, size_t(std::snprintf(b, sizeof b, "  Piso/QPdfWriter %.3f", piso / qt)));
            if (hayPisoPrintf)
                linea.append(b, size_t(std::snprintf(b, sizeof b, "  PisoPrintf/QPdfWriter %.3f", pisoPrintf / qt)));
        }
        double grabar = 0, imprimir = 0;
        if (Valor("Grabar", cual, &Resultado::picoMb, grabar)
            && Valor("GrabarEImprimirPdf", cual, &Resultado::picoMb, imprimir))
            linea.append(b,
                         size_t(std::snprintf(b, sizeof b, "  peak RSS %.1f MB - %.1f MB = %+.1f MB", imprimir, grabar,
                                              imprimir - grabar)));
        if (linea.empty())
            return; // nothing here to compare
        if (r == 0)
            std::printf("\nSummary (targets: ours/floor <= 2.5x, ReportLabTTF/ours >= 4x, peak of "
                        "GrabarEImprimirPdf <= peak of Grabar + 10 MB; cpu: the same ratio in processor time)\n");
        if (cual >= 0)
            std::printf("run %d:%s\n", r + 1, linea.c_str());
        else
            std::printf("%s:%s\n", cual == -1 ? "median" : "least", linea.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    gArgc = 1;
    gArgv = argv;
    benchmark::Initialize(&argc, argv);
    struct Variante {
        const char* nombre;
        void (*funcion)(const std::string&);
        bool conPdf;
    };
    for (const Variante& v :
         {Variante {"Grabar", Grabar, false}, Variante {"GrabarEImprimirPdf", GrabarEImprimirPdf, true},
          Variante {"ImprimirDirecto", ImprimirDirecto, true}, Variante {"Piso", Piso, true},
          Variante {"PisoPrintf", PisoPrintf, true}, Variante {"QPdfWriter", QPdfWriterDirecto, true}})
        benchmark::RegisterBenchmark(v.nombre, [v](benchmark::State& s) { EnHijo(s, v.nombre, v.funcion, v.conPdf); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseRealTime();
    benchmark::RegisterBenchmark("ReportLabTTF", ReportLabTTF)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Resumen();
    return 0;
}
