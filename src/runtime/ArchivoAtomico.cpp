/*
 * Collects output in a file without its final name, then links or renames it into place once the
 * data are written and synced. Crear opens the descriptor, writeData fills a buffer, and
 * Reemplazar and EnlazarNuevo go through Asegurar before they touch the destination. The first
 * write error stays in errno_, makes later writes fail and is raised on confirmation. Descartar
 * brings the object back to its empty state, and the destructor runs it.
 */
#include "runtime/ArchivoAtomico.h"

#include "runtime/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {

namespace {

constexpr size_t kBufer = 256 * 1024;

QByteArray Ruta(const QString& s)
{
    return QFile::encodeName(s);
}

// The system may accept only part of the data, so this loops: if 4 of 10 bytes are taken, p moves
// on by 4 and n becomes 6. An interrupted call is repeated, and a write of 0 bytes becomes EIO
// instead of looping forever.
bool EscribirTodo(int fd, const char* p, size_t n, int& error)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (w == 0) {
            error = EIO;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

[[noreturn]] void NoSePudoGuardar(const QString& que, int e)
{
    Lanzar(ErrRutaArchivo,
           QStringLiteral("Error de acceso a la ruta o el archivo: no se pudo guardar %1 (%2)")
               .arg(que, QString::fromLocal8Bit(std::strerror(e))));
}

// Syncing a file does not cover its folder entry, so the folder is synced as well. This is best
// effort: the file is already in place, and a folder that cannot be opened is skipped.
void SincronizarCarpeta(const QString& carpeta)
{
    const int fd = ::open(Ruta(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

ArchivoAtomico::ArchivoAtomico() = default;

ArchivoAtomico::~ArchivoAtomico()
{
    Descartar();
}

bool ArchivoAtomico::Crear(const QString& carpeta, const QString& base)
{
    Descartar();
    carpeta_ = carpeta.isEmpty() ? QStringLiteral(".") : carpeta;
    base_ = base;
    fd_ = ::open(Ruta(carpeta_).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    // These are the answers of a system without O_TMPFILE. Another error, such as a missing
    // folder, fails at once with errno still set for the caller.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files here: a hidden name that a later run can tell is
        // orphaned. Only then is the folder searched for those (a folder of
        // thousands of pages would pay for every page otherwise).
        BorrarTemporalesHuerfanos();
        // O_EXCL refuses a name that is taken; only that case draws another random name, up to 100
        // times.
        for (int intento = 0; intento < 100 && fd_ < 0; ++intento) {
            const QString nombre = NombreTemporal();
            fd_ = ::open(Ruta(nombre).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                temporal_ = nombre;
            else if (errno != EEXIST)
                break;
        }
    }
    if (fd_ < 0)
        return false;
    errno_ = 0;
    bufer_.clear();
    bufer_.reserve(kBufer);
    QIODevice::open(QIODevice::WriteOnly);
    return true;
}

// For base a.pdf, process 321 and random value 0x1f the name is .a.pdf.321-0000001f.tmp. The
// orphan search relies on this shape, including the padding to 8 digits, so the two must change
// together.
QString ArchivoAtomico::NombreTemporal() const
{
    return QStringLiteral("%1/.%2.%3-%4.tmp")
        .arg(carpeta_, base_)
        .arg(::getpid())
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

void ArchivoAtomico::BorrarTemporalesHuerfanos(const QString& carpeta, const QString& base)
{
    // ".<base>.<pid>-<8 hex digits>.tmp", as NombreTemporal makes them.
    static const QRegularExpression patron(QStringLiteral("^\\.(.+)\\.(\\d{1,10})-[0-9a-f]{8}\\.tmp$"));
    const QDir dir(carpeta.isEmpty() ? QStringLiteral(".") : carpeta);
    const QStringList nombres
        = dir.entryList({base.isEmpty() ? QStringLiteral(".*.tmp") : QStringLiteral(".%1.*.tmp").arg(base)},
                        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& nombre : nombres) {
        const auto m = patron.match(nombre);
        // The wildcard lets through more than the base asked for: with base a it also matches
        // .a.b.12-0000001f.tmp, where the pattern captures a.b and the file is left alone.
        if (!m.hasMatch() || (!base.isEmpty() && m.captured(1) != base))
            continue;
        const qint64 pid = m.captured(2).toLongLong();
        // To kill, 0 or a negative number means a process group, so only positive values that fit
        // a pid go on.
        if (pid <= 0 || pid > INT32_MAX)
            continue;
        // Only files of a process that is gone: another may be writing its own.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(dir.filePath(nombre));
    }
}

// With 200 KiB buffered, a piece of 100 KiB first flushes the buffer and is then stored in it. A
// piece of 300 KiB goes straight to the file after the flush, which keeps the bytes in order.
qint64 ArchivoAtomico::writeData(const char* datos, qint64 n)
{
    if (fd_ < 0 || errno_ != 0)
        return -1;
    if (bufer_.size() + static_cast<size_t>(n) > kBufer) {
        if (!Vaciar())
            return -1;
        if (static_cast<size_t>(n) >= kBufer) {
            if (!EscribirTodo(fd_, datos, static_cast<size_t>(n), errno_))
                return -1;
            return n;
        }
    }
    bufer_.insert(bufer_.end(), datos, datos + n);
    return n;
}

// The buffer is emptied even when the write fails; errno_ then blocks further output.
bool ArchivoAtomico::Vaciar()
{
    if (fd_ < 0 || errno_ != 0)
        return false;
    if (!bufer_.empty()) {
        const bool ok = EscribirTodo(fd_, bufer_.data(), bufer_.size(), errno_);
        bufer_.clear();
        return ok;
    }
    return true;
}

void ArchivoAtomico::close()
{
    // The result is not lost: a failure stays in errno_ and Asegurar raises it.
    Vaciar();
    QIODevice::close();
}

void ArchivoAtomico::LanzarFallo(const QString& que) const
{
    const int e = errno_ != 0 ? errno_ : EIO;
    if (e == ENOSPC || e == EDQUOT)
        Lanzar(ErrDiscoLleno, QStringLiteral("Disco lleno: no se pudo escribir %1").arg(que));
    Lanzar(ErrES,
           QStringLiteral("Error de E/S de dispositivo: no se pudo escribir %1 (%2)")
               .arg(que, QString::fromLocal8Bit(std::strerror(e))));
}

// Flushes and syncs before a link or rename, and throws if anything failed, so the destination is
// still untouched then. EINVAL and EROFS only say that this file cannot be synced and do not count
// as failures.
void ArchivoAtomico::Asegurar(const QString& que)
{
    if (fd_ < 0)
        Lanzar(ErrES, QStringLiteral("Error de E/S de dispositivo: no hay nada escrito para %1").arg(que));
    // Some file systems report a full disk only when the data reach it.
    if (Vaciar() && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        errno_ = errno;
    if (Fallo()) {
        // Descartar resets errno_, which LanzarFallo reads, so the number is put back afterwards.
        const int e = errno_;
        Descartar();
        errno_ = e;
        LanzarFallo(que);
    }
}

// On false, errno tells the callers whether the name was taken (EEXIST) or something else failed.
// A link does not replace an existing file, which is what EnlazarNuevo relies on.
bool ArchivoAtomico::Enlazar(const QString& destino)
{
    if (!temporal_.isEmpty()) {
        if (::link(Ruta(temporal_).constData(), Ruta(destino).constData()) != 0)
            return false;
        ::unlink(Ruta(temporal_).constData());
        temporal_.clear();
        return true;
    }
    const QByteArray proc = QByteArray("/proc/self/fd/") + QByteArray::number(fd_);
    if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, Ruta(destino).constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != ENOENT)
        return false;
    // Without /proc: only with the right to open files by descriptor.
    return ::linkat(fd_, "", AT_FDCWD, Ruta(destino).constData(), AT_EMPTY_PATH) == 0;
}

void ArchivoAtomico::Reemplazar(const QString& destino, const QString& que)
{
    Asegurar(que);
    QString nombre = temporal_;
    if (nombre.isEmpty()) {
        // An unnamed file cannot replace one that is there: it gets a passing
        // name first, and the rename puts it in place at once.
        for (int intento = 0; intento < 100 && nombre.isEmpty(); ++intento) {
            const QString candidato = NombreTemporal();
            if (Enlazar(candidato))
                nombre = candidato;
            else if (errno != EEXIST)
                break;
        }
    }
    if (nombre.isEmpty() || ::rename(Ruta(nombre).constData(), Ruta(destino).constData()) != 0) {
        // Saved before the clean-up calls, which can change errno.
        const int e = errno;
        if (!nombre.isEmpty())
            ::unlink(Ruta(nombre).constData());
        temporal_.clear();
        Descartar();
        NoSePudoGuardar(que, e);
    }
    // The rename used up this name, so Descartar must not try to unlink it.
    temporal_.clear();
    Descartar();
    SincronizarCarpeta(QFileInfo(destino).absolutePath());
}

bool ArchivoAtomico::EnlazarNuevo(const QString& destino, const QString& que)
{
    Asegurar(que);
    if (!Enlazar(destino)) {
        // Nothing is discarded here: the descriptor stays open and the caller can try another
        // name.
        if (errno == EEXIST)
            return false;
        const int e = errno;
        Descartar();
        NoSePudoGuardar(que, e);
    }
    Descartar();
    SincronizarCarpeta(QFileInfo(destino).absolutePath());
    return true;
}

// Flushes first so that the buffered tail is read too. pread leaves the file position alone, so
// later writes still go to the end of the data.
void ArchivoAtomico::Releer(const std::function<bool(const char*, qint64)>& pieza, const QString& que)
{
    if (!Vaciar())
        LanzarFallo(que);
    std::vector<char> b(kBufer);
    off_t desde = 0;
    for (;;) {
        const ssize_t r = ::pread(fd_, b.data(), b.size(), desde);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            errno_ = errno;
            LanzarFallo(que);
        }
        if (r == 0 || !pieza(b.data(), r))
            return;
        desde += r;
    }
}

void ArchivoAtomico::Descartar()
{
    // The base class close, because the override would write out data that are about to be
    // dropped.
    if (isOpen())
        QIODevice::close();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporal_.isEmpty()) {
        ::unlink(Ruta(temporal_).constData());
        temporal_.clear();
    }
    bufer_.clear();
    errno_ = 0;
}

} // namespace qor
