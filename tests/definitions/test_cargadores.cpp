/*
 * Writes report definitions into a test folder, loads them and checks what reaches the report
 * object: defaults, conversions, list endings, encodings and refusals. Two loaders are compared.
 * Cargar goes through registro.Add, which finds a file by its key under FolderRpt, so the fixture
 * must set that folder first; CargarPorTexto gives registro.Cargar a path and a report of its own.
 * A failed load surfaces as an Error carrying the number together with the section, key and file
 * where it stopped.
 */
#include "Ayudas.h"
#include "definitions/cReportes.h"
#include "hostlib/ServicioCarpetas.h"

#include <QDate>
#include <QFileInfo>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <thread>
#include <unistd.h>

using namespace qor;
using namespace qor::prueba;

// GoogleTest builds a new fixture for each test, so folder and registry start fresh and a key
// loaded by one test is unknown to the next.
class Cargadores : public ConAjustes {
protected:
    Carpeta dir;
    cReportes registro;

    void SetUp() override
    {
        ConAjustes::SetUp();
        // Has to follow the base SetUp, which replaces the whole settings object and would wipe
        // the folder again.
        Ajustes().FolderRpt = dir.Ruta() + u'/';
    }
    // Takes the key from the test, so one file can be rewritten between two loads of that key.
    void Escribir(const char* clave, const QByteArray& texto)
    {
        dir.Escribir(QString::fromUtf8(clave) + ".ini", texto);
    }

    // Loads a report of the given text through the registry.
    std::shared_ptr<cReporte> Cargar(const QByteArray& texto)
    {
        // The registry reads a key once, so a repeated name would hand back the earlier report.
        // The counter yields r1, r2 and so on, a new file per call.
        static int n = 0;
        const QString clave = QStringLiteral("r%1").arg(++n);
        dir.Escribir(clave + ".ini", texto);
        return registro.Add(clave);
    }
    // Loads the same text through the section-text loader.
    std::shared_ptr<cReporte> CargarPorTexto(const QByteArray& texto)
    {
        auto r = std::make_shared<cReporte>();
        // This route takes a path and a report made by the caller; no key is involved, so a fixed
        // file name will do.
        registro.Cargar(dir.Escribir(QStringLiteral("t.ini"), texto), *r);
        return r;
    }
};

TEST_F(Cargadores, AMissingFileGivesTheDefaults)
{
    // An absent file is no error: the report is filled with defaults and still registered, as the
    // count of 1 at the end shows.
    auto r = registro.Add(QStringLiteral("no_existe"));
    EXPECT_EQ(r->Version, QStringLiteral("1.X"));
    EXPECT_EQ(r->OrigenDatos()->TipoOrigen, QStringLiteral("VIEW"));
    EXPECT_EQ(r->OrigenDatos()->IdxLlave, 255);
    EXPECT_EQ(r->FuenteName, QStringLiteral("Arial"));
    EXPECT_FLOAT_EQ(r->FuenteSize, 12);
    EXPECT_EQ(r->Font, QStringLiteral("F1"));
    EXPECT_EQ(r->TipoInforme, 1);
    // Lengths are stored at 56.7 units per millimetre, so this default equals 5000 × 56.7.
    EXPECT_FLOAT_EQ(r->MargenSup, 283500);
    EXPECT_FLOAT_EQ(r->MargenInf, 283500);
    EXPECT_EQ(r->Papel, 1);
    EXPECT_EQ(r->Orientacion, QStringLiteral("Vertical"));
    EXPECT_TRUE(r->Numeracion);
    EXPECT_FALSE(r->VerEncab);
    ASSERT_EQ(r->Fuentes()->Count(), 1);
    EXPECT_EQ(r->Fuentes()->Item(1)->ID, QStringLiteral("F1"));
    EXPECT_EQ(r->Fuentes()->Item(1)->Nombre, QStringLiteral("Arial"));
    EXPECT_EQ(r->EncabezadoPag()->Count() + r->PiePag()->Count() + r->SubTotal()->Count(), 0);
    // Without NumeroDeSecciones one section is made; an explicit 0 gives none, as the next test
    // checks.
    ASSERT_EQ(r->Secciones()->Count(), 1);
    EXPECT_EQ(r->Secciones()->Item(1)->Etiquetas, 3);
    EXPECT_EQ(registro.Count(), 1);
}

