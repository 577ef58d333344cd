/*
 * Checks the QorPrinterCOM widget itself, its size, its look and its settings, without running a
 * report. An application environment is registered before the tests start, since a widget cannot
 * be built without a QApplication. Each test creates its controls under the PruebaControl fixture,
 * whose script is already installed as the answering service, then sets values and reads them
 * back. Several settings are shared between controls while the report registry is not, so one test
 * compares two live instances.
 */
#include "AplicacionWidgets.h"
#include "AyudasControl.h"
#include "control/QorPrinterCOM.h"
#include "viewer/Interaccion.h"

#include <QImage>
#include <cmath>

using namespace qor;
using namespace qor::prueba;

namespace {

// The variable exists to make the registration run during static initialization, before the tests
// start. GoogleTest takes ownership of the environment and deletes it.
const auto* gQt = ::testing::AddGlobalTestEnvironment(new AplicacionWidgets);

using Control = PruebaControl;

TEST_F(Control, TieneTamanoFijoDe750Por690TwipsYVuelveAElAlRedimensionarlo)
{
    QorPrinterCOM c;
    // A twip is 1/1440 of an inch, so at 96 dpi the face is 750 * 96 / 1440 = 50 by 690 * 96 /
    // 1440 = 46 pixels. Both axes use their own dpi.
    const QSize fijo(static_cast<int>(std::lround(750.0 * c.logicalDpiX() / 1440)),
                     static_cast<int>(std::lround(690.0 * c.logicalDpiY() / 1440)));
    EXPECT_EQ(c.size(), fijo);
    c.show();
    c.resize(300, 200);
    EXPECT_EQ(c.size(), fijo);
    c.setGeometry(10, 10, 5, 5);
    EXPECT_EQ(c.size(), fijo);

    // A host that lifts the limits still gets the size back.
    c.setMinimumSize(0, 0);
    c.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    c.resize(400, 100);
    EXPECT_EQ(c.size(), fijo);
}

TEST_F(Control, LaCaraEsUnDibujoSobreElColorDeVentana)
{
    QorPrinterCOM c;
    // grab() renders the widget without showing it. The samples one pixel in from two opposite
    // corners must be background, and the centre must not be.
    const QImage cara = c.grab().toImage();
    const QColor ventana = c.palette().color(QPalette::Window);
    EXPECT_EQ(cara.pixelColor(1, 1), ventana);
    EXPECT_EQ(cara.pixelColor(cara.width() - 2, cara.height() - 2), ventana);
    EXPECT_NE(cara.pixelColor(cara.width() / 2, cara.height() / 2), ventana);
}

TEST_F(Control, CrearOtroControlApagaDepuracionYLogoParaTodosYConservaLoDemas)
{
    QorPrinterCOM primero;
    auto empresas = TablaEmpresas({{"1"}, {"2"}});
    const QDateTime fecha(QDate(2024, 3, 15), QTime(0, 0));
    primero.setModoDepuracion(true);
    primero.setLogoOk(true);
    primero.setFolderRpt(QStringLiteral("/informes"));
    primero.setRsVariablesPrg(empresas);
    primero.setIndexEmpresa(1);
    primero.setFechaSesion(fecha);
    primero.cRpts->AgregarVacio(QStringLiteral("x"));

    QorPrinterCOM segundo;
    // The first control is checked again after the second is built: the constructor resets debug
    // mode and logo for both, while the other values set through the first are visible in the
    // second.
    for (const QorPrinterCOM* c : {&primero, &segundo}) {
        EXPECT_FALSE(c->ModoDepuracion());
        EXPECT_FALSE(c->LogoOk());
        EXPECT_EQ(c->FolderRpt(), QStringLiteral("/informes/"));
        EXPECT_EQ(c->RsVariablesPrg(), empresas);
        EXPECT_EQ(c->IndexEmpresa(), 1);
        EXPECT_EQ(c->FechaSesion(), fecha);
    }
    ASSERT_TRUE(segundo.cRpts);
    // The registry belongs to each control, so the empty report added to the first does not appear
    // in the second.
    EXPECT_NE(segundo.cRpts, primero.cRpts);
    EXPECT_EQ(segundo.cRpts->Count(), 0);
    EXPECT_EQ(primero.cRpts->Count(), 1);
}

TEST_F(Control, ConUnaAplicacionDeVentanasLosErroresSePreguntanConCajas)
{
    // Installing null returns the service that was there, here the fixture's script, which is kept
    // to be put back below. With nothing installed, building a control brings in the message
    // boxes.
    const auto guionDeLaPrueba = InstalarInteraccion(nullptr);
    {
        QorPrinterCOM c;
        EXPECT_NE(dynamic_cast<InteraccionVentanas*>(InteraccionInstalada().get()), nullptr);
    }
    // A service already answering stays.
    InstalarInteraccion(guionDeLaPrueba);
    QorPrinterCOM c;
    EXPECT_EQ(InteraccionInstalada(), guionDeLaPrueba);
}

TEST_F(Control, FolderRptTerminaSiempreEnSeparador)
{
    // Only the last character counts. A final slash or backslash is kept, one in the middle does
    // not help, and an empty value becomes "/".
    const struct {
        const char* valor;
        const char* guardado;
    } casos[] = {
        {"/srv/informes", "/srv/informes/"},
        {"/srv/informes/", "/srv/informes/"},
        {"C:\\informes\\", "C:\\informes\\"},
        {"informes\\sub", "informes\\sub/"},
        {"", "/"},
    };
    QorPrinterCOM c;
    for (const auto& caso : casos) {
        c.setFolderRpt(QString::fromUtf8(caso.valor));
        EXPECT_EQ(c.FolderRpt(), QString::fromUtf8(caso.guardado)) << caso.valor;
    }
}

TEST_F(Control, IndexEmpresaPosicionaLaTablaSoloSiTieneEsaFila)
{
    // The index is zero-based and positions start at 1, so index 2 asks for position 3. With three
    // rows the table moves there; with two rows, or when the count is unknown, it stays at 1. The
    // index itself is stored in every case, even with no table.
    const struct {
        const char* nombre;
        int filas; // -1: no table
        bool conteoDesconocido;
        uint8_t indice;
        int posicionInicial;
        int posicionFinal;
    } casos[] = {
        {"tres filas", 3, false, 2, 1, 3},        {"indice cero", 3, false, 0, 3, 1}, {"dos filas", 2, false, 2, 1, 1},
        {"conteo desconocido", 3, true, 2, 1, 1}, {"sin tabla", -1, false, 2, 0, 0},
    };
    QorPrinterCOM c;
    for (const auto& caso : casos) {
        std::shared_ptr<Recordset> rs;
        if (caso.filas >= 0) {
            QList<QStringList> filas;
            for (int i = 0; i < caso.filas; ++i)
                filas.append({QString::number(i)});
            rs = TablaEmpresas(filas);
            rs->setAbsolutePosition(caso.posicionInicial);
            rs->setConteoDesconocido(caso.conteoDesconocido);
        }
        c.setRsVariablesPrg(rs);
        if (rs) { // setting the table does not move it
            EXPECT_EQ(rs->AbsolutePosition(), caso.posicionInicial) << caso.nombre;
        }
        c.setIndexEmpresa(caso.indice);
        EXPECT_EQ(c.IndexEmpresa(), caso.indice) << caso.nombre;
        if (rs) {
            rs->setConteoDesconocido(false);
            EXPECT_EQ(rs->AbsolutePosition(), caso.posicionFinal) << caso.nombre;
        }
    }
}

} // namespace
