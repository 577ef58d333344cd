// The document: output targets and the preview window's calls, page starts,
// the drawing primitives on both paths, pictures and bookmarks.
#include "definitions/Ayudas.h"
#include "definitions/cReportes.h"
#include "document/Reproduccion.h"
#include "document/cDocumento.h"
#include "render/LienzoGrabador.h"
#include "runtime/AjustesHost.h"

#include <QCoreApplication>
#include <QtMath>
#include <gtest/gtest.h>
#include <type_traits>

using namespace qor;
using qor::prueba::Celda;
using qor::prueba::NumeroDe;

namespace {

// A preview window that writes down what the document asks of it.
class VentanaFalsa : public VentanaVistaPrevia {
public:
    // One entry per call, in the order received, so a test can compare the whole sequence and not
    // just the presence of a call. Tests clear it to drop the entries made while preparing.
    QStringList llamadas;
    // The answer StatusCarga hands back through its reference argument. It stays false in these
    // tests, so a caller's true that turns false proves that the window was asked.
    bool cancelado = false;
    std::shared_ptr<LienzoGrabador> picture = std::make_shared<LienzoGrabador>();

    void setImpresoraVP(std::shared_ptr<Lienzo>) override { llamadas << QStringLiteral("ImpresoraVP"); }
    void SizePreview(double a, double b) override { llamadas << QStringLiteral("SizePreview(%1,%2)").arg(a).arg(b); }
    // The page count is read at the moment of the call. That is how a test can tell whether a page
    // was shown before or after the next one was added.
    void PreviewPagina(const std::shared_ptr<cDocumento>& d, int16_t p, int16_t z) override
    {
        llamadas << QStringLiteral("PreviewPagina(%1,%2) de %3").arg(p).arg(z).arg(d->Paginas()->Count());
    }
    void PrepararPrgresoCarga(int32_t t) override { llamadas << QStringLiteral("PrepararPrgresoCarga(%1)").arg(t); }
    void StatusCarga(int32_t r, bool& c, bool completa) override
    {
        llamadas << QStringLiteral("StatusCarga(%1,%2)").arg(r).arg(completa ? 1 : 0);
        c = cancelado;
    }
    void Show() override { llamadas << QStringLiteral("Show"); }
    std::shared_ptr<Lienzo> PictureBox() override { return picture; }
};

// Members are built in the order declared and the constructor body runs last, so the window exists
// before the factory captures it. The document is created without a window and asks the factory
// for one later.
struct Fixture {
    std::shared_ptr<VentanaFalsa> ventana = std::make_shared<VentanaFalsa>();
    // The true argument makes this recorder a printer. The document tells the two kinds of canvas
    // apart and refuses the wrong one, as CanvasSettersTakeOnlyTheirKind shows.
    std::shared_ptr<LienzoGrabador> impresora = std::make_shared<LienzoGrabador>(true);
    std::shared_ptr<cDocumento> doc = cDocumento::Crear();

    Fixture()
    {
        // The lambda holds its own shared pointer and returns the same window at every request, so
        // what the document does to its window can be read in ventana.
        setFabricaVentana([v = ventana] { return v; });
        doc->Fonts = std::make_shared<Fuentes>();
        doc->Fonts->Add(QStringLiteral("F1; Arial; Normal; TrueType"));
        doc->Fonts->Add(QStringLiteral("F2; Courier New; Bold; TrueType"));
        // Letter size in twips: 8.5 by 1440 is 12240 and 11 by 1440 is 15840. The same figures
        // come back in the SizePreview entry and as the width of the window's picture.
        impresora->setWidth(12240);
        impresora->setHeight(15840);
    }
    // The factory is global and outlives the fixture. Clearing it lets go of the window and keeps
    // it from reaching a later test.
    ~Fixture() { setFabricaVentana(nullptr); }
};

} // namespace

