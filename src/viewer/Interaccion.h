#pragma once

#include "runtime/Interaccion.h"

class QWidget;

namespace qor {

// Asks the user with a modal QMessageBox over the active window.
class InteraccionVentanas : public Interaccion {
public:
    Respuesta Preguntar(const Pregunta& pregunta) override;
};

// Makes the message boxes this thread's service when a widgets application
// exists and nobody installed another service; true when they answer now.
bool InstalarInteraccionVentanas();

} // namespace qor
