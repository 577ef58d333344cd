/*
 * Checks that a file written through ArchivoAtomico reaches its folder complete or leaves no
 * trace, judging by the folder's listing and the bytes read back. The path is Crear, write, then
 * Reemplazar to take over a name or EnlazarNuevo to claim a free one. Dropping the object, killing
 * the writer or a refused replacement must leave earlier files as they were. Child processes
 * supply the killed writer and the ids of dead ones.
 */
#include "ArchivosPrueba.h"
#include "runtime/ArchivoAtomico.h"
#include "runtime/Error.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qor;

namespace {

// Hidden files count, since leftover temporaries begin with a dot and would otherwise go
// unnoticed. Folders are left out.
QStringList Archivos(const QString& carpeta)
{
    return QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray Leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A process id that is surely gone: a child that has ended and been reaped.
pid_t PidMuerto()
{
    const pid_t pid = fork();
    // _exit keeps the child from running the parent's exit handlers or flushing its copied
    // buffers.
    if (pid == 0)
        _exit(0);
    // Until it is reaped, an ended child is a zombie whose id still exists.
    waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace

TEST(ArchivoAtomico, TheFileAppearsWholeOrNotAtAll)
{
    prueba::Carpeta d;
    const QString destino = d.Escribir(QStringLiteral("informe.pdf"), "anterior");
    const QByteArray grande(3 * 1024 * 1024 + 17, 'x'); // past the buffer, in several writes
    {
        // The inner scope destroys the object before the listing that follows it.
        ArchivoAtomico a;
        ASSERT_TRUE(a.Crear(d.Ruta(), QStringLiteral("informe.pdf")));
        a.write(grande.left(100));
        a.write(grande.mid(100));
        EXPECT_EQ(Archivos(d.Ruta()), QStringList {QStringLiteral("informe.pdf")});
    } // never confirmed
    EXPECT_EQ(Archivos(d.Ruta()), QStringList {QStringLiteral("informe.pdf")});
    EXPECT_EQ(Leer(destino), "anterior");

    ArchivoAtomico a;
    ASSERT_TRUE(a.Crear(d.Ruta(), QStringLiteral("informe.pdf")));
    a.write(grande);
    a.close(); // as Qt's writers do: the data stay until confirmed
    QByteArray releido;
    // Appending makes the check independent of how many pieces Releer hands over.
    a.Releer(
        [&](const char* p, qint64 n) {
            releido.append(p, n);
            return true;
        },
        QStringLiteral("«informe.pdf»"));
    EXPECT_EQ(releido, grande);
    a.Reemplazar(destino, QStringLiteral("«informe.pdf»"));
    EXPECT_EQ(Archivos(d.Ruta()), QStringList {QStringLiteral("informe.pdf")});
    EXPECT_EQ(Leer(destino), grande);

    // A new name only: the file that is there stays.
    ASSERT_TRUE(a.Crear(d.Ruta(), QStringLiteral("informe.pdf")));
    a.write("otro");
    // A taken name gives false, not an error, and keeps the data: the next call links the same
    // "otro" under another name.
    EXPECT_FALSE(a.EnlazarNuevo(destino, QStringLiteral("«informe.pdf»")));
    EXPECT_TRUE(a.EnlazarNuevo(d.Archivo(QStringLiteral("informe (2).pdf")), QStringLiteral("«informe.pdf»")));
    EXPECT_EQ(Leer(destino), grande);
    EXPECT_EQ(Leer(d.Archivo(QStringLiteral("informe (2).pdf"))), "otro");
}

TEST(ArchivoAtomico, AKilledWriterLeavesNothingBehind)
{
    prueba::Carpeta d;
    d.Escribir(QStringLiteral("informe.pdf"), "anterior");
    const pid_t hijo = fork();
    // The child must not return into the test runner, so each way out is _exit or the signal.
    // SIGKILL cannot be caught, so no destructor gets to clean up.
    if (hijo == 0) {
        ArchivoAtomico a;
        if (!a.Crear(d.Ruta(), QStringLiteral("informe.pdf")))
            _exit(1);
        a.write(QByteArray(1024 * 1024, 'x'));
        ::raise(SIGKILL);
        _exit(2);
    }
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    // A failed Crear exits with 1, which is no signal, and so fails here.
    ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << estado;
    EXPECT_EQ(Archivos(d.Ruta()), QStringList {QStringLiteral("informe.pdf")});
    EXPECT_EQ(Leer(d.Archivo(QStringLiteral("informe.pdf"))), "anterior");
}

TEST(ArchivoAtomico, TemporariesOfDeadWritersAreRemoved)
{
    prueba::Carpeta d;
    // The four names differ in one respect each: dead writer, living writer (this process), dead
    // writer of another target, and no process id at all.
    const QString muerto = QStringLiteral(".informe.pdf.%1-0000abcd.tmp").arg(PidMuerto());
    const QString vivo = QStringLiteral(".informe.pdf.%1-0000abcd.tmp").arg(getpid());
    const QString ajeno = QStringLiteral(".otro.pdf.%1-0000abcd.tmp").arg(PidMuerto());
    const QString notas = QStringLiteral(".informe.pdf.notas.tmp");
    for (const QString& n : {muerto, vivo, ajeno, notas})
        d.Escribir(n, "resto");
    // Process ids change between runs, so the expected names are sorted to match the sorted
    // listing.
    const auto ordenados = [](QStringList l) {
        l.sort();
        return l;
    };
    // Given a name, only that target's orphans go, so ajeno stays although its writer is dead.
    ArchivoAtomico::BorrarTemporalesHuerfanos(d.Ruta(), QStringLiteral("informe.pdf"));
    EXPECT_EQ(Archivos(d.Ruta()), ordenados({vivo, ajeno, notas}));
    // Without a name the dead writers of other targets go too.
    ArchivoAtomico::BorrarTemporalesHuerfanos(d.Ruta());
    EXPECT_EQ(Archivos(d.Ruta()), ordenados({vivo, notas}));
}

TEST(ArchivoAtomico, AFolderThatCannotTakeAFileIsReported)
{
    prueba::Carpeta d;
    ArchivoAtomico a;
    EXPECT_FALSE(a.Crear(d.Archivo(QStringLiteral("no/existe")), QStringLiteral("x.pdf")));
    EXPECT_FALSE(a.isOpen());
    ASSERT_TRUE(a.Crear(d.Ruta(), QStringLiteral("x.pdf")));
    a.write("x");
    // Replacing a folder is refused with the path error; nothing is left.
    QDir().mkpath(d.Archivo(QStringLiteral("carpeta/dentro")));
    try {
        a.Reemplazar(d.Archivo(QStringLiteral("carpeta")), QStringLiteral("«carpeta»"));
        ADD_FAILURE() << "a folder was replaced";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), ErrRutaArchivo) << e.what();
        // The message must carry the label passed in as second argument.
        EXPECT_TRUE(e.Description().contains(QStringLiteral("«carpeta»"))) << e.what();
    }
    EXPECT_TRUE(Archivos(d.Ruta()).isEmpty()) << Archivos(d.Ruta()).join(u',').toStdString();
}
