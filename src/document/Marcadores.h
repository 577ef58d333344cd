#pragma once

#include "runtime/Coleccion.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

namespace qor {

// One bookmark of the document's outline.
class Marcador {
public:
    QString ID;
    QString Name;
    QString Descripcion;
    QString Parent; // empty or "0" at the top level
    int16_t Page = 0;
    float PosX = 0;
    float Posy = 0;
};

// Bookmarks keyed by Name (without regard to case).
class Marcadores {
public:
    // Nothing when the name is taken (the first stays) or the page is past
    // 16 bits; with debug mode on the error reaches the caller instead.
    std::shared_ptr<Marcador> Add(const QString& Name, const QString& Descripcion, const QString& Parent, int32_t Page,
                                  float PosX, float Posy);
    void RemoveAll() { marcadores_.Clear(); }
    int32_t Count() const { return marcadores_.Count(); }
    std::shared_ptr<Marcador> Item(const QVariant& vntIndexKey) const { return marcadores_.Item(vntIndexKey); }
    auto begin() const { return marcadores_.begin(); }
    auto end() const { return marcadores_.end(); }

private:
    Coleccion<Marcador> marcadores_;
};

} // namespace qor
