/*
 * Gives each thread its own settings object, created on first use with FechaSesion at FechaCero().
 */
#include "runtime/AjustesHost.h"

#include "runtime/Conversiones.h"
#include "runtime/Recordset.h"

namespace qor {

AjustesHost::AjustesHost()
    : FechaSesion(FechaCero())
{
}

AjustesHost& Ajustes()
{
    thread_local AjustesHost ajustes;
    return ajustes;
}

} // namespace qor
