/*
 * Keeps a document's pictures by key and reads picture files from disk. Loading does not register:
 * a caller passes the image it got to Add, and later finds it again through Item.
 */
#include "document/Imagenes.h"

#include "runtime/Error.h"

#include <QFileInfo>
#include <QImageReader>

namespace qor {

std::shared_ptr<Imagen> Imagenes::Add(const QImage& ImG, const QString& sKey)
{
    // An empty key skips this test, so unnamed pictures do not block one another.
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

QImage CargarImagenArchivo(const QString& ruta)
{
    if (!QFileInfo(ruta).isFile())
        Lanzar(ErrArchivo, QStringLiteral("No se encontró el archivo: %1").arg(ruta));
    QImageReader lector(ruta);
    // Must precede read(): it applies the orientation stored in the file, so a rotated photo comes
    // out upright.
    lector.setAutoTransform(true);
    QImage imagen = lector.read();
    if (imagen.isNull())
        Lanzar(ErrImagen, QStringLiteral("Imagen no válida: %1 (%2)").arg(ruta, lector.errorString()));
    return imagen;
}

} // namespace qor
