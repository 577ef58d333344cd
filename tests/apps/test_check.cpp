/*
 * Tests the command-line program from outside: a helper starts it as a child process and hands
 * back its exit code, standard output and error output, which the tests compare with what each
 * command line should give. Exit code 0 stands for a good run, 1 for a run that failed and 2 for a
 * wrong command line. Files that come out are read back with poppler's tools, qpdf or QImage
 * instead of the program's own code. One test calls the two definition loaders directly in this
 * process and compares their models as JSON. Tests that write files do so in a temporary folder of
 * their own, so they don't depend on each other's order.
 */
#include "ArchivosPrueba.h"
#include "LecturaPdf.h"
#include "ModeloJson.h"
#include "definitions/cReportes.h"
#include "runtime/AjustesHost.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace qor;

namespace {

// What one run of the program left behind. The two streams are kept apart because several tests
// require one to be empty while the other carries the message.
struct Resultado {
    int codigo = -1;
    QString salida;
    QString errores;
};

// Runs the program to its end and collects its result. The optional enElHijo runs in the child
// between fork and exec, so limits or user ids changed there apply to the program and leave the
// test process as it was.
Resultado Ejecutar(const QStringList& args, std::function<void()> enElHijo = {})
{
    QProcess p;
    if (enElHijo)
        p.setChildProcessModifier(enElHijo);
    p.start(QStringLiteral(QORREPORT_BIN), args);
    // Waits up to 60 seconds, which also covers the runs that produce many pages.
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Parses the output as one JSON object. A parse error marks the test as failed but doesn't stop
// it: the caller goes on with an empty object, and its own checks then fail as well.
QJsonObject Json(const QString& salida)
{
    QJsonParseError e;
    const auto d = QJsonDocument::fromJson(salida.toUtf8(), &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << salida.toStdString();
    return d.object();
}

// The two parts are joined by the preprocessor's literal concatenation, so QOR_SOURCE_DIR has to
// be defined as a quoted string.
const QString kEjemplos = QStringLiteral(QOR_SOURCE_DIR "/examples");

} // namespace

TEST(Check, EverySampleLoadsAndPrintsItsModel)
{
    const QStringList muestras = QDir(kEjemplos + "/reports").entryList({QStringLiteral("*.ini")}, QDir::Files);
    // Guards the loop below: with a wrong folder the list would be empty and the test would pass
    // without checking a single sample.
    ASSERT_GE(muestras.size(), 3);
    for (const QString& m : muestras) {
        SCOPED_TRACE(m.toStdString());
        // The date and the company are fixed, so the model doesn't depend on the day of the run.
        const auto r = Ejecutar({"check", kEjemplos + "/reports/" + m, "--json", "--date", "2026-12-22", "--companies",
                                 kEjemplos + "/empresas.csv", "--company", "1"});
        ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
        const QJsonObject o = Json(r.salida);
        EXPECT_FALSE(o.value("Titulo").toString().isEmpty());
        EXPECT_TRUE(o.value("MargenSup").isDouble());
        EXPECT_GE(o.value("Fuentes").toArray().size(), 1);
        const QJsonObject f = o.value("Fuentes").toArray().first().toObject();
        // Only the presence of the keys is checked, since their values differ from one sample to
        // another.
        for (const char* k : {"ID", "Nombre", "FontBold", "FontItalic", "Tipo", "Estilo"})
            EXPECT_TRUE(f.contains(QString::fromUtf8(k))) << k;
        const QJsonArray secciones = o.value("Secciones").toArray();
        // Fatal, because the next lines take the first element, which an empty array doesn't have.
        ASSERT_GE(secciones.size(), 1);
        EXPECT_EQ(secciones.first().toObject().value("Key").toString(), QStringLiteral("Seccion1"));
        EXPECT_GE(secciones.first().toObject().value("Campos").toArray().size(), 1);
        for (const QJsonValue& l : o.value("EncabezadoPag").toArray()) {
            EXPECT_TRUE(l.toObject().value("Key").toString().startsWith("Fila"));
            // A text that still holds @EMPRESA means the company chosen with --company 1 was not
            // put in its place.
            EXPECT_FALSE(l.toObject().value("Texto").toString().contains(u'@')
                         && l.toObject().value("Texto").toString().contains("@EMPRESA"));
        }
        // The readable form names the same report.
        const auto legible = Ejecutar({"check", kEjemplos + "/reports/" + m});
        EXPECT_EQ(legible.codigo, 0);
        // Run without --json, --date or --companies, so only the title, which needs none of them,
        // is compared.
        EXPECT_TRUE(legible.salida.contains(o.value("Titulo").toString()));
    }
}

// Follows two options to the texts they end up in: --date to the subtitle and --company to the
// first line of the page header.
TEST(Check, CompanyAndDateOptionsReachThePlaceholders)
{
    const auto r = Ejecutar({"check", kEjemplos + "/reports/ventas_vendedor.ini", "--json", "--date", "2026-03-05",
                             "--companies", kEjemplos + "/empresas.csv", "--company", "1"});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    const QJsonObject o = Json(r.salida);
    // The option takes year-month-day and the report shows day, month name and year: 2026-03-05
    // becomes 05/marzo/2026. A day and month swapped on the way would show as 03/mayo/2026.
    EXPECT_EQ(o.value("SubTitulo").toString(), QStringLiteral("Corte al 05/marzo/2026"));
    EXPECT_EQ(o.value("EncabezadoPag").toArray().first().toObject().value("Texto").toString(),
              QStringLiteral("Ferretería El Tornillo Ltda."));
}

TEST(Check, AFailingDefinitionNamesItsErrorAndPlace)
{
    prueba::Carpeta d;
    // The value 300 is the only thing wrong here; it doesn't fit the key and raises the overflow
    // error checked below.
    const QString ruta = d.Escribir(QStringLiteral("malo.ini"), "[General]\nTitulo=Malo\nIdxLlave=300\n");
    const auto r = Ejecutar({"check", ruta, "--json"});
    EXPECT_EQ(r.codigo, 1);
    // Nothing may reach standard output on failure, so a program that reads the JSON never gets
    // half a model.
    EXPECT_TRUE(r.salida.isEmpty());
    // The message has to give the error, the section, the key and the path, which together lead a
    // user to the wrong line.
    EXPECT_TRUE(r.errores.contains(QStringLiteral("Error 6: Desbordamiento"))) << r.errores.toStdString();
    EXPECT_TRUE(r.errores.contains(QStringLiteral("\"General\""))) << r.errores.toStdString();
    EXPECT_TRUE(r.errores.contains(QStringLiteral("\"IdxLlave\""))) << r.errores.toStdString();
    EXPECT_TRUE(r.errores.contains(ruta)) << r.errores.toStdString();

    // The same file through the other loader has to name the same key.
    const auto cargar = Ejecutar({"check", ruta, "--loader", "cargar"});
    EXPECT_EQ(cargar.codigo, 1);
    EXPECT_TRUE(cargar.errores.contains(QStringLiteral("\"IdxLlave\"")));

    // The definition itself would end with 1, so a 2 shows that a bad option value is refused as
    // wrong usage whatever the file holds.
    EXPECT_EQ(Ejecutar({"check", ruta, "--loader", "otro"}).codigo, 2);
    EXPECT_EQ(Ejecutar({"check", ruta, "--date", "22/12/2026"}).codigo, 2);
    // A well-formed option whose file is missing is a failed run, not wrong usage: 1 instead of 2.
    const auto csv = Ejecutar({"check", ruta, "--companies", d.Archivo("no.csv")});
    EXPECT_EQ(csv.codigo, 1);
    EXPECT_TRUE(csv.errores.contains(QStringLiteral("Error 53")));
}

// check is asked about a file: a path that is not one it can read is reported
// (the library's loaders would quietly take their defaults for a missing one).
TEST(Check, APathThatIsNotADefinitionFileIsReported)
{
    prueba::Carpeta d;
    // Building this table also creates the entries on disk, as each helper makes its entry and
    // returns the path. The pipe and /dev/zero are there because a plain read would hang: one
    // waits for a writer that never comes, the other has no end.
    const struct {
        QString ruta;
        const char* error;
    } casos[] = {
        {d.Archivo(QStringLiteral("no_existe.ini")), "Error 53: No se encontró el archivo"},
        {d.Enlace(QStringLiteral("roto.ini"), d.Archivo(QStringLiteral("no_existe.ini"))),
         "Error 53: No se encontró el archivo"},
        {d.Subcarpeta(QStringLiteral("carpeta")), "Error 75: Error de acceso a la ruta o el archivo"},
        {d.Subcarpeta(QStringLiteral("carpeta.ini")), "Error 75: Error de acceso a la ruta o el archivo"},
        {d.Tuberia(QStringLiteral("tuberia.ini")), "Error 75: Error de acceso a la ruta o el archivo"},
        {d.Enlace(QStringLiteral("cero.ini"), QStringLiteral("/dev/zero")),
         "Error 75: Error de acceso a la ruta o el archivo"},
    };
    for (const auto& k : casos) {
        // An empty list leaves the program on its default loader; the second round names the other
        // one. Both must refuse the path alike.
        for (const QStringList& cargador : {QStringList(), QStringList {"--loader", "cargar"}}) {
            SCOPED_TRACE((k.ruta + u' ' + cargador.join(u' ')).toStdString());
            const auto r = Ejecutar(QStringList {"check", k.ruta, "--json"} + cargador);
            EXPECT_EQ(r.codigo, 1);
            EXPECT_TRUE(r.salida.isEmpty()) << r.salida.toStdString();
            EXPECT_TRUE(r.errores.contains(QString::fromUtf8(k.error))) << r.errores.toStdString();
            // The path expected is the one given on the command line, so for a link it is the
            // link's own name and not its target's.
            EXPECT_TRUE(r.errores.contains(k.ruta)) << r.errores.toStdString();
        }
    }
    // The company table is read the same careful way.
    const QString bueno = d.Escribir(QStringLiteral("bueno.ini"), "[General]\nTitulo=Bueno\n");
    // The definition is good this time, so the error can only come from the company table.
    const auto csv = Ejecutar({"check", bueno, "--companies", d.Tuberia(QStringLiteral("empresas.csv"))});
    EXPECT_EQ(csv.codigo, 1);
    EXPECT_TRUE(csv.errores.contains(QStringLiteral("Error 75: Error de acceso a la ruta o el archivo")))
        << csv.errores.toStdString();
}

// Root reads any file whatever its mode: then the check runs as "nobody".
TEST(Check, AnUnreadableFileIsReported)
{
    prueba::Carpeta d;
    const QString ruta = d.Escribir(QStringLiteral("cerrado.ini"), "[General]\nTitulo=Secreto\n");
    // An empty set of permissions leaves the file with mode 000, closed even to its owner unless
    // that is root.
    QFile::setPermissions(ruta, {});
    uid_t usuario = ::geteuid();
    gid_t grupo = ::getegid();
    // As an ordinary user the ids stay as they are and the child changes nothing. Only root has to
    // look for another user to run as.
    if (usuario == 0) {
        const passwd* nadie = ::getpwnam("nobody");
        if (!nadie)
            GTEST_SKIP() << "running as root and there is no user nobody";
        usuario = nadie->pw_uid;
        grupo = nadie->pw_gid;
        // QTemporaryDir makes its folder for the owner alone. The other user needs the execute bit
        // to pass through it; without it the error would come from the folder and not from the
        // file under test.
        QFile::setPermissions(d.Ruta(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    }
    for (const QStringList& cargador : {QStringList(), QStringList {"--loader", "cargar"}}) {
        SCOPED_TRACE(cargador.join(u' ').toStdString());
        const auto r = Ejecutar(QStringList {"check", ruta} + cargador, [&] {
            // Groups and group id go first: once setuid has given up root, the process may no
            // longer change them. Any failure leaves with 127, which the check for 1 below
            // reports, so the test can't pass while still running as root.
            if (usuario != ::geteuid()
                && (::setgroups(0, nullptr) != 0 || ::setgid(grupo) != 0 || ::setuid(usuario) != 0))
                ::_exit(127);
        });
        EXPECT_EQ(r.codigo, 1) << r.errores.toStdString();
        EXPECT_TRUE(r.errores.contains(QStringLiteral("Error 75: Error de acceso a la ruta o el archivo")))
            << r.errores.toStdString();
        EXPECT_TRUE(r.errores.contains(ruta)) << r.errores.toStdString();
        // The title is the file's content, so finding it in the output would mean the file had
        // been read after all.
        EXPECT_FALSE(r.salida.contains(QStringLiteral("Secreto")));
    }
}

TEST(Check, BadUsageExitsWith2)
{
    // Neither a.ini nor b.ini exists. Exit code 2 instead of 1 therefore shows that the command
    // line is judged before any file is opened.
    const struct {
        QStringList args;
        int codigo;
    } casos[] = {
        {{}, 2},
        {{"otra"}, 2},
        {{"check"}, 2},
        {{"check", "a.ini", "b.ini"}, 2},
        {{"check", "a.ini", "--no-existe"}, 2},
        {{"--help"}, 0},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.args.join(u' ').toStdString());
        const auto r = Ejecutar(k.args);
        EXPECT_EQ(r.codigo, k.codigo) << r.errores.toStdString();
        // The usage text is expected on the error stream in each case, also for --help, which
        // differs only in ending with 0.
        EXPECT_TRUE(r.errores.contains(QStringLiteral("Uso: qorreport"))) << r.errores.toStdString();
    }
}

TEST(Check, BothLoadersBuildTheSameModelFromConsecutiveSections)
{
    // The loaders run inside this process here, so the shared settings are first set back to their
    // defaults.
    Ajustes() = AjustesHost();
    const QString muestras = kEjemplos + "/reports", fixtures = QStringLiteral(QOR_FIXTURES);
    // One definition comes from the samples and one from the test fixtures, so the folder travels
    // with the name.
    for (const auto& [carpeta, nombre] : {std::pair {muestras, "clientes.ini"}, std::pair {fixtures, "completo.ini"}}) {
        SCOPED_TRACE(nombre);
        const QString ruta = carpeta + "/" + QString::fromUtf8(nombre);
        cReportes reg;
        cReporte porClave, porTexto;
        reg.RutaRpt = carpeta;
        QString clave = QString::fromUtf8(nombre);
        // CargarRpt looks a report up by key under RutaRpt, while Cargar takes the whole path.
        // Dropping the four characters of ".ini" turns clientes.ini into the key clientes.
        clave.chop(4);
        reg.CargarRpt(clave, porClave);
        reg.Cargar(ruta, porTexto);
        QJsonObject a = ReporteAJson(porClave), b = ReporteAJson(porTexto);
        // What only one loader reads.
        for (const char* k : {"Version", "ImprimirCopyRight", "AlternarEmpresa"}) {
            // Removed from both sides, since a key left in only one object would already make them
            // unequal.
            a.remove(QString::fromUtf8(k));
            b.remove(QString::fromUtf8(k));
        }
        EXPECT_EQ(a, b);
        // Two empty models would also be equal; this makes sure that something was loaded.
        EXPECT_GE(porTexto.Secciones()->Count(), 1);
    }
}

TEST(Printers, ListsTheInstalledPrintersAndTheCurrentOne)
{
    const auto r = Ejecutar({"printers"});
    // Only the heading of the current printer is checked and no printer's name, because the
    // printers differ from one machine to the next.
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("Impresora actual: "))) << r.salida.toStdString();
    // The command takes no arguments, so one too many is wrong usage.
    EXPECT_EQ(Ejecutar({"printers", "de más"}).codigo, 2);
    const auto ayuda = Ejecutar({"printers", "--help"});
    EXPECT_EQ(ayuda.codigo, 0);
    EXPECT_TRUE(ayuda.salida.contains(QStringLiteral("impresoras instaladas"))) << ayuda.salida.toStdString();
}

namespace {

// A sales report over the demo database, small enough for a test: one city,
// one month, chosen by parameters.
const char* const kVentasCiudad = R"([General]
Version=3.5
OrigenDatos=VentasDetalle
TipoOrigen=VIEW
Filtro=ciudad = :ciudad AND mes = :mes
Parametros=ciudad; mes
OrdenarPor=fecha, id
Titulo=Ventas de una ciudad
Font=F1
EstiloEncabezado=1
Numeracion=True
VerEncab=True
Izq=15
Der=15
Sup=35
Inf=15

[Fuentes]
Fuente1=F1; Arial; Normal; TrueType
Fuente2=F2; Arial; Bold; TrueType

[SubTotalGeneral]
OrdenC=IndexC; Titulo; Alin; Ancho; Formato; SubTotal; PosX; PosY; Fuente; Tamaño; Formula
SubTotal1=10; Total general; 1; 30; #,##0.00; S; 150; 0; F2; 9;

[Seccion1]
Font=F1
Tamaño=9
OrdenC=NombreCampo; Titulo; Alin; Ancho; Formato; SubTotal; PosX; PosY; Fuente; Tamaño; Formula
Campo1=fecha; Fecha; 0; 20; dd/mm/yyyy; ; 0; 0; F1; 9;
Campo2=cliente; Cliente; 0; 60; ; ; 22; 0; F1; 9;
Campo3=total; Total; 1; 30; #,##0.00; S; 150; 0; F1; 9;
)";

// A definition made from another by replacing one piece of its text.
void Variante(prueba::Carpeta& d, const QString& archivo, QByteArray texto, const QByteArray& antes,
              const QByteArray& despues)
{
    // texto is a copy, so the caller's text stays whole for the next variant. replace changes
    // every occurrence and does nothing when antes is absent, so antes must match the definition
    // exactly, line breaks included.
    d.Escribir(archivo, texto.replace(antes, despues));
}

QString Pdftotext(const QString& pdf)
{
    // The final "-" sends the text to standard output, and -layout keeps the columns of a row on
    // one line.
    return prueba::Ejecutar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

} // namespace

// Renders the sales report twice, plain and grouped by client, and reads both files back with
// outside tools.
TEST(Render, AReportFromTheDemoDatabaseBecomesAPdf)
{
    prueba::Carpeta d;
    d.Escribir(QStringLiteral("ventas.ini"), kVentasCiudad);
    const QString pdf = d.Archivo(QStringLiteral("ventas.pdf"));
    const auto r = Ejecutar(
        {"render", "ventas", "--reports", d.Ruta(), "--param", "ciudad=Cali", "--param", "mes=2", "--pdf", pdf});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("páginas"))) << r.salida.toStdString();
    const QString texto = Pdftotext(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Ventas de una ciudad")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total general")));
    // The parameter mes=2 must act as a filter: dates of February appear, and the next check finds
    // none of March.
    EXPECT_TRUE(texto.contains(QStringLiteral("/02/2026"))) << texto.left(2000).toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("/03/2026")));

    // Grouped, the bookmarks are the file's outline: each opens the page that
    // shows its group. The report's title is the file's.
    Variante(d, QStringLiteral("grupos.ini"), kVentasCiudad, "[Seccion1]\n", "[Seccion1]\nAgruparPor=cliente\n");
    const QString grupos = d.Archivo(QStringLiteral("grupos.pdf"));
    ASSERT_EQ(Ejecutar({"render", "grupos", "--reports", d.Ruta(), "--param", "ciudad=Cali", "--param", "mes=2",
                        "--pdf", grupos})
                  .codigo,
              0);
    // qpdf prints the outline as JSON, in which each entry carries its title and the position of
    // its target page counted from 1.
    const QJsonArray esquema
        = QJsonDocument::fromJson(
              prueba::Ejecutar(QStringLiteral("qpdf"), {"--json", "--json-key=outlines", grupos}).toUtf8())
              .object()["outlines"]
              .toArray();
    // Makes sure that the loop has entries to check, since a file without bookmarks would pass it
    // untouched.
    ASSERT_GT(esquema.size(), 5);
    for (const auto& e : esquema) {
        const QString titulo = e.toObject()["title"].toString();
        const int pagina = e.toObject()["destpageposfrom1"].toInt();
        // pdftotext reads from 1 as well, so the position goes in unchanged. A bookmark that is
        // one page off fails here unless that page also shows the group's title.
        EXPECT_TRUE(prueba::TextoDePagina(grupos, pagina).contains(titulo)) << titulo.toStdString() << " " << pagina;
    }
    EXPECT_TRUE(prueba::Ejecutar(QStringLiteral("pdfinfo"), {grupos}).contains(QStringLiteral("Ventas de una ciudad")));
}

