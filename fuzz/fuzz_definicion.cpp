// A definition file from outside: both loaders must either fill the report or
// stop with a qor::Error. Anything else (a crash, a leak, another exception)
// is a bug.
#include "definitions/cReportes.h"
#include "runtime/AjustesHost.h"
#include "runtime/Error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kClave = QStringLiteral("fuzz");

// One folder per process; every run rewrites the same file in it. In memory
// when the system offers it: truncating a file on disk thousands of times a
// second costs more than the load itself.
QString Base()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QStringLiteral("/qor-fuzz-XXXXXX");
}

const QString& Carpeta()
{
    static QTemporaryDir dir(Base());
    if (!dir.isValid())
        std::abort();
    static const QString ruta = dir.path();
    return ruta;
}

void Escribir(const QString& ruta, const uint8_t* data, size_t size)
{
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    if (f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    qor::Ajustes().ModoDepuracion = false; // errors must still surface from the loaders

    qor::cReportes registro;
    registro.RutaRpt = Carpeta();
    const QString ruta = registro.RutaArchivo(kClave);
    Escribir(ruta, data, size);

    {
        qor::cReporte r;
        bool cargado = false;
        try {
            registro.CargarRpt(kClave, r);
            cargado = true;
        } catch (const qor::Error&) {
        }
        // A finished key-by-key load always has its fonts and every section it announced.
        if (cargado && (r.Fuentes()->Count() < 1 || r.Secciones()->Count() != r.CantSecciones))
            std::abort();
    }
    {
        qor::cReporte r;
        bool cargado = false;
        try {
            registro.Cargar(ruta, r);
            cargado = true;
        } catch (const qor::Error&) {
        }
        if (cargado && (r.Fuentes()->Count() < 1 || r.Secciones()->Count() > r.CantSecciones))
            std::abort();
    }
    return 0;
}
