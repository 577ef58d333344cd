#pragma once

#include "runtime/Coleccion.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <memory>

namespace qor {

// A registered picture. QImage shares its pixels, so holding one does not copy them.
class Imagen {
public:
    QString Key;
    QImage StdImagen;
};

// A document's named pictures; rows carry only the name, looked up when drawn.
class Imagenes {
public:
    // Nothing (no error) when the key is already registered: the first stays.
    std::shared_ptr<Imagen> Add(const QImage& ImG, const QString& sKey);
    // Nothing, without error, for a position or key that is not there.
    std::shared_ptr<Imagen> Item(const QVariant& vntIndexKey) const;
    int32_t Count() const { return imagenes_.Count(); }
    // A missing position or key is the collection's error.
    void Remove(const QVariant& vntIndexKey) { imagenes_.Remove(vntIndexKey); }
    auto begin() const { return imagenes_.begin(); }
    auto end() const { return imagenes_.end(); }

private:
    Coleccion<Imagen> imagenes_;
};

// A picture read from a file (PNG, JPEG, BMP, ...): 53 when the file is not
// there, 481 when it is not a picture Qt can read.
QImage CargarImagenArchivo(const QString& ruta);

} // namespace qor
