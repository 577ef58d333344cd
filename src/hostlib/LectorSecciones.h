#pragma once

#include <QString>

namespace qor::hostlib {

// Hands out the text of one section of a definition. A definition reference
// is the path of a definition file, so both loaders can read the same file.
class LectorSecciones {
public:
    static LectorSecciones& Instancia();

    // The lines of the section (without its header), or `porDefecto` when the
    // file or the section does not exist.
    QString LeerSeccion(const QString& definicion, const QString& seccion, const QString& porDefecto = {}) const;

private:
    LectorSecciones() = default;
};

} // namespace qor::hostlib
