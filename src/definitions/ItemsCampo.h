#pragma once

#include "definitions/ListaItems.h"
#include "definitions/cTipos.h"

#include <QString>
#include <memory>

// Field items (cCampo) and their three lists: a section's fields (Campos)
// and subtotals (SubTotales), and the report-wide subtotals (SubTotal).
namespace qor {

class cCampo {
public:
    QString Nombre;
    int16_t IndexC = 0;
    QString Titulo;
    int32_t Alin = Izq;
    float Ancho = 0;
    float Alto = 0;
    QString Formato;
    QString SubTot;
    double VrSubTot = 0;
    float PosX = 0;
    float Posy = 0;
    QString Font;
    int16_t Size = 0;
    QString Formula;
    QString Valor;
};

class ListaCampos : public ListaItems<cCampo> {
public:
    // Builds an item from `StrDef` with the column order `OrdenVar` (left as
    // it is) and files it under `sKey`; an empty key adds nothing.
    std::shared_ptr<cCampo> Add(const QString& StrDef, const QString& sKey = {}, const QString& OrdenVar = {});

protected:
    // Fields take their defaults after parsing, where still empty; the
    // subtotal lists preset them, and a value in the line overrides even
    // when empty.
    enum class Variante { Campos, Subtotales };
    ListaCampos(Variante v)
        : ListaItems(QStringLiteral("F1"), 10)
        , variante_(v)
    {
    }

private:
    Variante variante_;
};

class Campos : public ListaCampos {
public:
    Campos()
        : ListaCampos(Variante::Campos)
    {
    }
    // The version argument is accepted and not used.
    std::shared_ptr<cCampo> Add(const QString& StrDef, const QString& sKey, const QString& OrdenVar,
                                const QString& VersionRpt)
    {
        (void)VersionRpt;
        return ListaCampos::Add(StrDef, sKey, OrdenVar);
    }
    using ListaCampos::Add;

    // Gives nothing for a missing field unless debug mode is on.
    std::shared_ptr<cCampo> Item(const QVariant& vntIndexKey) const;
};

class SubTotales : public ListaCampos {
public:
    SubTotales()
        : ListaCampos(Variante::Subtotales)
    {
    }
};

class SubTotal : public ListaCampos {
public:
    SubTotal()
        : ListaCampos(Variante::Subtotales)
    {
    }
};

} // namespace qor
