// Printing from the preview: the options dialog driven as a user would, the
// page-list grammar, and what reaches the printer for each choice.
#include "ArchivosPrueba.h"
#include "control/AplicacionWidgets.h"
#include "document/cDocumento.h"
#include "render/LienzoGrabador.h"
#include "render/LienzoImpresora.h"
#include "runtime/Error.h"
#include "runtime/Interaccion.h"
#include "viewer/frmPrinter.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

using namespace qor;

// Failures show texts as texts, blanks visible between quotes.
void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

// The initializer registers the environment during static initialization, before main can start
// the tests, and GoogleTest takes ownership of the pointer, so nothing here deletes it.
const auto* gQt = ::testing::AddGlobalTestEnvironment(new prueba::AplicacionWidgets);

// A document of `paginas` pages whose body says "hoja N" on page N, under a
// header repeated on every page.
std::shared_ptr<cDocumento> Documento(int paginas)
{
    auto d = cDocumento::Crear();
    d->Fonts = std::make_shared<Fuentes>();
    d->Fonts->Add(QStringLiteral("F1; Arial; Normal; TrueType"));
    auto& p = *d->Paginas();
    // Its address goes to AddDato with the header, the one thing that sets that call apart from
    // the call for the body text.
    auto ep = d->RsEP;
    for (int i = 1; i <= paginas; ++i) {
        p.Add();
        // The header is added while page 1 is the current page and never again, yet the tests look
        // for it on later pages too: repeating it is the document's work, not this loop's.
        if (i == 1)
            p.AddDato(QStringLiteral("Encabezado"), 1440, 720, QStringLiteral("F1"), 10, {}, &ep);
        // Size 12 differs from the header's 10, so a test can count the body texts by their font
        // size in the log. Traza depends on the exact wording "hoja N".
        p.AddDato(QStringLiteral("hoja %1").arg(i), 1440, 2880, QStringLiteral("F1"), 12);
    }
    return d;
}

// The printer's log cut down to the pages drawn ("1", "2", ...), page
// breaks and document ends.
QStringList Traza(const LienzoGrabador& impresora)
{
    QStringList traza;
    // "Print(hoja " is 11 characters long, so mid(11) leaves "2)" of "Print(hoja 2)" and
    // chopped(1) drops the parenthesis, giving "2". Header texts, font changes and other calls
    // match neither branch and are left out.
    for (const QString& linea : impresora.Registro()) {
        if (linea.startsWith(QStringLiteral("Print(hoja ")))
            traza << linea.mid(11).chopped(1);
        else if (linea == u"NewPage" || linea == u"EndDoc")
            traza << linea;
    }
    return traza;
}

QStringList Lista(const char* elementos)
{
    // Skipping empty parts makes "" an empty list, equal to the trace of a run that drew nothing.
    // Without it, "" would give a list of one empty string and those cases would fail.
    return QString::fromUtf8(elementos).split(u' ', Qt::SkipEmptyParts);
}

// texto is what the user types and lista the exact text expected back, blanks included.
struct CasoLista {
    const char* texto;
    const char* lista;
};

} // namespace