TEST_F(Cargadores, GeneralKeysConvertToTheirTypes)
{
    // Fixes the date that {FechaProg} expands to. Both occurrences are replaced, the match is
    // case-sensitive, and the month comes out in Spanish although the default locale is C.
    Ajustes().FechaSesion = QDateTime(QDate(2026, 12, 5), QTime(0, 0));
    auto r = Cargar("[General]\nVersion=3.6\nCopyRight=1\nOrigenDatos=SELECT 1\nIdxLlave=7\nOrdenarPor=a\n"
                    "Tamaño=9.5\nFont=F2\nEstiloEncabezado=1\nTitulo=Ventas\n"
                    "SubTitulo={FechaProg} y {FechaProg}, no {fechaprog}\nIzq=10\nSup=20\nPapel=-3\n"
                    "AltoPapel=279.4\nNumeracion=False\nFechaImpresion=0\nHoraImpresion=TRUE\n"
                    "NumeroDeSecciones=0\nAlternarEmpresa=9\n[Fuentes]\nFuente1=F2;Arial;Bold\n");
    EXPECT_EQ(r->Version, QStringLiteral("3.6"));
    EXPECT_TRUE(r->ImprimirCopyRight);
    EXPECT_EQ(r->OrigenDatos()->QUERY, QStringLiteral("SELECT 1"));
    EXPECT_EQ(r->OrigenDatos()->IdxLlave, 7);
    EXPECT_EQ(r->OrigenDatos()->Ordenar, QStringLiteral("a"));
    EXPECT_FLOAT_EQ(r->FuenteSize, 9.5f);
    EXPECT_EQ(r->SubTitulo, QStringLiteral("05/diciembre/2026 y 05/diciembre/2026, no {fechaprog}"));
    // Millimetres times 56.7: 10 gives 567, 20 gives 1134 and the paper height of 279.4 gives
    // 15841.98.
    EXPECT_FLOAT_EQ(r->MargenIzq, 567);
    EXPECT_FLOAT_EQ(r->MargenSup, 1134);
    EXPECT_EQ(r->Papel, -3);
    EXPECT_FLOAT_EQ(r->AltoP, 15841.98f);
    EXPECT_FALSE(r->Numeracion);
    EXPECT_FALSE(r->FechaImpresion);
    EXPECT_TRUE(r->HoraImpresion);
    EXPECT_EQ(r->AlternarEmpresa, 0); // read only from section texts
    EXPECT_EQ(r->Secciones()->Count(), 0);
    // Subtotals inherit both font and size from the report; sections inherit just the font.
    EXPECT_EQ(r->SubTotal()->FontPred, QStringLiteral("F2"));
    EXPECT_FLOAT_EQ(r->SubTotal()->FontSizePred, 9.5f);
    EXPECT_EQ(r->Secciones()->FontPred, QStringLiteral("F2"));
    EXPECT_FLOAT_EQ(r->Secciones()->FontSizePred, 10); // not the report's size
}