// In preview the first page is shown as soon as it is complete, which the document knows when the
// second one starts. Later pages just call Show again until the load ends.
TEST(Documento, PreviewShowsPageOneWhenPageTwoStarts)
{
    Fixture f;
    f.doc->Paginas()->Add(); // as a new run does
    f.doc->PrepararSalida(f.impresora, VistaPrevia, 300);
    EXPECT_EQ(f.ventana->llamadas,
              (QStringList {"ImpresoraVP", "SizePreview(12240,15840)", "PrepararPrgresoCarga(300)"}));
    EXPECT_EQ(f.doc->Lienzo(), f.ventana->picture); // measuring happens on the window's picture
    EXPECT_EQ(f.ventana->picture->Width(), 12240);

    f.ventana->llamadas.clear();
    int16_t numero = 0;
    // "de 1" in the log below means that PreviewPagina ran while page 1 was still the sole page,
    // so the preview comes before the new page is added. The number of the new page, 2, comes back
    // through the argument.
    EXPECT_EQ(f.doc->AddPage(numero), f.ventana->picture);
    EXPECT_EQ(numero, 2);
    f.doc->AddPage(numero);
    EXPECT_EQ(f.ventana->llamadas, (QStringList {"PreviewPagina(1,0) de 1", "Show", "Show"}));

    f.ventana->llamadas.clear();
    bool cancelado = true;
    f.doc->StatusCarga(299, cancelado);
    EXPECT_FALSE(cancelado); // the window's state comes back
    // The closing call shows the window, previews page 1 again, now with 3 pages in the document,
    // and passes the status on last. The call before it, not marked complete, passes on the status
    // alone.
    f.doc->StatusCarga(300, cancelado, true);
    EXPECT_EQ(f.ventana->llamadas,
              (QStringList {"StatusCarga(299,0)", "Show", "PreviewPagina(1,0) de 3", "StatusCarga(300,1)"}));
}

// With ImpresoraForzarVP new pages leave the window alone. The whole preview, Show included, is
// put off until StatusCarga is told that the load is complete.
TEST(Documento, ForcedPreviewWaitsForTheEndOfTheLoad)
{
    Fixture f;
    f.doc->Paginas()->Add();
    f.doc->PrepararSalida(f.impresora, ImpresoraForzarVP);
    f.ventana->llamadas.clear();
    int16_t n = 0;
    f.doc->AddPage(n);
    f.doc->AddPage(n);
    EXPECT_TRUE(f.ventana->llamadas.isEmpty());
    bool c = false;
    f.doc->StatusCarga(1, c, true);
    EXPECT_EQ(f.ventana->llamadas, (QStringList {"Show", "PreviewPagina(1,0) de 3", "StatusCarga(1,1)"}));
}

// Nobody calls PrepararSalida here, so the window is not requested until the load is complete.
// Compared with a prepared preview the log has no SizePreview, and the progress is prepared with a
// total of 0.
TEST(Documento, PreviewWithoutPreparingOpensItsWindowAtTheEnd)
{
    Fixture f;
    f.doc->Paginas()->Add();
    bool c = true;
    f.doc->StatusCarga(5, c); // no window yet: nothing happens
    EXPECT_TRUE(c);
    EXPECT_TRUE(f.ventana->llamadas.isEmpty());
    f.doc->StatusCarga(5, c, true);
    EXPECT_EQ(f.ventana->llamadas,
              (QStringList {"ImpresoraVP", "PreviewPagina(1,0) de 1", "PrepararPrgresoCarga(0)", "Show",
                            "StatusCarga(5,1)"}));
    // The caller's true was overwritten with the window's own state, unlike after the first call,
    // where there was no window to ask.
    EXPECT_FALSE(c);
    EXPECT_EQ(f.doc->PictureOUT(), nullptr); // the measuring picture is not taken from it
}

