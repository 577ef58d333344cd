/*
 * Keeps a current printer for each thread and lists those the system knows. Printer creates it at
 * the first call and returns the same one until setPrinter replaces it; after a null there, the
 * next Printer call chooses again. Both arrange its release at application shutdown.
 */
#include "render/Impresoras.h"

#include "hostlib/ServicioCarpetas.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrinterInfo>
#include <QThread>
#include <atomic>

namespace qor {

namespace {

thread_local std::shared_ptr<LienzoImpresora> gActual;

// The main thread's printer holds fonts and a print engine: let it go with
// the application object, not after it at exit.
void LiberarImpresora()
{
    gActual.reset();
}

void LiberarConLaAplicacion()
{
    static std::atomic<bool> registrada = false;
    auto* app = QCoreApplication::instance();
    // The exchange comes last, so a call from another thread, or before the application exists,
    // leaves the flag unset for a later one. The routine resets only the main thread's pointer.
    if (app && QThread::currentThread() == app->thread() && !registrada.exchange(true))
        qAddPostRoutine(LiberarImpresora);
}

std::shared_ptr<LienzoImpresora> ImpresoraInicial()
{
    QString nombre = QPrinterInfo::defaultPrinterName();
    if (nombre.isEmpty()) {
        const QStringList nombres = QPrinterInfo::availablePrinterNames();
        if (!nombres.isEmpty())
            nombre = nombres.first();
    }
    // The default printer wins, then the first one listed; with neither, output goes to PDF files
    // in a folder beside the program's own files.
    if (!nombre.isEmpty())
        return std::make_shared<LienzoImpresora>(nombre);

    QString programa = hostlib::ServicioCarpetas::Instancia().CarpetaPrograma();
    programa.replace(u'\\', u'/');
    const QString carpeta = QDir(programa).filePath(QStringLiteral("PDF"));
    QDir().mkpath(carpeta);
    return std::make_shared<LienzoImpresora>(LienzoImpresora::SalidaPdf::Carpeta, carpeta);
}

} // namespace

std::vector<InfoImpresora> Printers()
{
    const QString predeterminada = QPrinterInfo::defaultPrinterName();
    std::vector<InfoImpresora> lista;
    // Without a default printer no entry is marked.
    for (const QString& nombre : QPrinterInfo::availablePrinterNames())
        lista.push_back({nombre, !predeterminada.isEmpty() && nombre == predeterminada});
    return lista;
}

std::shared_ptr<LienzoImpresora> Printer()
{
    if (!gActual) {
        gActual = ImpresoraInicial();
        LiberarConLaAplicacion();
    }
    return gActual;
}

void setPrinter(std::shared_ptr<LienzoImpresora> impresora)
{
    gActual = std::move(impresora);
    if (gActual)
        LiberarConLaAplicacion();
}

} // namespace qor
