/*
 * Turns error numbers into the exceptions the runtime throws. Lanzar builds an Error, whose
 * constructor fills in the Spanish standard text when no description is given and composes the
 * full message at once. Code that catches the error on its way out can attach the file, section
 * and key with EnLugar.
 */
#include "runtime/Error.h"

namespace qor {

QString DescripcionError(int numero)
{
    switch (numero) {
    case ErrArgumentoInvalido:
        return QStringLiteral("Argumento o llamada a procedimiento no válida");
    case ErrDesbordamiento:
        return QStringLiteral("Desbordamiento");
    case ErrMemoria:
        return QStringLiteral("Memoria insuficiente");
    case ErrSubindice:
        return QStringLiteral("El subíndice está fuera del intervalo");
    case ErrTipos:
        return QStringLiteral("No coinciden los tipos");
    case ErrInterno:
        return QStringLiteral("Error interno");
    case ErrArchivo:
        return QStringLiteral("No se encontró el archivo");
    case ErrES:
        return QStringLiteral("Error de E/S de dispositivo");
    case ErrDiscoLleno:
        return QStringLiteral("Disco lleno");
    case ErrRutaArchivo:
        return QStringLiteral("Error de acceso a la ruta o el archivo");
    case ErrObjeto:
        return QStringLiteral("Variable de objeto o bloque With no establecido");
    case ErrUsoNull:
        return QStringLiteral("Uso no válido de Null");
    case ErrClaveDuplicada:
        return QStringLiteral("Esta clave ya está asociada a un elemento de esta colección");
    case ErrImagen:
        return QStringLiteral("Imagen no válida");
    case ErrImpresora:
        return QStringLiteral("Error de impresora");
    case ErrFiltro:
        return QStringLiteral(
            "Los argumentos son de tipo incorrecto, están fuera del intervalo aceptable o están en conflicto entre sí");
    case ErrSinRegistro:
        return QStringLiteral("BOF o EOF es True, o el registro actual se eliminó");
    case ErrCampo:
        return QStringLiteral(
            "No se encontró el elemento en la colección que corresponde al nombre o número de referencia solicitado");
    case ErrDatoLargo:
        return QStringLiteral("El dato es más largo que el tamaño del campo");
    case ErrCancelado:
        return QStringLiteral("Se canceló el cuadro de diálogo");
    // Numbers without a text of their own still get a description, so the result is not empty for
    // any number.
    default:
        return QStringLiteral("Error definido por la aplicación o por el objeto");
    }
}

Error::Error(int numero, QString descripcion)
    : numero_(numero)
    , descripcion_(descripcion.isEmpty() ? DescripcionError(numero) : std::move(descripcion))
{
    // Mensaje reads numero_ and descripcion_, so this has to run after both are set, as it does in
    // the constructor's body.
    what_ = Mensaje().toStdString();
}

// The first place recorded stays: a caller further out may call this again without overwriting the
// more precise place set nearer the failure. Returning the object itself lets the call be chained.
Error& Error::EnLugar(const QString& archivo, const QString& seccion, const QString& clave)
{
    if (!TieneLugar()) {
        Archivo = archivo;
        Seccion = seccion;
        Clave = clave;
    }
    return *this;
}

QString Error::Mensaje() const
{
    // The description is inserted last, so a "%1" inside it is not taken for a placeholder. Number
    // 6 with its standard text reads "Ocurrió el error 6: Desbordamiento".
    return QStringLiteral("Ocurrió el error %1: %2").arg(numero_).arg(descripcion_);
}

// Does not return; callers rely on that and use values right after their checks without an else
// branch.
void Lanzar(int numero, const QString& descripcion)
{
    throw Error(numero, descripcion);
}

} // namespace qor
