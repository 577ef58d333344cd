#pragma once

#include "runtime/AjustesHost.h"
#include "runtime/Error.h"

#include <exception>
#include <utility>

namespace qor {

// Runs a guarded operation: with debug mode off any run-time error ends the
// body and the operation returns its fallback, without a message; with debug
// mode on the error reaches the caller unchanged.
template <class R, class F> R Protegido(R fallback, F&& cuerpo)
{
    if (Ajustes().ModoDepuracion)
        return std::forward<F>(cuerpo)();
    try {
        return std::forward<F>(cuerpo)();
    } catch (const Error&) {
        return fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

// The same for a body without a result.
template <class F> void ProtegidoSinResultado(F&& cuerpo)
{
    Protegido(0, [&] {
        std::forward<F>(cuerpo)();
        return 0;
    });
}

} // namespace qor