TEST(ListaPaginas, ReadsGroupsItemsAndRangesAsTyped)
{
    // Entries are joined with a comma and a blank, so an item typed as " 3" shows two blanks after
    // the comma, while a page counted out of a range shows one. "7 ; x" becomes "7 " and " x",
    // hence "7 ,  x".
    const CasoLista casos[] = {
        // The hint: items keep the blank typed before them, range pages do not.
        {"1, 3, 5; 8-10", "1,  3,  5, 8, 9, 10"},
        {"8-10", "8, 9, 10"},
        {"10-8", ""},
        {"3-", ""}, // the end reads 0
        {"-2", "0, 1, 2"}, // the start reads 0
        {"2-4-6", "2, 3, 4, 5, 6"}, // first and last piece only
        {"1,,2", "1, , 2"}, // an empty item is an entry
        {"1,", "1, "},
        {"1;;2", "1, 2"}, // an empty group holds nothing
        {";", ""},
        {"", ""},
        {"7 ; x", "7 ,  x"}, // verbatim, blanks and all
        {" 4 - 6 ", "4, 5, 6"},
        {"a-2", "0, 1, 2"},
        {"2.5-3.5", "2, 3, 4"}, // halves to even
        {"4-4", "4"},
        {"32766-99999999", "32766, 32767"}, // no page beyond 16 bits
        {"40000-50000", ""},
        {"1e999-2", ""}, // a start past any double is past every page
        {"99999", "99999"}, // not a range: left for the printing to refuse
        {"&HFFFF-1", "-1, 0, 1"}, // the one way to a negative start
    };
    for (const auto& c : casos)
        EXPECT_EQ(ListaPaginas(QString::fromUtf8(c.texto)), QString::fromUtf8(c.lista)) << c.texto;
}

TEST(ListaPaginas, AHugeRangeStaysWithinSixteenBitPageNumbers)
{
    // These lists are too long to spell out, so each case gives the number of entries and the two
    // ends. From -32768 to 0 there are 32768 negative pages plus page 0, so 32769 entries.
    const struct {
        const char* texto;
        qsizetype entradas;
        const char* primera;
        const char* ultima;
    } casos[] = {
        {"1-99999999", 32767, "1", "32767"},
        {"1-1e999", 32767, "1", "32767"},
        {"&H80000000-0", 32769, "-32768", "0"},
    };
    for (const auto& c : casos) {
        // Splitting on the joining text gives one entry per page here, as pages from a range carry
        // no typed blanks.
        const QStringList entradas = ListaPaginas(QString::fromUtf8(c.texto)).split(QStringLiteral(", "));
        ASSERT_EQ(entradas.size(), c.entradas) << c.texto;
        EXPECT_EQ(entradas.first(), QString::fromUtf8(c.primera)) << c.texto;
        EXPECT_EQ(entradas.last(), QString::fromUtf8(c.ultima)) << c.texto;
    }
}

namespace {

// One call of ImprimirSeleccion: the selection as the dialog leaves it in Paginas, the current
// page and the number of copies, then the expected trace and return value. The return value tells
// whether the preview is to close.
struct CasoImpresion {
    const char* paginas;
    int documento; // its page count
    int32_t actual;
    int32_t copias;
    const char* traza;
    bool cierra;
};

} // namespace

TEST(ImprimirSeleccion, PrintsTheChosenPagesAsOneDocument)
{
    const CasoImpresion casos[] = {
        {"TODO", 3, 1, 2, "1 NewPage 2 NewPage 3 NewPage 1 NewPage 2 NewPage 3 EndDoc", true},
        {"TODO", 3, 1, 1, "1 NewPage 2 NewPage 3 EndDoc", true},
        {"TODO", 3, 1, 0, "", true}, // nothing to print, the preview still closes
        {"TODO", 3, 1, -1, "", true},
        {"TODO", 0, 0, 2, "EndDoc", true},
        {"ACTUAL", 6, 4, 3, "4 EndDoc", false}, // one copy whatever the count
        {"ACTUAL", 6, 4, 0, "4 EndDoc", false},
        // Pages beyond the document are skipped, the rest of the list prints.
        {"5, 7, 2", 6, 1, 1, "5 NewPage 2 EndDoc", false},
        {"5, 2, 7", 6, 1, 1, "5 NewPage 2 EndDoc", false},
        {"5, 7, 2", 6, 1, 2, "5 NewPage 2 NewPage 5 NewPage 2 EndDoc", false},
        // An empty or unreadable entry is no page: nothing of it prints.
        {"1, , 2", 6, 1, 1, "1 NewPage 2 EndDoc", false},
        {"0, -1, x, 99999, 1e999", 6, 1, 1, "EndDoc", false},
        {"2.5,  3.5", 6, 1, 1, "2 NewPage 4 EndDoc", false},
        {"3", 6, 1, 0, "EndDoc", false},
        {"", 6, 1, 2, "", false},
    };
    for (const auto& c : casos) {
        // Document and recorder are made anew for each case, so the log holds the calls of this
        // run alone.
        auto d = Documento(c.documento);
        LienzoGrabador impresora(true);
        const bool cierra = ImprimirSeleccion(*d, impresora, QString::fromUtf8(c.paginas), c.actual, c.copias);
        EXPECT_EQ(Traza(impresora), Lista(c.traza)) << c.paginas << " x" << c.copias;
        EXPECT_EQ(cierra, c.cierra) << c.paginas << " x" << c.copias;
    }
}

