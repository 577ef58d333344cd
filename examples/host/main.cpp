// A small host, as a business application would drive QorReport: it places
// the control, loads the sales definition, draws a few hundred invoices
// grouped by salesman, and writes the document twice:
//   1. printed directly on a PDF printer ("directo.pdf");
//   2. recorded, then rendered page by page into a PDF ("vista.pdf") and
//      into PNG pages ("pagina-001.png", ...), as the preview window does.
// With --preview it opens the preview window instead, while it draws, and
// runs until the window is closed.
//
//   ejemplo_ventas REPORT_FOLDER LOGO.png OUTPUT_FOLDER [--preview]
#include "Ventas.h"
#include "control/QorPrinterCOM.h"
#include "definitions/ItemsCampo.h"
#include "definitions/Secciones.h"
#include "definitions/cReporte.h"
#include "document/Reproduccion.h"
#include "document/cDocumento.h"
#include "render/Impresoras.h"
#include "render/LienzoImagen.h"
#include "render/LienzoImpresora.h"
#include "runtime/Conversiones.h"
#include "runtime/Error.h"
#include "runtime/Recordset.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

using namespace qor;

namespace {

using namespace ejemplo;

int Ejecutar(const QString& carpetaRpt, const QString& archivoLogo, const QString& salida, bool vista)
{
    QorPrinterCOM control;
    PrepararControl(control, carpetaRpt, salida);
    const QImage logo = CargarImagenArchivo(archivoLogo);
    const auto datos = Facturas(320);

    // One run of the report onto a PDF printer, for the given output target.
    const auto correr = [&](const QString& archivo, TipoDestino destino) {
        auto rpt = control.NuevoRpt(QStringLiteral("ventas_vendedor"));
        if (!rpt)
            Lanzar(ErrArchivo, QStringLiteral("No se pudo cargar ventas_vendedor"));
        auto pdf
            = std::make_shared<LienzoImpresora>(LienzoImpresora::SalidaPdf::Archivo, QDir(salida).filePath(archivo));
        Corrida corrida(*rpt, datos);
        corrida.setLogo(logo);
        corrida.Dibujar(pdf, destino);
        return std::make_pair(rpt->cDocumento(), pdf);
    };

    if (vista) {
        // The window opens when page 1 is complete; closing it stops the load.
        auto rpt = control.NuevoRpt(QStringLiteral("ventas_vendedor"));
        if (!rpt)
            Lanzar(ErrArchivo, QStringLiteral("No se pudo cargar ventas_vendedor"));
        Corrida corrida(*rpt, datos);
        corrida.setLogo(logo);
        corrida.Dibujar(Printer(), VistaPrevia);
        auto* ventana = dynamic_cast<QWidget*>(rpt->cDocumento()->Ventana().get());
        if (ventana && ventana->isVisible())
            QApplication::exec();
        return 0;
    }

    // 1. Printed at once: each page goes to the PDF as it is drawn.
    {
        auto [doc, pdf] = correr(QStringLiteral("directo.pdf"), DirectoImpresora);
        pdf->EndDoc(); // the host ends its print job
        std::printf("directo.pdf: %d páginas\n", doc->Paginas()->Count());
    }

    // 2. Recorded, then each page replayed from the page store.
    auto [doc, impresora] = correr(QStringLiteral("vista.pdf"), ImpresoraForzarVP);
    const int paginas = doc->Paginas()->Count();
    LienzoImagen picture(794, 1123); // an A4 page at 96 dpi
    double factor = AjustarLienzo(picture, *impresora);
    for (int16_t n = 1; n <= paginas; ++n) {
        if (n > 1)
            impresora->NewPage();
        double uno = 1;
        ImprimirPagina(*doc, *impresora, n, uno);
        ImprimirPagina(*doc, picture, n, factor);
        picture.GuardarPng(QDir(salida).filePath(QStringLiteral("pagina-%1.png").arg(n, 3, 10, QLatin1Char('0'))));
    }
    impresora->EndDoc();
    std::printf("vista.pdf y pagina-*.png: %d páginas, %d marcadores\n", paginas, doc->Marcadores()->Count());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool vista = argc == 5 && std::strcmp(argv[4], "--preview") == 0;
    if (argc != 4 && !vista) {
        std::fprintf(stderr, "uso: ejemplo_ventas CARPETA_INFORMES LOGO.png CARPETA_SALIDA [--preview]\n");
        return 2;
    }
    const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
    const bool sinPantalla = plataforma == "offscreen" || plataforma == "minimal"
        || (plataforma.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    if (vista && sinPantalla) {
        std::fprintf(stderr, "La vista previa necesita una pantalla: no hay ninguna (DISPLAY o WAYLAND_DISPLAY)\n");
        return 1;
    }
    // Files only: no window, even where a display is, since the recorded run
    // would open its preview at the end of the load.
    if (!vista)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return Ejecutar(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                        QString::fromLocal8Bit(argv[3]), vista);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Mensaje()));
        return 1;
    }
}
