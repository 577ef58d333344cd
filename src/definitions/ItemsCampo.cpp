/*
 * Turns one line of a section definition into a field or subtotal item and files it under its key.
 * ParearColumnas hands each column and value to a lambda that fills the item, and variante_
 * decides when the default font and size apply. The item is filed last, so a line that fails to
 * convert leaves the list unchanged.
 */
#include "definitions/ItemsCampo.h"

#include "definitions/Partir.h"
#include "runtime/Conversiones.h"
#include "runtime/Protegido.h"

namespace qor {

std::shared_ptr<cCampo> ListaCampos::Add(const QString& StrDef, const QString& sKey, const QString& OrdenVar)
{
    if (sKey.isEmpty())
        return nullptr;
    const bool campos = variante_ == Variante::Campos;
    const int limite = campos ? 12 : 11;

    auto item = std::make_shared<cCampo>();
    if (!campos) {
        item->Font = FontPred;
        item->Size = AEntero16(FontSizePred);
        item->VrSubTot = 0;
    }

    // A column with no branch here, such as "ORIGENST", is skipped, though its value still takes
    // up a position in the line.
    ParearColumnas(StrDef, OrdenVar, limite, [&](const QString& col, const QString& v) {
        if (col == u"NOMBRECAMPO") {
            if (campos)
                item->Nombre = v;
        } else if (col == u"INDEXC") {
            item->IndexC = CInt(v);
        } else if (col == u"TITULO") {
            item->Titulo = v;
        } else if (col == u"ALIN") {
            item->Alin = CLng(v);
        } else if (col == u"ANCHO") {
            item->Ancho = ASingle(Val(v) * kTwipsPorMm);
        } else if (col == u"ALTO") {
            item->Alto = ASingle(Val(v) * kTwipsPorMm);
        } else if (col == u"FORMATO") {
            item->Formato = v;
        } else if (col == u"SUBTOTAL") {
            item->SubTot = v;
        } else if (col == u"POSX") {
            item->PosX = ASingle(Val(v) * kTwipsPorMm);
        } else if (col == u"POSY") {
            item->Posy = ASingle(Val(v) * kTwipsPorMm);
        } else if (col == u"FUENTE") {
            item->Font = v;
        } else if (col == u"TAMAÑO") {
            item->Size = AEntero16(Val(v));
        } else if (col == u"FORMULA") {
            item->Formula = v;
        }
    });

    if (campos) {
        // With a default size of 10, a "0" in the line becomes 10 in a field but stays 0 in a
        // subtotal.
        if (item->Font.isEmpty())
            item->Font = FontPred;
        if (item->Size == 0)
            item->Size = AEntero16(FontSizePred);
        item->VrSubTot = 0;
    }
    items_.Add(item, sKey);
    return item;
}

std::shared_ptr<cCampo> Campos::Item(const QVariant& vntIndexKey) const
{
    // ListaItems::Item is not virtual, so a call through a ListaCampos reference bypasses this
    // guard.
    return Protegido(std::shared_ptr<cCampo>(), [&] { return ListaCampos::Item(vntIndexKey); });
}

} // namespace qor
