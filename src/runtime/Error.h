#pragma once

#include <QString>
#include <exception>
#include <string>

namespace qor {

// Error numbers as the original runtime raised them: hosts test these values.
enum NumeroError : int {
    ErrArgumentoInvalido = 5,
    ErrDesbordamiento = 6,
    ErrMemoria = 7,
    ErrSubindice = 9,
    ErrTipos = 13,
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

} // namespace qor
