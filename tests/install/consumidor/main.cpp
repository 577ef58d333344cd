// A host built only from an installed QorReport: it places the control, loads
// a definition through the control's registry and prints one text straight
// to a PDF file, then writes the same text with the PDF writer (HarfBuzz and
// libdeflate must come with the package).
//   consumidor CARPETA_INFORMES SALIDA.pdf
#include "control/QorPrinterCOM.h"
#include "definitions/cReporte.h"
#include "document/cDocumento.h"
#include "pdf/EscritorPdf.h"
#include "render/LienzoImpresora.h"
#include "runtime/Error.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QRawFont>
#include <cstdio>
#include <memory>

using namespace qor;

namespace {

int Ejecutar(const QString& carpeta, const QString& salida)
{
    QorPrinterCOM control;
    control.setModoDepuracion(true); // errors reach us instead of a message box
    control.setFolderRpt(carpeta);
    const auto rpt = control.NuevoRpt(QStringLiteral("saludo"));
    if (!rpt || rpt->Titulo != QStringLiteral("Saludo")) {
        std::fprintf(stderr, "saludo.ini no se cargó\n");
        return 1;
    }

    const auto doc = rpt->cDocumento();
    const auto pdf = std::make_shared<LienzoImpresora>(LienzoImpresora::SalidaPdf::Archivo, salida);
    doc->PrepararSalida(pdf, DirectoImpresora, 1);
    doc->ImprimirTexto(QStringLiteral("Hola desde un host"), doc->MIzq, doc->MSup, QStringLiteral("F1"), 12);
    pdf->EndDoc();

    QFile archivo(salida);
    if (!archivo.open(QIODevice::ReadOnly) || !archivo.read(5).startsWith("%PDF-")) {
        std::fprintf(stderr, "%s no es un PDF\n", qPrintable(salida));
        return 1;
    }
    std::printf("%s: %d página(s)\n", qPrintable(salida), int(doc->Paginas()->Count()));

    QFile propio(salida + QStringLiteral(".escritor.pdf"));
    if (!propio.open(QIODevice::WriteOnly))
        return 1;
    pdf::EscritorPdf escritor(propio);
    escritor.EmpezarPagina(595, 842);
    escritor.Texto(pdf::CaraFuente::DesdeQRawFont(QRawFont::fromFont(QFont(QStringLiteral("Liberation Sans")))), 12, 72,
                   72, QStringLiteral("Hola desde un host"));
    escritor.Terminar();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "uso: consumidor CARPETA_INFORMES SALIDA.pdf\n");
        return 2;
    }
    try {
        return Ejecutar(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Mensaje()));
        return 1;
    }
}