TEST_F(Cargadores, AValueThatDoesNotConvertEndsTheLoadAndAddsNothing)
{
    // Each row pairs a bad value with the error and the place it must name. IdxLlave ends at 255,
    // so 300 overflows; Papel accepts -3 but 40000 is past the 16-bit limit of 32767; f1 collides
    // with F1 because font IDs ignore case; an empty subtotal index is a type error, not a 0.
    const struct {
        const char* texto;
        int error;
        const char* seccion;
        const char* clave;
    } casos[] = {
        {"[General]\nIdxLlave=300\n", ErrDesbordamiento, "General", "IdxLlave"},
        {"[General]\nSup=cinco\n", ErrTipos, "General", "Sup"},
        {"[General]\nNumeracion=quizas\n", ErrTipos, "General", "Numeracion"},
        {"[General]\nPapel=40000\n", ErrDesbordamiento, "General", "Papel"},
        {"[Fuentes]\nFuente1=F1;Arial\nFuente2=f1;Courier\n", ErrClaveDuplicada, "Fuentes", "Fuente2"},
        {"[Encabezado]\nFila1=a\nFila2=a;0;0;;0;0;F1;10;x\n", ErrSubindice, "Encabezado", "Fila2"},
        {"[Pie]\nFila1=a;999\n", ErrDesbordamiento, "Pie", "Fila1"},
        {"[SubTotalGeneral]\nSubTotal1=;Total\n", ErrTipos, "SubTotalGeneral", "SubTotal1"},
        {"[General]\nNumeroDeSecciones=2\n[Seccion2]\nFilas=-1\n", ErrDesbordamiento, "Seccion2", "Filas"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.texto);
        // Taken before the load, so the comparison afterwards shows that a failed load leaves no
        // key behind.
        const int antes = registro.Count();
        try {
            Cargar(k.texto);
            // Reached only when nothing was thrown. ADD_FAILURE records that and lets the
            // remaining rows run.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), k.error);
            EXPECT_EQ(e.Seccion, QString::fromUtf8(k.seccion));
            EXPECT_EQ(e.Clave, QString::fromUtf8(k.clave));
            EXPECT_TRUE(e.Archivo.endsWith(".ini"));
        }
        EXPECT_EQ(registro.Count(), antes);
    }
}

TEST_F(Cargadores, NumberedListsStopAtTheFirstGap)
{
    // A missing number and an empty value both end a list. Encabezado has no Fila3, so Fila4 is
    // not reached and two rows remain; Pie stops at its empty Fila2 and keeps one.
    auto r = Cargar("[Encabezado]\nFila1=uno\nFila2=dos\nFila4=cuatro\n"
                    "[Pie]\nFila1=uno\nFila2=\nFila3=tres\n"
                    "[Objetos]\nLinea1=a\nLinea2=b\n");
    ASSERT_EQ(r->EncabezadoPag()->Count(), 2);
    EXPECT_EQ(r->EncabezadoPag()->Clave(2), QStringLiteral("Fila2"));
    EXPECT_EQ(r->PiePag()->Count(), 1);
    // The report header and footer read the same keys.
    ASSERT_EQ(r->EncabezadoRpt()->Count(), 2);
    ASSERT_EQ(r->PieRpt()->Count(), 2);
    EXPECT_EQ(r->PieRpt()->Item(QStringLiteral("Linea2"))->Texto, QStringLiteral("b"));
    // The two lists hold equal rows but separate objects, so changing one leaves the other alone.
    EXPECT_NE(r->PieRpt()->Item(1), r->EncabezadoRpt()->Item(1));
}

TEST_F(Cargadores, FontTablesGetTheBuiltInF1OnlyWhenTheFirstKeyIsMissing)
{
    // A missing Fuente1 does not end this list: the built-in F1 takes its place and reading goes
    // on at Fuente2, which gives F1,F2,F3 in the third row. When Fuente1 exists nothing is added,
    // so a table may have no F1 at all, as in the second row.
    const struct {
        const char* fuentes;
        const char* ids;
    } casos[] = {
        {"", "F1"},
        {"Fuente1=F2; Arial; Bold\n", "F2"},
        {"Fuente2=F2; Arial; Bold\nFuente3=F3; Arial\n", "F1,F2,F3"},
        {"Fuente1=F1; Courier New\nFuente2=F10; Arial\n", "F1,F10"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.fuentes);
        auto r = Cargar(QByteArray("[Fuentes]\n") + k.fuentes);
        QStringList ids;
        for (const auto& f : *r->Fuentes())
            ids << f->ID;
        EXPECT_EQ(ids.join(u','), QString::fromUtf8(k.ids));
    }
}

