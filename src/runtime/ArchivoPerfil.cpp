#include "runtime/ArchivoPerfil.h"

#include "runtime/Plegar.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

namespace qor {

namespace {

// Windows-1252 bytes 0x80-0x9F; the rest of the range is Latin-1.
const char16_t kCp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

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

QString QuitarComillas(QString v)
{
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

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

ArchivoPerfil::ArchivoPerfil(const QString& texto)
    : existe_(true)
{
    Seccion* actual = nullptr;
    bool ignorada = false; // a repeated section: the first occurrence wins
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    while (inicio <= n) {
        qsizetype fin = texto.indexOf(u'\n', inicio);
        if (fin < 0)
            fin = n;
        QStringView linea = QStringView(texto).mid(inicio, fin - inicio);
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        const QStringView l = linea.trimmed();
        if (l.startsWith(u'[')) {
            qsizetype cierre = l.indexOf(u']');
            const QString nombre = Plegar(Recortar(l.mid(1, cierre < 0 ? -1 : cierre - 1)));
            auto it = secciones_.find(nombre);
            ignorada = it != secciones_.end();
            actual = ignorada ? nullptr : &*secciones_.insert(nombre, Seccion {});
        } else if (actual && !ignorada) {
            if (!l.isEmpty() && !l.startsWith(u';')) {
                // Blank and comment lines carry nothing: a section of them alone has an empty text.
                actual->texto += l;
                actual->texto += u'\n';
                const qsizetype igual = l.indexOf(u'=');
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

std::shared_ptr<const ArchivoPerfil> ArchivoPerfil::Leer(const QString& ruta)
{
    QFile f(ruta);
    if (ruta.isEmpty() || !f.open(QIODevice::ReadOnly))
        return std::make_shared<const ArchivoPerfil>();
    return std::make_shared<const ArchivoPerfil>(DecodificarTexto(f.readAll()));
}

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
    if (--Estado().profundidad == 0)
        Estado().archivos.clear();
}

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
