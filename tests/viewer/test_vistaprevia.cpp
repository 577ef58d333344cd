// The preview window driven as a user would: a load that shows pages while
// it runs, zoom and scrolling, navigation, the page box and closing.
#include "ArchivosPrueba.h"
#include "LecturaPdf.h"
#include "control/AplicacionWidgets.h"
#include "definitions/Ayudas.h"
#include "document/cDocumento.h"
#include "render/Impresoras.h"
#include "render/LienzoGrabador.h"
#include "render/LienzoImpresora.h"
#include "runtime/Interaccion.h"
#include "viewer/frmExportarPDF.h"
#include "viewer/frmPrinter.h"
#include "viewer/frmVistaPrev.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qor;
using qor::prueba::AplicacionWidgets;

namespace {

// GoogleTest takes ownership of the environment and deletes it, so nothing here frees it.
// Registering from a namespace-scope initialiser puts it in place before the tests start, which
// the widgets they create depend on.
const auto* const gQt = ::testing::AddGlobalTestEnvironment(new AplicacionWidgets);

// Objects released with deleteLater survive a plain processEvents called outside an event loop, so
// their DeferredDelete events are sent by hand. The second pass catches deletions queued while the
// ordinary events ran. Tests that check weak pointers rely on this.
void Eventos()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sets the size on the object it is given and returns that same pointer. The units are twips, 1440
// to the inch: 11906 x 16838 is 21.0 x 29.7 cm, the text the first status panel must show.
std::shared_ptr<Lienzo> A4(std::shared_ptr<Lienzo> impresora)
{
    impresora->setHeight(16838);
    impresora->setWidth(11906);
    return impresora;
}

// Runs `accion` on the first modal dialog of type T that opens.
template <class T> void AlAbrirse(std::function<void(T&)> accion)
{
    // A modal dialog blocks the code that opens it, so the action has to be armed beforehand and
    // run from inside the dialog's own event loop. The timer polls every 10 ms, and a modal dialog
    // of another type just leaves it polling.
    auto* reloj = new QTimer;
    reloj->setInterval(10);
    // Captured by value because AlAbrirse has returned long before the timer fires.
    QObject::connect(reloj, &QTimer::timeout, [reloj, accion] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            if (auto* t = dynamic_cast<T*>(d)) {
                // Stopped before the action runs, so an event loop nested inside the action cannot
                // start it twice. The timer goes through deleteLater because its own signal is
                // still being delivered here.
                reloj->stop();
                reloj->deleteLater();
                accion(*t);
            }
    });
    reloj->start();
}

// A preview run as a host makes one: the real window from the factory, an A4
// printer, pages with a text each.
struct Corrida {
    // Weak on purpose: the tests check when the window is freed, and a strong reference here would
    // keep it alive.
    std::weak_ptr<frmVistaPrev> ventana;
    std::shared_ptr<Lienzo> impresora = A4(std::make_shared<LienzoGrabador>(true));
    std::shared_ptr<cDocumento> doc = cDocumento::Crear();

    Corrida()
    {
        // PrepararSalida in preview mode obtains its window through this factory, which is how the
        // fixture gets hold of it. The lambda captures this, so the destructor has to unregister
        // it.
        setFabricaVentana([this]() -> std::shared_ptr<VentanaVistaPrevia> {
            auto v = frmVistaPrev::Crear();
            ventana = v;
            return v;
        });
        doc->Fonts = std::make_shared<Fuentes>();
        doc->Fonts->Add(QStringLiteral("F1; Arial; Normal; TrueType"));
        // 1134 twips is 2 cm. The zoom test measures the margin frame against the same figure.
        doc->MIzq = doc->MDer = doc->MSup = doc->MInf = 1134;
    }
    // The order matters. The factory goes first because it points at this object; closing the
    // window then breaks the references that window and document hold to each other; only after
    // that does dropping the document free both, once the deferred deletions have run.
    ~Corrida()
    {
        setFabricaVentana(nullptr);
        if (auto v = ventana.lock())
            v->close();
        doc.reset();
        Eventos();
    }
    // Needs a live window: after it is freed, lock() gives null. The temporary shared_ptr ends
    // with the full expression, so the returned reference does not extend the window's life.
    frmVistaPrev& V() const { return *ventana.lock(); }
    // The tests read panel 0 as the paper size in centimetres, panel 1 as the page position and
    // panel 2 as the load message.
    QString Panel(int i) const { return V().Controles().BarraEstado[i]->text(); }

