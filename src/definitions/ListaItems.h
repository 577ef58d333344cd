#pragma once

#include "runtime/Coleccion.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace qor {

// What every line-item collection shares: the keyed list and the defaults
// handed to new items.
template <class T> class ListaItems {
public:
    QString FontPred;
    float FontSizePred;

    ListaItems(QString fontPred, float fontSizePred)
        : FontPred(std::move(fontPred))
        , FontSizePred(fontSizePred)
    {
    }

    std::shared_ptr<T> Item(const QVariant& vntIndexKey) const { return items_.Item(vntIndexKey); }
    int32_t Count() const { return items_.Count(); }
    void Remove(const QVariant& vntIndexKey) { items_.Remove(vntIndexKey); }
    // The key an item was filed under ("Fila1", "Campo2", ...).
    QString Clave(int posicion) const { return items_.Clave(posicion); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    Coleccion<T> items_;
};

} // namespace qor
