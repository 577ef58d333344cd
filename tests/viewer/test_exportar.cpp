// The PDF export dialog and the mail sending, driven as a user would.
#include "ArchivosPrueba.h"
#include "LecturaPdf.h"
#include "control/AplicacionWidgets.h"
#include "document/cDocumento.h"
#include "hostlib/ServicioCarpetas.h"
#include "render/LienzoGrabador.h"
#include "runtime/Error.h"
#include "runtime/Interaccion.h"
#include "viewer/frmExportarPDF.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

using namespace qor;
using namespace qor::prueba;

namespace {

// Registered before main runs, so the environment is ready when the first test creates a dialog.
const auto* gQt = ::testing::AddGlobalTestEnvironment(new AplicacionWidgets);

// A macro instead of a function, because ASSERT returns from the function it is written in and
// must end the test itself. Either tool missing makes the test fail rather than skip.
#define REQUIERE_POPPLER()                                                                                             \
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()                                 \
                 || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())                               \
        << "pdftotext/pdfinfo are missing (package poppler-utils)"

// A document of one page per text, recorded as a preview run records it.
std::shared_ptr<cDocumento> Documento(const QString& titulo, const QStringList& textos)
{
    // An empty list of texts gives a document without pages, which the failed mail export below
    // relies on.
    auto d = cDocumento::Crear();
    d->Titulo = titulo;
    d->Fonts = std::make_shared<Fuentes>();
    d->Fonts->Add(QStringLiteral("F1; Arial; Normal; TrueType"));
    d->setPictureOUT(std::make_shared<LienzoGrabador>());
    for (const QString& t : textos) {
        d->Paginas()->Add();
        // Positions are in twips, 1440 to the inch: the text starts one inch across and two inches
        // down.
        d->ImprimirTexto(t, 1440, 2880, QStringLiteral("F1"), 12);
    }
    return d;
}

// A letter-size preview printer, unlike the A4 that PDF printers start with.
std::shared_ptr<LienzoGrabador> ImpresoraCarta()
{
    auto i = std::make_shared<LienzoGrabador>(true);
    // In twips this is 8.5 by 11 inches, or 612 by 792 points at 20 twips each; the export test
    // looks for that size in the finished PDF.
    i->setWidth(12240);
    i->setHeight(15840);
    return i;
}

// The program folder for one test; the service is the process's.
class ConCarpetaPrograma {
public:
    // The initializer reads the old folder before the body replaces it. Since the destructor
    // restores it, a test that leaves early through a failed ASSERT does not affect the next one.
    explicit ConCarpetaPrograma(const QString& carpeta)
        : anterior_(hostlib::ServicioCarpetas::Instancia().CarpetaPrograma())
    {
        hostlib::ServicioCarpetas::Instancia().setCarpetaPrograma(carpeta);
    }
    ~ConCarpetaPrograma() { hostlib::ServicioCarpetas::Instancia().setCarpetaPrograma(anterior_); }

private:
    QString anterior_;
};

// The current printer for one test, put back afterwards.
class ConImpresoraActual {
public:
    explicit ConImpresoraActual(std::shared_ptr<LienzoImpresora> impresora) { setPrinter(std::move(impresora)); }
    // No earlier printer is remembered: the current one is set to null, whatever it was before
    // construction.
    ~ConImpresoraActual() { setPrinter(nullptr); }
};

// PATH for one test.
class ConPath {
public:
    // The environment belongs to the whole process and is passed on to programs started from it,
    // so the change must last no longer than this object.
    explicit ConPath(const QString& path)
        : anterior_(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(path));
    }
    ~ConPath() { qputenv("PATH", anterior_); }

private:
    QByteArray anterior_;
};

std::vector<InfoImpresora> Lista(const QStringList& nombres)
{
    std::vector<InfoImpresora> l;
    for (const QString& n : nombres)
        l.push_back({n, false});
    return l;
}

