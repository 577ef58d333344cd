#pragma once

#include "definitions/ListaItems.h"
#include "definitions/cTipos.h"

#include <QString>
#include <memory>

// Header and footer items (cCmp) and their three lists: the report's page
// and report header and footer lists (EncPie) and a section's header and
// footer lists (EncabezadoSec, PieSec).
namespace qor {

class cCmp {
public:
    QString Tipo;
    QString Texto;
    uint8_t Alin = 0;
    float PosX = 0;
    float Posy = 0;
    float Ancho = 0;
    float Alto = 0;
    QString Formato;
    QString Font = QStringLiteral("F1");
    int16_t Size = 10;
    bool TieneVariable = false;
    QString NombreVariable;
    EnumTipoVar TipoVariable = Sistema;
};

// The shared part of the three lists: parsing a definition into a cCmp.
class ListaCmp : public ListaItems<cCmp> {
public:
    // Builds an item from `StrDef` with the column order `OrdenVar`, which is
    // upper-cased in place; files it under `sKey`. An empty key adds nothing
    // and returns nothing.
    std::shared_ptr<qor::cCmp> Add(const QString& StrDef, const QString& sKey, QString& OrdenVar);
    std::shared_ptr<qor::cCmp> Add(const QString& StrDef, const QString& sKey = {});

    // The spare item slot offered to hosts; created when read empty.
    std::shared_ptr<qor::cCmp> cCmp();
    void setcCmp(std::shared_ptr<qor::cCmp> item) { slot_ = std::move(item); }

protected:
    ListaCmp(QString fontPred, float fontSizePred, int limite, QString tipoPreset)
        : ListaItems(std::move(fontPred), fontSizePred)
        , limite_(limite)
        , tipoPreset_(std::move(tipoPreset))
    {
    }

private:
    int limite_;
    QString tipoPreset_;
    std::shared_ptr<qor::cCmp> slot_;
};

// Page and report header and footer lines of a report.
class EncPie : public ListaCmp {
public:
    float PosX = 0;
    float Posy = 0;

    EncPie()
        : ListaCmp(QStringLiteral("F1"), 10, 12, QStringLiteral("TEXTO"))
    {
    }

    // Item lookup that gives nothing for a missing line unless debug mode is on.
    std::shared_ptr<qor::cCmp> LineaTexto(const QVariant& vntIndexKey) const;
};

class EncabezadoSec : public ListaCmp {
public:
    EncabezadoSec()
        : ListaCmp(QString(), 0, 8, QString())
    {
    }
};

class PieSec : public ListaCmp {
public:
    PieSec()
        : ListaCmp(QString(), 0, 8, QString())
    {
    }
};

} // namespace qor
