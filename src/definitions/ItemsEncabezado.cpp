#include "definitions/ItemsEncabezado.h"

#include "definitions/Partir.h"
#include "definitions/Rellenar.h"
#include "definitions/mDeclaraciones.h"
#include "runtime/Conversiones.h"
#include "runtime/Protegido.h"

namespace qor {

namespace {
// Header values are tested for a number first; the number itself is then read
// from the start of the text with "." as decimal point.
double NumeroONada(const QString& valor)
{
    return IsNumeric(valor) ? Val(valor) : 0.0;
}
} // namespace

std::shared_ptr<qor::cCmp> ListaCmp::Add(const QString& StrDef, const QString& sKey)
{
    QString orden;
    return Add(StrDef, sKey, orden);
}

std::shared_ptr<qor::cCmp> ListaCmp::Add(const QString& StrDef, const QString& sKey, QString& OrdenVar)
{
    if (sKey.isEmpty())
        return nullptr;
    OrdenVar = OrdenVar.toUpper();

    auto item = std::make_shared<qor::cCmp>();
    item->Tipo = tipoPreset_;
    item->Texto.clear();
    item->Alin = 0;
    item->PosX = 0;
    item->Posy = 0;
    item->Font = FontPred;
    item->Size = AEntero16(FontSizePred);

    ParearColumnas(StrDef, OrdenVar, limite_, [&](const QString& col, const QString& v) {
        if (col == u"TIPO")
            item->Texto = v.isEmpty() ? QStringLiteral("Texto") : v;
        else if (col == u"TEXTO")
            item->Texto = v.isEmpty() ? QString() : ReemplazarVariables(v);
        else if (col == u"ALIN")
            item->Alin = AByte(NumeroONada(v));
        else if (col == u"ANCHO")
            item->Ancho = ASingle(NumeroONada(v) * kTwipsPorMm);
        else if (col == u"ALTO")
            item->Alto = ASingle(NumeroONada(v) * kTwipsPorMm);
        else if (col == u"FORMATO")
            item->Formato = v;
        else if (col == u"POSX")
            item->PosX = ASingle(NumeroONada(v) * kTwipsPorMm);
        else if (col == u"POSY")
            item->Posy = ASingle(NumeroONada(v) * kTwipsPorMm);
        else if (col == u"FUENTE")
            item->Font = v.isEmpty() ? FontPred : v;
        else if (col == u"TAMAÑO")
            item->Size = AEntero16(IsNumeric(v) ? Val(v) : FontSizePred);
    });

    // A section line whose text is "@LINE" draws a rule; header lists are
    // preset to text, so there the rule never applies.
    if (item->Tipo.isEmpty() && item->Texto == u"@LINE")
        item->Tipo = QStringLiteral("LINE");

    items_.Add(item, sKey);
    return item;
}

std::shared_ptr<qor::cCmp> ListaCmp::cCmp()
{
    return Rellenar(slot_);
}

std::shared_ptr<qor::cCmp> EncPie::LineaTexto(const QVariant& vntIndexKey) const
{
    return Protegido(std::shared_ptr<qor::cCmp>(), [&] { return items_.Item(vntIndexKey); });
}

} // namespace qor
