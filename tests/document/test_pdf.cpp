// Pages recorded, then replayed one by one into a PDF through the printer canvas.
#include "ArchivosPrueba.h"
#include "LecturaPdf.h"
#include "document/Reproduccion.h"
#include "render/AplicacionQt.h"
#include "render/LienzoImpresora.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qor;
using qor::prueba::Ejecutar;
using qor::prueba::TextoDePagina;

namespace {

// A three-page document is recorded, replayed page by page into a PDF file, and read back with an
// external text extractor to check both wording and position. The Qt environment is registered
// during static initialization, so it is set up before any test runs, and GoogleTest takes
// ownership of the object. The file is read only after the printer document has been ended.
const auto* gQt = ::testing::AddGlobalTestEnvironment(new qor::prueba::AplicacionQt);

} // namespace

TEST(PdfPorPaginas, HeaderPageNumbersLandOnEveryPageInPlace)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    prueba::Carpeta carpeta;
    const QString pdf = carpeta.Archivo(QStringLiteral("tres.pdf"));

    const auto documento = cDocumento::Crear();
    cDocumento& d = *documento;
    d.Fonts = std::make_shared<Fuentes>();
    d.Fonts->Add(QStringLiteral("F1; Arial; Normal; TrueType"));
    auto& p = *d.Paginas();
    auto ep = d.RsEP;
    p.Add();
    // Recorded once, while only one page exists, so the total of 3 can only come from replacing
    // the placeholders at replay.
    p.AddDato(QStringLiteral("Pag. {Pag} de {Pags}"), 1440, 1440, QStringLiteral("F1"), 10, {}, &ep);
    for (int i = 1; i <= 3; ++i) {
        // Each page is added just before its body row, because rows go to the last page.
        if (i > 1)
            p.Add();
        p.AddDato(QStringLiteral("Cuerpo de la hoja %1").arg(i), 1440, 4320, QStringLiteral("F1"), 12);
    }

    LienzoImpresora impresora(LienzoImpresora::SalidaPdf::Archivo, pdf);
    for (int16_t pagina = 1; pagina <= 3; ++pagina) {
        // The canvas starts with a page already open; calling NewPage for page 1 too would shift
        // every page by one.
        if (pagina > 1)
            impresora.NewPage();
        // The replay takes this by reference and may change it, so each page starts again from 1.
        double factor = 1;
        ImprimirPagina(d, impresora, pagina, factor);
    }
    impresora.EndDoc();

    for (int pagina = 1; pagina <= 3; ++pagina) {
        const QString texto = TextoDePagina(pdf, pagina);
        EXPECT_TRUE(texto.contains(QStringLiteral("Pag. %1 de 3").arg(pagina))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Cuerpo de la hoja %1").arg(pagina))) << texto.toStdString();
        // A brace left in the text would mean a placeholder was printed unreplaced.
        EXPECT_FALSE(texto.contains(u'{'));
    }

    // Twip (1440, 1440) is one inch from the paper's corner: 72 points. The
    // word's box starts at the left of its cell and a little below its top.
    const QString cajas = Ejecutar(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("2"),
                                    QStringLiteral("-l"), QStringLiteral("2"), pdf, QStringLiteral("-")});
    // Captures the left, top and bottom edges of the word "Pag."; the right edge is matched but
    // not kept.
    const QRegularExpression palabra(
        QString::fromLatin1(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">Pag\.</word>)re"));
    const auto m = palabra.match(cajas);
    ASSERT_TRUE(m.hasMatch()) << cajas.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), 72, 1.5);
    EXPECT_GE(m.captured(2).toDouble(), 71.5);
    EXPECT_LT(m.captured(3).toDouble(), 72 + 12.5); // within one 10-point line
}
