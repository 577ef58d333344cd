/*
 * Puts questions to the user through a service chosen per thread. InteraccionActual picks the
 * installed service or falls back to a console one, which writes the question out and takes the
 * answer that declines. The scripted service gives queued answers and falls back to that same
 * answer once they run out.
 */
#include "runtime/Interaccion.h"

#include "runtime/Error.h"

#include <iostream>

namespace qor {

namespace {
thread_local std::shared_ptr<Interaccion> tInstalada;
} // namespace

Respuesta RespuestaSegura(Botones botones)
{
    switch (botones) {
    case Botones::Aceptar:
        return Respuesta::Aceptar;
    case Botones::AbortarReintentarIgnorar:
        return Respuesta::Abortar;
    case Botones::SiNo:
        return Respuesta::No;
    case Botones::AceptarCancelar:
    case Botones::SiNoCancelar:
    case Botones::ReintentarCancelar:
        return Respuesta::Cancelar;
    }
    return Respuesta::Cancelar;
}

InteraccionConsola::InteraccionConsola()
    : salida_(&std::cerr)
{
}

Respuesta InteraccionConsola::Preguntar(const Pregunta& pregunta)
{
    *salida_ << pregunta.Titulo.toStdString() << ": " << pregunta.Texto.toStdString() << std::endl;
    return RespuestaSegura(pregunta.Botones);
}

Respuesta InteraccionGuion::Preguntar(const Pregunta& pregunta)
{
    // Stored before the callback runs, so a callback that reads Preguntas() already finds this
    // question last in the list.
    preguntas_.push_back(pregunta);
    if (AlPreguntar)
        AlPreguntar(pregunta);
    if (respuestas_.empty())
        return RespuestaSegura(pregunta.Botones);
    const Respuesta r = respuestas_.front();
    respuestas_.pop_front();
    return r;
}

Interaccion& InteraccionActual()
{
    if (tInstalada)
        return *tInstalada;
    // Built on a thread's first uninstalled call and kept until that thread ends, so the returned
    // reference outlives the call.
    thread_local InteraccionConsola consola;
    return consola;
}

std::shared_ptr<Interaccion> InteraccionInstalada()
{
    return tInstalada;
}

std::shared_ptr<Interaccion> InstalarInteraccion(std::shared_ptr<Interaccion> servicio)
{
    // After the swap the parameter holds the replaced service, which InteraccionLocal needs to
    // restore it later.
    std::swap(tInstalada, servicio);
    return servicio;
}

Pregunta PreguntaError(const Error& error)
{
    return Pregunta {error.Mensaje(), QStringLiteral("Error inesperado"), Botones::AbortarReintentarIgnorar,
                     Icono::Critico};
}

Respuesta PreguntarError(const Error& error)
{
    return InteraccionActual().Preguntar(PreguntaError(error));
}

} // namespace qor