// A dialog as the preview opens it, over a scripted user and a program folder
// of its own (with the "PDF" folder the program prepares).
struct Fixture {
    // Member order matters. The folder comes first because the program folder and the previous
    // printer's file use its path, and the script comes before the object that installs it. The
    // dialog comes last, so it is destroyed first, while the printer, the script and the folder it
    // works with are still in place.
    Carpeta carpeta;
    ConCarpetaPrograma programa {carpeta.Ruta()};
    std::shared_ptr<InteraccionGuion> guion = std::make_shared<InteraccionGuion>();
    InteraccionLocal local {guion};
    std::shared_ptr<LienzoImpresora> anterior = std::make_shared<LienzoImpresora>(
        LienzoImpresora::SalidaPdf::Archivo, carpeta.Archivo(QStringLiteral("anterior.pdf")));
    ConImpresoraActual actual {anterior};
    std::unique_ptr<frmExportarPDF> dlg = std::make_unique<frmExportarPDF>();

    explicit Fixture(const QStringList& impresoras = {})
    {
        QDir(carpeta.Ruta()).mkdir(QStringLiteral("PDF"));
        // The title supplies the proposed file name, "Ventas.pdf", and three pages with different
        // texts let the export test tell them apart.
        dlg->ObjDoc = Documento(
            QStringLiteral("Ventas"),
            {QStringLiteral("Primera hoja"), QStringLiteral("Segunda hoja"), QStringLiteral("Tercera hoja")});
        dlg->ImpresoraVP = ImpresoraCarta();
        // Replacing the list keeps the tests independent of the printers installed on the machine.
        // It is captured by value because the dialog calls the function after this constructor's
        // argument is gone.
        dlg->ListaImpresoras = [impresoras] { return Lista(impresoras); };
    }

    // The widgets are looked up by object name, so these strings have to agree with the names the
    // dialog gives them.
    QPlainTextEdit& Nombre() const { return *dlg->findChild<QPlainTextEdit*>(QStringLiteral("txtFilename")); }
    QPlainTextEdit& Estado() const { return *dlg->findChild<QPlainTextEdit*>(QStringLiteral("txtStatus")); }
    QPushButton& Boton(const char* nombre) const { return *dlg->findChild<QPushButton*>(QString::fromLatin1(nombre)); }
    // An empty log still splits into one empty string, so a size of 1 does not prove that
    // something was logged; tests for an empty log look at the plain text instead.
    QStringList Lineas() const { return Estado().toPlainText().split(u'\n'); }
};

// Clicks the button, and hands the file dialog it opens to `usuario`, who
// must close it. Returns whether a file dialog opened.
bool ConDialogoArchivo(frmExportarPDF& dlg, QPushButton& boton, const std::function<void(QFileDialog&)>& usuario)
{
    bool abierto = false;
    QTimer espera;
    espera.setInterval(10);
    QObject::connect(&espera, &QTimer::timeout, [&] {
        auto* d = dlg.findChild<QFileDialog*>(QStringLiteral("Dialog"));
        if (!d || !d->isVisible())
            return;
        // Stopped before the callback runs, because a callback that processes events could
        // otherwise be entered again by the next tick.
        espera.stop();
        abierto = true;
        usuario(*d);
        // A callback that forgets to close the dialog would keep the click from returning, so it
        // is cancelled here.
        if (d->isVisible())
            d->reject();
    });
    espera.start();
    QTimer tope; // never hang on a dialog nobody closes
    tope.setSingleShot(true);
    QObject::connect(&tope, &QTimer::timeout, [&] {
        if (auto* d = dlg.findChild<QFileDialog*>(QStringLiteral("Dialog")))
            d->reject();
    });
    tope.start(10000);
    // Both timers capture local variables by reference. That works because the click has returned,
    // and the timers are destroyed, before those variables go out of scope.
    boton.click();
    return abierto;
}

