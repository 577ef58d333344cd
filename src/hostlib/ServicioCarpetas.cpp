/*
 * Keeps one program folder for the process behind a mutex, and tests or creates folders on disk
 * without touching that shared state.
 */
#include "hostlib/ServicioCarpetas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace qor::hostlib {

namespace {
std::mutex gMutex;
QString gCarpeta;
// Kept apart from gCarpeta so that an empty folder, once set, still counts as set.
bool gFijada = false;

// Paths from hosts may use either separator.
QString Normalizar(const QString& ruta)
{
    QString r = ruta;
    r.replace(u'\\', u'/');
    return r;
}
} // namespace

ServicioCarpetas& ServicioCarpetas::Instancia()
{
    static ServicioCarpetas servicio;
    return servicio;
}

QString ServicioCarpetas::CarpetaPrograma() const
{
    std::lock_guard lock(gMutex);
    if (!gFijada)
        return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return gCarpeta;
}

void ServicioCarpetas::setCarpetaPrograma(const QString& carpeta)
{
    std::lock_guard lock(gMutex);
    gCarpeta = carpeta;
    gFijada = true;
}

int ServicioCarpetas::ProbarCarpeta(const QString& ruta, int, int, const QString& tipo) const
{
    // The type matches in any case, so "folder" passes too.
    if (tipo.compare(u"FOLDER", Qt::CaseInsensitive) != 0 || ruta.isEmpty())
        return 0;
    return QFileInfo(Normalizar(ruta)).isDir() ? -1 : 0;
}

void ServicioCarpetas::CrearCarpeta(const QString& ruta, int16_t& resultado) const
{
    // mkpath also succeeds when the folder already exists, so repeating a call still gives -1.
    resultado = (!ruta.isEmpty() && QDir().mkpath(Normalizar(ruta))) ? -1 : 0;
}

} // namespace qor::hostlib
