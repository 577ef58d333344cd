#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>

namespace qor {

class Recordset;

// The host settings: one set per thread, shared by every control and object
// created on that thread.
struct AjustesHost {
    bool ModoDepuracion = false;
    QDateTime FechaSesion; // the zero date until the host sets one
    uint8_t IndexEmpresa = 0; // 0-based company row
    bool LogoOk = false;
    std::shared_ptr<Recordset> RsVariablesPrg; // company table, may be empty
    QString FolderRpt; // report folder; the control's setter keeps a trailing separator

    AjustesHost();
};

// This thread's settings.
AjustesHost& Ajustes();

} // namespace qor