    // Draws page n; the first page is opened as the control opens it.
    void Pagina(int n)
    {
        int16_t numero = 0;
        if (n == 1)
            doc->Paginas()->Add();
        else
            doc->AddPage(numero);
        // The page number in the text lets the search and PDF tests tell pages apart. 1440 twips
        // places it one inch in and one inch down, which the highlight check relies on.
        doc->ImprimirTexto(QStringLiteral("Texto de la página %1").arg(n), 1440, 1440, QStringLiteral("F1"), 12);
    }
    // A finished load in a window of this size.
    frmVistaPrev& Abrir(int paginas, int ancho, int alto)
    {
        // The load comes first because the window shows itself maximised during it; the resize
        // then replaces that size, and Eventos lets the layout settle before anything is measured.
        Cargar(paginas);
        V().resize(ancho, alto);
        Eventos();
        return V();
    }
    // The record count only sets the scale of the progress bar and is independent of the number of
    // pages. The closing StatusCarga call, with true, ends the load and completes the last page.
    void Cargar(int paginas, int registros = 30)
    {
        doc->PrepararSalida(impresora, VistaPrevia, registros);
        for (int n = 1; n <= paginas; ++n)
            Pagina(n);
        bool cancelado = false;
        doc->StatusCarga(registros, cancelado, true);
    }
};

} // namespace

// Takes the load one step at a time instead of calling Cargar, because the states between the
// steps are what is being checked.
TEST(VistaPrevia, ALoadShowsThePagesWhileItRuns)
{
    Corrida c;
    c.doc->PrepararSalida(c.impresora, VistaPrevia, 3);
    ASSERT_FALSE(c.ventana.expired());
    frmVistaPrev& v = c.V();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Print Preview"));
    EXPECT_FALSE(v.isVisible());
    // isVisibleTo asks whether the bar would show if the window did. isVisible would be false
    // here, since the window itself is still hidden.
    EXPECT_TRUE(v.Controles().BarraProgreso->isVisibleTo(&v));
    EXPECT_EQ(v.Controles().BarraProgreso->maximum(), 3);
    EXPECT_TRUE(v.Controles().FraOpciones[0]->isVisibleTo(&v)); // the initial option panel
    EXPECT_EQ(v.Zoom(), 100);
    // The list runs from 200% down to 30% in steps of ten: entry 0 is 200%, entry 10 is 100% and
    // entry 17 is 30%, which makes 18.
    EXPECT_EQ(v.Controles().cboPercent->count(), 18);
    EXPECT_EQ(v.Controles().cboPercent->itemText(0), QStringLiteral("200%"));
    EXPECT_EQ(v.Controles().cboPercent->itemText(17), QStringLiteral("30%"));
    EXPECT_EQ(v.Controles().cboPercent->currentText(), QStringLiteral("100%"));

    // Starts as true so that the check below proves StatusCarga wrote false into it.
    bool cancelado = true;
    c.Pagina(1);
    c.doc->StatusCarga(1, cancelado);
    EXPECT_FALSE(cancelado);
    EXPECT_FALSE(v.isVisible()); // shown when page 1 is complete
    // Opening page 2 is what completes page 1, so the window appears here, and the count covers
    // finished pages only: 1, not 2.
    c.Pagina(2);
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(v.isMaximized());
    EXPECT_EQ(v.PaginaActual(), 1);
    EXPECT_EQ(c.Panel(1), QStringLiteral("Pag. 1 de 1"));
    EXPECT_EQ(c.Panel(0), QStringLiteral("21.0 x 29.7"));
    c.doc->StatusCarga(2, cancelado);
    c.Pagina(3);
    EXPECT_EQ(c.Panel(1), QStringLiteral("Pag. 1 de 2")); // the count grows, the page stays
    EXPECT_EQ(v.Controles().BarraProgreso->value(), 2);

    // Ending the load completes page 3, which no later page would do, so the count goes from 2 to
    // 3.
    c.doc->StatusCarga(3, cancelado, true);
    EXPECT_FALSE(cancelado);
    EXPECT_EQ(c.Panel(1), QStringLiteral("Pag. 1 de 3"));
    EXPECT_FALSE(v.Controles().BarraProgreso->isVisibleTo(&v));
    EXPECT_EQ(c.Panel(2), QStringLiteral("Carga completa, el documento esta listo para imprimirse"));
    EXPECT_TRUE(v.Controles().FraOpciones[1]->isVisibleTo(&v)); // the bookmarks come forward
    EXPECT_FALSE(v.Controles().FraOpciones[0]->isVisibleTo(&v));
}

