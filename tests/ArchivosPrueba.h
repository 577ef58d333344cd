#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qor::prueba {

// A private folder for the files one test writes.
class Carpeta {
public:
    QString Ruta() const { return dir_.path(); }
    QString Archivo(const QString& nombre) const { return dir_.filePath(nombre); }

    // Writes raw bytes (tests pick the encoding) and returns the path.
    QString Escribir(const QString& nombre, const QByteArray& bytes) const
    {
        const QString ruta = Archivo(nombre);
        QFile f(ruta);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return ruta;
    }
    QString Escribir(const QString& nombre, const char* utf8) const { return Escribir(nombre, QByteArray(utf8)); }

    // Things a path may name besides a regular file; each returns the path.
    QString Tuberia(const QString& nombre) const
    {
        const QString ruta = Archivo(nombre);
        ::mkfifo(QFile::encodeName(ruta).constData(), 0600);
        return ruta;
    }
    QString Enlace(const QString& nombre, const QString& destino) const
    {
        const QString ruta = Archivo(nombre);
        QFile::link(destino, ruta);
        return ruta;
    }
    QString Subcarpeta(const QString& nombre) const
    {
        QDir(Ruta()).mkdir(nombre);
        return Archivo(nombre);
    }
    QString Socket(const QString& nombre) const
    {
        const QString ruta = Archivo(nombre);
        sockaddr_un dir {};
        dir.sun_family = AF_UNIX;
        const QByteArray nativa = QFile::encodeName(ruta);
        if (static_cast<size_t>(nativa.size()) < sizeof(dir.sun_path)) {
            std::copy(nativa.begin(), nativa.end(), dir.sun_path);
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // The socket file outlives the descriptor.
            ::bind(s, reinterpret_cast<const sockaddr*>(&dir), sizeof(dir));
            ::close(s);
        }
        return ruta;
    }
    // A file of `tamano` zero bytes that takes no disk space.
    QString Disperso(const QString& nombre, qint64 tamano) const
    {
        const QString ruta = Archivo(nombre);
        QFile f(ruta);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.resize(tamano);
        return ruta;
    }

private:
    QTemporaryDir dir_;
};

// Sets the default locale for one test and puts the previous one back.
class ConLocale {
public:
    explicit ConLocale(const QLocale& l)
        : anterior_(QLocale())
    {
        QLocale::setDefault(l);
    }
    ~ConLocale() { QLocale::setDefault(anterior_); }

private:
    QLocale anterior_;
};

} // namespace qor::prueba