TEST(ImprimirSeleccion, EveryPrintedPageCarriesTheHeaderAtFullSize)
{
    auto d = Documento(2);
    LienzoGrabador impresora(true);
    ImprimirSeleccion(*d, impresora, QStringLiteral("TODO"), 1, 1);
    // count compares whole log entries, so two pages must give exactly two headers and, with one
    // body text each, two changes to size 12.
    EXPECT_EQ(impresora.Registro().count(QStringLiteral("Print(Encabezado)")), 2);
    EXPECT_EQ(impresora.Registro().count(QStringLiteral("setFontSize(12)")), 2);
    EXPECT_FALSE(impresora.Registro().contains(QStringLiteral("Cls")));
}

TEST(ImprimirSeleccion, TheRangeOfAHugeListPrintsOnlyTheDocumentsPages)
{
    auto d = Documento(3);
    LienzoGrabador impresora(true);
    // The list runs from 2 to 32767, far past the three pages. The skipped entries must leave no
    // page break behind: the trace ends with EndDoc right after page 3.
    ImprimirSeleccion(*d, impresora, ListaPaginas(QStringLiteral("2-99999999")), 1, 1);
    EXPECT_EQ(Traza(impresora), Lista("2 NewPage 3 EndDoc"));
}

namespace {

// A printer that fails once, on the call named, with the error given.
class ImpresoraQueFalla : public LienzoGrabador {
public:
    // NewPage is called between pages and not before the first, so SegundaPagina fails on the
    // first NewPage. DibujoHoja2 fails while the body of page 2 is drawn, and FinDocumento when
    // the job is closed.
    enum class Donde { SegundaPagina, DibujoHoja2, FinDocumento };

    // A numero of 0 makes the failure a plain std::runtime_error; other values become the number
    // of an Error.
    ImpresoraQueFalla(Donde donde, int numero)
        : LienzoGrabador(true)
        , donde_(donde)
        , numero_(numero)
    {
    }

    void NewPage() override
    {
        // The throw comes before the base call, so a failed call is missing from the log. That is
        // why a trace can read "1 2 NewPage 3 EndDoc", with no break between 1 and 2.
        if (donde_ == Donde::SegundaPagina && !fallo_)
            Fallar();
        LienzoGrabador::NewPage();
    }
    void Print(QStringView texto) override
    {
        // The whole text is compared, so the header and the other pages are still drawn and
        // logged.
        if (donde_ == Donde::DibujoHoja2 && texto == u"hoja 2" && !fallo_)
            Fallar();
        LienzoGrabador::Print(texto);
    }
    void EndDoc() override
    {
        // A failed EndDoc is not logged, and the expected traces show that it is not tried again:
        // they end with the last page.
        if (donde_ == Donde::FinDocumento && !fallo_)
            Fallar();
        LienzoGrabador::EndDoc();
    }

private:
    void Fallar()
    {
        // The flag is set before throwing, since nothing after the throw runs. If it stayed false,
        // later calls would fail too and the cases in which printing goes on would see more than
        // one box.
        fallo_ = true;
        if (numero_ == 0)
            throw std::runtime_error("se rompió");
        throw Error(numero_, QStringLiteral("Falla de prueba"));
    }

