#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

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