// Each definition below is the good report with one thing broken, so the error found in a case
// belongs to that change.
TEST(Render, BadInputEndsWithItsErrorAndLeavesNoFile)
{
    prueba::Carpeta d;
    d.Escribir(QStringLiteral("ventas.ini"), kVentasCiudad);
    Variante(d, QStringLiteral("rota.ini"), kVentasCiudad, "OrigenDatos=VentasDetalle\nTipoOrigen=VIEW",
             "OrigenDatos=SELEC * FROM\nTipoOrigen=QUERY");
    Variante(d, QStringLiteral("sintabla.ini"), kVentasCiudad, "OrigenDatos=VentasDetalle", "OrigenDatos=NoExiste");
    // A top margin of 290 in place of 35 leaves no height for the rows.
    Variante(d, QStringLiteral("margenes.ini"), kVentasCiudad, "Sup=35", "Sup=290");
    // A number format is put on the client's name, which is text and can't be formatted that way.
    Variante(d, QStringLiteral("formato.ini"), kVentasCiudad, "Campo2=cliente; Cliente; 0; 60; ;",
             "Campo2=cliente; Cliente; 0; 60; #,##0.00;");
    const QString pdf = d.Archivo(QStringLiteral("salida.pdf"));
    // nombre only labels the case in a failure message; enError is a piece of text that the error
    // output must contain.
    struct Caso {
        const char* nombre;
        QStringList args;
        int codigo;
        const char* enError;
    };
    const QStringList ciudad = {"--param", "ciudad=Cali", "--param", "mes=2"};
    const std::vector<Caso> casos = {
        {"missing parameter", QStringList {"ventas", "--param", "ciudad=Cali"}, 1, "mes"},
        {"failing query", QStringList {"rota"} + ciudad, 1, "SELEC * FROM"},
        {"missing table", QStringList {"sintabla"} + ciudad, 1, "NoExiste"},
        {"database that does not open", QStringList {"ventas", "--db", "sqlite:/no/existe.db"} + ciudad, 1,
         "/no/existe.db"},
        {"value that does not format", QStringList {"formato"} + ciudad, 1, "error 13"},
        {"missing definition", QStringList {"nada"} + ciudad, 1, "nada"},
        {"margins that leave no room", QStringList {"margenes"} + ciudad, 1, "márgenes"},
        {"no destination", QStringList {"ventas"}, 2, "Uso"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QStringList args = QStringList {"render"} + c.args + QStringList {"--reports", d.Ruta()};
        // The case that expects 2 gets no --pdf, and that lack of a destination is exactly its
        // mistake.
        if (c.codigo != 2)
            args << "--pdf" << pdf;
        const auto r = Ejecutar(args);
        EXPECT_EQ(r.codigo, c.codigo) << r.errores.toStdString();
        EXPECT_TRUE(r.errores.contains(QString::fromUtf8(c.enError))) << r.errores.toStdString();
        // All the cases share one output path, so a file left behind by one of them would fail the
        // following ones too.
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
    // Quotes and semicolons in a value are data: no rows match, and the run ends well.
    const auto r = Ejecutar({"render", "ventas", "--reports", d.Ruta(), "--param",
                             "ciudad=Cali'; DROP TABLE Ventas; --", "--param", "mes=2", "--pdf", pdf});
    EXPECT_EQ(r.codigo, 0) << r.errores.toStdString();
}

TEST(Render, PngPagesLandTogetherOrNotAtAll)
{
    // Fifteen pages of labels, about 160 KB each, into a disk of 600 KB (a
    // tmpfs where the test may mount one, else a limit on the file size in
    // the child): the run stops half-way, or at the first page.
    prueba::Carpeta d;
    const QString carpeta = d.Archivo(QStringLiteral("disco"));
    QDir().mkpath(carpeta);
    // The mount is tried only as root, and a refusal, as in a container without that right, falls
    // back to the size limit. montado records which of the two is in force.
    const bool montado
        = geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(carpeta).constData(), "tmpfs", 0, "size=600k") == 0;
    const QString paginas = carpeta + QStringLiteral("/paginas");
    QDir().mkpath(paginas);
    {
        // A file from an earlier run under the name of the first new page: the failing run must
        // neither replace it nor cut it short.
        QFile viejo(paginas + QStringLiteral("/pagina-001.png"));
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("la página de ayer");
    }
    const auto r = Ejecutar(
        {"render", "etiquetas", "--reports", kEjemplos + QStringLiteral("/reports"), "--png", paginas}, [montado] {
            // On the small disk the space itself is the limit. At about 160 KB a page, 600 KB hold
            // three pages and the fourth no longer fits.
            if (montado)
                return;
            ::signal(SIGXFSZ, SIG_IGN);
            // 100 * 1024 is 102400 bytes, less than one page, so the first page already fails.
            // SIGXFSZ is ignored above because its default action kills the process; ignored, the
            // write returns an error that the program can report.
            rlimit l {100 * 1024, 100 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &l);
        });
    EXPECT_EQ(r.codigo, 1) << r.errores.toStdString();
    // The two set-ups fail in different ways: a full disk has to give error 61, a file over its
    // size limit error 57.
    EXPECT_TRUE(r.errores.contains(montado ? QStringLiteral("error 61") : QStringLiteral("error 57")))
        << r.errores.toStdString();
    // What was there is as it was, and nothing else is.
    EXPECT_EQ(QDir(paginas).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {"pagina-001.png"});
    // Read back byte by byte, because a file with the right name could still have new or shortened
    // content.
    QFile viejo(paginas + QStringLiteral("/pagina-001.png"));
    ASSERT_TRUE(viejo.open(QIODevice::ReadOnly));
    EXPECT_EQ(viejo.readAll(), QByteArray("la página de ayer"));
    // viejo is still open on that disk, so a plain unmount would be refused as busy. MNT_DETACH
    // takes it out of the tree at once, which lets the temporary folder be removed when d goes.
    if (montado)
        ::umount2(QFile::encodeName(carpeta).constData(), MNT_DETACH);

    // With room, all fifteen arrive.
    const QString bien = d.Archivo(QStringLiteral("bien"));
    // This folder doesn't exist yet, unlike the one above, so the run also has to create it.
    const auto ok
        = Ejecutar({"render", "etiquetas", "--reports", kEjemplos + QStringLiteral("/reports"), "--png", bien});
    ASSERT_EQ(ok.codigo, 0) << ok.errores.toStdString();
    EXPECT_EQ(QDir(bien).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 15);
}

TEST(Dump, TheRecordedRowsAsCsv)
{
    prueba::Carpeta d;
    d.Escribir(QStringLiteral("ventas.ini"), kVentasCiudad);
    const auto r
        = Ejecutar({"dump", "ventas", "--reports", d.Ruta(), "--param", "ciudad=Cali", "--param", "mes=2", "--rows"});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    const QStringList lineas = r.salida.split(u'\n', Qt::SkipEmptyParts);
    // Splitting at line breaks gives the header first and then the rows; more than ten lines show
    // that the report had data.
    ASSERT_GT(lineas.size(), 10);
    EXPECT_EQ(lineas[0].split(u',').size(), 22); // the table's name and the 21 columns
    EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("Tabla,ID,Pagina,Tipo,Dato,")));
    // The line break before the name ties it to the first column, so the same word inside a text
    // doesn't count.
    EXPECT_TRUE(r.salida.contains(QStringLiteral("\nEncabezado,")));
    EXPECT_TRUE(r.salida.contains(QStringLiteral("\nCuerpo,")));
    EXPECT_TRUE(r.salida.contains(QStringLiteral(",Texto,Total general,")));
    EXPECT_EQ(Ejecutar({"dump", "ventas", "--reports", d.Ruta()}).codigo, 2); // --rows is what it writes
    EXPECT_EQ(Ejecutar({"dump", "ventas", "--reports", d.Ruta(), "--rows", "--pdf", "x.pdf"}).codigo, 2);
}

