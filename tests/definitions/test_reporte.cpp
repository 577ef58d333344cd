/*
 * Checks that a report refills its emptied parts. Most parts are created again when their getter
 * finds the slot empty, while the data source stays null, and a loader then stops with ErrObjeto.
 */
#include "Ayudas.h"
#include "definitions/cReportes.h"

using namespace qor;

TEST(Reporte, EmptiedSlotsAreRefilledOnRead)
{
    cReporte r;
    EXPECT_EQ(r.cDocumento(), nullptr);
    auto piePag = r.PiePag();
    auto pieRpt = r.PieRpt();
    QString orden = QStringLiteral("Texto");
    // Marks this footer with a row, so a later count tells whether it was kept or replaced.
    pieRpt->Add(QStringLiteral("queda"), QStringLiteral("Linea1"), orden);

    r.setPiePag(nullptr);
    auto nuevo = r.PiePag();
    ASSERT_NE(nuevo, nullptr);
    // piePag still holds the old list, so the new one cannot reuse its address and the comparison
    // is reliable.
    EXPECT_NE(nuevo, piePag);
    EXPECT_EQ(nuevo->Count(), 0);
    EXPECT_EQ(r.PiePag(), nuevo); // filled once, then kept
    EXPECT_EQ(r.PieRpt(), pieRpt);
    EXPECT_EQ(r.PieRpt()->Count(), 1);

    // Each slot checks its own.
    r.setFuentes(nullptr);
    // The slots are emptied together before any is read, so each getter has to refill its own.
    r.setEncabezadoPag(nullptr);
    r.setEncabezadoRpt(nullptr);
    r.setPieRpt(nullptr);
    r.setSubTotal(nullptr);
    r.setSecciones(nullptr);
    EXPECT_NE(r.Fuentes(), nullptr);
    EXPECT_NE(r.EncabezadoPag(), nullptr);
    EXPECT_NE(r.EncabezadoRpt(), nullptr);
    EXPECT_NE(r.EncabezadoRpt(), r.EncabezadoPag());
    EXPECT_EQ(r.PieRpt()->Count(), 0);
    EXPECT_NE(r.SubTotal(), nullptr);
    EXPECT_EQ(r.Secciones()->FontPred, QStringLiteral("F1"));
    // The data source is handed back as it is.
    r.setOrigenDatos(nullptr);
    EXPECT_EQ(r.OrigenDatos(), nullptr);
}

TEST(Reporte, ALoaderRefusesAReportWithoutDataSource)
{
    // A plain TEST has no fixture to reset the thread's settings, so it is done here.
    Ajustes() = AjustesHost();
    prueba::Carpeta d;
    cReportes reg;
    reg.RutaRpt = d.Ruta();
    cReporte r;
    r.setOrigenDatos(nullptr);
    // No file x exists, but a missing file only means defaults, so the error comes from the absent
    // data source.
    EXPECT_EQ(prueba::NumeroDe([&] { reg.CargarRpt(QStringLiteral("x"), r); }), ErrObjeto);
}