TEST_F(Cargadores, ColumnOrdersAndCompanyPlaceholders)
{
    Ajustes().RsVariablesPrg = TablaEmpresas({{"900", "Andinas", "Sede"}});
    // The company placeholders are filled from this table, so it is placed on its one row before
    // the load.
    Ajustes().RsVariablesPrg->MoveFirst();
    // OrdenC assigns values to columns by position. With posx first, the 10 becomes a position and
    // the second value the text; with titulo before indexc, "Total; 4" gives the title Total and
    // the index 4.
    auto r = Cargar("[Encabezado]\nOrdenC=posx; texto\nFila1=10; @EMPRESA - @NIT\n"
                    "[Pie]\nFila1=20; pie\n"
                    "[SubTotalGeneral]\nOrdenC=titulo; indexc\nSubTotal1=Total; 4\n");
    auto f = r->EncabezadoPag()->Item(1);
    EXPECT_FLOAT_EQ(f->PosX, 567);
    EXPECT_EQ(f->Texto, QStringLiteral("Andinas - 900"));
    EXPECT_FLOAT_EQ(r->PiePag()->Item(1)->PosX, 1134); // the footer uses the header's order
    EXPECT_EQ(r->SubTotal()->Item(1)->IndexC, 4);
    EXPECT_EQ(r->SubTotal()->Item(1)->Titulo, QStringLiteral("Total"));
}

TEST_F(Cargadores, SectionCountsDifferBetweenTheLoaders)
{
    // Three sections are announced and only Seccion1 is written. The key loader follows the number
    // and fills the other two with defaults; the text loader ends up with the single section that
    // has text.
    const QByteArray texto = "[General]\nNumeroDeSecciones=3\n[Seccion1]\nCampo1=1;uno\n";
    auto porClave = Cargar(texto);
    ASSERT_EQ(porClave->Secciones()->Count(), 3);
    EXPECT_EQ(porClave->Secciones()->Item(QStringLiteral("Seccion3"))->Etiquetas, 3);
    EXPECT_EQ(porClave->Secciones()->Item(1)->Campos()->Count(), 1);
    auto porTexto = CargarPorTexto(texto);
    EXPECT_EQ(porTexto->Secciones()->Count(), 1);
    EXPECT_EQ(porTexto->Secciones()->Item(1)->Campos()->Count(), 1);
}

TEST_F(Cargadores, TheTextLoaderReadsAlternarEmpresaButNotVersion)
{
    auto r = CargarPorTexto("[GENERAL]\nVersion=3.6\nCopyRight=True\nAlternarEmpresa=2\nTitulo=T\n"
                            "[Seccion1]\nCampo1=5;x\n");
    EXPECT_EQ(r->Version, QString());
    EXPECT_FALSE(r->ImprimirCopyRight);
    EXPECT_EQ(r->AlternarEmpresa, 2);
    EXPECT_EQ(r->Titulo, QStringLiteral("T"));
    // Sections built from texts always take the old column order.
    EXPECT_EQ(r->Secciones()->Item(1)->Campos()->Item(1)->IndexC, 5);
    // And its failures name their place too.
    auto r2 = std::make_shared<cReporte>();
    try {
        // 256 is the first value past the range of IdxLlave. The error names the section GENERAL,
        // not General as the file spells it.
        registro.Cargar(dir.Escribir(QStringLiteral("m.ini"), "[General]\nIdxLlave=256\n"), *r2);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), ErrDesbordamiento);
        EXPECT_EQ(e.Seccion, QStringLiteral("GENERAL"));
        EXPECT_EQ(e.Clave, QStringLiteral("IdxLlave"));
    }
}

