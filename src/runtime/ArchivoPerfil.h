#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace qor {

// Decodes an 8-bit definition text: UTF-8 when the bytes are valid UTF-8,
// Windows-1252 otherwise (files written by older tools).
QString DecodificarTexto(const QByteArray& bytes);

// A value as the profile functions hand it over: at most 255 characters.
QString CortarValor(QString valor);

// The largest file read whole: far above any real definition, and a bound on
// what a wrong path can cost.
inline constexpr qint64 kTamanoMaximoArchivo = 16 * 1024 * 1024;

// Error 75 naming the file when `ruta` exists but is not a regular file (a
// folder, a device, a FIFO, a socket) or is larger than kTamanoMaximoArchivo.
// Looks without opening: opening a FIFO waits for a writer.
void ComprobarArchivo(const QString& ruta);

// The bytes of a file from outside, or nothing when it does not exist or may
// not be opened. What ComprobarArchivo refuses is error 75, a failing read
// error 57.
std::optional<QByteArray> LeerArchivo(const QString& ruta);

// An INI text parsed once, answering lookups the way the platform's profile
// functions do: section and key names without regard to letter case, the
// first occurrence wins, blanks around names and values trimmed, one pair of
// surrounding quotes removed, ";" lines are comments, values cut at 255
// characters.
class ArchivoPerfil {
public:
    static constexpr qsizetype kLargoMaximo = 255;

    ArchivoPerfil() = default;
    explicit ArchivoPerfil(const QString& texto);

    // The keys of one section's text (the lines below its header).
    static ArchivoPerfil DesdeSeccion(const QString& textoSeccion);
    std::optional<QString> Valor(const QString& clave) const { return Valor(QString(), clave); }

    // Reads and parses a file; a missing or unreadable file gives an empty
    // profile, one LeerArchivo refuses its error.
    static std::shared_ptr<const ArchivoPerfil> Leer(const QString& ruta);

    // The value of a key, or nothing when the section or key is missing.
    std::optional<QString> Valor(const QString& seccion, const QString& clave) const;

    // The text of a section: its lines up to the next header, without blank
    // and comment lines; nothing when the section is missing.
    std::optional<QString> TextoSeccion(const QString& seccion) const;

    bool Existe() const { return existe_; }

private:
    struct Seccion {
        QHash<QString, QString> claves; // folded key -> value
        QString texto;
    };
    QHash<QString, Seccion> secciones_; // folded section name -> section
    bool existe_ = false;
};

// While one of these lives on a thread, profile files read on that thread are
// parsed once and kept; a load opens one so that a file is parsed once per
// load, not once per key. Scopes nest; the outermost one owns the cache.
class CachePerfiles {
public:
    CachePerfiles();
    ~CachePerfiles();
    CachePerfiles(const CachePerfiles&) = delete;
    CachePerfiles& operator=(const CachePerfiles&) = delete;

    // The parsed file, from the active cache when there is one.
    static std::shared_ptr<const ArchivoPerfil> Obtener(const QString& ruta);
};

// GetPrivateProfileString over a parsed file: the value, or the default when
// the key is missing, cut to 255 characters.
QString LeerPerfil(const QString& ruta, const QString& seccion, const QString& clave, const QString& porDefecto);

} // namespace qor
