#pragma once

#include "runtime/ArchivoPerfil.h"

#include <QString>
#include <QVariant>

namespace qor::hostlib {

// Answers key lookups in one section text, with the same rules as the
// profile reader (keys without regard to case, first wins, 255 characters).
class AnalizadorSeccion {
public:
    void Cargar(const QString& textoSeccion);

    // The key's value as text, or `porDefecto` unchanged when the key is absent.
    QVariant Valor(const QString& clave, const QVariant& porDefecto) const;

private:
    ArchivoPerfil claves_;
};

} // namespace qor::hostlib
