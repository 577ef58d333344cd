/*
 * Checks how INI-style files are looked up, decoded, cached and cut into sections. Most tests
 * write a small file into their own prueba::Carpeta, read a key back through LeerPerfil with a
 * default as the last argument, and compare the text. CachePerfiles works by scope, so its test
 * depends on when the file is rewritten relative to the scope's life. ArchivoPerfil is also used
 * directly, on text in memory and for the size limit.
 */
#include "ArchivosPrueba.h"
#include "runtime/ArchivoPerfil.h"
#include "runtime/Error.h"

#include <gtest/gtest.h>

using namespace qor;

TEST(Perfil, LooksUpLikeTheProfileFunctions)
{
    prueba::Carpeta d;
    // Line ends are mixed, \r\n and \n, so a \r left on a header or a value would make a lookup
    // below fail.
    const QString ruta = d.Escribir(QStringLiteral("a.ini"),
                                    "; comentario\n"
                                    "[General]\r\n"
                                    "  Titulo  =  Ventas del mes  \r\n"
                                    "titulo=segundo\n"
                                    "Comillas=\"  con blancos  \"\n"
                                    "Simple='x'\n"
                                    "Vacio=\n"
                                    ";Oculta=1\n"
                                    "SinIgual\n"
                                    "Igual=a=b\n"
                                    "[general]\n"
                                    "Otra=ignorada\n"
                                    "[Pie]\n"
                                    "Fila1=pie\n");
    const struct {
        const char* seccion;
        const char* clave;
        const char* esperado;
    } casos[] = {
        {"GENERAL", "TITULO", "Ventas del mes"}, // case-insensitive, trimmed, first wins
        {"General", "Comillas", "  con blancos  "},
        {"General", "Simple", "x"},
        {"General", "Vacio", ""}, // present and empty is not the default
        {"General", "Oculta", "(def)"}, // comment line
        {"General", "SinIgual", "(def)"},
        {"General", "Igual", "a=b"},
        {"General", "Otra", "(def)"}, // a repeated section is not read
        {"pie", "fila1", "pie"},
        {"Falta", "Fila1", "(def)"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.clave);
        EXPECT_EQ(LeerPerfil(ruta, QString::fromUtf8(k.seccion), QString::fromUtf8(k.clave), QStringLiteral("(def)")),
                  QString::fromUtf8(k.esperado));
    }
    // With no file the default comes back, but not untouched: "def  " loses its trailing blanks.
    EXPECT_EQ(LeerPerfil(d.Archivo(QStringLiteral("no-existe.ini")), QStringLiteral("General"), QStringLiteral("x"),
                         QStringLiteral("def  ")),
              QStringLiteral("def"));
}

TEST(Perfil, ValuesAreCutAt255Characters)
{
    prueba::Carpeta d;
    const QByteArray largo(300, 'x');
    const QString ruta = d.Escribir(QStringLiteral("l.ini"), "[S]\nK=" + largo + "\n");
    EXPECT_EQ(LeerPerfil(ruta, QStringLiteral("S"), QStringLiteral("K"), {}).size(), 255);
    // The cut applies to the default as well: 300 characters given for a missing key come back as
    // 255.
    EXPECT_EQ(LeerPerfil(ruta, QStringLiteral("S"), QStringLiteral("Falta"), QString(300, u'y')).size(), 255);
}

TEST(Perfil, DecodesUtf8OrWindows1252)
{
    prueba::Carpeta d;
    const QString utf8 = d.Escribir(QStringLiteral("u.ini"), "[General]\nTama\xC3\xB1o=9\nEuro=\xE2\x82\xAC\n");
    // Here ñ is the single byte F1 and the euro is 80, where UTF-8 takes C3 B1 and E2 82 AC. F1
    // followed by a plain "o" is not valid UTF-8, which is what tells the two encodings apart.
    const QString ansi = d.Escribir(QStringLiteral("w.ini"), "[General]\nTama\xF1o=9\nEuro=\x80\n");
    for (const QString& ruta : {utf8, ansi}) {
        SCOPED_TRACE(ruta.toStdString());
        EXPECT_EQ(LeerPerfil(ruta, QStringLiteral("General"), QStringLiteral("Tamaño"), {}), QStringLiteral("9"));
        // Key matching folds case beyond ASCII, so Ñ has to find ñ.
        EXPECT_EQ(LeerPerfil(ruta, QStringLiteral("General"), QStringLiteral("TAMAÑO"), {}), QStringLiteral("9"));
        EXPECT_EQ(LeerPerfil(ruta, QStringLiteral("General"), QStringLiteral("Euro"), {}), QStringLiteral("€"));
    }
}

