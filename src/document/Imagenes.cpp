#include "document/Imagenes.h"

namespace qor {

std::shared_ptr<Imagen> Imagenes::Add(const QImage& ImG, const QString& sKey)
{
    if (!sKey.isEmpty() && imagenes_.Existe(sKey))
        return nullptr;
    auto item = std::make_shared<Imagen>();
    item->Key = sKey;
    item->StdImagen = ImG;
    imagenes_.Add(item, sKey);
    return item;
}

std::shared_ptr<Imagen> Imagenes::Item(const QVariant& vntIndexKey) const
{
    if (!imagenes_.Existe(vntIndexKey))
        return nullptr;
    return imagenes_.Item(vntIndexKey);
}

} // namespace qor
