#include "definitions/mDeclaraciones.h"

#include "runtime/AjustesHost.h"
#include "runtime/ArchivoPerfil.h"
#include "runtime/Conversiones.h"
#include "runtime/Protegido.h"
#include "runtime/Recordset.h"

#include <QDate>

namespace qor {

QString LeerIni(const QString& archivo, const QString& seccion, const QString& clave, const QVariant& porDefecto)
{
    return Protegido(QString(), [&] { return LeerPerfil(archivo, seccion, clave, CStr(porDefecto)); });
}

namespace {

struct Marcador {
    const char16_t* texto;
    const char16_t* campo; // nullptr for the two dates
};

// In this order: a value may hold a placeholder further down and gets it
// replaced in its turn; "@FECHAPRG" goes before "@FECHA", which it contains.
const Marcador kMarcadores[] = {
    {u"@NIT", u"Nit"},           {u"@EMPRESA", u"Empresa"}, {u"@ESTABLECIMIENTO", u"Establecimiento"},
    {u"@REPLEGAL", u"RepLegal"}, {u"@REGIMEN", u"Regimen"}, {u"@DIRECCION", u"Direccion"},
    {u"@CIUDAD", u"Ciudad"},     {u"@PAIS", u"Pais"},       {u"@FECHAPRG", nullptr},
    {u"@FECHA", nullptr},        {u"@TELEFONO1", u"Tel1"},  {u"@TELEFONO2", u"Tel2"},
    {u"@FAX", u"Fax"},           {u"@EMAIL", u"Email"},
};

} // namespace

QString ReemplazarVariables(const QString& texto)
{
    if (texto.trimmed().size() < 3)
        return texto;
    const auto& rs = Ajustes().RsVariablesPrg;
    try {
        if (!rs || rs->RecordCount() <= 0)
            return texto;
    } catch (const std::exception&) {
        return texto;
    }
    try {
        const int fila = Ajustes().IndexEmpresa + 1;
        if ((rs->Bof() || rs->Eof()) && rs->RecordCount() >= fila)
            rs->setAbsolutePosition(fila);
    } catch (const std::exception&) {
        // The table could not move: only the dates will be filled in.
    }

    QString r = texto;
    r.remove(u'|');
    for (const auto& m : kMarcadores) {
        const QString marca = QString::fromUtf16(m.texto);
        if (!r.contains(marca))
            continue;
        try {
            QString valor;
            if (!m.campo) {
                const QDateTime fecha
                    = marca == u"@FECHAPRG" ? Ajustes().FechaSesion : QDateTime(QDate::currentDate(), QTime(0, 0));
                valor = FormatearFecha(fecha, QStringLiteral("dd/mmm/yyyy"));
            } else {
                const QVariant v = rs->Value(QString::fromUtf16(m.campo));
                if (!v.isValid() || v.isNull())
                    continue; // a null field leaves its placeholder
                valor = CStr(v);
            }
            r.replace(marca, valor);
        } catch (const std::exception&) {
            // A missing field or no current row: leave this placeholder.
        }
    }
    return r;
}

} // namespace qor
