/*
 * Parses a report's font lines into a table keyed by font ID and answers lookups from it. A
 * four-slot cache of recent string lookups sits in front of the table: Item fills it, and both
 * Item and PorClave try it first. Add and Remove empty the cache before they change the table.
 */
#include "definitions/Fuentes.h"

#include "definitions/Partir.h"

namespace qor {

void cFont::setEstilo(int32_t estilo)
{
    estilo_ = estilo;
    FontBold = estilo == Bold || estilo == BoldItalic;
    FontItalic = estilo == Italic || estilo == BoldItalic;
}

std::shared_ptr<cFont> Fuentes::Add(const QString& StrDef)
{
    QString clave;
    return Add(StrDef, clave);
}

std::shared_ptr<cFont> Fuentes::Add(const QString& StrDef, QString& sKey)
{
    auto f = std::make_shared<cFont>();
    const QStringList partes = Partir(StrDef, 8);
    const qsizetype n = partes.size() - 1;
    f->ID = n >= 0 ? partes[0].trimmed() : QString();
    sKey = f->ID;
    if (n >= 1)
        f->Nombre = partes[1].trimmed();
    int32_t estilo = Normal;
    if (n >= 2) {
        const QString e = partes[2].trimmed().toUpper();
        if (e == u"BOLD")
            estilo = Bold;
        else if (e == u"ITALIC")
            estilo = Italic;
        else if (e == u"BOLDITALIC")
            estilo = BoldItalic;
    }
    f->setEstilo(estilo);
    f->Tipo = (n >= 3 && partes[3].trimmed().toUpper() == u"TYPE1") ? Type1 : TrueType;
    // A missing ID is cached too, with "F1" as its answer. Without this call, a font added under
    // that ID would stay hidden behind the cached "F1".
    Olvidar();
    fuentes_.Add(f, f->ID);
    return f;
}

const std::shared_ptr<cFont>* Fuentes::BuscarReciente(QStringView clave) const
{
    // Olvidar clears the fonts but leaves the keys, so a slot counts only while it holds a font.
    for (const auto& r : recientes_)
        if (r.fuente && r.clave == clave)
            return &r.fuente;
    return nullptr;
}

const cFont* Fuentes::PorClave(QStringView clave) const
{
    if (const auto* r = BuscarReciente(clave))
        return r->get();
    return Item(clave.toString()).get();
}

std::shared_ptr<cFont> Fuentes::Item(const QVariant& vntIndexKey) const
{
    const bool clave = vntIndexKey.typeId() == QMetaType::QString;
    if (clave)
        if (const auto* r = BuscarReciente(*static_cast<const QString*>(vntIndexKey.constData())))
            return *r;
    auto f = fuentes_.Existe(vntIndexKey) ? fuentes_.Item(vntIndexKey) : fuentes_.Item(QStringLiteral("F1"));
    // Slots are overwritten in turn, the oldest first; lookups by position are not cached.
    if (clave)
        recientes_[siguiente_++ % 4] = {vntIndexKey.toString(), f};
    return f;
}

} // namespace qor
