/*
 * Reads typed values for one section through the virtual Valor, so a loader works alike on a file
 * or a text. The typed readers run both the lookup and the conversion inside EnClave, so an error
 * from either step is marked with its place. A default passes through the same conversion as a
 * value that was found.
 */
#include "definitions/OrigenClaves.h"

#include "definitions/cTipos.h"
#include "definitions/mDeclaraciones.h"
#include "runtime/Conversiones.h"

namespace qor {

QString OrigenClaves::Texto(const QString& clave, const QString& porDefecto) const
{
    return EnClave(clave, [&] { return CStr(Valor(clave, porDefecto)); });
}

uint8_t OrigenClaves::Byte(const QString& clave, int porDefecto) const
{
    return EnClave(clave, [&] { return CByte(Valor(clave, porDefecto)); });
}

int16_t OrigenClaves::Entero16(const QString& clave, const QVariant& porDefecto) const
{
    return EnClave(clave, [&] { return CInt(Valor(clave, porDefecto)); });
}

float OrigenClaves::Single(const QString& clave, float porDefecto) const
{
    return EnClave(clave, [&] { return CSng(Valor(clave, porDefecto)); });
}

bool OrigenClaves::Booleano(const QString& clave, bool porDefecto) const
{
    return EnClave(clave, [&] { return CBool(Valor(clave, porDefecto)); });
}

float OrigenClaves::Milimetros(const QString& clave, float porDefecto) const
{
    // The default is in millimetres as well, since it is multiplied like a value read.
    return EnClave(clave, [&] { return ASingle(static_cast<double>(CSng(Valor(clave, porDefecto))) * kTwipsPorMm); });
}

QVariant OrigenPerfil::Valor(const QString& clave, const QVariant& porDefecto) const
{
    return LeerIni(Archivo(), Seccion(), clave, porDefecto);
}

OrigenTexto::OrigenTexto(QString archivo, QString seccion, const QString& texto)
    : OrigenClaves(std::move(archivo), std::move(seccion))
{
    // Parsed once here; each later Valor is a lookup in the result.
    analizador_.Cargar(texto);
}

QVariant OrigenTexto::Valor(const QString& clave, const QVariant& porDefecto) const
{
    return analizador_.Valor(clave, porDefecto);
}

} // namespace qor
