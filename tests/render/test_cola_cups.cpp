// Printing on a real CUPS queue. The test brings up a spooler of its own
// (configuration, spool and socket in a temporary folder, so the machine's
// cupsd, if any, is left alone), adds a queue on the cups-pdf backend, prints
// through it and reads back what the backend wrote.

#include "AplicacionQt.h"
#include "render/Impresoras.h"
#include "render/LienzoImpresora.h"
#include "runtime/Error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qor;

namespace {

const auto* const gQt = ::testing::AddGlobalTestEnvironment(new prueba::AplicacionQt);

const QString kCola = QStringLiteral("QorPrueba");
const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
const QString kBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
constexpr int kEsperaPdfMs = 60000;

QString Programa(const QString& nombre)
{
    const QString enSistema = QStandardPaths::findExecutable(
        nombre,
        {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin"), QStringLiteral("/bin")});
    return enSistema.isEmpty() ? QStandardPaths::findExecutable(nombre) : enSistema;
}

struct Salida {
    bool ok = false;
    QString texto;
};

Salida Ejecutar(const QString& programa, const QStringList& args, const QProcessEnvironment& entorno = {},
                int ms = 30000)
{
    QProcess p;
    if (!entorno.isEmpty())
        p.setProcessEnvironment(entorno);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(5000);
        return {false, QStringLiteral("%1: no answer within %2 ms").arg(programa).arg(ms)};
    }
    const QString texto = QString::fromUtf8(p.readAll());
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, texto};
}

QString Paginas(const QString& pdf)
{
    const Salida s = Ejecutar(QStringLiteral("pdfinfo"), {pdf});
    return QRegularExpression(QStringLiteral("^Pages:\\s*(\\d+)"), QRegularExpression::MultilineOption)
        .match(s.texto)
        .captured(1);
}

// Where cups-pdf writes a job of this user: the "Out" setting of its
// configuration, ${HOME} and ${USER} being the job owner's.
QString CarpetaCupsPdf()
{
    QString salida = QStringLiteral("/var/spool/cups-pdf/${USER}");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!conf.atEnd()) {
            const QString linea = QString::fromUtf8(conf.readLine()).trimmed();
            if (linea.startsWith(QStringLiteral("Out ")) || linea.startsWith(QStringLiteral("Out\t")))
                salida = linea.mid(4).trimmed();
        }
    }
    if (const passwd* pw = getpwuid(geteuid())) {
        salida.replace(QStringLiteral("${HOME}"), QString::fromLocal8Bit(pw->pw_dir));
        salida.replace(QStringLiteral("${USER}"), QString::fromLocal8Bit(pw->pw_name));
    }
    return salida;
}

