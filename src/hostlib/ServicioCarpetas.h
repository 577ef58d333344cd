#pragma once

#include <QString>
#include <cstdint>

namespace qor::hostlib {

// Holds the host program's folder; one instance for the whole process.
class ServicioCarpetas {
public:
    static ServicioCarpetas& Instancia();

    // The program folder, as set (with or without a trailing separator);
    // until a host sets one, the folder of the running executable.
    QString CarpetaPrograma() const;
    void setCarpetaPrograma(const QString& carpeta);

    // -1 (True) when a folder exists at `ruta` and `tipo` is "FOLDER"; 0
    // otherwise. The two numeric arguments are accepted for the callers'
    // sake and carry no meaning here.
    int ProbarCarpeta(const QString& ruta, int reservado1, int reservado2, const QString& tipo) const;

    // Creates the folder and its missing parents; `resultado` receives -1 on
    // success and 0 on failure.
    void CrearCarpeta(const QString& ruta, int16_t& resultado) const;

private:
    ServicioCarpetas() = default;
};

} // namespace qor::hostlib