// When printing directly there is no preview at all: AddPage starts a sheet on the printer and
// replays the header table on it.
TEST(Documento, DirectPrintingStartsPrinterPagesWithTheirHeader)
{
    Fixture f;
    f.doc->Paginas()->Add();
    f.doc->PrepararSalida(f.impresora, DirectoImpresora);
    EXPECT_TRUE(f.ventana->llamadas.isEmpty());
    // ImprimirTexto takes the address of a table pointer as its target. A local copy of the
    // pointer still leads to the document's own header table, so the row lands there and AddPage
    // finds it.
    auto ep = f.doc->RsEP;
    f.doc->ImprimirTexto(QStringLiteral("Pag. {Pag}"), 100, 200, QStringLiteral("F1"), 10, &ep, QString(), true);
    EXPECT_EQ(f.doc->Lienzo(), f.impresora);

    f.impresora->Olvidar();
    // Any value other than 0 would do. It makes the return to the top of the sheet visible after
    // AddPage.
    f.doc->setCurrentY(5000);
    int16_t numero = 0;
    EXPECT_EQ(f.doc->AddPage(numero), f.impresora);
    EXPECT_EQ(numero, 2);
    EXPECT_EQ(f.doc->CurrentY(), 0);
    // The sheet must start before its header is printed, otherwise the header would end up on the
    // previous one. The stored text still holds {Pag}, which becomes 2 as it is printed.
    EXPECT_EQ(f.impresora->Registro().first(), QStringLiteral("NewPage"));
    EXPECT_EQ(f.impresora->Registro().last(), QStringLiteral("Print(Pag. 2)"));

    bool cancelado = true;
    f.doc->StatusCarga(1, cancelado, true);
    // In direct mode StatusCarga leaves the caller's flag as it was, even with the load complete.
    EXPECT_TRUE(cancelado);
    EXPECT_TRUE(f.ventana->llamadas.isEmpty());
}

TEST(Documento, CanvasSettersTakeOnlyTheirKind)
{
    Fixture f;
    auto picture = std::make_shared<LienzoGrabador>();
    // The kind of canvas is checked before anything is stored: after the error TipoOUT still has
    // the value it had before the call.
    EXPECT_EQ(NumeroDe([&] { f.doc->PrepararSalida(picture, DirectoImpresora); }), ErrTipos);
    EXPECT_EQ(f.doc->TipoOUT, VistaPrevia);
    f.doc->setLienzo(picture); // ignored
    EXPECT_EQ(f.doc->PrinterOut(), nullptr);
    f.doc->setPrinterOut(f.impresora);
    EXPECT_EQ(f.doc->PrinterOut(), f.impresora);
    f.doc->setPrinterOut(picture); // the wrong kind clears
    EXPECT_EQ(f.doc->PrinterOut(), nullptr);
    // A picture canvas becomes the current one because TipoOUT is still preview after the failed
    // call above.
    f.doc->setPictureOUT(picture);
    EXPECT_EQ(f.doc->Lienzo(), picture);
    f.doc->setPictureOUT(f.impresora);
    EXPECT_EQ(f.doc->PictureOUT(), nullptr);
}

// The document hears about new pages through handlers it places on its collection. Replacing the
// collection has to move those handlers, and a document must not remove handlers that another one
// has placed since.
TEST(Documento, ANewPageCollectionIsListenedTo)
{
    Fixture f;
    QStringList visto;
    f.doc->AntesDeNuevaPagina = [&](std::shared_ptr<cPagina>&) { visto << QStringLiteral("antes"); };
    f.doc->DespuesDeNuevaPagina = [&](std::shared_ptr<cPagina>&) { visto << QStringLiteral("despues"); };
    auto vieja = f.doc->Paginas();
    auto nueva = std::make_shared<Paginas>();
    f.doc->setPaginas(nueva);
    vieja->Add();
    EXPECT_TRUE(visto.isEmpty());
    nueva->Add();
    nueva->Add();
    // The first page has none before it, so it raises just the event that follows a new page. The
    // second raises both, which makes three entries for two pages.
    EXPECT_EQ(visto, (QStringList {"despues", "antes", "despues"}));

    // A collection passed on to another document, or kept after its document
    // is gone, calls back only the document that has it.
    auto otro = cDocumento::Crear();
    int delOtro = 0;
    otro->DespuesDeNuevaPagina = [&](std::shared_ptr<cPagina>&) { ++delOtro; };
    otro->setPaginas(nueva);
    f.doc->setPaginas(std::make_shared<Paginas>()); // lets go of its own handlers only
    f.doc.reset();
    // The first document is gone and the collection now belongs to the other one, so this page
    // counts once there and adds nothing to visto.
    nueva->Add();
    EXPECT_EQ(delOtro, 1);
    otro.reset();
    // With both documents gone the collection is still held here. Adding a page must work without
    // calling into a destroyed document.
    nueva->Add();
    EXPECT_EQ(visto.size(), 3);
}

