#pragma once

#include "definitions/Fuentes.h"
#include "document/Imagenes.h"
#include "document/Paginas.h"
#include "runtime/Recordset.h"

#include <memory>

namespace qor {

// The document of one report run: its page store (header, body and footer
// tables and the page collection), its font table and its pictures.
class cDocumento {
public:
    cDocumento();

    std::shared_ptr<Recordset> RsEP;
    std::shared_ptr<Recordset> RsObjetos;
    std::shared_ptr<Recordset> RsPP;
    std::shared_ptr<qor::Fuentes> Fonts; // none until a report run sets it

    // A new empty table with the page-store columns.
    std::shared_ptr<Recordset> CrearRS() const { return qor::CrearRS(); }

    std::shared_ptr<qor::Paginas> Paginas();
    void setPaginas(std::shared_ptr<qor::Paginas> p);
    // Created on first use.
    std::shared_ptr<qor::Imagenes> Imagenes();
    void setImagenes(std::shared_ptr<qor::Imagenes> i) { imagenes_ = std::move(i); }

private:
    std::shared_ptr<qor::Paginas> paginas_;
    std::shared_ptr<qor::Imagenes> imagenes_;
};

} // namespace qor
