/*
 * Builds a bookmark and files it under its name, with the whole job run inside Protegido, whose
 * first argument is the empty result handed back on failure.
 */
#include "document/Marcadores.h"

#include "document/Paginas.h"

#include "runtime/Protegido.h"

namespace qor {

std::shared_ptr<Marcador> Marcadores::Add(const QString& Name, const QString& Descripcion, const QString& Parent,
                                          int32_t Page, float PosX, float Posy)
{
    return Protegido(std::shared_ptr<Marcador>(), [&] {
        auto m = std::make_shared<Marcador>();
        m->Name = Name;
        m->Descripcion = Descripcion;
        m->Parent = Parent;
        // Checked before the bookmark reaches the collection, so a refused page number registers
        // nothing.
        m->Page = NumeroPagina(Page);
        m->PosX = PosX;
        m->Posy = Posy;
        marcadores_.Add(m, Name);
        return m;
    });
}

} // namespace qor