TEST(Documento, DataTableWithoutHeaderLinesIsOnlyStored)
{
    Fixture f;
    auto rs = std::make_shared<Recordset>();
    rs->AppendField(QStringLiteral("A"), TipoCampo::Texto, 5);
    rs->Open();
    // No list of header or footer lines has been set, so there is nothing to compose and the
    // header table stays empty.
    f.doc->setRsRpt(rs);
    EXPECT_EQ(f.doc->RsRpt(), rs);
    EXPECT_EQ(f.doc->RsEP->RecordCount(), 0);
}

// The total is not known while pages go straight to the printer. A text whose variable is named
// NUMERACION, in upper or lower case, therefore loses its "de {Pags}" and gets the current page
// number, while any other variable leaves the text alone.
TEST(Primitivas, PageNumbersWhenPrintingDirectly)
{
    Fixture f;
    f.doc->PrepararSalida(f.impresora, DirectoImpresora);
    for (int i = 0; i < 3; ++i)
        f.doc->Paginas()->Add();
    // Three pages exist, so {Pag} becomes 3. The first result keeps the blank that stood before
    // the removed "de {Pags}". In the second, {Pags} follows a slash instead of "de " and stays.
    struct Caso {
        const char* variable;
        const char* dato;
        const char* impreso;
    } casos[] = {
        {"numeracion", "Pag. {Pag} de {Pags}", "Pag. 3 "},
        {"NUMERACION", "{Pag}/{Pags}", "3/{Pags}"},
        {"OTRA", "Pag. {Pag} de {Pags}", "Pag. {Pag} de {Pags}"},
    };
    for (const auto& c : casos) {
        f.impresora->Olvidar();
        QVariant dato = QString::fromUtf8(c.dato);
        f.doc->ImprimirTexto(dato, 10, 20, QStringLiteral("F2"), 9, nullptr, QString::fromLatin1(c.variable));
        EXPECT_EQ(dato.toString(), QString::fromUtf8(c.impreso)); // the caller's variable too
        EXPECT_EQ(f.impresora->Registro(),
                  (QStringList {"setFontName(Courier New)", "setFontSize(9)", "setFontBold(1)", "setFontItalic(0)",
                                "setCurrentX(10)", "setCurrentY(20)", QStringLiteral("Print(%1)").arg(c.impreso)}));
        // A line is 20 twips high per point on the recording canvas: 20 + 9 * 20 gives 200.
        EXPECT_FLOAT_EQ(f.doc->NewPosY, 20 + 9 * 20);
    }
    // Direct printing leaves no rows behind for a later replay.
    EXPECT_EQ(f.doc->RsObjetos->RecordCount(), 0);
}

// In preview the text is stored as given, since the numbers can be filled in at replay, when the
// total is known. The measuring picture still has to receive the font, because NewPosY depends on
// the height of the text.
TEST(Primitivas, RecordedTextsKeepTheirPlaceholdersAndMeasureOnThePicture)
{
    Fixture f;
    f.doc->PrepararSalida(f.impresora, VistaPrevia);
    // No page yet: the text starts one, with its events.
    int paginasVistas = 0;
    f.doc->DespuesDeNuevaPagina = [&](std::shared_ptr<cPagina>&) { ++paginasVistas; };
    f.doc->ImprimirTexto(QStringLiteral("Pag. {Pag} de {Pags}"), 10, 1000, QStringLiteral("F2"), 9.75f, nullptr,
                         QStringLiteral("NUMERACION"));
    EXPECT_EQ(paginasVistas, 1);
    auto& rs = *f.doc->RsObjetos;
    EXPECT_EQ(Celda(rs, 1, "Dato").toString(), QStringLiteral("Pag. {Pag} de {Pags}"));
    EXPECT_EQ(Celda(rs, 1, "Variable").toString(), QStringLiteral("NUMERACION"));
    EXPECT_FLOAT_EQ(f.doc->NewPosY, 1195); // "A" is 195 twips high at 9.75 points here
    EXPECT_EQ(f.ventana->picture->FontName(), QStringLiteral("Courier New"));
    EXPECT_TRUE(f.ventana->picture->FontBold());

    // Without a measuring picture the row is recorded, then measuring fails.
    auto d = cDocumento::Crear();
    d->Fonts = f.doc->Fonts;
    // This document has no window and so no picture. The row count of 1 below shows the order of
    // steps: record first, measure afterwards.
    EXPECT_EQ(NumeroDe([&] { d->ImprimirTexto(QStringLiteral("x"), 0, 0, QStringLiteral("F1"), 8); }), ErrObjeto);
    EXPECT_EQ(d->RsObjetos->RecordCount(), 1);
}

