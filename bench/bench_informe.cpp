// The sample sales report (examples/reports/ventas_ciudad.ini) as a user runs
// it: qorreport render to PDF, next to a ReportLab script that lays out the
// same rows the same way, each a separate program timed from start to exit
// with its peak memory. Then ours over 10 and 50 times the lines, to see that
// the time per line stays flat and memory grows only with the pages.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kDemo = 20000; // lines in examples/demo.db
constexpr int kSalidaReportLab = 3; // reportlab_ventas.py without ReportLab

struct Corrida {
    std::string error; // empty when the program ran and wrote its PDF
    double segundos = 0;
    double picoMB = 0;
    int paginas = 0;
};

// What the summary at the end compares, by program and line count.
std::map<std::pair<std::string, int>, Corrida>& Medidas()
{
    static std::map<std::pair<std::string, int>, Corrida> m;
    return m;
}

const fs::path& Carpeta()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("qor_bench_informe_" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string Leer(const fs::path& p)
{
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Both programs end with "OUT.pdf: N páginas" on standard output.
int Paginas(const std::string& salida)
{
    const auto fin = salida.rfind(" páginas");
    if (fin == std::string::npos)
        return 0;
    auto ini = fin;
    while (ini > 0 && salida[ini - 1] >= '0' && salida[ini - 1] <= '9')
        --ini;
    return ini == fin ? 0 : std::atoi(salida.c_str() + ini);
}

// Runs a program to its end; wait4 gives its own peak resident set.
Corrida Ejecutar(const std::vector<std::string>& args, const fs::path& pdf)
{
    Corrida c;
    const fs::path registro = Carpeta() / "salida.txt";
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, STDOUT_FILENO, registro.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&acciones, STDOUT_FILENO, STDERR_FILENO);
    fs::remove(pdf);

    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int e = posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    if (e != 0) {
        c.error = args[0] + ": " + std::strerror(e);
        return c;
    }
    int estado = 0;
    rusage uso {};
    while (wait4(pid, &estado, 0, &uso) < 0 && errno == EINTR) { }
    c.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    c.picoMB = static_cast<double>(uso.ru_maxrss) / 1024.0; // kilobytes on Linux

    std::string salida = Leer(registro);
    while (!salida.empty() && (salida.back() == '\n' || salida.back() == ' '))
        salida.pop_back();
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
        c.error = args[0] + " terminó con " + std::to_string(WIFEXITED(estado) ? WEXITSTATUS(estado) : -1) + ": "
            + salida.substr(salida.size() > 400 ? salida.size() - 400 : 0);
        if (WIFEXITED(estado) && WEXITSTATUS(estado) == kSalidaReportLab)
            c.error = "sin ReportLab: " + salida;
    } else if (!fs::exists(pdf)) {
        c.error = pdf.string() + " no se escribió";
    } else if ((c.paginas = Paginas(salida)) <= 0) {
        c.error = "sin número de páginas en: " + salida;
    }
    fs::remove(pdf); // the million-line PDF is large
    return c;
}

std::string Base(int lineas)
{
    return lineas == kDemo ? std::string(QOR_DEMO_DB)
                           : std::string(QOR_VENTAS_DIR) + "/ventas_" + std::to_string(lineas) + ".db";
}

void Informar(benchmark::State& state, const std::string& programa, const std::vector<std::string>& args,
              const fs::path& pdf)
{
    const int lineas = static_cast<int>(state.range(0));
    if (!fs::exists(Base(lineas))) {
        state.SkipWithError(("no está la base " + Base(lineas)).c_str());
        return;
    }
    Corrida c;
    for (auto _ : state) {
        c = Ejecutar(args, pdf);
        if (!c.error.empty()) {
            state.SkipWithError(c.error.c_str());
            return;
        }
        state.SetIterationTime(c.segundos);
    }
    state.counters["paginas"] = c.paginas;
    state.counters["pico_MB"] = c.picoMB;
    state.counters["registros_s"] = lineas / c.segundos;
    state.counters["ns_registro"] = c.segundos * 1e9 / lineas;
    Medidas()[{programa, lineas}] = c;
}

void BM_Qorreport(benchmark::State& state)
{
    const fs::path pdf = Carpeta() / "qorreport.pdf";
    Informar(state, "qorreport",
             {QOR_QORREPORT, "render", "ventas_ciudad", "--reports", QOR_INFORMES, "--db",
              "sqlite:" + Base(static_cast<int>(state.range(0))), "--date", "2026-12-22", "--pdf", pdf.string()},
             pdf);
}
BENCHMARK(BM_Qorreport)
    ->Arg(kDemo)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

void BM_ReportLab(benchmark::State& state)
{
    if (std::string(QOR_PYTHON).empty()) {
        state.SkipWithError("sin python3");
        return;
    }
    const fs::path pdf = Carpeta() / "reportlab.pdf";
    Informar(state, "reportlab", {QOR_PYTHON, QOR_VENTAS_PY, Base(static_cast<int>(state.range(0))), pdf.string()},
             pdf);
}
BENCHMARK(BM_ReportLab)->Arg(kDemo)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void Resumen()
{
    const auto& m = Medidas();
    const auto ours = m.find({"qorreport", kDemo});
    const auto rl = m.find({"reportlab", kDemo});
    if (ours != m.end() && rl != m.end())
        std::printf("\nReportLab / qorreport, %d lines: %.2f (%.2f s against %.2f s; peak %.0f MB against %.0f MB)\n",
                    kDemo, rl->second.segundos / ours->second.segundos, rl->second.segundos, ours->second.segundos,
                    rl->second.picoMB, ours->second.picoMB);
    // Memory a page once the program's own footprint is paid.
    const auto grande = m.find({"qorreport", 1000000});
    if (ours != m.end() && grande != m.end() && grande->second.paginas > ours->second.paginas)
        std::printf("qorreport, %d to 1000000 lines: %.1f KB more peak memory a page, %.0f ns a line\n", kDemo,
                    (grande->second.picoMB - ours->second.picoMB) * 1024.0
                        / (grande->second.paginas - ours->second.paginas),
                    grande->second.segundos * 1e9 / 1000000);
}

} // namespace

int main(int argc, char** argv)
{
    // qorreport needs no display to write a PDF.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Resumen();
    std::error_code ec;
    fs::remove_all(Carpeta(), ec);
    return 0;
}
