/*
 * Runs the folder service and the section reader against real files in a temporary folder. Each is
 * reached through its one shared instance, so a setting made in a test stays in it afterwards.
 * Section text travels from the reader to an AnalizadorSeccion, which is loaded with it and then
 * asked for values by key.
 */
#include "ArchivosPrueba.h"
#include "hostlib/AnalizadorSeccion.h"
#include "hostlib/LectorSecciones.h"
#include "hostlib/ServicioCarpetas.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::hostlib;

TEST(ServicioCarpetas, HoldsTheProgramFolderAndManagesSubfolders)
{
    prueba::Carpeta d;
    auto& s = ServicioCarpetas::Instancia();
    s.setCarpetaPrograma(d.Ruta() + u'/');
    EXPECT_EQ(s.CarpetaPrograma(), d.Ruta() + u'/');

    const QString pdf = d.Ruta() + QStringLiteral("/PDF");
    // The answers are -1 for yes and 0 for no; the same path gives both here, before and after it
    // is created.
    EXPECT_EQ(s.ProbarCarpeta(pdf, 0, 0, QStringLiteral("FOLDER")), 0);
    int16_t r = 0;
    s.CrearCarpeta(pdf, r);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(s.ProbarCarpeta(pdf, 0, 0, QStringLiteral("FOLDER")), -1);
    // Either separator names the same folder.
    EXPECT_EQ(s.ProbarCarpeta(d.Ruta() + QStringLiteral("\\PDF"), 0, 0, QStringLiteral("folder")), -1);
    EXPECT_EQ(s.ProbarCarpeta(pdf, 0, 0, QStringLiteral("FILE")), 0);
    // A file is not a folder, and a folder cannot be made below a file.
    d.Escribir(QStringLiteral("archivo"), "x");
    EXPECT_EQ(s.ProbarCarpeta(d.Archivo(QStringLiteral("archivo")), 0, 0, QStringLiteral("FOLDER")), 0);
    // r still holds -1 from the first creation, so the 0 below shows that a failed call overwrites
    // it.
    s.CrearCarpeta(d.Archivo(QStringLiteral("archivo")) + QStringLiteral("/sub"), r);
    EXPECT_EQ(r, 0);
}

TEST(LectorSecciones, ReturnsASectionTextOrTheDefault)
{
    prueba::Carpeta d;
    const QString ruta = d.Escribir(QStringLiteral("r.ini"), "[General]\nTitulo=Uno\n[Seccion1]\nCampo1=a;b\n");
    const auto& l = LectorSecciones::Instancia();
    // The name matches whatever its case, and the text comes without its header line and stops
    // before the next section.
    EXPECT_EQ(l.LeerSeccion(ruta, QStringLiteral("GENERAL"), {}), QStringLiteral("Titulo=Uno\n"));
    EXPECT_EQ(l.LeerSeccion(ruta, QStringLiteral("Seccion2"), {}), QString());
    EXPECT_EQ(l.LeerSeccion(d.Archivo(QStringLiteral("nada.ini")), QStringLiteral("General"), QStringLiteral("d")),
              QStringLiteral("d"));

    AnalizadorSeccion a;
    a.Cargar(l.LeerSeccion(ruta, QStringLiteral("Seccion1"), {}));
    EXPECT_EQ(a.Valor(QStringLiteral("campo1"), QString()).toString(), QStringLiteral("a;b"));
    // A missing key gives the default unchanged, of whatever type.
    EXPECT_EQ(a.Valor(QStringLiteral("Falta"), true).typeId(), QMetaType::Bool);
    EXPECT_EQ(a.Valor(QStringLiteral("Falta"), 12.5f).toFloat(), 12.5f);
}