TEST(Primitivas, LinesEndBelowTheirLowerEnd)
{
    Fixture f;
    f.doc->PrepararSalida(f.impresora, VistaPrevia);
    f.doc->ImprimirLinea(0, 2000, 5000, 1500);
    // NewPosY takes the larger of the two Y values, so a line drawn upwards from 2000 to 1500 and
    // one drawn downwards both give 2000.
    EXPECT_EQ(f.doc->NewPosY, 2000);
    f.doc->ImprimirLinea(0, 1500, 5000, 2000, 3, 8, 0x0000FF);
    EXPECT_EQ(f.doc->NewPosY, 2000);
    auto& rs = *f.doc->RsObjetos;
    // The last argument, 0x0000FF, does not reach the row, whose Color is 0.
    EXPECT_EQ(Celda(rs, 2, "Color").toInt(), 0);
    EXPECT_EQ(Celda(rs, 2, "DrawStyle").toInt(), 8); // turned into a double line only at replay

    // Above the double lines there is no style: refused when drawn, not when replayed.
    EXPECT_EQ(NumeroDe([&] { f.doc->ImprimirLinea(0, 0, 1, 1, 1, 13); }), ErrArgumentoInvalido);
    EXPECT_EQ(NumeroDe([&] { f.doc->Marco(100, 100, 0.0f, 0, 0, 1, 13); }), ErrArgumentoInvalido);
    // Neither refused call left a row: the style is checked before anything is recorded, for a
    // frame before its first edge.
    EXPECT_EQ(rs.RecordCount(), 2);

    f.doc->TipoOUT = DirectoImpresora;
    f.impresora->Olvidar();
    // Style 8 at Y 1500 comes out as two lines in style 2, 12 twips above and 12 below: 1488 and
    // 1512.
    f.doc->ImprimirLinea(0, 1500, 5000, 1500, 2, 8);
    EXPECT_EQ(f.impresora->Registro(),
              (QStringList {"setDrawWidth(2)", "setDrawStyle(2)", "Line(0,1488,5000,1488)", "Line(0,1512,5000,1512)"}));
}

TEST(Primitivas, FramesRecordTheirEdgesThenTheirCorners)
{
    Fixture f;
    f.doc->Paginas()->Add();
    // The corner goes in as a percentage and is written back as a fraction, 10 becoming 0.1. That
    // is why a variable is passed.
    float esquina = 10;
    f.doc->Marco(4000, 2000, esquina, 1000, 1000, 2, 1);
    EXPECT_FLOAT_EQ(esquina, 0.1f);
    EXPECT_EQ(f.doc->NewPosY, 3000);
    auto& rs = *f.doc->RsObjetos;
    ASSERT_EQ(rs.RecordCount(), 8);
    struct Fila {
        const char* tipo;
        // Edges stop one radius short of the corners: a tenth of the height of 2000 is 200, so the
        // top edge runs from 1000 + 200 to 5000 - 200. In circle rows X1 and Y1 are the centre,
        // while X2 and Y2 hold the start and end angle in radians. The quarters go round from the
        // top left by way of the bottom, and the third one ends at 0, not at a full turn.
        double x1, y1, x2, y2, radio;
    } esperado[] = {
        {"Line", 1200, 1000, 4800, 1000, 0},
        {"Line", 1200, 3000, 4800, 3000, 0},
        {"Line", 1000, 1200, 1000, 2800, 0},
        {"Line", 5000, 1200, 5000, 2800, 0},
        {"Circle", 1200, 1200, 1.5707964f, 3.1415927f, 200},
        {"Circle", 1200, 2800, 3.1415927f, 4.712389f, 200},
        {"Circle", 4800, 2800, 4.712389f, 0, 200},
        {"Circle", 4800, 1200, 0, 1.5707964f, 200},
    };
    for (int i = 0; i < 8; ++i) {
        const auto& e = esperado[i];
        EXPECT_EQ(Celda(rs, i + 1, "Tipo").toString(), QString::fromLatin1(e.tipo)) << i;
        EXPECT_FLOAT_EQ(Celda(rs, i + 1, "X1").toFloat(), float(e.x1)) << i;
        EXPECT_FLOAT_EQ(Celda(rs, i + 1, "Y1").toFloat(), float(e.y1)) << i;
        EXPECT_FLOAT_EQ(Celda(rs, i + 1, "X2").toFloat(), float(e.x2)) << i;
        EXPECT_FLOAT_EQ(Celda(rs, i + 1, "Y2").toFloat(), float(e.y2)) << i;
        if (e.radio > 0)
            EXPECT_FLOAT_EQ(Celda(rs, i + 1, "Radio").toFloat(), float(e.radio)) << i;
        else
            EXPECT_EQ(Celda(rs, i + 1, "DrawStyle").toInt(), 1) << i; // no double-line rule for frames
    }

    // A corner of 0 gives the four edges alone. A width of 0 records nothing and even leaves the
    // 10 unconverted. A corner of exactly 1 is still a percentage and becomes 0.01.
    struct Caso {
        float ancho, alto, esquina, esquinaDespues;
        int filas;
    } casos[] = {{4000, 2000, 0, 0, 4}, {0, 2000, 10, 10, 0}, {1000, 1000, 1, 0.01f, 8}};
    for (const auto& c : casos) {
        auto d = cDocumento::Crear();
        // A mark that tells an untouched position from a computed one: the frame without width
        // must leave the 77 in place.
        d->NewPosY = 77;
        float e = c.esquina;
        d->Marco(c.ancho, c.alto, e);
        EXPECT_FLOAT_EQ(e, c.esquinaDespues);
        EXPECT_EQ(d->RsObjetos->RecordCount(), c.filas);
        EXPECT_EQ(d->Paginas()->Count(), 0); // frames start no page
        EXPECT_EQ(d->NewPosY, c.filas ? c.alto : 77);
    }
}