    Donde donde_;
    int numero_;
    bool fallo_ = false;
};

// The failure to provoke and the selection to print, then the expected trace, return value and
// message box. With texto null no box may appear, and titulo is not looked at.
struct CasoFallo {
    ImpresoraQueFalla::Donde donde;
    int numero; // 0: not an Error at all
    const char* paginas;
    const char* traza;
    bool cierra;
    const char* texto; // of the one box shown; nullptr: none
    const char* titulo; // nullptr: the application's name
};

} // namespace

TEST(ImprimirSeleccion, AnErrorIsAnsweredByItsNumber)
{
    using D = ImpresoraQueFalla::Donde;
    // The two literals join into one text; the runs of blanks, also at the end, are part of what
    // is compared.
    const char* impresora = "Asegurese de tener una Impresora instalada.   "
                            "Si ya la tiene instalada, Revise las propiedades  ";
    const char* titulo = "Preview - Printing";
    const CasoFallo casos[] = {
        // The printer error stops printing; the preview stays open for another try.
        {D::SegundaPagina, ErrImpresora, "TODO", "1", false, impresora, nullptr},
        {D::DibujoHoja2, ErrImpresora, "1, 2, 3", "1 NewPage", false, impresora, nullptr},
        {D::FinDocumento, ErrImpresora, "TODO", "1 NewPage 2 NewPage 3", false, impresora, nullptr},
        // A cancelled dialog stops without a word.
        {D::SegundaPagina, ErrCancelado, "TODO", "1", false, nullptr, nullptr},
        {D::DibujoHoja2, ErrCancelado, "ACTUAL", "", false, nullptr, nullptr},
        // Anything else is told and printing goes on with the next step.
        {D::SegundaPagina, ErrTipos, "TODO", "1 2 NewPage 3 EndDoc", true, "13 Falla de prueba", titulo},
        {D::DibujoHoja2, ErrTipos, "TODO", "1 NewPage NewPage 3 EndDoc", true, "13 Falla de prueba", titulo},
        {D::DibujoHoja2, ErrArchivo, "ACTUAL", "EndDoc", false, "53 Falla de prueba", titulo},
        {D::FinDocumento, ErrTipos, "3, 1", "3 NewPage 1", false, "13 Falla de prueba", titulo},
        {D::SegundaPagina, 0, "2, 3", "2 3 EndDoc", false, "51 Error interno: se rompió", titulo},
    };
    for (const auto& c : casos) {
        auto d = Documento(3);
        ImpresoraQueFalla lienzo(c.donde, c.numero);
        auto guion = std::make_shared<InteraccionGuion>();
        // ImprimirSeleccion receives no interaction object, so its questions reach guion through
        // this one, which has to be alive during the call.
        InteraccionLocal local(guion);
        // The current page is 2 so that the ACTUAL cases draw "hoja 2", the text DibujoHoja2 fails
        // on.
        const bool cierra = ImprimirSeleccion(*d, lienzo, QString::fromUtf8(c.paginas), 2, 1);

        const std::string caso = std::string(c.paginas) + " / " + std::to_string(c.numero);
        EXPECT_EQ(Traza(lienzo), Lista(c.traza)) << caso;
        EXPECT_EQ(cierra, c.cierra) << caso;
        if (!c.texto) {
            EXPECT_TRUE(guion->Preguntas().empty()) << caso;
            continue;
        }
        // An ASSERT rather than an EXPECT, because front() on an empty container is undefined.
        ASSERT_EQ(guion->Preguntas().size(), 1u) << caso;
        const Pregunta& p = guion->Preguntas().front();
        EXPECT_EQ(p.Texto, QString::fromUtf8(c.texto)) << caso;
        EXPECT_EQ(p.Titulo, c.titulo ? QString::fromUtf8(c.titulo) : QCoreApplication::applicationName()) << caso;
        EXPECT_EQ(p.Botones, Botones::Aceptar) << caso;
    }
}