namespace {

// The text of every PDF of a folder, but the time it was printed at.
std::map<QString, QString> TextosDeCarpeta(const QString& carpeta)
{
    // Keyed by file name, so comparing two maps checks the set of files and the text of each at
    // once. Lines with "Impreso" are dropped because they carry the time, which differs between
    // runs.
    std::map<QString, QString> r;
    for (const QString& f : QDir(carpeta).entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
        QStringList lineas = Pdftotext(QDir(carpeta).filePath(f)).split(u'\n');
        lineas.erase(std::remove_if(lineas.begin(), lineas.end(),
                                    [](const QString& l) { return l.contains(QStringLiteral("Impreso")); }),
                     lineas.end());
        r[f] = lineas.join(u'\n');
    }
    return r;
}

} // namespace

// Splits the report by client into one PDF each, first in a single run and then in four processes
// at once, and requires the same files with the same text.
TEST(Render, SplitShardsOverGnuParallelGiveTheFilesOfOneRun)
{
    prueba::Carpeta d;
    d.Escribir(QStringLiteral("ventas.ini"), kVentasCiudad);
    // The arguments common to both ways. The fixed date matters, since the runs could otherwise
    // fall on different days.
    const QStringList comun = {"render",  "ventas", "--reports", d.Ruta(),     "--param", "ciudad=Cali",
                               "--param", "mes=2",  "--date",    "2026-12-22", "--split", "cliente"};
    const QString una = d.Archivo(QStringLiteral("una"));
    const auto r = Ejecutar(comun + QStringList {"--pdf", una});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    const auto esperados = TextosDeCarpeta(una);
    // With more than ten files, four shards all have work to do and the comparison means
    // something.
    ASSERT_GT(esperados.size(), 10u);
    for (const auto& [nombre, texto] : esperados)
        EXPECT_TRUE(texto.contains(QStringLiteral("Total general"))) << nombre.toStdString();

    // The README's line: four shards side by side.
    if (QStandardPaths::findExecutable(QStringLiteral("parallel")).isEmpty())
        GTEST_FAIL() << "GNU parallel is missing (scripts/install-deps installs it)";
    const QString partes = d.Archivo(QStringLiteral("partes"));
    QStringList orden = {QStringLiteral(QORREPORT_BIN)};
    // parallel puts each value after ":::" in place of {}, so the four jobs get --shard 1/4, 2/4,
    // 3/4 and 4/4 and write into the same folder.
    orden << comun.mid(0) << "--pdf" << partes << "--shard"
          << "{}/4";
    QProcess p;
    // With now,fail=1 the first job that fails stops the others and parallel ends with an error,
    // which the exit code check below sees.
    p.start(QStringLiteral("parallel"),
            QStringList {"--will-cite", "--halt", "now,fail=1"} + orden + QStringList {":::", "1", "2", "3", "4"});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // A client skipped by all the shards, or a file under another name, makes the maps differ.
    EXPECT_EQ(TextosDeCarpeta(partes), esperados);

    EXPECT_EQ(Ejecutar(comun + QStringList {"--png", partes}).codigo, 2); // a split writes PDFs
    // Shards count from 1 to the total, so the fifth of four is wrong usage.
    EXPECT_EQ(Ejecutar(comun + QStringList {"--pdf", partes, "--shard", "5/4"}).codigo, 2);
}