// Printing needs the picture itself, so an unknown name fails at once. In preview the name alone
// is recorded, and an unknown one goes through without an error.
TEST(Primitivas, PicturesNeedTheirNameOnlyWhenPrinted)
{
    Fixture f;
    f.doc->PrepararSalida(f.impresora, DirectoImpresora);
    EXPECT_EQ(NumeroDe([&] { f.doc->ImprimirImagen(QStringLiteral("Logo"), 10, 20, 300, 400); }), ErrObjeto);
    QImage img(4, 2, QImage::Format_RGB32);
    f.doc->CargarImagen(img, QStringLiteral("Logo"));
    f.impresora->Olvidar();
    // The name is found whatever its case. The height comes before the width in the arguments: 300
    // and 400 go in, and the canvas receives 400 wide by 300 high.
    f.doc->ImprimirImagen(QStringLiteral("logo"), 10, 20, 300, 400);
    EXPECT_EQ(f.impresora->Registro(), QStringList {"PaintPicture(4x2,10,20,400,300)"});
    EXPECT_EQ(f.doc->NewPosY, 20); // the top edge, not below the picture
    f.doc->TipoOUT = VistaPrevia;
    // The negative top edge of -5 gives a NewPosY of 0, so the next position does not lie above
    // the page.
    f.doc->ImprimirImagen(QStringLiteral("Nada"), 10, -5, 300, 400);
    EXPECT_EQ(f.doc->NewPosY, 0);
    EXPECT_EQ(Celda(*f.doc->RsObjetos, 1, "Dato").toString(), QStringLiteral("Nada"));
}