TEST(VistaPrevia, ClosingDuringTheLoadCancelsItAndLetsGoOfTheDocument)
{
    std::weak_ptr<cDocumento> documento;
    {
        Corrida c;
        documento = c.doc;
        c.doc->PrepararSalida(c.impresora, VistaPrevia, 100);
        c.Pagina(1);
        c.Pagina(2);
        bool cancelado = false;
        // Establishes that the load is not cancelled while the window is open, so the true seen
        // after the click can only come from closing it.
        c.doc->StatusCarga(5, cancelado);
        EXPECT_FALSE(cancelado);
        QTest::mouseClick(c.V().Controles().cmdClose, Qt::LeftButton);
        EXPECT_FALSE(c.V().isVisible());
        // The host learns of the closing at its next progress report, through the output argument.
        // The window object is still alive at this point although hidden, which lets the test ask
        // it for its document.
        c.doc->StatusCarga(6, cancelado);
        EXPECT_TRUE(cancelado); // the host stops here
        EXPECT_EQ(c.V().ObjDoc(), nullptr);
        Eventos();
        // The window no longer keeps the document: the host's reference is the last.
        EXPECT_EQ(c.doc.use_count(), 1);
    }
    // The inner scope has ended, so the fixture and its reference are gone; the weak pointer shows
    // whether anything else still held the document.
    Eventos();
    EXPECT_TRUE(documento.expired());
}

// Unlike the previous test, the load has finished before the window closes, and both objects are
// watched through weak pointers that outlive the fixture.
TEST(VistaPrevia, AClosedWindowAndItsDocumentAreFreedTogether)
{
    std::weak_ptr<frmVistaPrev> ventana;
    std::weak_ptr<cDocumento> documento;
    {
        Corrida c;
        c.Cargar(2);
        ventana = c.ventana;
        documento = c.doc;
        EXPECT_TRUE(c.V().isVisible());
        // Open, the window holds the document and the document the window;
        // closing breaks the circle.
        c.V().close();
    }
    Eventos();
    EXPECT_TRUE(documento.expired());
    EXPECT_TRUE(ventana.expired());
}

TEST(VistaPrevia, NavigationAndThePageBox)
{
    Corrida c;
    c.Cargar(12);
    frmVistaPrev& v = c.V();
    QLineEdit* caja = v.Controles().TxtPag;
    EXPECT_EQ(caja->text(), QStringLiteral("1"));

    v.PaginaAnterior(); // on page 1: nothing rendered, texts rewritten
    EXPECT_EQ(v.PaginaActual(), 1);
    EXPECT_EQ(c.Panel(1), QStringLiteral("Pag. 1 de 12"));
    v.PaginaSiguiente();
    EXPECT_EQ(v.PaginaActual(), 2);
    EXPECT_EQ(caja->text(), QStringLiteral("2"));
    EXPECT_EQ(c.Panel(1), QStringLiteral("Pag. 2 de 12"));
    v.UltimaPagina();
    EXPECT_EQ(v.PaginaActual(), 12);
    v.PaginaSiguiente(); // on the last page: stays
    EXPECT_EQ(v.PaginaActual(), 12);
    EXPECT_EQ(c.Panel(1), QStringLiteral("Pag. 12 de 12"));
    v.PrimeraPagina();
    EXPECT_EQ(v.PaginaActual(), 1);

    // One entry typed into the page box: the text, the page expected on screen and the text the
    // box should hold after Return.
    struct Caso {
        const char* escrito;
        int pagina;
        const char* enCaja;
    };
    // The cases run in order and each starts on the page the one before left. 999 is held to the
    // last page, 12; -3 and abc leave page 12 on screen, but only -3 has the box rewritten. Halves
    // round to the even number: 2.5 gives 2, while 3.5 gives 4.
    for (const Caso k : {Caso {"5", 5, "5"}, Caso {"999", 12, "12"}, Caso {"-3", 12, "12"}, Caso {"abc", 12, "abc"},
                         Caso {"12", 12, "12"}, Caso {"2.5", 2, "2"}, Caso {"3.5", 4, "4"}}) {
        SCOPED_TRACE(k.escrito);
        caja->setFocus();
        // Selecting everything makes the typed keys replace the old text instead of adding to it.
        caja->selectAll();
        QTest::keyClicks(caja, QString::fromLatin1(k.escrito));
        QTest::keyClick(caja, Qt::Key_Return);
        EXPECT_EQ(v.PaginaActual(), k.pagina);
        EXPECT_EQ(caja->text(), QString::fromLatin1(k.enCaja));
    }
    // Keys as in any viewer.
    QTest::keyClick(&v, Qt::Key_Home);
    EXPECT_EQ(v.PaginaActual(), 1);
    QTest::keyClick(&v, Qt::Key_End);
    EXPECT_EQ(v.PaginaActual(), 12);
}

