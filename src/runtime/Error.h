#pragma once

#include <QString>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace qor {

// Error numbers as the original runtime raised them: hosts test these values.
enum NumeroError : int {
    ErrArgumentoInvalido = 5,
    ErrDesbordamiento = 6,
    ErrMemoria = 7,
    ErrSubindice = 9,
    ErrTipos = 13,
    ErrInterno = 51,
    ErrArchivo = 53,
    ErrES = 57,
    ErrDiscoLleno = 61,
    ErrRutaArchivo = 75,
    ErrObjeto = 91,
    ErrUsoNull = 94,
    ErrClaveDuplicada = 457,
    ErrImagen = 481,
    ErrImpresora = 482,
    ErrFiltro = 3001,
    ErrSinRegistro = 3021,
    ErrCampo = 3265,
    ErrDatoLargo = 3367,
    ErrCancelado = 32755,
};

// The standard Spanish description of an error number.
QString DescripcionError(int numero);

// A run-time error: a number, its description and, when known, where it
// happened (the definition file, section and key being read).
class Error : public std::exception {
public:
    explicit Error(int numero, QString descripcion = {});

    int Number() const { return numero_; }
    const QString& Description() const { return descripcion_; }

    QString Archivo;
    QString Seccion;
    QString Clave;

    // Records the place once: the innermost reader knows it best.
    Error& EnLugar(const QString& archivo, const QString& seccion, const QString& clave);
    bool TieneLugar() const { return !Seccion.isEmpty() || !Clave.isEmpty(); }

    // "Ocurrió el error N: descripción", the text of the error boxes.
    QString Mensaje() const;

    const char* what() const noexcept override { return what_.c_str(); }

private:
    int numero_;
    QString descripcion_;
    std::string what_;
};

[[noreturn]] void Lanzar(int numero, const QString& descripcion = {});

// Runs an entry point that takes outside input so that nothing but an Error
// leaves it: hosts test error numbers. Running out of memory is error 7, any
// other exception error 51.
template <class F> decltype(auto) ComoError(F&& cuerpo)
{
    try {
        return std::forward<F>(cuerpo)();
    } catch (const Error&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw Error(ErrMemoria);
    } catch (const std::length_error&) {
        throw Error(ErrMemoria);
    } catch (const std::exception& e) {
        throw Error(ErrInterno, QStringLiteral("Error interno: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        throw Error(ErrInterno);
    }
}

} // namespace qor