TEST(Imagenes, TheFirstPictureUnderANameStays)
{
    const auto documento = cDocumento::Crear();
    cDocumento& d = *documento;
    QImage a(1, 1, QImage::Format_RGB32), b(2, 2, QImage::Format_RGB32);
    d.CargarImagen(a, QStringLiteral("Logo"), true, true);
    // The names differ just in case, so this picture is dropped without an error. The width of 1
    // checked below is that of the first one.
    d.CargarImagen(b, QStringLiteral("LOGO"));
    ASSERT_EQ(d.Imagenes()->Count(), 1);
    EXPECT_EQ(d.Imagenes()->Item(QStringLiteral("logo"))->StdImagen.width(), 1);
    EXPECT_EQ(d.Imagenes()->Item(QStringLiteral("otra")), nullptr);
    EXPECT_EQ(NumeroDe([&] { d.CargarImagen(QStringLiteral("no soy imagen"), QStringLiteral("X")); }), ErrTipos);
    // Removing an unknown name is an error, although looking one up just above gives a null
    // pointer.
    EXPECT_NE(NumeroDe([&] { d.Imagenes()->Remove(QStringLiteral("otra")); }), 0);
    d.WImage(1, 2, 3, 4, QStringLiteral("Logo"), 90);
    // WImage leaves no row, even for a name that is loaded.
    EXPECT_EQ(d.RsObjetos->RecordCount(), 0);

    prueba::Carpeta carpeta;
    EXPECT_EQ(NumeroDe([&] { CargarImagenArchivo(carpeta.Archivo(QStringLiteral("falta.png"))); }), ErrArchivo);
    const QString mala = carpeta.Escribir(QStringLiteral("mala.png"), "esto no es un PNG");
    // The file exists but cannot be decoded. The error differs from that of a missing file, so a
    // caller can tell the two apart.
    EXPECT_EQ(NumeroDe([&] { CargarImagenArchivo(mala); }), ErrImagen);
    const QString buena = carpeta.Archivo(QStringLiteral("buena.bmp"));
    ASSERT_TRUE(b.save(buena));
    EXPECT_EQ(CargarImagenArchivo(buena).size(), QSize(2, 2));
}

TEST(Marcadores, OutlinesTakeThePageBeingDrawn)
{
    const auto documento = cDocumento::Crear();
    cDocumento& d = *documento;
    for (int i = 0; i < 3; ++i)
        d.Paginas()->Add();
    // No page has the number -1, so the 3 checked below must have been written by AddOutline.
    int16_t pagina = -1;
    d.AddOutline(QStringLiteral("Cap1"), QStringLiteral("Capítulo 1"), QStringLiteral("0"), pagina);
    EXPECT_EQ(pagina, 3);
    // A repeated key, whatever its case, is ignored and the first bookmark keeps its text. With
    // ConDepuracion in force the same mistake is raised as an error further down.
    d.AddOutline(QStringLiteral("CAP1"), QStringLiteral("otro"));
    ASSERT_EQ(d.Marcadores()->Count(), 1);
    EXPECT_EQ(d.Marcadores()->Item(1)->Descripcion, QStringLiteral("Capítulo 1"));
    EXPECT_EQ(d.Marcadores()->Item(1)->Page, 3);
    prueba::ConDepuracion depurando;
    EXPECT_EQ(NumeroDe([&] { d.AddOutline(QStringLiteral("cap1"), QStringLiteral("x")); }), ErrClaveDuplicada);
}

TEST(Documento, OnlyASharedDocumentCanBeMade)
{
    // A document on the stack or from new would fail at its first preview
    // page, where the window is handed the document itself.
    static_assert(!std::is_default_constructible_v<cDocumento>);
    static_assert(!std::is_constructible_v<cDocumento>);
    const auto d = cDocumento::Crear();
    // shared_from_this needs a shared pointer that already owns the object. Crear provides it,
    // which is why it is the way to get a document.
    EXPECT_EQ(d->shared_from_this(), d);
}