TEST(VistaPrevia, ZoomRendersAgainAndEveryPartOfThePageCanBeReached)
{
    Corrida c;
    frmVistaPrev& v = c.Abrir(2, 1000, 700);
    const auto& k = v.Controles();
    const QSize a100 = k.picPreview->size();
    // At 100% a pixel is 15 twips, that is 1440 / 96, so the page is about 794 pixels wide.
    EXPECT_NEAR(a100.width(), 11906 / 15.0, 2);

    // The document's display of page 1 at the end is at 100 % whatever the list says.
    k.cboPercent->setCurrentIndex(0);
    // The stored zoom becomes 200, yet a call to PreviewPagina with 0.0 as its last argument still
    // draws at 100% and leaves the stored zoom alone.
    v.setZoom(200);
    v.PreviewPagina(c.doc, 1, 0.0);
    EXPECT_EQ(k.picPreview->size(), a100);
    EXPECT_EQ(v.Zoom(), 200);

    // Zoom-in clicks go up the list; at 200 % they render at 200 % again.
    k.cboPercent->setCurrentIndex(10);
    // From entry 10, 100%, one click moves to entry 9, 110%. At entry 0 there is nothing higher,
    // so the click keeps 200%.
    v.setModo(frmVistaPrev::ModoZoom::Acercar);
    QTest::mouseClick(k.picPreview, Qt::LeftButton);
    EXPECT_EQ(k.cboPercent->currentText(), QStringLiteral("110%"));
    EXPECT_EQ(v.Zoom(), 110);
    k.cboPercent->setCurrentIndex(0);
    QTest::mouseClick(k.picPreview, Qt::LeftButton);
    EXPECT_EQ(v.Zoom(), 200);
    const QSize a200 = k.picPreview->size();
    EXPECT_NEAR(a200.height(), 16838 * 2 / 15.0, 3);
    // With the mode off, a click on the page must not touch the zoom.
    v.setModo(frmVistaPrev::ModoZoom::Desactivado);
    QTest::mouseClick(k.picPreview, Qt::LeftButton);
    EXPECT_EQ(v.Zoom(), 200);

    // At 200 % the bars reach the bottom and the right edge of the page.
    ASSERT_TRUE(k.vscPreview->isVisible());
    ASSERT_TRUE(k.hscPreview->isVisible());
    // With both bars at their maximum, the page's last row and column sit right against the bars.
    // The -1 is there because QRect::bottom() and right() name the last pixel inside the
    // rectangle.
    k.vscPreview->setValue(k.vscPreview->maximum());
    k.hscPreview->setValue(k.hscPreview->maximum());
    const QRect pagina = k.picPreview->geometry();
    EXPECT_EQ(pagina.bottom(), k.picParent->height() - k.hscPreview->height() - 1);
    EXPECT_EQ(pagina.right(), k.picParent->width() - k.vscPreview->width() - 1);

    // Back to 30 %: centred, no bars.
    k.cboPercent->setCurrentIndex(17);
    // Entry 17 is the end of the list, so zooming out from it stays at 30%.
    v.setModo(frmVistaPrev::ModoZoom::Alejar);
    QTest::mouseClick(k.picPreview, Qt::LeftButton);
    EXPECT_EQ(v.Zoom(), 30);
    EXPECT_FALSE(k.vscPreview->isVisible());
    EXPECT_FALSE(k.hscPreview->isVisible());
    EXPECT_FALSE(k.imgCorner->isVisible());
    const QRect centrada = k.picPreview->geometry();
    EXPECT_NEAR(centrada.center().x(), k.picParent->width() / 2, 1);
    EXPECT_NEAR(centrada.center().y(), k.picParent->height() / 2, 1);

    // The margin frame lies at the document's margins.
    const double escala = centrada.width() / 11906.0;
    // The scale is in pixels per twip, about 0.02 at 30%, which puts the frame near x = 23 with a
    // width near 193. Its position is relative to the page, not to the area the page is centred
    // in.
    EXPECT_NEAR(k.Shape1->x(), 1134 * escala, 1);
    EXPECT_NEAR(k.Shape1->width(), (11906 - 2 * 1134) * escala, 2);
}

