#pragma once

#include "definitions/cTipos.h"
#include "runtime/Coleccion.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace qor {

// One entry of a report's font table.
class cFont {
public:
    QString ID;
    QString Nombre;
    bool FontBold = false;
    bool FontItalic = false;
    eType Tipo = TrueType;

    int32_t Estilo() const { return estilo_; }
    // Also sets the two flags; any value outside the four styles clears both.
    void setEstilo(int32_t estilo);

private:
    int32_t estilo_ = Normal;
};

// The font table, keyed by font ID.
class Fuentes {
public:
    // Builds a font from "ID; face; style; type" and files it under its ID,
    // which is written back into sKey whatever key the caller passed.
    std::shared_ptr<cFont> Add(const QString& StrDef, QString& sKey);
    std::shared_ptr<cFont> Add(const QString& StrDef);

    // A missing position or ID gives the font "F1"; without "F1" the
    // not-found error reaches the caller.
    std::shared_ptr<cFont> Item(const QVariant& vntIndexKey) const;
    // Item for a key, without a copy of the font's pointer: valid while the
    // font is in the table. Null where Item would give none.
    const cFont* PorClave(QStringView clave) const;
    int32_t Count() const { return fuentes_.Count(); }
    void Remove(const QVariant& vntIndexKey)
    {
        Olvidar();
        fuentes_.Remove(vntIndexKey);
    }

    auto begin() const { return fuentes_.begin(); }
    auto end() const { return fuentes_.end(); }

private:
    Coleccion<cFont> fuentes_;
    // Every text of a page asks for its font by ID: the last few found.
    struct Reciente {
        QString clave;
        std::shared_ptr<cFont> fuente;
    };
    mutable Reciente recientes_[4];
    mutable unsigned siguiente_ = 0;
    const std::shared_ptr<cFont>* BuscarReciente(QStringView clave) const;
    void Olvidar() const
    {
        for (auto& r : recientes_)
            r.fuente.reset();
    }
};

} // namespace qor
