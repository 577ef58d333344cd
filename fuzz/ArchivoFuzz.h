#pragma once

// Where a fuzz target writes the definition file it is handed: one folder
// per process, the same file rewritten by every run. In memory when the
// system offers it: truncating a file on disk thousands of times a second
// costs more than the load itself.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace qor::fuzz {

inline const QString& Carpeta()
{
    static QTemporaryDir dir([] {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
        return base + QStringLiteral("/qor-fuzz-XXXXXX");
    }());
    if (!dir.isValid())
        std::abort();
    static const QString ruta = dir.path();
    return ruta;
}

inline void Escribir(const QString& ruta, const uint8_t* data, size_t size)
{
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    if (f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
}

} // namespace qor::fuzz