TEST(VistaPrevia, TheSidePanelAndTheLayout)
{
    Corrida c;
    frmVistaPrev& v = c.Abrir(1, 1200, 800);
    const auto& k = v.Controles();
    // Read while the side panel is open, to check that the page area returns to the same place
    // after the panel is hidden and shown again.
    const int lado = k.PanelIzq->width();
    EXPECT_EQ(k.picParent->x(), lado);
    EXPECT_EQ(k.picParent->y(), k.picToolbar->height());
    // right() + 1 is the edge just past the button, which leaves a gap of 7 pixels to the window's
    // border.
    EXPECT_EQ(k.cmdClose->geometry().right() + 1, v.width() - 7);
    EXPECT_EQ(k.Picture2->geometry().bottom() + 1, v.height());
    EXPECT_EQ(k.BarraProgreso->geometry().left(), k.BarraEstado[2]->geometry().left() + 2);
    QTest::mouseClick(k.CmdFijar, Qt::LeftButton);
    EXPECT_FALSE(k.PanelIzq->isVisible());
    EXPECT_EQ(k.picParent->x(), 0);
    EXPECT_EQ(k.picParent->width(), v.width());
    QTest::mouseClick(k.CmdFijar, Qt::LeftButton);
    EXPECT_EQ(k.picParent->x(), lado);

    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(k.ToolbarMenu[i], Qt::LeftButton);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(k.FraOpciones[j]->isVisible(), i == j) << i << j;
    }
    v.MostrarOpcion(0);
    EXPECT_TRUE(k.tvBusqueda->isVisible());
    // An index with no panel hides all of them instead of keeping the last one open.
    v.MostrarOpcion(7);
    for (QGroupBox* f : k.FraOpciones)
        EXPECT_FALSE(f->isVisible());

    EXPECT_EQ(k.FraOpciones[0]->title(), QStringLiteral("Busqueda"));
    // The trailing space is part of the expected title, here and in the next one.
    EXPECT_EQ(k.FraOpciones[1]->title(), QStringLiteral("Marcadores "));
    EXPECT_EQ(k.FraOpciones[2]->title(), QStringLiteral("Exportar "));
    EXPECT_EQ(k.Imprimir->toolTip(), QStringLiteral("Imprimir"));
    EXPECT_EQ(k.Anterior->toolTip(), QStringLiteral("Retrocede una Pagina"));
    EXPECT_EQ(k.Siguiente->toolTip(), QStringLiteral("Avanza una Pagina"));
    EXPECT_EQ(k.BarraEstado[1]->toolTip(), QStringLiteral("Paginación"));
}

TEST(VistaPrevia, ProgressWrapsPastItsMaximumAndIgnoresNegatives)
{
    Corrida c;
    // A record count of 0 gives the bar a maximum of 100.
    c.doc->PrepararSalida(c.impresora, VistaPrevia, 0);
    frmVistaPrev& v = c.V();
    QProgressBar* barra = v.Controles().BarraProgreso;
    EXPECT_EQ(barra->maximum(), 100);
    bool cancelado = false;
    // 250 wraps to 50, but 100 itself stays at 100 and does not become 0. The -5 case must follow
    // the 100: it checks that the bar keeps the value it had.
    for (const auto& [registro, valor] : {std::pair {250, 50}, std::pair {100, 100}, std::pair {-5, 100}}) {
        c.doc->StatusCarga(registro, cancelado);
        EXPECT_EQ(barra->value(), valor) << registro;
    }
}

