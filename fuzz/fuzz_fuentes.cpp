// A font definition from outside ("ID; face; style; type"): filed under its
// ID, refused a second time, found by ID and position, and a missing key
// falls back to "F1" or fails with a qor::Error.
#include "definitions/Fuentes.h"
#include "runtime/ArchivoPerfil.h"
#include "runtime/Error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString def
        = qor::DecodificarTexto(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    qor::Fuentes tabla;
    QString clave = QStringLiteral("otra");
    // An empty table refuses nothing.
    const auto f = tabla.Add(def, clave);
    if (!f || clave != f->ID || tabla.Count() != 1)
        std::abort();
    if (f->FontBold != (f->Estilo() == qor::Bold || f->Estilo() == qor::BoldItalic))
        std::abort();

    // A font without ID is filed without a key, so only a named one is a duplicate.
    bool duplicada = false;
    try {
        QString segunda;
        tabla.Add(def, segunda);
    } catch (const qor::Error& e) {
        if (e.Number() != qor::ErrClaveDuplicada)
            std::abort();
        duplicada = true;
    }
    if (duplicada == f->ID.isEmpty() || tabla.Count() != (duplicada ? 1 : 2))
        std::abort();

    if (tabla.Item(QVariant(1)) != f)
        std::abort();
    const bool hayF1 = f->ID.toCaseFolded() == u"f1"; // as the table folds its keys
    try {
        if (!f->ID.isEmpty() && tabla.Item(QVariant(f->ID)) != f)
            std::abort();
        // Not a key of the table: the fallback is "F1".
        const auto otra = tabla.Item(QVariant(f->ID + QStringLiteral("#falta")));
        if (!hayF1 || otra != f)
            std::abort();
    } catch (const qor::Error& e) {
        if (hayF1 || e.Number() != qor::ErrArgumentoInvalido)
            std::abort();
    }
    return 0;
}