TEST(ImprimirSeleccion, AllPagesTwiceMakeOnePdfOfSixPages)
{
    // Both tools come from outside the program, so a machine without them skips the test instead
    // of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    prueba::Carpeta carpeta;
    const QString pdf = carpeta.Archivo(QStringLiteral("copias.pdf"));
    auto d = Documento(3);
    // The printer object still exists when the tools read the file, so the PDF must be complete
    // once ImprimirSeleccion returns, not when the object is destroyed.
    LienzoImpresora impresora(LienzoImpresora::SalidaPdf::Archivo, pdf);
    EXPECT_TRUE(ImprimirSeleccion(*d, impresora, QStringLiteral("TODO"), 1, 2));

    // Gives the program's standard output, or an empty string if it does not finish within 30
    // seconds or exits with an error. The expectations on the text then fail, so the tests need no
    // separate check.
    const auto ejecutar = [](const QString& programa, const QStringList& argumentos) {
        QProcess p;
        p.start(programa, argumentos);
        return p.waitForFinished(30000) && p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
    };
    const QString info = ejecutar(QStringLiteral("pdfinfo"), {pdf});
    // The newline after the 6 keeps a count such as 60 from matching, and \s+ takes up the blanks
    // that pad the column.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+6\\n")))) << info.toStdString();
    for (int hoja = 1; hoja <= 6; ++hoja) {
        const QString n = QString::number(hoja);
        // The same number for -f and -l limits the text to one sheet, and the final "-" sends it
        // to standard output.
        const QString texto = ejecutar(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
        // Sheets 4 to 6 are the second copy: for sheet 4, (4 - 1) % 3 + 1 gives page 1 again, and
        // for sheet 6 it gives 3.
        EXPECT_TRUE(texto.contains(QStringLiteral("hoja %1").arg((hoja - 1) % 3 + 1))) << hoja << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Encabezado"))) << hoja;
    }
}

namespace {

// Shows the dialog, window-modal and active, as the preview does.
bool Abrir(QDialog& d)
{
    // open() returns at once, unlike exec(), so the caller can go on to click and type.
    d.open();
    if (!QTest::qWaitForWindowExposed(&d))
        return false;
    d.activateWindow();
    // Key presses and focus checks need an active window; on a timeout the result is false and the
    // callers assert on it.
    return QTest::qWaitForWindowActive(&d);
}

// GoogleTest builds a new fixture for each test, so each one starts with a dialog no other test
// has touched.
class Dialogo : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running against a dialog that never became
    // active.
    void SetUp() override { ASSERT_TRUE(Abrir(f)); }

    // Widgets are found by object name, so renaming one in the dialog makes these helpers return
    // null.
    QRadioButton* Opcion(int i) { return f.findChild<QRadioButton*>(QStringLiteral("chkPaginas%1").arg(i)); }
    QLineEdit* Caja() { return f.findChild<QLineEdit*>(QStringLiteral("txtPag")); }
    QPushButton* Imprimir() { return f.findChild<QPushButton*>(QStringLiteral("btnPreview0")); }
    QPushButton* Cerrar() { return f.findChild<QPushButton*>(QStringLiteral("cmdClose")); }
    // Gives the index of the first checked option, or -1 if none is. It dereferences the three
    // options without a check, so they must exist.
    int Elegida()
    {
        for (int i = 0; i < 3; ++i)
            if (Opcion(i)->isChecked())
                return i;
        return -1;
    }

    frmPrinter f;
};

} // namespace