TEST(VistaPrevia, SearchAndBookmarksLeadToTheirPages)
{
    Corrida c;
    c.doc->PrepararSalida(c.impresora, VistaPrevia, 3);
    for (int n = 1; n <= 3; ++n) {
        c.Pagina(n);
        // The last argument names the parent bookmark: 0 puts the first at the top level, and the
        // other two hang from P1. The tree therefore has one branch with two leaves under a
        // heading that counts all 3.
        c.doc->AddOutline(QStringLiteral("P%1").arg(n), QStringLiteral("Página %1").arg(n),
                          n == 1 ? QStringLiteral("0") : QStringLiteral("P1"));
    }
    bool cancelado = false;
    c.doc->StatusCarga(3, cancelado, true);
    frmVistaPrev& v = c.V();
    const auto& k = v.Controles();
    ASSERT_EQ(k.tvMarcadores->topLevelItemCount(), 1);
    QTreeWidgetItem* raiz = k.tvMarcadores->topLevelItem(0);
    EXPECT_EQ(raiz->text(0), QStringLiteral("Hay 3 Marcadores"));
    ASSERT_EQ(raiz->childCount(), 1);
    ASSERT_EQ(raiz->child(0)->childCount(), 2);
    // The signal is emitted directly, so no item has to be visible or scrolled into view. The
    // second leaf belongs to page 3; the heading has no page of its own, and clicking it stays on
    // page 3.
    Q_EMIT k.tvMarcadores->itemClicked(raiz->child(0)->child(1), 0);
    EXPECT_EQ(v.PaginaActual(), 3);
    Q_EMIT k.tvMarcadores->itemClicked(raiz, 0);
    EXPECT_EQ(v.PaginaActual(), 3);

    // The page on screen has no body rows after this: the search still looks everywhere.
    v.PreviewPagina(c.doc, 0, 100.0);
    v.MostrarOpcion(0);
    // Written in capitals, accent included, while the page says página: the match must ignore case
    // for accented letters too.
    k.TxtBusqueda->setText(QStringLiteral("PÁGINA 2"));
    QTest::mouseClick(k.CmdBuscar, Qt::LeftButton);
    ASSERT_EQ(k.tvBusqueda->topLevelItemCount(), 1);
    QTreeWidgetItem* resultados = k.tvBusqueda->topLevelItem(0);
    EXPECT_EQ(resultados->text(0), QStringLiteral("1 Resultados"));
    ASSERT_EQ(resultados->childCount(), 1);
    EXPECT_EQ(resultados->child(0)->text(0), QStringLiteral("Texto de la página 2"));
    Q_EMIT k.tvBusqueda->itemClicked(resultados->child(0), 0);
    EXPECT_EQ(v.PaginaActual(), 2);
    // The found text is outlined where it was drawn: 1440 twips in, at 100 %.
    const QRect marca = k.picPreview->Resaltado();
    // 1440 twips at 15 per pixel is 96 pixels from the left and from the top.
    EXPECT_NEAR(marca.left(), 1440 / 15.0, 2);
    EXPECT_NEAR(marca.top(), 1440 / 15.0, 2);
    EXPECT_GT(marca.width(), 50);

    // A search that finds nothing leaves the previous results in the tree, hence the unchanged
    // heading.
    k.TxtBusqueda->setText(QStringLiteral("no está"));
    QTest::mouseClick(k.CmdBuscar, Qt::LeftButton);
    EXPECT_EQ(k.tvBusqueda->topLevelItem(0)->text(0), QStringLiteral("1 Resultados"));
}

TEST(VistaPrevia, PrintingAllPagesTwiceGivesOneJobAndClosesThePreview)
{
    prueba::Carpeta d;
    const QString pdf = d.Archivo(QStringLiteral("impreso.pdf"));
    auto impresora = std::make_shared<LienzoImpresora>(LienzoImpresora::SalidaPdf::Archivo, pdf);
    impresora->setCopies(2);
    setPrinter(impresora);
    {
        Corrida c;
        // The printer has to be swapped before Cargar, which hands it to the document in
        // PrepararSalida.
        c.impresora = A4(impresora);
        c.Cargar(3);
        // Armed before the print action is triggered, because trigger() does not return until the
        // dialog has closed.
        AlAbrirse<frmPrinter>([](frmPrinter& dialogo) {
            QTest::mouseClick(dialogo.findChild<QPushButton*>(QStringLiteral("btnPreview0")), Qt::LeftButton);
        });
        c.V().Controles().Imprimir->trigger();
        EXPECT_FALSE(c.V().isVisible());
        EXPECT_TRUE(c.V().Cancelado);
    }
    // Undoes the global setting made above, so later tests do not inherit this printer.
    setPrinter(nullptr);
    EXPECT_EQ(impresora->Copies(), 2); // the setting stays; the pages were repeated instead
    EXPECT_EQ(prueba::PaginasPdf(pdf), QStringLiteral("6"));
    // The copies follow one another as whole sets: pages 1, 2, 3, 1, 2, 3. For n = 4 the formula
    // gives 3 % 3 + 1 = 1.
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(
            prueba::TextoDePagina(pdf, n).contains(QStringLiteral("Texto de la página %1").arg((n - 1) % 3 + 1)))
            << n;
}