TEST_F(Cargadores, TheRegistryReadsAKeyOnce)
{
    Escribir("ventas", "[General]\nTitulo=Primero\n");
    auto a = registro.Add(QStringLiteral("ventas"));
    Escribir("ventas", "[General]\nTitulo=Segundo\n");
    // This key differs only in case, and the file has changed since the first load. The registry
    // returns the object it already holds, so the title is still Primero.
    auto b = registro.Add(QStringLiteral("VENTAS"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->Titulo, QStringLiteral("Primero"));
    EXPECT_EQ(registro.Count(), 1);

    std::shared_ptr<cReporte> hallado;
    EXPECT_TRUE(registro.ExisteObj(hallado, QStringLiteral("Ventas")));
    EXPECT_EQ(hallado, a);
    // Starts out holding a known report, because a failed lookup must leave the out-parameter as
    // it was.
    std::shared_ptr<cReporte> sinCambio = a;
    EXPECT_FALSE(registro.ExisteObj(sinCambio, QStringLiteral("otro")));
    EXPECT_EQ(sinCambio, a);
    // Registers a key with no report behind it. ExisteObj answers false for it and removes it, so
    // a lookup can alter the registry.
    registro.AgregarVacio(QStringLiteral("hueco"));
    EXPECT_FALSE(registro.ExisteObj(hallado, QStringLiteral("hueco")));
    EXPECT_EQ(registro.Count(), 1); // the empty key was dropped
    EXPECT_NE(registro.cReporte(), nullptr);
}

TEST_F(Cargadores, TheFolderArgumentIsTrimmedAndJoinedToTheProgramFolder)
{
    Carpeta programa;
    QDir(programa.Ruta()).mkdir(QStringLiteral("Reportes"));
    QFile::copy(dir.Escribir(QStringLiteral("x.ini"), "[General]\nTitulo=de Reportes\n"),
                programa.Ruta() + QStringLiteral("/Reportes/x.ini"));
    // The program folder is tried with and without a trailing slash; both must give the same
    // RutaRpt, with one separator.
    for (const QString& raiz : {programa.Ruta(), programa.Ruta() + u'/'}) {
        SCOPED_TRACE(raiz.toStdString());
        hostlib::ServicioCarpetas::Instancia().setCarpetaPrograma(raiz);
        cReportes reg;
        // Add writes the trimmed name back into its argument, so this has to be a variable, not a
        // literal.
        QString carpeta = QStringLiteral("  Reportes ");
        auto r = reg.Add(QStringLiteral("x"), carpeta);
        EXPECT_EQ(carpeta, QStringLiteral("Reportes"));
        EXPECT_EQ(reg.RutaRpt, programa.Ruta() + QStringLiteral("/Reportes"));
        EXPECT_EQ(r->Titulo, QStringLiteral("de Reportes"));
        // A name made only of blanks counts as no folder, and the path falls back to FolderRpt.
        QString vacia = QStringLiteral("   ");
        reg.Add(QStringLiteral("y"), vacia);
        EXPECT_EQ(reg.RutaRpt, Ajustes().FolderRpt);
    }
    EXPECT_EQ(UnirRuta(QStringLiteral("C:\\rpt\\"), QStringLiteral("a.ini")), QStringLiteral("C:\\rpt\\a.ini"));
}

TEST_F(Cargadores, EncodingsAndLongValues)
{
    // 0xF1 alone is ñ in the ANSI code page, while UTF-8 needs 0xC3 0xB1; the key Tamaño must be
    // found in both. The literal is split after \xF1 because a hex escape takes in every hex digit
    // that follows, and the "a" of "and" is one.
    auto ansi = Cargar("[General]\nTama\xF1o=7\nTitulo=Informe de \xF1"
                       "and\xFA\n");
    EXPECT_FLOAT_EQ(ansi->FuenteSize, 7);
    EXPECT_EQ(ansi->Titulo, QStringLiteral("Informe de ñandú"));
    auto utf8 = Cargar("[General]\nTama\xC3\xB1o=8\n");
    EXPECT_FLOAT_EQ(utf8->FuenteSize, 8);
    // Longer values are cut to 255 characters without an error.
    auto largo = Cargar("[General]\nTitulo=" + QByteArray(300, 'x') + "\n");
    EXPECT_EQ(largo->Titulo.size(), 255);
}

TEST_F(Cargadores, SpanishBooleanWordsLoadInTheCLocale)
{
    // Files written on Spanish-language machines hold these words.
    const QByteArray texto = "[General]\nVerEncab=Verdadero\nNumeracion=falso\nVerPie=VERDADERO\nFechaImpresion=True\n";
    // Runs the same checks on both loaders. Numeracion is true by default, so a false here proves
    // that "falso" was understood and not skipped.
    for (const auto& r : {Cargar(texto), CargarPorTexto(texto)}) {
        EXPECT_TRUE(r->VerEncab);
        EXPECT_FALSE(r->Numeracion);
        EXPECT_TRUE(r->VerPie);
        EXPECT_TRUE(r->FechaImpresion);
    }
}

namespace {

// Runs a load on its own thread so that one blocking on a FIFO fails the test
// instead of hanging it: the FIFO's write end is opened to let it go.
int NumeroSinColgar(const QString& ruta, const std::function<void()>& cargar, QString& descripcion)
{
    // launch::async forces a real thread; a deferred task would run inside get() and could hang
    // the test. Capturing by reference holds because the function does not return before the task
    // has ended.
    auto hecho = std::async(std::launch::async, [&] {
        try {
            cargar();
        } catch (const Error& e) {
            descripcion = e.Description();
            return e.Number();
        }
        return 0;
    });
    if (hecho.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the load blocked on " << ruta.toStdString();
        // Repeats until the load finishes, since it may not be waiting in open() yet, or may open
        // the FIFO more than once.
        while (hecho.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            // With O_NONBLOCK, opening a FIFO for writing fails at once if there is no reader, so
            // this loop cannot block too. When it succeeds, the blocked reader is released, and
            // closing the descriptor gives it end of file.
            const int fd = ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }
    // Waits for the task, so descripcion is fully written by the time the caller reads it.
    return hecho.get();
}

} // namespace

// A definition reference that exists but is not a regular file, or is far too
// large, is refused before it is read: a FIFO would block the load for good, a
// device or a huge file would be read whole.
TEST_F(Cargadores, ReferencesThatAreNotRegularFilesOrAreTooLargeAreRefused)
{
    // The large file is one byte over this limit.
    const qint64 k16MB = 16 * 1024 * 1024;
    const struct {
        const char* clave;
        QString ruta;
    } casos[] = {
        {"tuberia", dir.Tuberia(QStringLiteral("tuberia.ini"))},
        {"cero", dir.Enlace(QStringLiteral("cero.ini"), QStringLiteral("/dev/zero"))},
        {"carpeta", dir.Subcarpeta(QStringLiteral("carpeta.ini"))},
        {"socket", dir.Socket(QStringLiteral("socket.ini"))},
        {"grande", dir.Disperso(QStringLiteral("grande.ini"), k16MB + 1)},
    };
    const QString carpeta = Ajustes().FolderRpt;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.clave);
        // A missing file would load as defaults, so the path must exist for the refusal to mean
        // anything.
        ASSERT_TRUE(QFileInfo(k.ruta).exists());
        // The three ways in that open a definition file: by key, by path, and by a section list
        // that reads RutaIni on its own. Each has to refuse the path itself.
        const std::pair<const char*, std::function<void()>> entradas[] = {
            {"Add",
             [&] {
                 Ajustes().FolderRpt = carpeta;
                 registro.Add(QString::fromUtf8(k.clave));
             }},
            {"Cargar",
             [&] {
                 cReporte r;
                 registro.Cargar(k.ruta, r);
             }},
            {"Secciones.Add",
             [&] {
                 Secciones s;
                 s.RutaIni = k.ruta;
                 s.Add(QStringLiteral("Seccion1"), QStringLiteral("1.X"));
             }},
        };
        for (const auto& [nombre, cargar] : entradas) {
            SCOPED_TRACE(nombre);
            QString descripcion;
            EXPECT_EQ(NumeroSinColgar(k.ruta, cargar, descripcion), ErrRutaArchivo);
            EXPECT_TRUE(descripcion.contains(k.ruta)) << descripcion.toStdString();
        }
    }
    EXPECT_EQ(registro.Count(), 0);

    // A link to a definition file is read like the file.
    dir.Enlace(QStringLiteral("enlace.ini"), dir.Escribir(QStringLiteral("real.ini"), "[General]\nTitulo=Real\n"));
    EXPECT_EQ(registro.Add(QStringLiteral("enlace"))->Titulo, QStringLiteral("Real"));
}