TEST(Documento, PageNumbersPast16BitsAreAnOverflowAndRecordNothing)
{
    Fixture f;
    f.doc->PrepararSalida(f.impresora, VistaPrevia, 0);
    int eventos = 0;
    f.doc->AntesDeNuevaPagina = [&](std::shared_ptr<cPagina>&) { ++eventos; };
    auto& paginas = *f.doc->Paginas();
    // 32767 is the largest value an int16_t can hold, and page numbers are handed back in that
    // type.
    while (paginas.Count() < 32767)
        paginas.Add();
    f.ventana->llamadas.clear();
    eventos = 0;
    const int filas = f.doc->RsObjetos->RecordCount();

    int16_t numero = 0;
    // The limit is checked before anything else happens: the number stays 0, no event is raised,
    // the window is not called and the collection keeps its size, whether the page is asked of the
    // document or of the collection.
    EXPECT_EQ(NumeroDe([&] { f.doc->AddPage(numero); }), ErrDesbordamiento);
    EXPECT_EQ(NumeroDe([&] { paginas.Add(); }), ErrDesbordamiento);
    EXPECT_EQ(paginas.Count(), 32767);
    EXPECT_EQ(numero, 0);
    EXPECT_EQ(eventos, 0);
    EXPECT_TRUE(f.ventana->llamadas.isEmpty()) << f.ventana->llamadas.join(u',').toStdString();

    // The last page still records and takes bookmarks.
    f.doc->ImprimirTexto(QStringLiteral("última"), 100, 100, QStringLiteral("F1"), 10);
    EXPECT_EQ(f.doc->RsObjetos->RecordCount(), filas + 1);
    int16_t pagina = -1;
    f.doc->AddOutline(QStringLiteral("fin"), QStringLiteral("Fin"), QStringLiteral("0"), pagina);
    EXPECT_EQ(pagina, 32767);

    // Page numbers handed in past 16 bits draw nothing and bookmark nothing.
    LienzoGrabador lienzo;
    // Each value would turn into another page if cut down to 16 bits: 32768 into -32768, 40000
    // into -25536 and INT32_MAX into -1. The value -32769 is the treacherous one, since it would
    // become 32767, a page that exists here.
    for (const int32_t n : {32768, 40000, -32769, INT32_MAX}) {
        SCOPED_TRACE(n);
        double factor = 1;
        EXPECT_EQ(NumeroDe([&] { ImprimirPagina(*f.doc, lienzo, n, factor); }), ErrDesbordamiento);
        EXPECT_EQ(NumeroDe([&] { ImprimirObjetos(*f.doc, f.doc->RsEP.get(), lienzo, 1, n, true); }), ErrDesbordamiento);
        prueba::ConDepuracion depurando;
        EXPECT_EQ(NumeroDe([&] { f.doc->Marcadores()->Add(QStringLiteral("m"), QStringLiteral("x"), {}, n, 0, 0); }),
                  ErrDesbordamiento);
    }
    EXPECT_TRUE(lienzo.Registro().isEmpty()) << lienzo.Registro().join(u',').toStdString();
    // The one bookmark left is "fin" from above.
    EXPECT_EQ(f.doc->Marcadores()->Count(), 1);
}

TEST(Documento, AHostWithoutWidgetsPrimesAReportForARun)
{
    // The batch host's case: a GUI application, no widgets, no control.
    ASSERT_TRUE(QCoreApplication::instance());
    // The test depends on its own program being started without QApplication, since the point is
    // that preparing a report needs no widgets.
    EXPECT_FALSE(QCoreApplication::instance()->inherits("QApplication"));
    prueba::Carpeta d;
    d.Escribir(QStringLiteral("ventas.ini"),
               "[General]\nTitulo=Ventas del mes\nIzq=10\n\n[Fuentes]\n"
               "Fuente1=F1; Arial; Normal; TrueType\n");
    // The report folder is a shared setting, so the old value is kept and put back at the end of
    // the test.
    const QString antes = Ajustes().FolderRpt;
    Ajustes().FolderRpt = d.Ruta() + u'/';
    cReportes registro;
    // Blanks count as no folder. The argument comes back empty and the report is found through
    // FolderRpt.
    QString carpeta = QStringLiteral("  ");
    const auto rpt = PrepararReporte(registro, QStringLiteral("ventas"), carpeta);
    ASSERT_TRUE(rpt);
    EXPECT_TRUE(carpeta.isEmpty());
    const auto doc = rpt->cDocumento();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Titulo, QStringLiteral("Ventas del mes"));
    // Izq is in millimetres and the document's margin in twips, at 56.7 to the millimetre: 10
    // gives 567.
    EXPECT_FLOAT_EQ(doc->MIzq, 567);
    EXPECT_EQ(doc->Paginas()->Count(), 1);

    // The same key: the loaded report, a new document; concatenating keeps it.
    const auto otra = PrepararReporte(registro, QStringLiteral("VENTAS"), carpeta);
    EXPECT_EQ(otra, rpt);
    EXPECT_NE(otra->cDocumento(), doc);
    // The final true keeps the document of the previous run and adds a page to it, so the new
    // output follows the old one in the same document.
    const auto seguida = PrepararReporte(registro, QStringLiteral("ventas"), carpeta, true);
    EXPECT_EQ(seguida->cDocumento(), otra->cDocumento());
    EXPECT_EQ(seguida->cDocumento()->Paginas()->Count(), 2);
    Ajustes().FolderRpt = antes;
}
