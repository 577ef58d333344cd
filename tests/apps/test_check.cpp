#include "ArchivosPrueba.h"
#include "ModeloJson.h"
#include "definitions/cReportes.h"
#include "runtime/AjustesHost.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qor;

namespace {

struct Resultado {
    int codigo = -1;
    QString salida;
    QString errores;
};

Resultado Ejecutar(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QORREPORT_BIN), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QJsonObject Json(const QString& salida)
{
    QJsonParseError e;
    const auto d = QJsonDocument::fromJson(salida.toUtf8(), &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << salida.toStdString();
    return d.object();
}

const QString kEjemplos = QStringLiteral(QOR_SOURCE_DIR "/examples");

} // namespace

TEST(Check, EverySampleLoadsAndPrintsItsModel)
{
    const QStringList muestras = QDir(kEjemplos + "/reports").entryList({QStringLiteral("*.ini")}, QDir::Files);
    ASSERT_GE(muestras.size(), 3);
    for (const QString& m : muestras) {
        SCOPED_TRACE(m.toStdString());
        const auto r = Ejecutar({"check", kEjemplos + "/reports/" + m, "--json", "--date", "2026-12-22", "--companies",
                                 kEjemplos + "/empresas.csv", "--company", "1"});
        ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
        const QJsonObject o = Json(r.salida);
        EXPECT_FALSE(o.value("Titulo").toString().isEmpty());
        EXPECT_TRUE(o.value("MargenSup").isDouble());
        EXPECT_GE(o.value("Fuentes").toArray().size(), 1);
        const QJsonObject f = o.value("Fuentes").toArray().first().toObject();
        for (const char* k : {"ID", "Nombre", "FontBold", "FontItalic", "Tipo", "Estilo"})
            EXPECT_TRUE(f.contains(QString::fromUtf8(k))) << k;
        const QJsonArray secciones = o.value("Secciones").toArray();
        ASSERT_GE(secciones.size(), 1);
        EXPECT_EQ(secciones.first().toObject().value("Key").toString(), QStringLiteral("Seccion1"));
        EXPECT_GE(secciones.first().toObject().value("Campos").toArray().size(), 1);
        for (const QJsonValue& l : o.value("EncabezadoPag").toArray()) {
            EXPECT_TRUE(l.toObject().value("Key").toString().startsWith("Fila"));
            EXPECT_FALSE(l.toObject().value("Texto").toString().contains(u'@')
                         && l.toObject().value("Texto").toString().contains("@EMPRESA"));
        }
        // The readable form names the same report.
        const auto legible = Ejecutar({"check", kEjemplos + "/reports/" + m});
        EXPECT_EQ(legible.codigo, 0);
        EXPECT_TRUE(legible.salida.contains(o.value("Titulo").toString()));
    }
}

TEST(Check, CompanyAndDateOptionsReachThePlaceholders)
{
    const auto r = Ejecutar({"check", kEjemplos + "/reports/ventas_vendedor.ini", "--json", "--date", "2026-03-05",
                             "--companies", kEjemplos + "/empresas.csv", "--company", "1"});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    const QJsonObject o = Json(r.salida);
    EXPECT_EQ(o.value("SubTitulo").toString(), QStringLiteral("Corte al 05/marzo/2026"));
    EXPECT_EQ(o.value("EncabezadoPag").toArray().first().toObject().value("Texto").toString(),
              QStringLiteral("Ferretería El Tornillo Ltda."));
}

TEST(Check, AFailingDefinitionNamesItsErrorAndPlace)
{
    prueba::Carpeta d;
    const QString ruta = d.Escribir(QStringLiteral("malo.ini"), "[General]\nTitulo=Malo\nIdxLlave=300\n");
    const auto r = Ejecutar({"check", ruta, "--json"});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.salida.isEmpty());
    EXPECT_TRUE(r.errores.contains(QStringLiteral("Error 6: Desbordamiento"))) << r.errores.toStdString();
    EXPECT_TRUE(r.errores.contains(QStringLiteral("\"General\""))) << r.errores.toStdString();
    EXPECT_TRUE(r.errores.contains(QStringLiteral("\"IdxLlave\""))) << r.errores.toStdString();
    EXPECT_TRUE(r.errores.contains(ruta)) << r.errores.toStdString();

    const auto cargar = Ejecutar({"check", ruta, "--loader", "cargar"});
    EXPECT_EQ(cargar.codigo, 1);
    EXPECT_TRUE(cargar.errores.contains(QStringLiteral("\"IdxLlave\"")));

    EXPECT_EQ(Ejecutar({"check", ruta, "--loader", "otro"}).codigo, 2);
    EXPECT_EQ(Ejecutar({"check", ruta, "--date", "22/12/2026"}).codigo, 2);
    const auto csv = Ejecutar({"check", ruta, "--companies", d.Archivo("no.csv")});
    EXPECT_EQ(csv.codigo, 1);
    EXPECT_TRUE(csv.errores.contains(QStringLiteral("Error 53")));
}

TEST(Check, AMissingFileLoadsTheDefaults)
{
    prueba::Carpeta d;
    const auto r = Ejecutar({"check", d.Archivo("no_existe.ini"), "--json"});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    const QJsonObject o = Json(r.salida);
    EXPECT_EQ(o.value("MargenSup").toDouble(), 283500);
    ASSERT_EQ(o.value("Fuentes").toArray().size(), 1);
    EXPECT_EQ(o.value("Fuentes").toArray().first().toObject().value("ID").toString(), QStringLiteral("F1"));
    EXPECT_EQ(o.value("Secciones").toArray().size(), 1);
}

TEST(Check, BothLoadersBuildTheSameModelFromConsecutiveSections)
{
    Ajustes() = AjustesHost();
    const QString muestras = kEjemplos + "/reports", fixtures = QStringLiteral(QOR_FIXTURES);
    for (const auto& [carpeta, nombre] : {std::pair {muestras, "clientes.ini"}, std::pair {fixtures, "completo.ini"}}) {
        SCOPED_TRACE(nombre);
        const QString ruta = carpeta + "/" + QString::fromUtf8(nombre);
        cReportes reg;
        cReporte porClave, porTexto;
        reg.RutaRpt = carpeta;
        QString clave = QString::fromUtf8(nombre);
        clave.chop(4);
        reg.CargarRpt(clave, porClave);
        reg.Cargar(ruta, porTexto);
        QJsonObject a = ReporteAJson(porClave), b = ReporteAJson(porTexto);
        // What only one loader reads.
        for (const char* k : {"Version", "ImprimirCopyRight", "AlternarEmpresa"}) {
            a.remove(QString::fromUtf8(k));
            b.remove(QString::fromUtf8(k));
        }
        EXPECT_EQ(a, b);
        EXPECT_GE(porTexto.Secciones()->Count(), 1);
    }
}
