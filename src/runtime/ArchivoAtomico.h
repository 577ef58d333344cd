#pragma once

#include <QIODevice>
#include <QString>
#include <functional>
#include <vector>

namespace qor {

// An output file that appears under its name only once it is complete.
//
// The data go to an unnamed file in the destination's folder (O_TMPFILE), so
// a process killed half-way leaves nothing behind; it is linked into place
// when the writer confirms it. Where the file system has no unnamed files, a
// hidden temporary name stands in, and those a dead process left are removed
// by the next file written to the same destination.
//
// Every write is checked: the first failure is kept (Qt's writers do not
// report theirs), and confirming a file that failed raises the error instead
// of putting a truncated file over a good one.
class ArchivoAtomico : public QIODevice {
public:
    ArchivoAtomico();
    // Discards whatever was not confirmed.
    ~ArchivoAtomico() override;
    ArchivoAtomico(const ArchivoAtomico&) = delete;
    ArchivoAtomico& operator=(const ArchivoAtomico&) = delete;

    // Starts a file for the given folder; `base` names the temporary that
    // stands in where unnamed files are not supported. False (with errno set)
    // when the folder cannot take a file.
    //
    // The one moment a named file can be left behind is between the link and
    // the rename of Reemplazar; it has the stand-in's name and is removed
    // like one.
    bool Crear(const QString& carpeta, const QString& base);

    // Whether a write has failed, and the system's error number.
    bool Fallo() const { return errno_ != 0; }
    int ErrorSistema() const { return errno_; }
    // Raises the failed write as a run-time error: 61 for a full disk or
    // quota, else the device I/O error 57; `que` names what was written.
    [[noreturn]] void LanzarFallo(const QString& que) const;

    // Puts the complete file in place of `destino`, replacing any file of
    // that name at once (readers see the old file or the new one).
    void Reemplazar(const QString& destino, const QString& que);
    // Puts the complete file under `destino` unless a file of that name is
    // there; false then, and the data stay for another name.
    bool EnlazarNuevo(const QString& destino, const QString& que);
    // Reads the complete data back in pieces; `pieza` returns false to stop.
    void Releer(const std::function<bool(const char*, qint64)>& pieza, const QString& que);
    // Drops the data.
    void Descartar();

    // Removes the stand-ins that a process that is gone left in the folder,
    // for one base name or, with none, for all (once before writing many
    // files: a search of the folder per file would grow with the folder).
    static void BorrarTemporalesHuerfanos(const QString& carpeta, const QString& base = {});

    bool isSequential() const override { return true; }
    // Closing only flushes: the data stay until confirmed or discarded.
    void close() override;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* datos, qint64 n) override;

private:
    bool Vaciar();
    void Asegurar(const QString& que);
    bool Enlazar(const QString& destino);
    QString NombreTemporal() const;
    void BorrarTemporalesHuerfanos() const { BorrarTemporalesHuerfanos(carpeta_, base_); }

    int fd_ = -1;
    int errno_ = 0;
    QString carpeta_;
    QString base_;
    QString temporal_; // the stand-in name, when the file has one
    std::vector<char> bufer_;
};

} // namespace qor
