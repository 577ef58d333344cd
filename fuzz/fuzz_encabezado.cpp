// A definition file from outside, carried through a whole run: loaded, copied
// into a document, its report header and footer composed, a few objects
// drawn, and the first page replayed on a recording canvas. Every step may
// stop with a qor::Error; anything else (a crash, a leak, a hang, another
// exception) is a bug.
#include "ArchivoFuzz.h"
#include "definitions/cReportes.h"
#include "document/Reproduccion.h"
#include "document/cDocumento.h"
#include "render/LienzoGrabador.h"
#include "runtime/AjustesHost.h"
#include "runtime/Error.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

using namespace qor;

const QString kClave = QStringLiteral("fuzz");

// A company row whose values hold placeholders of their own.
std::shared_ptr<Recordset> Empresas()
{
    static const char* const campos[]
        = {"Nit", "Empresa", "Establecimiento", "RepLegal", "Regimen", "Direccion", "Ciudad", "Pais", "Tel1", "Tel2",
           "Fax", "Email"};
    auto rs = std::make_shared<Recordset>();
    for (const char* c : campos)
        rs->AppendField(QString::fromLatin1(c), TipoCampo::Texto, 100);
    rs->Open();
    rs->AddNew();
    for (int i = 0; i < 12; ++i)
        rs->setValue(i, QStringLiteral("{Pag} %1 {Cliente}").arg(i));
    rs->Update();
    return rs;
}

std::shared_ptr<Recordset> Datos()
{
    auto rs = std::make_shared<Recordset>();
    rs->AppendField(QStringLiteral("Cliente"), TipoCampo::Texto, 40);
    rs->AppendField(QStringLiteral("Total"), TipoCampo::Doble);
    rs->Open();
    rs->AddNew();
    rs->setValue(0, QStringLiteral("Ana {Total}"));
    rs->setValue(1, 12.5);
    rs->Update();
    rs->MoveFirst();
    return rs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    static const auto empresas = Empresas();
    auto& ajustes = Ajustes();
    ajustes.ModoDepuracion = true; // every error must reach us as a qor::Error
    ajustes.RsVariablesPrg = empresas;
    ajustes.LogoOk = size % 2 == 0;

    cReportes registro;
    registro.RutaRpt = fuzz::Carpeta();
    fuzz::Escribir(registro.RutaArchivo(kClave), data, size);

    cReporte r;
    try {
        registro.CargarRpt(kClave, r);
    } catch (const Error&) {
        return 0;
    }

    NuevoDocumento(r);
    CopiarDefinicion(r);
    auto doc = r.cDocumento();
    doc->TipoOUT = static_cast<TipoDestino>(size % 3);
    doc->EstiloFirmas = static_cast<uint8_t>(size % 5 == 0);
    doc->EncR = r.EncabezadoRpt();
    doc->PieR = r.PieRpt();
    auto impresora = std::make_shared<LienzoGrabador>(true);
    auto picture = std::make_shared<LienzoGrabador>();
    impresora->setGrabar(false);
    picture->setGrabar(false);
    doc->setPrinterOut(impresora);
    doc->setPictureOUT(picture);
    doc->Paginas()->Add();
    try {
        doc->setRsRpt(Datos());
        doc->ConfigurarPieRpt();
        doc->ImprimirTexto(r.Titulo, doc->MIzq, doc->CurrentY(), r.Font, r.FuenteSize);
        float esquina = static_cast<float>(r.EstiloEncabezado);
        doc->Marco(doc->MIzq + 100, doc->MSup + 100, esquina, doc->MIzq, doc->CurrentY());
        int16_t n = 0;
        doc->AddPage(n);
        for (int16_t pagina = 1; pagina <= 2; ++pagina) {
            double factor = 0;
            ImprimirPagina(*doc, *picture, pagina, factor);
            ImprimirPagina(*doc, *impresora, pagina, factor);
        }
    } catch (const Error&) {
    }
    ajustes = AjustesHost();
    return 0;
}
