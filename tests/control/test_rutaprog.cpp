/*
 * Checks that setting RutaProg stores the path and then creates the PDF and Excel folders under
 * it, in that order. A folder that cannot be created raises a question through the installed
 * service, and the answer decides whether to stop, go on or try again. The tests force failures
 * with files in the way, answer them from a script, and then look at the folders on disk.
 */
#include "AyudasControl.h"
#include "control/QorPrinterCOM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qor;
using namespace qor::prueba;

namespace {

using RutaProg = PruebaControl;

// False both for a missing path and for a plain file, so a file blocking the way does not pass for
// a folder.
bool EsCarpeta(const QString& ruta)
{
    return QFileInfo(ruta).isDir();
}

TEST_F(RutaProg, PreparaPDFyExcelConOSinSeparadorFinal)
{
    // Unlike FolderRpt, the value is returned exactly as given. The folders must still land under
    // the program folder, whichever ending it has.
    for (const char* fin : {"", "/", "\\"}) {
        SCOPED_TRACE(fin);
        Carpeta programa;
        QorPrinterCOM c;
        const QString valor = programa.Ruta() + QString::fromUtf8(fin);
        c.setRutaProg(valor);
        EXPECT_EQ(c.RutaProg(), valor);
        EXPECT_TRUE(EsCarpeta(programa.Archivo(QStringLiteral("PDF"))));
        EXPECT_TRUE(EsCarpeta(programa.Archivo(QStringLiteral("Excel"))));

        // Folders already there are left as they are.
        programa.Escribir(QStringLiteral("PDF/factura.pdf"), "%PDF");
        c.setRutaProg(valor);
        EXPECT_TRUE(QFileInfo::exists(programa.Archivo(QStringLiteral("PDF/factura.pdf"))));
    }
    EXPECT_TRUE(guion->Preguntas().empty());
}

TEST_F(RutaProg, UnPasoFallidoSePreguntaYLaRespuestaDecideComoSeguir)
{
    // With PDF blocked, Abort also leaves Excel uncreated, while Ignore goes on to create it.
    // Retry repeats the same step, so two retries and an abort make three questions. Debug mode
    // does not suppress the question.
    const struct {
        const char* nombre;
        bool bloquearPDF, bloquearExcel;
        bool depuracion;
        std::deque<Respuesta> respuestas;
        bool quitarAlPreguntar; // the user clears the way before answering
        std::size_t preguntas;
        bool hayPDF, hayExcel;
    } casos[] = {
        {"abortar", true, false, false, {Respuesta::Abortar}, false, 1, false, false},
        {"ignorar", true, false, false, {Respuesta::Ignorar}, false, 1, false, true},
        {"reintentar con el camino libre", true, false, false, {Respuesta::Reintentar}, true, 1, true, true},
        {"reintentar sin cambios",
         true,
         false,
         false,
         {Respuesta::Reintentar, Respuesta::Reintentar, Respuesta::Abortar},
         false,
         3,
         false,
         false},
        {"ignorar ambas", true, true, false, {Respuesta::Ignorar, Respuesta::Ignorar}, false, 2, false, false},
        {"abortar depurando", false, true, true, {Respuesta::Abortar}, false, 1, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Carpeta programa;
        // A file where the folder should go: creating it fails, even for root.
        if (c.bloquearPDF)
            programa.Escribir(QStringLiteral("PDF"), "");
        if (c.bloquearExcel)
            programa.Escribir(QStringLiteral("Excel"), "");
        auto respuestas = std::make_shared<InteraccionGuion>(c.respuestas);
        // Covers the fixture's script for this case only, and must come before the control is
        // built so that the control finds a service in place.
        InteraccionLocal local(respuestas);
        // The callback runs before the answer is returned, so the retry finds the path free.
        if (c.quitarAlPreguntar)
            respuestas->AlPreguntar = [&](const Pregunta&) { QFile::remove(programa.Archivo(QStringLiteral("PDF"))); };

        QorPrinterCOM control;
        // Set after construction, because building a control turns debug mode off.
        control.setModoDepuracion(c.depuracion);
        control.setRutaProg(programa.Ruta());

        EXPECT_EQ(control.RutaProg(), programa.Ruta()); // set before the folders are prepared
        EXPECT_EQ(EsCarpeta(programa.Archivo(QStringLiteral("PDF"))), c.hayPDF);
        EXPECT_EQ(EsCarpeta(programa.Archivo(QStringLiteral("Excel"))), c.hayExcel);
        ASSERT_EQ(respuestas->Preguntas().size(), c.preguntas);
        // Nothing may be left over: a case that asks fewer questions than it has answers would be
        // wrong.
        EXPECT_EQ(respuestas->Pendientes(), 0u);
        for (const auto& p : respuestas->Preguntas()) {
            EXPECT_EQ(p.Texto, QStringLiteral("Ocurrió el error 75: Error de acceso a la ruta o el archivo"));
            EXPECT_EQ(p.Titulo, QStringLiteral("Error inesperado"));
            EXPECT_EQ(p.Botones, Botones::AbortarReintentarIgnorar);
        }
    }
}

} // namespace
