/*
 * Parses INI-style text into sections of keys and looks values up by names passed through Plegar.
 * A lookup goes from LeerPerfil through CachePerfiles::Obtener to ArchivoPerfil::Leer, which
 * loads, decodes and parses the file. While a CachePerfiles object lives on a thread, parsed files
 * stay in that thread's cache; otherwise each lookup reads the file again. A file that is absent
 * or cannot be opened reads as an empty profile, but one that is too large or not a regular file
 * raises an error.
 */
#include "runtime/ArchivoPerfil.h"

#include "runtime/Error.h"
#include "runtime/Plegar.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {

namespace {

// Windows-1252 bytes 0x80-0x9F; the rest of the range is Latin-1.
const char16_t kCp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// One byte gives one UTF-16 unit, so the length is known beforehand. Byte 0x80 becomes U+20AC from
// the table; 0xE9 lies outside its range and stays U+00E9.
QString DesdeCp1252(const QByteArray& bytes)
{
    QString r(bytes.size(), Qt::Uninitialized);
    QChar* out = r.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252[b - 0x80]) : QChar(b);
    }
    return r;
}

// Blanks as the profile functions strip them.
QString Recortar(QStringView s)
{
    return s.trimmed().toString();
}

// Removes one pair, and only if both ends are the same quote: 'a' gives a, but 'a" stays whole.
// The size check keeps a lone quote from matching itself.
QString QuitarComillas(QString v)
{
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

[[noreturn]] void Rechazar(const QString& ruta, int numero, const QString& motivo)
{
    Error e(numero, QStringLiteral("%1: %2 %3").arg(DescripcionError(numero), ruta, motivo));
    e.Archivo = ruta;
    throw e;
}

QString Clase(mode_t modo)
{
    if (S_ISDIR(modo))
        return QStringLiteral("una carpeta");
    if (S_ISFIFO(modo))
        return QStringLiteral("una tubería con nombre");
    if (S_ISSOCK(modo))
        return QStringLiteral("un socket");
    if (S_ISCHR(modo) || S_ISBLK(modo))
        return QStringLiteral("un dispositivo");
    return QStringLiteral("algo especial");
}

[[noreturn]] void RechazarTamano(const QString& ruta)
{
    Rechazar(
        ruta, ErrRutaArchivo,
        QStringLiteral("mide más de 16 MB (%1 bytes), el máximo de un archivo que se lee").arg(kTamanoMaximoArchivo));
}

void Comprobar(const QString& ruta, const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        Rechazar(ruta, ErrRutaArchivo, QStringLiteral("es %1, no un archivo").arg(Clase(st.st_mode)));
    if (st.st_size > kTamanoMaximoArchivo)
        RechazarTamano(ruta);
}

struct Descriptor {
    int fd;
    // Closes the file on the throws of LeerArchivo as well.
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// profundidad counts the thread's live CachePerfiles objects, and archivos is filled only while it
// is above 0.
struct EstadoCache {
    QHash<QString, std::shared_ptr<const ArchivoPerfil>> archivos;
    int profundidad = 0;
};

EstadoCache& Estado()
{
    thread_local EstadoCache estado;
    return estado;
}

} // namespace

QString CortarValor(QString v)
{
    if (v.size() > ArchivoPerfil::kLargoMaximo) {
        qsizetype n = ArchivoPerfil::kLargoMaximo;
        // Never split a surrogate pair.
        if (v[n - 1].isHighSurrogate())
            --n;
        v.truncate(n);
    }
    return v;
}

// One invalid UTF-8 sequence sends the whole text to Windows-1252, so the two are not mixed in one
// file. The byte order mark goes first, so that neither decoder can turn it into text.
QString DecodificarTexto(const QByteArray& bytes)
{
    QByteArray datos = bytes;
    if (datos.startsWith("\xEF\xBB\xBF"))
        datos.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString texto = utf8.decode(datos);
    if (!utf8.hasError())
        return texto;
    return DesdeCp1252(datos);
}

// Lines before the first header are dropped, as there is no section to hold them. For the lines
// [A], k=1 and k=2, the key k keeps 1, while the section's text holds both of its lines.
ArchivoPerfil::ArchivoPerfil(const QString& texto)
    : existe_(true)
{
    Seccion* actual = nullptr;
    bool ignorada = false; // a repeated section: the first occurrence wins
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    // inicio equals n for an empty text or after a final newline. That pass sees one empty line,
    // which adds nothing, and ends at the fin == n test.
    while (inicio <= n) {
        qsizetype fin = texto.indexOf(u'\n', inicio);
        if (fin < 0)
            fin = n;
        QStringView linea = QStringView(texto).mid(inicio, fin - inicio);
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        const QStringView l = linea.trimmed();
        if (l.startsWith(u'[')) {
            // In [ab] the bracket is at 3, so 2 characters are taken. Without a closing bracket
            // the rest of the line is the name.
            qsizetype cierre = l.indexOf(u']');
            const QString nombre = Plegar(Recortar(l.mid(1, cierre < 0 ? -1 : cierre - 1)));
            auto it = secciones_.find(nombre);
            ignorada = it != secciones_.end();
            // The pointer refers into secciones_ and is replaced at every header, so none obtained
            // before an insertion is used after it.
            actual = ignorada ? nullptr : &*secciones_.insert(nombre, Seccion {});
        } else if (actual && !ignorada) {
            if (!l.isEmpty() && !l.startsWith(u';')) {
                // Blank and comment lines carry nothing: a section of them alone has an empty text.
                actual->texto += l;
                actual->texto += u'\n';
                const qsizetype igual = l.indexOf(u'=');
                // Leaves out lines with no equals sign or with nothing before it. The value starts
                // after the first one, so a=b=c stores b=c under a.
                if (igual > 0) {
                    const QString clave = Plegar(Recortar(l.left(igual)));
                    if (!clave.isEmpty() && !actual->claves.contains(clave))
                        actual->claves.insert(clave, QuitarComillas(Recortar(l.mid(igual + 1))));
                }
            }
        }
        if (fin == n)
            break;
        inicio = fin + 1;
    }
}

ArchivoPerfil ArchivoPerfil::DesdeSeccion(const QString& textoSeccion)
{
    // A section body parses like a file holding one unnamed section.
    return ArchivoPerfil(QStringLiteral("[]\n") + textoSeccion);
}

// Throws only for something that exists and is not a regular file within the size limit; an empty
// path or a failed stat passes silently.
void ComprobarArchivo(const QString& ruta)
{
    struct stat st { };
    if (!ruta.isEmpty() && ::stat(QFile::encodeName(ruta).constData(), &st) == 0)
        Comprobar(ruta, st);
}

// An empty result means the file is absent or could not be opened; a failure once it is open
// throws instead.
std::optional<QByteArray> LeerArchivo(const QString& ruta)
{
    if (ruta.isEmpty())
        return std::nullopt;
    const QByteArray nativa = QFile::encodeName(ruta);
    struct stat st { };
    if (::stat(nativa.constData(), &st) != 0)
        return std::nullopt;
    Comprobar(ruta, st);
    // Non-blocking and checked again on the open file: the path may have
    // been replaced by a FIFO or a larger file since the look above.
    const Descriptor d {::open(nativa.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (d.fd < 0)
        return std::nullopt;
    if (::fstat(d.fd, &st) != 0)
        Rechazar(ruta, ErrES, QStringLiteral("no se pudo leer"));
    Comprobar(ruta, st);

    // Up to one byte past the limit, to notice a file that grows meanwhile.
    QByteArray datos(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
    qsizetype leidos = 0;
    for (;;) {
        // Reading into a full buffer would ask for 0 bytes and look like the end of the file, so
        // it grows first: after 100 bytes it becomes 65636. The size is capped at one past the
        // limit, and filling that proves the file too large.
        if (leidos == datos.size()) {
            if (leidos > kTamanoMaximoArchivo)
                RechazarTamano(ruta);
            datos.resize(std::min<qsizetype>(leidos + 65536, kTamanoMaximoArchivo + 1));
        }
        const ssize_t n = ::read(d.fd, datos.data() + leidos, static_cast<size_t>(datos.size() - leidos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Rechazar(ruta, ErrES, QStringLiteral("no se pudo leer"));
        if (n == 0)
            break;
        leidos += n;
    }
    datos.truncate(leidos);
    return datos;
}

std::shared_ptr<const ArchivoPerfil> ArchivoPerfil::Leer(const QString& ruta)
{
    return ComoError([&] {
        const auto bytes = LeerArchivo(ruta);
        if (!bytes)
            return std::make_shared<const ArchivoPerfil>();
        return std::make_shared<const ArchivoPerfil>(DecodificarTexto(*bytes));
    });
}

// A missing section or key gives nullopt, while a line such as k= gives an empty string, so
// callers can tell them apart.
std::optional<QString> ArchivoPerfil::Valor(const QString& seccion, const QString& clave) const
{
    auto s = secciones_.constFind(Plegar(seccion.trimmed()));
    if (s == secciones_.constEnd())
        return std::nullopt;
    auto k = s->claves.constFind(Plegar(clave.trimmed()));
    if (k == s->claves.constEnd())
        return std::nullopt;
    return *k;
}

std::optional<QString> ArchivoPerfil::TextoSeccion(const QString& seccion) const
{
    auto s = secciones_.constFind(Plegar(seccion.trimmed()));
    if (s == secciones_.constEnd())
        return std::nullopt;
    return s->texto;
}

CachePerfiles::CachePerfiles()
{
    ++Estado().profundidad;
}

CachePerfiles::~CachePerfiles()
{
    // Nested objects share one cache, and only the last to go clears it. Files changed in the
    // meantime are read anew after that.
    if (--Estado().profundidad == 0)
        Estado().archivos.clear();
}

// The path as given is the key, so two spellings of one file are read separately. The shared
// pointer keeps a result usable after the cache is cleared, and a read that throws stores nothing.
std::shared_ptr<const ArchivoPerfil> CachePerfiles::Obtener(const QString& ruta)
{
    EstadoCache& e = Estado();
    if (e.profundidad == 0)
        return ArchivoPerfil::Leer(ruta);
    auto it = e.archivos.constFind(ruta);
    if (it != e.archivos.constEnd())
        return *it;
    auto a = ArchivoPerfil::Leer(ruta);
    e.archivos.insert(ruta, a);
    return a;
}

// A key that is present but empty returns its empty value, not the default.
QString LeerPerfil(const QString& ruta, const QString& seccion, const QString& clave, const QString& porDefecto)
{
    const auto archivo = CachePerfiles::Obtener(ruta);
    if (auto v = archivo->Valor(seccion, clave))
        return CortarValor(*v);
    // The profile functions drop trailing blanks of the default.
    QString d = porDefecto;
    while (!d.isEmpty() && d.back().isSpace())
        d.chop(1);
    return CortarValor(d);
}

} // namespace qor