QStringList Pdfs(const QString& carpeta)
{
    QStringList r;
    for (const QFileInfo& i : QDir(carpeta).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
        r << i.absoluteFilePath();
    return r;
}

// A cupsd with everything of its own in a temporary folder, listening only on
// a socket there. Stopped by its PID, its queue removed, whatever happens.
class Spooler {
public:
    ~Spooler() { Detener(); }

    QString Socket() const { return dir_.filePath(QStringLiteral("cups.sock")); }
    QProcessEnvironment Entorno() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("CUPS_SERVER"), Socket());
        return e;
    }
    // What the spooler wrote down of the pages it printed: a line a page,
    // "queue user job date page copies ...".
    QString Paginas() const
    {
        QFile f(dir_.filePath(QStringLiteral("log/page_log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString Registro() const
    {
        QFile f(dir_.filePath(QStringLiteral("log/error_log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(4000)) : QString();
    }

    bool Iniciar(QString& error)
    {
        if (!dir_.isValid()) {
            error = QStringLiteral("no temporary folder");
            return false;
        }
        const QString raiz = dir_.path();
        // Filters run as lp: they must reach the spool and the PPD.
        ::chmod(QFile::encodeName(raiz).constData(), 0755);
        for (const char* sub : {"etc/ppd", "spool/tmp", "cache", "state/certs", "log"})
            QDir(raiz).mkpath(QString::fromLatin1(sub));
        ::chmod(QFile::encodeName(raiz + QStringLiteral("/spool/tmp")).constData(), 01777);
        if (!Escribir(QStringLiteral("etc/cupsd.conf"),
                      QStringLiteral("LogLevel info\nListen %1\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                     "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                     "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                          .arg(Socket()))
            || !Escribir(QStringLiteral("etc/cups-files.conf"),
                         QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                        "CacheDir %1/cache\nStateDir %1/state\nAccessLog %1/log/access_log\n"
                                        "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\nSystemGroup root\n")
                             .arg(raiz))) {
            error = QStringLiteral("cannot write the spooler's configuration");
            return false;
        }
        cupsd_.setWorkingDirectory(raiz);
        // Should the test die, the spooler goes with it.
        cupsd_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        cupsd_.setStandardOutputFile(dir_.filePath(QStringLiteral("log/cupsd.out")));
        cupsd_.start(Programa(QStringLiteral("cupsd")),
                     {QStringLiteral("-f"), QStringLiteral("-c"), dir_.filePath(QStringLiteral("etc/cupsd.conf")),
                      QStringLiteral("-s"), dir_.filePath(QStringLiteral("etc/cups-files.conf"))});
        if (!cupsd_.waitForStarted(10000)) {
            error = QStringLiteral("cupsd did not start: ") + cupsd_.errorString();
            return false;
        }
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            if (cupsd_.state() != QProcess::Running) {
                error = QStringLiteral("cupsd ended at once:\n") + Registro();
                return false;
            }
            if (QFileInfo::exists(Socket())
                && Ejecutar(Programa(QStringLiteral("lpstat")), {QStringLiteral("-r")}, Entorno(), 5000).ok)
                return true;
            QThread::msleep(100);
        }
        error = QStringLiteral("cupsd did not answer within 15 s:\n") + Registro();
        return false;
    }

    bool CrearCola(const QString& nombre, QString& error)
    {
        const Salida s = Ejecutar(Programa(QStringLiteral("lpadmin")),
                                  {QStringLiteral("-p"), nombre, QStringLiteral("-E"), QStringLiteral("-v"),
                                   QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), kPpd},
                                  Entorno());
        if (!s.ok) {
            error = QStringLiteral("lpadmin failed: ") + s.texto + u'\n' + Registro();
            return false;
        }
        cola_ = nombre;
        return true;
    }

    // A command of the spooler's (lpadmin, cupsreject, ...) on this spooler.
    Salida Orden(const QString& programa, const QStringList& args) const
    {
        return Ejecutar(Programa(programa), args, Entorno(), 15000);
    }
    // The spooler dies at once, as on a crash.
    void Matar()
    {
        cupsd_.kill();
        cupsd_.waitForFinished(5000);
    }

private:
    bool Escribir(const QString& nombre, const QString& texto)
    {
        QFile f(dir_.filePath(nombre));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(texto.toUtf8()) >= 0;
    }

    void Detener()
    {
        if (cupsd_.state() == QProcess::NotRunning)
            return;
        if (!cola_.isEmpty())
            Ejecutar(Programa(QStringLiteral("lpadmin")), {QStringLiteral("-x"), cola_}, Entorno(), 15000);
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(10000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }

    QTemporaryDir dir_;
    QProcess cupsd_;
    QString cola_;
};

// Removes the files a test made appear, whatever happens.
struct Limpieza {
    QStringList archivos;
    ~Limpieza()
    {
        for (const QString& a : archivos)
            QFile::remove(a);
    }
};

// libcups picks its server once per process: every test of a run shares one
// spooler and its queue.
std::unique_ptr<Spooler> comun;
QString fallo;

// Stopped before the Qt application goes (environments end in reverse order).
struct EntornoSpooler : ::testing::Environment {
    void TearDown() override { comun.reset(); }
};
const auto* const gSpooler = ::testing::AddGlobalTestEnvironment(new EntornoSpooler);

Spooler* SpoolerComun(QString& error)
{
    if (!comun && fallo.isEmpty()) {
        auto s = std::make_unique<Spooler>();
        if (s->Iniciar(fallo)) {
            // Before anything in this process asks libcups for its server.
            qputenv("CUPS_SERVER", QFile::encodeName(s->Socket()));
            if (s->CrearCola(kCola, fallo))
                comun = std::move(s);
        }
    }
    error = fallo;
    return comun.get();
}

} // namespace

#define REQUIERE_SPOOLER()                                                                                             \
    if (Programa(QStringLiteral("cupsd")).isEmpty() || Programa(QStringLiteral("lpadmin")).isEmpty()                   \
        || Programa(QStringLiteral("lpstat")).isEmpty())                                                               \
        GTEST_SKIP() << "cupsd/lpadmin/lpstat are not installed (packages cups-daemon, cups-client)";                  \
    if (geteuid() != 0)                                                                                                \
        GTEST_SKIP() << "a spooler of our own with the cups-pdf backend needs root";                                   \
    /* scripts/install-deps installs these with the spooler. */                                                        \
    ASSERT_TRUE(QFileInfo::exists(kPpd) && QFileInfo::exists(kBackend))                                                \
        << "the cups-pdf backend is missing (package printer-driver-cups-pdf)";                                        \
    ASSERT_FALSE(Programa(QStringLiteral("pdfinfo")).isEmpty()) << "pdfinfo is missing (package poppler-utils)";       \
                                                                                                                       \
    QString error;                                                                                                     \
    Spooler* const comun = SpoolerComun(error);                                                                        \
    ASSERT_TRUE(comun) << error.toStdString();                                                                         \
    Spooler& spooler = *comun

TEST(ColaCups, ATwoPageJobArrivesThroughAnInstalledQueue)
{
    REQUIERE_SPOOLER();

    QStringList nombres;
    for (const InfoImpresora& i : Printers())
        nombres << i.DeviceName;
    ASSERT_TRUE(nombres.contains(kCola)) << nombres.join(u',').toStdString();

    const QString salida = CarpetaCupsPdf();
    const QStringList antes = Pdfs(salida);
    Limpieza limpieza;
    {
        LienzoImpresora l(kCola);
        EXPECT_EQ(l.DeviceName(), kCola);
        EXPECT_FALSE(l.EsPdf());
        EXPECT_GT(l.Width(), 10000);
        l.setTitulo(QStringLiteral("qorprueba"));
        l.setCopies(2);
        l.setCurrentX(1440);
        l.setCurrentY(1440);
        l.Print(QStringLiteral("Hoja uno"));
        l.NewPage();
        l.Print(QStringLiteral("Hoja dos"));
        l.EndDoc();
    }

    QString llegado, paginas;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kEsperaPdfMs && paginas.isEmpty()) {
        for (const QString& pdf : Pdfs(salida)) {
            if (antes.contains(pdf))
                continue;
            if (!limpieza.archivos.contains(pdf))
                limpieza.archivos << pdf;
            llegado = pdf;
            paginas = Paginas(pdf); // empty until the file is complete
        }
        if (paginas.isEmpty())
            QThread::msleep(250);
    }
    ASSERT_FALSE(llegado.isEmpty()) << "no PDF arrived in " << salida.toStdString() << " within " << kEsperaPdfMs / 1000
                                    << " s; spooler log:\n"
                                    << spooler.Registro().toStdString();
    EXPECT_EQ(paginas.toStdString(), "2") << llegado.toStdString();
    // The copies went as the job's option: cups-pdf writes one file, and the
    // spooler counts two pages twice (in its log once the job is over).
    for (t.restart(); t.elapsed() < kEsperaPdfMs && !spooler.Paginas().contains(QStringLiteral(" total "));)
        QThread::msleep(100);
    EXPECT_TRUE(spooler.Paginas().contains(QStringLiteral("qorprueba"))) << spooler.Paginas().toStdString();
    EXPECT_TRUE(spooler.Paginas().contains(QStringLiteral(" total 4 "))) << spooler.Paginas().toStdString();
}

// A job the spooler never took is an error at EndDoc, with the spooler's own
// words; nothing was printed. The queue is made to refuse while the job is
// being drawn.
TEST(ColaCups, AJobTheSpoolerRefusesIsAPrinterError)
{
    REQUIERE_SPOOLER();
    struct Caso {
        const char* nombre;
        std::function<void()> rehusar;
        std::function<void()> reponer;
        QString mensaje; // part of what CUPS says
    };
    const std::vector<Caso> casos = {
        {"rejecting jobs", [&] { spooler.Orden(QStringLiteral("cupsreject"), {kCola}); },
         [&] { spooler.Orden(QStringLiteral("cupsaccept"), {kCola}); }, QStringLiteral("accept")},
        {"removed",
         [&] {
             spooler.Orden(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kCola});
         },
         [&] { ASSERT_TRUE(spooler.CrearCola(kCola, error)) << error.toStdString(); }, QString()},
        {"spooler gone", [&] { spooler.Matar(); }, [] {}, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        LienzoImpresora l(kCola);
        l.setCurrentX(1440);
        l.setCurrentY(1440);
        l.Print(QStringLiteral("Nunca impreso"));
        l.NewPage();
        l.Print(QStringLiteral("Tampoco"));
        c.rehusar();
        try {
            l.EndDoc();
            ADD_FAILURE() << "EndDoc reported a refused job as printed";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), ErrImpresora) << e.what();
            EXPECT_TRUE(e.Description().contains(kCola)) << e.what();
            // The spooler's message follows ours.
            const QString deCups = e.Description().section(QStringLiteral(": "), 1);
            EXPECT_FALSE(deCups.trimmed().isEmpty()) << e.what();
            EXPECT_TRUE(deCups.contains(c.mensaje, Qt::CaseInsensitive)) << e.what();
        }
        EXPECT_FALSE(l.EnTrabajo());
        c.reponer();
    }
}
