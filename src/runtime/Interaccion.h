#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

namespace qor {

class Error;

// The button sets and answers of a message box, numbered as hosts know them
// from the original runtime's message boxes.
enum class Botones : uint8_t {
    Aceptar = 0,
    AceptarCancelar = 1,
    AbortarReintentarIgnorar = 2,
    SiNoCancelar = 3,
    SiNo = 4,
    ReintentarCancelar = 5,
};

enum class Respuesta : uint8_t {
    Aceptar = 1,
    Cancelar = 2,
    Abortar = 3,
    Reintentar = 4,
    Ignorar = 5,
    Si = 6,
    No = 7,
};

enum class Icono : uint8_t { Ninguno, Critico, Pregunta, Exclamacion, Informacion };

// What the system asks the user.
struct Pregunta {
    QString Texto;
    QString Titulo;
    qor::Botones Botones = qor::Botones::Aceptar;
    qor::Icono Icono = qor::Icono::Ninguno;
};

// The answer taken when nobody can be asked: the one that changes nothing
// (Abort ends the operation, No and Cancel decline).
Respuesta RespuestaSegura(Botones botones);

// How the system asks the user. The viewer answers with message boxes, tests
// from a script; without either the console service answers.
class Interaccion {
public:
    virtual ~Interaccion() = default;
    virtual Respuesta Preguntar(const Pregunta& pregunta) = 0;
};

// No user to ask: writes the title and the text to a stream (standard error
// by default) and takes the safe answer.
class InteraccionConsola : public Interaccion {
public:
    InteraccionConsola();
    explicit InteraccionConsola(std::ostream& salida)
        : salida_(&salida)
    {
    }
    Respuesta Preguntar(const Pregunta& pregunta) override;

private:
    std::ostream* salida_;
};

// Answers from a list, in order, and keeps every question asked. An
// exhausted list takes the safe answer, so a script never loops for ever.
class InteraccionGuion : public Interaccion {
public:
    explicit InteraccionGuion(std::deque<Respuesta> respuestas = {})
        : respuestas_(std::move(respuestas))
    {
    }
    Respuesta Preguntar(const Pregunta& pregunta) override;

    // Called with each question before it is answered: lets a test change
    // the world the way a user would before pressing Retry.
    std::function<void(const Pregunta&)> AlPreguntar;

    const std::vector<Pregunta>& Preguntas() const { return preguntas_; }
    std::size_t Pendientes() const { return respuestas_.size(); }

private:
    std::deque<Respuesta> respuestas_;
    std::vector<Pregunta> preguntas_;
};

// This thread's service: the installed one, else the thread's console service.
Interaccion& InteraccionActual();
// The installed service of this thread; empty while the console answers.
std::shared_ptr<Interaccion> InteraccionInstalada();
// Installs `servicio` for this thread (empty: back to the console) and
// returns the one it replaces.
std::shared_ptr<Interaccion> InstalarInteraccion(std::shared_ptr<Interaccion> servicio);

// Installs a service for a scope and puts the previous one back.
class InteraccionLocal {
public:
    explicit InteraccionLocal(std::shared_ptr<Interaccion> servicio)
        : anterior_(InstalarInteraccion(std::move(servicio)))
    {
    }
    ~InteraccionLocal() { InstalarInteraccion(std::move(anterior_)); }
    InteraccionLocal(const InteraccionLocal&) = delete;
    InteraccionLocal& operator=(const InteraccionLocal&) = delete;

private:
    std::shared_ptr<Interaccion> anterior_;
};

// The unexpected-error box: "Ocurrió el error N: descripción", titled
// "Error inesperado", with Abort, Retry and Ignore.
Pregunta PreguntaError(const Error& error);
// Asks it through this thread's service.
Respuesta PreguntarError(const Error& error);

} // namespace qor
