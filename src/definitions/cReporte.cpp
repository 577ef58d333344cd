/*
 * Sets up a report with an empty object in every slot but the document, and serves the collections
 * through getters that refill. A getter hands Rellenar the member itself, so a collection created
 * for an emptied slot stays there and later reads share it.
 */
#include "definitions/cReporte.h"

#include "definitions/Rellenar.h"

namespace qor {

// origen_ gets its first object here because its getter does not refill it.
cReporte::cReporte()
    : origen_(std::make_shared<rptSourceDat>())
    , fuentes_(std::make_shared<qor::Fuentes>())
    , encabezadoPag_(std::make_shared<qor::EncPie>())
    , encabezadoRpt_(std::make_shared<qor::EncPie>())
    , piePag_(std::make_shared<qor::EncPie>())
    , pieRpt_(std::make_shared<qor::EncPie>())
    , subTotal_(std::make_shared<qor::SubTotal>())
    , secciones_(std::make_shared<qor::Secciones>())
{
}

std::shared_ptr<qor::Fuentes> cReporte::Fuentes()
{
    return Rellenar(fuentes_);
}
std::shared_ptr<qor::EncPie> cReporte::EncabezadoPag()
{
    return Rellenar(encabezadoPag_);
}
std::shared_ptr<qor::EncPie> cReporte::EncabezadoRpt()
{
    return Rellenar(encabezadoRpt_);
}
std::shared_ptr<qor::EncPie> cReporte::PiePag()
{
    return Rellenar(piePag_);
}
std::shared_ptr<qor::EncPie> cReporte::PieRpt()
{
    return Rellenar(pieRpt_);
}
std::shared_ptr<qor::SubTotal> cReporte::SubTotal()
{
    return Rellenar(subTotal_);
}
std::shared_ptr<qor::Secciones> cReporte::Secciones()
{
    return Rellenar(secciones_);
}

} // namespace qor