TEST_F(Dialogo, LooksAsThePreviewExpects)
{
    EXPECT_EQ(f.windowTitle(), u"Opciones");
    // Sizes are in twips, 1440 to the inch: at 96 dpi, 5835 x 2700 becomes 389 x 180 pixels.
    EXPECT_EQ(f.size(),
              QSize(static_cast<int>(std::lround(5835.0 * f.logicalDpiX() / 1440)),
                    static_cast<int>(std::lround(2700.0 * f.logicalDpiY() / 1440))));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    const Qt::WindowFlags flags = f.windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    // The expression is nonzero if even one of the three buttons is present, so one check rules
    // them all out.
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    const auto* marco = f.findChild<QGroupBox*>();
    ASSERT_TRUE(marco);
    EXPECT_EQ(marco->title(), u"Imprimir: ");
    const char* textos[] = {"Todas las páginas", "Solo la página actual", "Rango de  páginas"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Opcion(i)) << i;
        EXPECT_EQ(Opcion(i)->text(), QString::fromUtf8(textos[i]));
        // Radio buttons exclude one another among siblings, so the shared parent also matters for
        // having a single choice.
        EXPECT_EQ(Opcion(i)->parentWidget(), marco);
    }
    EXPECT_EQ(Elegida(), 0);
    ASSERT_TRUE(Caja() && Imprimir() && Cerrar());
    EXPECT_EQ(Imprimir()->text(), u"Imprimir");
    EXPECT_EQ(Cerrar()->text(), u"Cerrar");
    QStringList etiquetas;
    for (const auto* l : f.findChildren<QLabel*>())
        etiquetas << l->text();
    EXPECT_TRUE(etiquetas.contains(QStringLiteral("Ejemplo 1, 3, 5; 8-10"))) << etiquetas.join(u'|').toStdString();

    // The options and the box are stacked, the hint under the box, the buttons at the right.
    const auto y = [](const QWidget* w) { return w->mapTo(w->window(), QPoint()).y(); };
    const auto* ejemplo = f.findChild<QLabel*>(QStringLiteral("lblEjemplo"));
    ASSERT_TRUE(ejemplo);
    EXPECT_LT(y(Opcion(0)), y(Opcion(1)));
    EXPECT_LT(y(Opcion(1)), y(Opcion(2)));
    EXPECT_LT(y(Opcion(2)), y(Caja()));
    EXPECT_LT(y(Caja()), y(ejemplo));
    // geometry() is relative to the frame's parent, so this comparison assumes that the frame sits
    // directly in the dialog.
    EXPECT_GT(Imprimir()->mapTo(&f, QPoint()).x(), marco->geometry().right());
    EXPECT_LT(y(Imprimir()), y(Cerrar()));
    // The casts give the braced list a single element type, without which the loop could not
    // deduce one.
    for (const QWidget* w : {static_cast<const QWidget*>(marco), static_cast<const QWidget*>(Imprimir()),
                             static_cast<const QWidget*>(Cerrar())})
        EXPECT_TRUE(f.rect().contains(QRect(w->mapTo(&f, QPoint()), w->size()))) << w->objectName().toStdString();
}

namespace {

// The user's actions in the order they are carried out, then the text expected in Paginas. nombre
// just labels a failure.
struct CasoDialogo {
    const char* nombre;
    int opcion; // clicked before anything else; -1: none
    const char* escrito; // typed into the box after clicking it; nullptr: the box is left alone
    int despues; // option clicked after typing; -1: none
    const char* paginas;
};

} // namespace

TEST(DialogoUsuario, ImprimirLeavesTheChoiceInPaginas)
{
    // "the hint" clicks no option: clicking the box is enough to choose the range. "  4  " comes
    // back as "4" although ListaPaginas keeps blanks, so the dialog has to trim the text. In the
    // last case the box still holds "2-3", but the option clicked afterwards decides.
    const CasoDialogo casos[] = {
        {"as opened", -1, nullptr, -1, "TODO"},  {"current page", 1, nullptr, -1, "ACTUAL"},
        {"back to all", 1, nullptr, 0, "TODO"},  {"the hint", -1, "1, 3, 5; 8-10", -1, "1,  3,  5, 8, 9, 10"},
        {"blanks around", -1, "  4  ", -1, "4"}, {"a blank box", 2, "   ", -1, ""},
        {"an empty box", 2, nullptr, -1, ""},    {"typed, then current page", -1, "2-3", 1, "ACTUAL"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new dialog for each case, so neither the option nor the typed text carries over.
        frmPrinter d;
        ASSERT_TRUE(Abrir(d));
        const auto opcion = [&](int i) { return d.findChild<QRadioButton*>(QStringLiteral("chkPaginas%1").arg(i)); };
        auto* caja = d.findChild<QLineEdit*>(QStringLiteral("txtPag"));
        if (c.opcion >= 0)
            QTest::mouseClick(opcion(c.opcion), Qt::LeftButton);
        if (c.escrito) {
            QTest::mouseClick(caja, Qt::LeftButton);
            QTest::keyClicks(caja, QString::fromUtf8(c.escrito));
        }
        if (c.despues >= 0)
            QTest::mouseClick(opcion(c.despues), Qt::LeftButton);
        // The simulated click is handled before mouseClick returns, so Paginas and the result can
        // be read straight away.
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnPreview0")), Qt::LeftButton);
        EXPECT_EQ(d.Paginas, QString::fromUtf8(c.paginas));
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.isVisible());
    }
}