// The same report from the demo on SQLite and on the PostgreSQL server that
// the suite starts (QOR_PG_URL): the recorded pages are the same, row by row.
TEST(Render, TheSalesReportFromPostgresqlHasTheSamePagesAsFromSqlite)
{
    // Without a server to talk to the test is skipped, not failed, so the suite still runs with
    // SQLite alone.
    const QByteArray url = qgetenv("QOR_PG_URL");
    if (url.isEmpty())
        GTEST_SKIP() << "QOR_PG_URL is not set (make test starts a server)";
    // Date and locale are fixed because both can show in the recorded texts.
    const QStringList comun
        = {"dump",     "ventas_ciudad", "--reports", kEjemplos + QStringLiteral("/reports"), "--date", "2026-12-22",
           "--locale", "es_CO",         "--rows"};
    // Without --db the program uses its demo database; the second run differs only in that option.
    const auto enSqlite = Ejecutar(comun);
    const auto enPostgres = Ejecutar(comun + QStringList {"--db", QString::fromUtf8(url)});
    ASSERT_EQ(enSqlite.codigo, 0) << enSqlite.errores.toStdString();
    ASSERT_EQ(enPostgres.codigo, 0) << enPostgres.errores.toStdString();
    // But the time of printing, which is the clock's, and the page number
    // placed after it, which moves with the width of that time.
    const auto filas = [](const QString& csv) {
        // Both outputs go through the same filter, so the rows that stay keep their order and can
        // be compared by index.
        QStringList l = csv.split(u'\n');
        l.removeIf([](const QString& f) {
            return f.contains(QStringLiteral("Impreso")) || f.contains(QStringLiteral("{Pag}"));
        });
        return l;
    };
    const QStringList a = filas(enSqlite.salida), b = filas(enPostgres.salida);
    // Guards against two runs that agree only because both gave few rows or none.
    ASSERT_GT(a.size(), 20000);
    // Has to hold before the loop, which uses the index of one list on the other.
    ASSERT_EQ(a.size(), b.size());
    // Fatal on purpose: one missing row shifts all that follow, and thousands of failures would
    // hide the first.
    for (qsizetype i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "row " << i;
}

namespace {

// The share of the ink of `a` (pixels darker than mid grey) that `b` has
// within one pixel: antialiasing and rounding move edges by a pixel, not more.
double TintaCompartida(const QImage& a, const QImage& b)
{
    const auto oscuro = [](const QImage& img, int x, int y) {
        // A position outside the image counts as not dark, so the search around an edge pixel may
        // ask for x = -1 without reading out of bounds.
        return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 128;
    };
    qint64 tinta = 0, compartida = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Only dark pixels of a are counted. Ink that b has in addition isn't seen here, which
            // is why the caller also asks the other way round.
            if (!oscuro(a, x, y))
                continue;
            ++tinta;
            bool hay = false;
            // Looks at the 3 by 3 block around the same position in b and stops at the first dark
            // pixel.
            for (int dy = -1; dy <= 1 && !hay; ++dy)
                for (int dx = -1; dx <= 1 && !hay; ++dx)
                    hay = oscuro(b, x + dx, y + dy);
            // The bool adds 1 or 0. With 1000 dark pixels in a and 995 of them found in b, the
            // result is 0.995.
            compartida += hay;
        }
    // A blank image has no ink to miss and gives 1.0, which also avoids dividing by zero.
    return tinta == 0 ? 1.0 : double(compartida) / double(tinta);
}

} // namespace

