// A definition file from outside: both loaders must either fill the report or
// stop with a qor::Error. Anything else (a crash, a leak, another exception)
// is a bug.
#include "ArchivoFuzz.h"
#include "definitions/cReportes.h"
#include "runtime/AjustesHost.h"
#include "runtime/Error.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kClave = QStringLiteral("fuzz");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    qor::Ajustes().ModoDepuracion = false; // errors must still surface from the loaders

    qor::cReportes registro;
    registro.RutaRpt = qor::fuzz::Carpeta();
    const QString ruta = registro.RutaArchivo(kClave);
    qor::fuzz::Escribir(ruta, data, size);

    {
        qor::cReporte r;
        bool cargado = false;
        try {
            registro.CargarRpt(kClave, r);
            cargado = true;
        } catch (const qor::Error&) {
        }
        // A finished key-by-key load always has its fonts and every section it announced.
        if (cargado && (r.Fuentes()->Count() < 1 || r.Secciones()->Count() != r.CantSecciones))
            std::abort();
    }
    {
        qor::cReporte r;
        bool cargado = false;
        try {
            registro.Cargar(ruta, r);
            cargado = true;
        } catch (const qor::Error&) {
        }
        if (cargado && (r.Fuentes()->Count() < 1 || r.Secciones()->Count() > r.CantSecciones))
            std::abort();
    }
    return 0;
}