TEST_F(Dialogo, ReachingTheBoxChoosesTheRange)
{
    // Starting from another option makes sure that the click on the box is what moves the choice
    // to the range.
    QTest::mouseClick(Opcion(1), Qt::LeftButton);
    ASSERT_EQ(Elegida(), 1);
    QTest::mouseClick(Caja(), Qt::LeftButton);
    EXPECT_EQ(Elegida(), 2);
    EXPECT_TRUE(Caja()->hasFocus());

    // By keyboard: from an option, Tab goes on to the box.
    QTest::mouseClick(Opcion(0), Qt::LeftButton);
    ASSERT_EQ(Elegida(), 0);
    ASSERT_TRUE(Opcion(0)->hasFocus());
    // Focus is read again before each Tab, as the key must go to the widget that holds it now. The
    // limit of four ends the loop if Tab never gets to the box, and the assertion below then
    // reports it.
    for (int i = 0; i < 4 && !Caja()->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(Caja()->hasFocus());
    EXPECT_EQ(Elegida(), 2);
}

TEST_F(Dialogo, CerrarAndEscapeChooseNothing)
{
    // An option other than the default is chosen first, so the empty Paginas shows that closing
    // hands nothing over.
    QTest::mouseClick(Opcion(1), Qt::LeftButton);
    QTest::mouseClick(Cerrar(), Qt::LeftButton);
    EXPECT_EQ(f.Paginas, u"");
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(f.isVisible());

    // A choice left from an earlier Imprimir does not survive Escape.
    frmPrinter otro;
    // Set by hand to what Imprimir leaves for all pages, so the test sees Escape clear it rather
    // than find it already empty.
    otro.Paginas = QStringLiteral("TODO");
    ASSERT_TRUE(Abrir(otro));
    QTest::keyClick(&otro, Qt::Key_Escape);
    EXPECT_EQ(otro.Paginas, u"");
    EXPECT_FALSE(otro.isVisible());
}

TEST(DialogoUsuario, ExecReturnsOnceImprimirIsPressed)
{
    frmPrinter f;
    bool pulsado = false;
    // exec() blocks in its own event loop, so the user's part is queued beforehand and runs once
    // that loop is going.
    QTimer::singleShot(0, &f, [&] {
        // If the window never becomes active, reject() ends exec(); otherwise the test would wait
        // in it for good.
        if (!QTest::qWaitForWindowActive(&f))
            return f.reject();
        auto* caja = f.findChild<QLineEdit*>(QStringLiteral("txtPag"));
        QTest::mouseClick(caja, Qt::LeftButton);
        QTest::keyClicks(caja, QStringLiteral("3-4"));
        QTest::keyClick(caja, Qt::Key_Return); // Imprimir is the default button
        pulsado = true;
    });
    EXPECT_EQ(f.exec(), QDialog::Accepted);
    // Shows that the callback ran to its end, and so that exec() was not ended by the early
    // reject().
    EXPECT_TRUE(pulsado);
    EXPECT_EQ(f.Paginas, u"3, 4");
}