// Paper shows what the screen does: the first page of each sample, printed to
// PDF and read back by poppler, against the same page drawn by the picture
// canvas (both at 150 dpi).
TEST(Render, ThePrintedPageMatchesThePictureOfIt)
{
    prueba::Carpeta d;
    const QString informes = d.Ruta();
    // The samples, cut to a page or two.
    const auto copia = [&](const char* clave, const QByteArray& antes, const QByteArray& despues) {
        QFile f(kEjemplos + QStringLiteral("/reports/") + QString::fromLatin1(clave) + QStringLiteral(".ini"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray texto = f.readAll();
        // Variante changes nothing when the text isn't found, so a sample edited later would
        // silently be rendered whole. This check makes that a failure.
        ASSERT_TRUE(texto.contains(antes));
        Variante(d, QString::fromLatin1(clave) + QStringLiteral(".ini"), texto, antes, despues);
    };
    d.Escribir(QStringLiteral("ventas.ini"), kVentasCiudad);
    // The cuts are made in the query's own text, so the rest of each definition is tested as it
    // stands.
    copia("factura", "WHERE mes = :mes", "WHERE mes = :mes AND numero < 1003");
    copia("etiquetas", "ORDER BY ci.nombre, c.nombre", "ORDER BY ci.nombre, c.nombre LIMIT 20");
    struct Caso {
        const char* clave;
        QStringList extra;
    };
    const std::vector<Caso> casos = {
        {"ventas", {"--param", "ciudad=Cali", "--param", "mes=2"}},
        {"factura", {"--param", "mes=1", "--logo", kEjemplos + QStringLiteral("/logo.png")}},
        {"etiquetas", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clave);
        const QString clave = QString::fromLatin1(c.clave);
        // The PDF is a file and the PNG output a folder, so ventas.pdf and ventas can lie side by
        // side.
        const QString pdf = d.Archivo(clave + QStringLiteral(".pdf")), png = d.Archivo(clave);
        const QStringList comun
            = QStringList {"render", clave, "--reports", informes, "--date", "2026-12-22"} + c.extra;
        ASSERT_EQ(Ejecutar(comun + QStringList {"--pdf", pdf}).codigo, 0);
        ASSERT_EQ(Ejecutar(comun + QStringList {"--png", png}).codigo, 0);
        // -singlefile writes exactly the given name plus .png, without a page number; -f and -l
        // limit the work to page 1. The output is not looked at here: a failure shows up as a null
        // image below.
        prueba::Ejecutar(QStringLiteral("pdftoppm"),
                         {"-r", "150", "-f", "1", "-l", "1", "-singlefile", "-png", pdf,
                          d.Archivo(clave + QStringLiteral("-papel"))});
        const QImage papel(d.Archivo(clave + QStringLiteral("-papel.png")));
        const QImage pantalla(png + QStringLiteral("/pagina-001.png"));
        ASSERT_FALSE(papel.isNull());
        ASSERT_FALSE(pantalla.isNull());
        // The two programs round the paper size to pixels on their own, so a difference of one
        // pixel is accepted; a larger one would mean another scale or paper.
        ASSERT_LE(std::abs(papel.width() - pantalla.width()), 1);
        ASSERT_LE(std::abs(papel.height() - pantalla.height()), 1);
        // Everything inked on one is inked on the other, both ways (the print
        // time may differ by a second: a few pixels of one text).
        EXPECT_GT(TintaCompartida(pantalla, papel), 0.99);
        // The first direction finds ink missing on paper, this one ink that only paper has. A
        // blank sheet would pass this check, as it has no ink to miss, but not the one before.
        EXPECT_GT(TintaCompartida(papel, pantalla), 0.99);
        // And the file is sound.
        EXPECT_TRUE(prueba::Ejecutar(QStringLiteral("qpdf"), {"--check", pdf}).contains(QStringLiteral("No syntax")));
    }
}