TEST(Perfil, ACacheScopeParsesAFileOnce)
{
    prueba::Carpeta d;
    const QString ruta = d.Escribir(QStringLiteral("c.ini"), "[S]\nK=uno\n");
    {
        CachePerfiles cache;
        EXPECT_EQ(LeerPerfil(ruta, QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("uno"));
        // The file changes under the same path while the scope is alive, so reading "uno" from
        // here on shows that the parsed copy answers and not the disk.
        d.Escribir(QStringLiteral("c.ini"), "[S]\nK=dos\n");
        {
            // A nested scope joins the outer one. With a cache of its own it would parse the new
            // file and give "dos".
            CachePerfiles anidada;
            EXPECT_EQ(LeerPerfil(ruta, QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("uno"));
        }
        // The end of the inner scope must not drop what the outer one holds.
        EXPECT_EQ(LeerPerfil(ruta, QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("uno"));
    }
    // Outside a scope every read sees the file as it is.
    EXPECT_EQ(LeerPerfil(ruta, QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("dos"));
}

TEST(Perfil, SectionTextsKeepOnlyTheirKeyLines)
{
    const ArchivoPerfil p(QStringLiteral("[A]\n\n; nota\nx=1\n  y = 2 \n[B]\n\n[C]\n"));
    // Blank and comment lines go and each key line is trimmed at its ends, but the blanks around
    // its = stay: "  y = 2 " becomes "y = 2".
    EXPECT_EQ(p.TextoSeccion(QStringLiteral("a")).value(), QStringLiteral("x=1\ny = 2\n"));
    // A section with no keys gives an empty text, while a missing section gives no value at all.
    EXPECT_EQ(p.TextoSeccion(QStringLiteral("B")).value(), QString());
    EXPECT_FALSE(p.TextoSeccion(QStringLiteral("D")).has_value());
    // The text of a section, without its header, can be parsed again, and its keys are then found
    // without naming a section.
    const ArchivoPerfil s = ArchivoPerfil::DesdeSeccion(QStringLiteral("x=1\ny = 2\n"));
    EXPECT_EQ(s.Valor(QStringLiteral("Y")).value(), QStringLiteral("2"));
}

// 16 MB is far above any real definition and bounds what a wrong path costs.
TEST(Perfil, FilesUpTo16MBAreReadAndLargerOnesRefused)
{
    const qint64 k16MB = 16 * 1024 * 1024;
    prueba::Carpeta d;
    const QString justo = d.Escribir(QStringLiteral("justo.ini"), "[S]\nK=v\n");
    // Growing the file leaves its first lines in place and fills the rest with zero bytes, so the
    // key is still found at exactly 16777216 bytes.
    QFile(justo).resize(k16MB);
    EXPECT_EQ(LeerPerfil(justo, QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("v"));

    const QString grande = d.Escribir(QStringLiteral("grande.ini"), "[S]\nK=v\n");
    // One byte over the limit is enough to be refused.
    QFile(grande).resize(k16MB + 1);
    try {
        ArchivoPerfil::Leer(grande);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), ErrRutaArchivo);
        EXPECT_EQ(e.Archivo, grande);
        EXPECT_TRUE(e.Description().contains(grande)) << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains(QStringLiteral("16 MB"))) << e.Description().toStdString();
    }
    // A missing file is no error: its readers take their defaults.
    EXPECT_FALSE(ArchivoPerfil::Leer(d.Archivo(QStringLiteral("falta.ini")))->Existe());
}
