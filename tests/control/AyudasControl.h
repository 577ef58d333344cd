#pragma once

#include "definitions/Ayudas.h"
#include "runtime/Interaccion.h"

#include <memory>

namespace qor::prueba {

// Fresh host settings, a private folder, and a script answering every
// question: a real message box would wait for ever in a test.
class PruebaControl : public ConAjustes {
protected:
    std::shared_ptr<InteraccionGuion> guion = std::make_shared<InteraccionGuion>();
    InteraccionLocal interaccion {guion};
    Carpeta carpeta;
};

} // namespace qor::prueba