// A time of day with seconds, in any locale's notation (12 or 24 hours),
// within a minute or two of now.
bool EsHoraDeAhora(const QString& texto)
{
    static const QRegularExpression hora(
        QStringLiteral("^(\\d{1,2})[:.](\\d{2})[:.](\\d{2})( ?[AaPp]\\.? ?[Mm]\\.?)?$"));
    const QRegularExpressionMatch m = hora.match(texto);
    if (!m.hasMatch())
        return false;
    // Taking the hour modulo 12 makes both notations comparable without reading the AM or PM mark:
    // "3:05:10 PM" and "15:05:10" both give 11110 seconds.
    const int segundos = (m.captured(1).toInt() % 12) * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
    const int ahora = QTime::currentTime().msecsSinceStartOfDay() / 1000 % (12 * 3600);
    const int diferencia = std::abs(segundos - ahora);
    // The distance is measured around the 12-hour dial, so passing twelve does no harm: 11:59:50
    // is 43190 and 12:00:10 is 10, a difference of 43180, but 43200 - 43180 leaves 20 seconds.
    return std::min(diferencia, 12 * 3600 - diferencia) < 120;
}

} // namespace

TEST(BuscarImpresora, FindsTheFirstDeviceOfThatNameInAnyCase)
{
    // The first match wins even when a later one has the exact case, hence position 1 in the first
    // list. The whole name has to match: a suffix, a prefix or a leading blank gives -1, as does
    // an empty list.
    struct Caso {
        QStringList instaladas;
        int32_t posicion;
    } casos[] = {
        {{"HP LaserJet", "pdfcreator", "PDFCreator"}, 1},
        {{"PDFCREATOR"}, 0},
        {{"PDFCreator2", "Mi PDFCreator", " PDFCreator"}, -1},
        {{}, -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.instaladas.join(u',').toStdString());
        EXPECT_EQ(frmExportarPDF::BuscarImpresora(QStringLiteral("PDFCreator"), Lista(c.instaladas)), c.posicion);
    }
    // The installed list of this machine, whatever it holds, answers the same.
    const auto instaladas = Printers();
    // The expected position is worked out separately from the real printer list, and the loop
    // stops at the first match, so the test holds whether or not such a printer is installed.
    int32_t esperada = -1;
    for (std::size_t i = 0; i < instaladas.size() && esperada < 0; ++i)
        if (instaladas[i].DeviceName.toLower() == QStringLiteral("pdfcreator"))
            esperada = static_cast<int32_t>(i);
    EXPECT_EQ(frmExportarPDF::BuscarImpresora(QStringLiteral("pdfCREATOR")), esperada);
}

TEST(CompletePath, EndsInOneSeparatorAndTrimsTheCallersPath)
{
    // A slash is added only if the path ends in neither "/" nor "\", so "C:\App" becomes "C:\App/"
    // while "C:\App\" stays as it is. An empty or blank path stays empty; adding a slash there
    // would turn it into the root folder.
    struct Caso {
        const char* ruta;
        const char* completa;
        const char* devuelta; // what the caller's variable holds afterwards
    } casos[] = {
        {"/opt/app", "/opt/app/", "/opt/app"},
        {"/opt/app/", "/opt/app/", "/opt/app/"},
        {"C:\\App\\", "C:\\App\\", "C:\\App\\"},
        {"C:\\App", "C:\\App/", "C:\\App"},
        {"  /opt/mi app  ", "/opt/mi app/", "/opt/mi app"},
        {"", "", ""},
        {"   ", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ruta);
        QString ruta = QString::fromUtf8(c.ruta);
        // The argument is passed by reference and trimmed in place, without the added separator,
        // so the variable is checked after the call as well.
        EXPECT_EQ(frmExportarPDF::CompletePath(ruta), QString::fromUtf8(c.completa));
        EXPECT_EQ(ruta, QString::fromUtf8(c.devuelta));
    }
}