TEST(VistaPrevia, TheExportDialogGetsTheDocumentAndThePrinter)
{
    Corrida c;
    c.doc->Titulo = QStringLiteral("Ventas");
    c.Cargar(2);
    std::shared_ptr<cDocumento> visto;
    std::shared_ptr<Lienzo> impresora;
    // Capturing by reference works because the dialog opens and closes inside the click below,
    // while these locals still exist. reject() is what ends the dialog and lets the click return.
    AlAbrirse<frmExportarPDF>([&](frmExportarPDF& dialogo) {
        visto = dialogo.ObjDoc;
        impresora = dialogo.ImpresoraVP;
        dialogo.reject();
    });
    InteraccionLocal guion(std::make_shared<InteraccionGuion>());
    c.V().Controles().CmdOp[0]->click();
    EXPECT_EQ(visto, c.doc);
    EXPECT_EQ(impresora, c.impresora);
}

TEST(VistaPrevia, KeysAndTheWheelAsInAnyViewer)
{
    Corrida c;
    frmVistaPrev& v = c.Abrir(3, 1000, 600);
    const auto& k = v.Controles();
    ASSERT_TRUE(k.vscPreview->isVisible()); // an A4 page is taller than 600 pixels

    // The wheel scrolls the page; at its bottom edge it turns to the next one.
    const auto rueda = [&](int delta) {
        // 120 is one notch of an ordinary wheel, and a negative value turns it towards the user,
        // which moves down the page.
        QWheelEvent e(QPointF(50, 50), k.picPreview->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(k.picPreview, &e);
    };
    rueda(-120);
    EXPECT_GT(k.vscPreview->value(), 0);
    EXPECT_EQ(v.PaginaActual(), 1);
    // Starting exactly at the bottom edge makes the next notch turn the page. The new page then
    // opens at its top, so the value is 0.
    k.vscPreview->setValue(k.vscPreview->maximum());
    rueda(-120);
    EXPECT_EQ(v.PaginaActual(), 2);
    EXPECT_EQ(k.vscPreview->value(), 0);
    rueda(120); // at the top edge: back to the bottom of page 1
    EXPECT_EQ(v.PaginaActual(), 1);
    EXPECT_EQ(k.vscPreview->value(), k.vscPreview->maximum());

    QTest::keyClick(&v, Qt::Key_PageDown); // at the bottom: next page
    EXPECT_EQ(v.PaginaActual(), 2);
    QTest::keyClick(&v, Qt::Key_PageDown); // scrolls within the page first
    EXPECT_EQ(v.PaginaActual(), 2);
    EXPECT_GT(k.vscPreview->value(), 0);

    // Ctrl+wheel and the + and - keys step the zoom list.
    QWheelEvent acercar(QPointF(50, 50), k.picPreview->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    // The zoom goes from 100 to 110, the two minus keys bring it to 90 and the plus returns it to
    // 100, each moving one entry in the list.
    QCoreApplication::sendEvent(k.picPreview, &acercar);
    EXPECT_EQ(v.Zoom(), 110);
    QTest::keyClick(&v, Qt::Key_Minus);
    QTest::keyClick(&v, Qt::Key_Minus);
    EXPECT_EQ(v.Zoom(), 90);
    QTest::keyClick(&v, Qt::Key_Plus);
    EXPECT_EQ(v.Zoom(), 100);

    v.setModo(frmVistaPrev::ModoZoom::Acercar);
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_EQ(v.Modo(), frmVistaPrev::ModoZoom::Desactivado);
    // Ctrl+F both brings the search panel forward and puts the focus in its text box, so the user
    // can type at once.
    QTest::keyClick(&v, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(k.FraOpciones[0]->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), k.TxtBusqueda);
}