TEST(ExportarPDF, TheLogHasOneTimedLinePerEntryAndTheCaretAtItsEnd)
{
    Fixture f;
    // The dialog is neither shown nor loaded here, so the log has no line about a missing printer
    // and holds just these two entries.
    f.dlg->AgregarEstado(QStringLiteral("primero"));
    f.dlg->AgregarEstado(QStringLiteral("segundo: con dos puntos"));
    const QStringList lineas = f.Lineas();
    ASSERT_EQ(lineas.size(), 2) << f.Estado().toPlainText().toStdString();
    const QString textos[] = {QStringLiteral("primero"), QStringLiteral("segundo: con dos puntos")};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(lineas[i].endsWith(QStringLiteral(": ") + textos[i])) << lineas[i].toStdString();
        // Removing the entry's text and the two characters of ": " leaves the time. Splitting at a
        // colon would not work, since both the time and the second entry contain some.
        EXPECT_TRUE(EsHoraDeAhora(lineas[i].chopped(textos[i].size() + 2))) << lineas[i].toStdString();
    }
    EXPECT_TRUE(f.Estado().textCursor().atEnd());
    EXPECT_TRUE(f.Estado().isReadOnly());
}

TEST(ExportarPDF, LooksLikeItsFormAndOpensWithAProposedName)
{
    Fixture f;
    f.dlg->show();
    EXPECT_EQ(f.dlg->windowTitle(), QStringLiteral("Exportar PDF"));
    // The form's measures are in twips and are converted with the screen's resolution: at 96 dots
    // per inch, 6570 by 3555 becomes 438 by 237 pixels.
    EXPECT_EQ(f.dlg->size(),
              QSize(qRound(6570.0 * f.dlg->logicalDpiX() / 1440), qRound(3555.0 * f.dlg->logicalDpiY() / 1440)));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(f.dlg->minimumSize(), f.dlg->maximumSize());
    const Qt::WindowFlags banderas = f.dlg->windowFlags();
    EXPECT_FALSE(banderas & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(f.Boton("OkButton").text(), QStringLiteral("Generar"));
    EXPECT_EQ(f.Boton("CancelButton").text(), QStringLiteral("Cerrar"));
    EXPECT_EQ(f.Boton("cmdExaminar").text(), QStringLiteral("Examinar..."));
    EXPECT_EQ(f.Estado().palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(f.Nombre().toPlainText(), f.carpeta.Ruta() + QStringLiteral("/Ventas.pdf"));

    // Top to bottom: the name, the buttons, the log.
    const auto arriba = [&](QWidget& w) { return w.mapTo(f.dlg.get(), QPoint()).y(); };
    EXPECT_LT(arriba(f.Nombre()), arriba(f.Boton("OkButton")));
    EXPECT_LT(arriba(f.Boton("OkButton")), arriba(f.Estado()));
    EXPECT_EQ(arriba(f.Boton("cmdExaminar")), arriba(f.Nombre()));
}

TEST(ExportarPDF, WithoutThePdfPrinterItSaysSoOnceAndStillExports)
{
    Fixture f({QStringLiteral("HP LaserJet")});
    f.dlg->show();
    f.dlg->hide();
    f.dlg->show(); // loads on the first showing only

    ASSERT_EQ(f.guion->Preguntas().size(), 1u);
    EXPECT_EQ(f.guion->Preguntas()[0].Texto, QStringLiteral("No se la hallado la Impresora Virtual PDFCreator"));
    EXPECT_EQ(f.guion->Preguntas()[0].Botones, Botones::Aceptar);
    ASSERT_EQ(f.Lineas().size(), 1);
    EXPECT_TRUE(f.Lineas()[0].endsWith(QStringLiteral(": No se ha instalado la impresora Virtual PDFCreator")));
    EXPECT_TRUE(f.Boton("OkButton").isVisible());
    // Exporting does not depend on the virtual printer, so the button stays usable and the current
    // printer is left as it was.
    EXPECT_TRUE(f.Boton("OkButton").isEnabled());
    EXPECT_EQ(Printer(), f.anterior);
    EXPECT_EQ(f.Nombre().toPlainText(), f.carpeta.Ruta() + QStringLiteral("/Ventas.pdf"));
}

TEST(ExportarPDF, ThePdfPrinterIsCurrentWhileOpenAndThePreviousOneAfterwards)
{
    // Each way of closing takes a different route through the dialog, and all of them have to give
    // the previous printer back, including destruction without any closing call.
    const std::pair<const char*, std::function<void(Fixture&)>> cierres[] = {
        {"Cerrar", [](Fixture& f) { f.Boton("CancelButton").click(); }},
        {"Escape",
         [](Fixture& f) {
             // Sent straight to the dialog, the key press needs no keyboard focus and has been
             // handled by the time sendEvent returns.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(f.dlg.get(), &escape);
         }},
        {"accept", [](Fixture& f) { f.dlg->accept(); }},
        {"destroyed while open", [](Fixture& f) { f.dlg.reset(); }},
    };
    for (const auto& [como, cerrar] : cierres) {
        SCOPED_TRACE(como);
        Fixture f({QStringLiteral("HP LaserJet"), QStringLiteral("pdfcreator")});
        // An unusual number of copies marks the previous printer: the PDF printer must start with
        // 1, and the 3 must still be there after closing.
        f.anterior->setCopies(3);
        f.dlg->show();
        EXPECT_TRUE(f.guion->Preguntas().empty());
        EXPECT_TRUE(f.Estado().toPlainText().isEmpty());
        const std::shared_ptr<LienzoImpresora> pdf = Printer();
        ASSERT_NE(pdf, f.anterior);
        EXPECT_EQ(pdf->DeviceName(), QStringLiteral("pdfcreator"));
        // The paper comes from the preview's printer; the tolerance of one twip leaves room for
        // rounding when sizes are converted.
        EXPECT_NEAR(pdf->Width(), 12240, 1);
        EXPECT_NEAR(pdf->Height(), 15840, 1);
        EXPECT_EQ(pdf->Copies(), 1);

        cerrar(f);
        EXPECT_EQ(Printer(), f.anterior);
        EXPECT_EQ(Printer()->Copies(), 3);
        // In the last case the dialog is already gone, so there is nothing left to look at or
        // destroy.
        if (f.dlg) {
            EXPECT_FALSE(f.dlg->isVisible());
            f.dlg.reset(); // and the destructor does not undo it twice
            EXPECT_EQ(Printer(), f.anterior);
        }
    }
}

TEST(ExportarPDF, GenerarWritesEveryPageOnThePreviewPaper)
{
    REQUIERE_POPPLER();
    Fixture f;
    f.dlg->show();
    const QString pdf = f.carpeta.Archivo(QStringLiteral("PDF/ventas de marzo.pdf"));
    // Blanks and a line break around the name are put in on purpose; the log and the file have to
    // show the trimmed path.
    f.Nombre().setPlainText(QStringLiteral("  ") + pdf + QStringLiteral("\n"));
    f.Boton("OkButton").click();

    const QStringList lineas = f.Lineas();
    ASSERT_EQ(lineas.size(), 4) << f.Estado().toPlainText().toStdString(); // the missing printer, then ours
    EXPECT_TRUE(lineas[1].endsWith(QStringLiteral(": Generando el archivo ") + pdf)) << lineas[1].toStdString();
    EXPECT_TRUE(lineas[2].endsWith(QStringLiteral(": Páginas del documento: 3"))) << lineas[2].toStdString();
    EXPECT_TRUE(lineas[3].endsWith(QStringLiteral(": Archivo generado: ") + pdf)) << lineas[3].toStdString();

    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(PaginasPdf(pdf), QStringLiteral("3"));
    const char* textos[] = {"Primera hoja", "Segunda hoja", "Tercera hoja"};
    // Each page is searched for all three texts and may contain its own alone, which reveals pages
    // that are missing, repeated or out of order.
    for (int pagina = 1; pagina <= 3; ++pagina) {
        const QString texto = TextoDePagina(pdf, pagina);
        for (int otra = 1; otra <= 3; ++otra)
            EXPECT_EQ(texto.contains(QString::fromUtf8(textos[otra - 1])), otra == pagina)
                << "page " << pagina << ": " << texto.toStdString();
    }
    // Letter size in points: 12240 / 20 = 612 and 15840 / 20 = 792. An A4 page here would mean
    // that the preview's paper was ignored.
    EXPECT_TRUE(Ejecutar(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("612 x 792 pts")));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also be
    // noticed.
    EXPECT_EQ(QDir(f.carpeta.Archivo(QStringLiteral("PDF"))).entryList(QDir::Files | QDir::Hidden),
              QStringList {QStringLiteral("ventas de marzo.pdf")}); // nothing of the job left beside it
}

TEST(ExportarPDF, AFailedExportLogsItsErrorNumberAndLeavesNoFile)
{
    struct Caso {
        const char* nombre;
        QString archivo; // relative to the test's folder; empty: the box is emptied
        int numero;
    } casos[] = {
        {"missing folder", QStringLiteral("no existe/Ventas.pdf"), ErrImpresora},
        {"empty name", QString(), ErrRutaArchivo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Fixture f;
        // Loads the dialog without showing it, which is enough to fill in the proposed name and to
        // report the missing printer.
        f.dlg->Cargar();
        const QString destino = c.archivo.isEmpty() ? QString() : f.carpeta.Archivo(c.archivo);
        f.Nombre().setPlainText(destino);
        // Taken before the click and compared afterwards: a failed export must not create the
        // missing folder or leave part of a file behind.
        const QStringList antes = QDir(f.carpeta.Ruta()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        f.Boton("OkButton").click();

        const QString ultima = f.Lineas().last();
        EXPECT_TRUE(ultima.contains(QStringLiteral(": Ocurrió el error %1: ").arg(c.numero))) << ultima.toStdString();
        EXPECT_FALSE(ultima.contains(QStringLiteral("Archivo generado")));
        EXPECT_EQ(QDir(f.carpeta.Ruta()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), antes);
        EXPECT_TRUE(QDir(f.carpeta.Archivo(QStringLiteral("PDF"))).isEmpty());
        EXPECT_EQ(f.guion->Preguntas().size(), 1u); // only the missing printer: the log tells the rest
    }
}

TEST(ExportarPDF, ExaminarStartsInThePdfFolderAndPutsTheChoiceInTheBox)
{
    Fixture f;
    f.dlg->Cargar();
    const QString propuesto = f.Nombre().toPlainText();
    const QString carpetaPdf = f.carpeta.Archivo(QStringLiteral("PDF"));

    // Cancelled: nothing changes, nothing is said.
    bool visto = ConDialogoArchivo(*f.dlg, f.Boton("cmdExaminar"), [&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Exportando datos en formato PDF"));
        EXPECT_EQ(d.nameFilters(), QStringList {QStringLiteral("Adobe Reder (*.pdf)")});
        EXPECT_EQ(d.directory().absolutePath(), carpetaPdf);
        // The dialog opens with the proposed file already selected in the PDF folder, though the
        // box itself held a path in the program folder.
        EXPECT_EQ(d.selectedFiles(), QStringList {carpetaPdf + QStringLiteral("/Ventas.pdf")});
        d.reject();
    });
    EXPECT_TRUE(visto);
    EXPECT_EQ(f.Nombre().toPlainText(), propuesto);
    EXPECT_EQ(f.guion->Preguntas().size(), 1u); // the missing printer only

    visto = ConDialogoArchivo(*f.dlg, f.Boton("cmdExaminar"), [&](QFileDialog& d) {
        d.selectFile(carpetaPdf + QStringLiteral("/otro.pdf"));
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog&>(d).accept(); // as the Save button does
    });
    EXPECT_TRUE(visto);
    EXPECT_EQ(f.Nombre().toPlainText(), carpetaPdf + QStringLiteral("/otro.pdf"));
    EXPECT_EQ(f.guion->Preguntas().size(), 1u);
}

TEST(ExportarPDF, AnErrorInExaminarAsksWhatToDo)
{
    // Abort gives up before any file dialog opens, Retry runs the failed step again, and Ignore
    // continues after it. The last two both open the dialog, so its initial selection is what
    // tells them apart.
    struct Caso {
        Respuesta respuesta;
        bool abreDialogo;
    } casos[] = {
        {Respuesta::Abortar, false},
        {Respuesta::Reintentar, true},
        {Respuesta::Ignorar, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.respuesta));
        Fixture f;
        f.dlg->Cargar();
        const QString propuesto = f.Nombre().toPlainText();
        // Taking the document away makes the preparation fail with ErrObjeto; the copy kept here
        // is what the script puts back when the question appears.
        auto documento = std::exchange(f.dlg->ObjDoc, nullptr);
        f.guion = std::make_shared<InteraccionGuion>(std::deque<Respuesta> {c.respuesta});
        // Installed over the fixture's script after loading, so the question about the missing
        // printer went to the old one and the count below starts from zero.
        InteraccionLocal local(f.guion);
        // The user mends things before pressing Retry.
        f.guion->AlPreguntar = [&](const Pregunta&) { f.dlg->ObjDoc = documento; };

        QString inicial;
        // If no dialog opens, the callback never runs and the initial name stays empty, which is
        // what the Abort case expects.
        const bool abierto = ConDialogoArchivo(*f.dlg, f.Boton("cmdExaminar"), [&](QFileDialog& d) {
            inicial = d.selectedFiles().value(0);
            d.reject();
        });
        ASSERT_EQ(f.guion->Preguntas().size(), 1u);
        const Pregunta& p = f.guion->Preguntas()[0];
        EXPECT_EQ(p.Texto, Error(ErrObjeto).Mensaje() + QStringLiteral("\n¿Qué desea hacer?"));
        EXPECT_EQ(p.Titulo, QStringLiteral("Error inesperado"));
        EXPECT_EQ(p.Botones, Botones::AbortarReintentarIgnorar);
        EXPECT_EQ(abierto, c.abreDialogo);
        // Retry prepared the dialog again; Ignore went on with it unprepared.
        EXPECT_EQ(inicial.endsWith(QStringLiteral("/PDF/Ventas.pdf")), c.respuesta == Respuesta::Reintentar)
            << inicial.toStdString();
        // In none of the cases is a file chosen, so the name in the box must not change.
        EXPECT_EQ(f.Nombre().toPlainText(), propuesto);
    }
}

TEST(EnviarPorCorreo, WithoutXdgEmailTheUserIsTold)
{
    Carpeta vacia;
    // With an empty folder as the entire PATH, xdg-email cannot be found even on a machine that
    // has it.
    ConPath path(vacia.Ruta());
    auto guion = std::make_shared<InteraccionGuion>();
    InteraccionLocal local(guion);
    auto doc = Documento(QStringLiteral("Ventas"), {QStringLiteral("Hoja")});
    EXPECT_FALSE(EnviarPorCorreo(*doc, *ImpresoraCarta()));
    ASSERT_EQ(guion->Preguntas().size(), 1u);
    EXPECT_TRUE(guion->Preguntas()[0].Texto.contains(QStringLiteral("xdg-email")));
    EXPECT_EQ(guion->Preguntas()[0].Botones, Botones::Aceptar);
}

// An xdg-email that writes its arguments down, one a line, then "fin".
struct CorreoFalso {
    Carpeta bin;
    QString registro = bin.Archivo(QStringLiteral("argumentos"));

    CorreoFalso()
    {
        // The script prints each argument on its own line, followed by "fin", which marks the
        // record as complete. The path of the record is written into the script, so it does not
        // depend on the working folder.
        const QString programa
            = bin.Escribir(QStringLiteral("xdg-email"),
                           QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" fin > '%1'\n").arg(registro).toUtf8());
        // Without the execute permission the script would be neither found as a program nor
        // started.
        QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool Enviar(cDocumento& documento)
    {
        // PATH holds the fake's folder alone, so an installed xdg-email cannot be started by
        // mistake. The script still runs, because its interpreter is given by a full path.
        ConPath path(bin.Ruta());
        return EnviarPorCorreo(documento, *ImpresoraCarta());
    }

    // What it was started with, once it has run.
    QStringList Argumentos() const
    {
        QStringList argumentos;
        QElapsedTimer t;
        t.start();
        // The script may still be running when the send call returns, so the record is read again
        // and again until its last line is "fin". After ten seconds whatever was read last is
        // returned, and the caller's check of the size then fails.
        while (t.elapsed() < 10000) {
            QFile f(registro);
            if (f.open(QIODevice::ReadOnly)) {
                argumentos = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
                if (argumentos.endsWith(QStringLiteral("fin")))
                    break;
            }
            QThread::msleep(20);
        }
        return argumentos;
    }
};

TEST(EnviarPorCorreo, TheComposerGetsThePdfAttached)
{
    REQUIERE_POPPLER();
    CorreoFalso correo;
    auto interaccion = std::make_shared<InteraccionGuion>();
    InteraccionLocal local(interaccion);
    // The slash in the title cannot be part of a file name, so the attachment is expected as
    // "Ventas_marzo.pdf".
    auto doc = Documento(QStringLiteral("Ventas/marzo"), {QStringLiteral("Hoja uno"), QStringLiteral("Hoja dos")});
    ASSERT_TRUE(correo.Enviar(*doc));
    EXPECT_TRUE(interaccion->Preguntas().empty());

    const QStringList argumentos = correo.Argumentos();
    // Three entries: the option, the path of the attachment and the closing "fin".
    ASSERT_EQ(argumentos.size(), 3) << argumentos.join(u' ').toStdString();
    EXPECT_EQ(argumentos[0], QStringLiteral("--attach"));
    const QString adjunto = argumentos[1];
    EXPECT_EQ(QFileInfo(adjunto).fileName(), QStringLiteral("Ventas_marzo.pdf"));
    EXPECT_EQ(PaginasPdf(adjunto), QStringLiteral("2"));
    // The PDF outlives the send call because the mail program still has to read it, so the test
    // removes its folder itself.
    QDir(QFileInfo(adjunto).absolutePath()).removeRecursively();
}

TEST(EnviarPorCorreo, AFailedExportIsAskedAboutAndNothingIsSent)
{
    CorreoFalso correo;
    // A temporary folder of this test's own: other tests make and remove
    // theirs at the same time.
    prueba::Carpeta temporal;
    // qgetenv gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing, and the destructor restores either state. Declared after the folder, this
    // object is destroyed first, so TMPDIR no longer points there when the folder object goes.
    struct Tmpdir {
        QByteArray anterior = qgetenv("TMPDIR");
        ~Tmpdir()
        {
            if (anterior.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", anterior);
        }
    } restaurar;
    qputenv("TMPDIR", QFile::encodeName(temporal.Ruta()));
    const QStringList antes = QDir::temp().entryList({QStringLiteral("qorreport-correo-*")}, QDir::Dirs);
    // Makes sure that Qt took up the new TMPDIR; otherwise the listings before and after would
    // look at a folder shared with other tests. The canonical path is compared because the
    // temporary path may go through symbolic links.
    ASSERT_EQ(QDir::tempPath(), QDir(temporal.Ruta()).canonicalPath());
    // Retry meets the same fault; Abort gives up.
    auto interaccion = std::make_shared<InteraccionGuion>(std::deque {Respuesta::Reintentar, Respuesta::Abortar});
    InteraccionLocal local(interaccion);
    // A document without pages makes the export fail in the same way at each attempt, so Retry
    // leads to a second question and uses up the second scripted answer.
    auto sinPaginas = Documento(QStringLiteral("Vacío"), {});
    EXPECT_FALSE(correo.Enviar(*sinPaginas));
    ASSERT_EQ(interaccion->Preguntas().size(), 2u);
    EXPECT_EQ(interaccion->Preguntas()[1].Titulo, QStringLiteral("Error inesperado"));
    EXPECT_TRUE(interaccion->Preguntas()[1].Texto.startsWith(QStringLiteral("Ocurrió el error 5: ")));
    // The fake writes its record as soon as it runs, so a missing record shows that the mail
    // program was not started.
    EXPECT_FALSE(QFileInfo::exists(correo.registro));
    // Neither of the two failed attempts may leave its working folder behind.
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("qorreport-correo-*")}, QDir::Dirs), antes);
}
