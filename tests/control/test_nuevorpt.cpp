/*
 * Runs NuevoRpt against definition files written to a private folder and checks the report and
 * document it gives back. A run finds the report by key in the control's registry or reads its
 * file, then copies the report's settings into a document and adds a page. That document is new
 * unless the caller asks to concatenate, in which case the report's previous one is reused. The
 * registry keeps reports between runs until Reset, so the tests depend on the order of runs, file
 * changes and resets.
 */
#include "AyudasControl.h"
#include "control/QorPrinterCOM.h"
#include "document/cDocumento.h"
#include "hostlib/ServicioCarpetas.h"

#include <QDir>
#include <QFile>

using namespace qor;
using namespace qor::prueba;

namespace {

// One definition serves most tests. Those that need a different title replace "Ventas del mes" in
// it, so that text must stay unique here.
const char* const kVentas = R"([General]
Version=3.5
Titulo=Ventas del mes
SubTitulo=Por vendedor
Fuente=Times New Roman
Tamaño=9
Font=F2
EstiloEncabezado=1
Izq=10
Der=12
Sup=20
Inf=15
Numeracion=False
FechaImpresion=True
HoraImpresion=True
VerEncab=True
VerPie=True

[Fuentes]
Fuente1=F1; Arial; Normal; TrueType
Fuente2=F2; Arial; Bold; TrueType

[Encabezado]
Fila1=Ventas; 2; 0; ; 0; 5; F2; 12

[Pie]
Fila1=Página; 0; 0; ; 0; 0; F1; 8

[Seccion1]
Campo1=numero; Factura; 0; 20; ; ; 0; 0; F1; 9;
Campo2=total; Total; 1; 30; #,##0.00; S; 20; 0; F1; 9;
)";

// The base class is built before `control`, so the script is already the installed service when
// the control's constructor looks for one. That keeps real message boxes out of these tests.
class NuevoRpt : public PruebaControl {
protected:
    void SetUp() override
    {
        PruebaControl::SetUp();
        carpeta.Escribir(QStringLiteral("ventas.ini"), kVentas);
        control.setFolderRpt(carpeta.Ruta());
    }
    QorPrinterCOM control;
};

// Every setting the run copies from the report into its document.
void EsperarCopiado(cReporte& r, const cDocumento& d)
{
    // Fonts and EncP are pointers, so equality here means that the document shares the report's
    // collections rather than owning equal copies.
    EXPECT_EQ(d.Fonts, r.Fuentes());
    EXPECT_EQ(d.EncP, r.EncabezadoPag());
    EXPECT_EQ(d.PieP, r.PiePag());
    EXPECT_EQ(d.Titulo, r.Titulo);
    EXPECT_EQ(d.SubTitulo, r.SubTitulo);
    EXPECT_EQ(d.MIzq, r.MargenIzq);
    EXPECT_EQ(d.MDer, r.MargenDer);
    EXPECT_EQ(d.MSup, r.MargenSup);
    EXPECT_EQ(d.MInf, r.MargenInf);
    EXPECT_EQ(d.VerEncab, r.VerEncab);
    EXPECT_EQ(d.VerPie, r.VerPie);
    EXPECT_EQ(d.Numeracion, r.Numeracion);
    EXPECT_EQ(d.FechaImpresion, r.FechaImpresion);
    EXPECT_EQ(d.HoraImpresion, r.HoraImpresion);
    EXPECT_EQ(d.EstiloEncabezado, r.EstiloEncabezado);
    EXPECT_EQ(d.Font, r.Font);
    EXPECT_EQ(d.FuenteName, r.FuenteName);
    EXPECT_EQ(d.FuenteSize, r.FuenteSize);
}

TEST_F(NuevoRpt, CopiaLaDefinicionEnUnDocumentoNuevoConSuPrimeraPagina)
{
    const auto r = control.NuevoRpt(QStringLiteral("ventas"));
    ASSERT_TRUE(r);
    const auto d = r->cDocumento();
    ASSERT_TRUE(d);
    // The copies carry the file's values, not the defaults of either side.
    EXPECT_EQ(d->Titulo, QStringLiteral("Ventas del mes"));
    // Margins are converted on reading by a factor of 56.7, roughly the twips in a millimetre:
    // Izq=10 becomes 567 and Sup=20 becomes 1134.
    EXPECT_FLOAT_EQ(d->MIzq, 567.f);
    EXPECT_FLOAT_EQ(d->MSup, 1134.f);
    EXPECT_EQ(d->Font, QStringLiteral("F2"));
    EXPECT_EQ(d->FuenteName, QStringLiteral("Times New Roman"));
    EXPECT_FALSE(d->Numeracion);
    EXPECT_EQ(d->Fonts->Count(), 2);
    EXPECT_EQ(d->EncP->Count(), 1);
    EsperarCopiado(*r, *d);
    // The run leaves one page already added, so a host can write data without calling Add() first.
    EXPECT_EQ(d->Paginas()->Count(), 1);
    EXPECT_FALSE(d->EncR);
    EXPECT_EQ(control.cRpts->Count(), 1);
}

TEST_F(NuevoRpt, SinConcatenarLaMismaClaveDaElMismoReporteConOtroDocumentoVacio)
{
    const auto r1 = control.NuevoRpt(QStringLiteral("ventas"));
    ASSERT_TRUE(r1);
    const auto d1 = r1->cDocumento();
    // Gives the first document two pages and one record, so that it can be told apart from the
    // second, which must have one page and none.
    d1->Paginas()->Add();
    d1->Paginas()->AddDato(QStringLiteral("fila"), 0, 0, QStringLiteral("F1"), 9);
    // A host's change to the cached report reaches the next run: the file is not read again.
    r1->Titulo = QStringLiteral("Cambiado por el anfitrión");
    // With the file gone, the next run can only succeed from the registry.
    QFile::remove(carpeta.Archivo(QStringLiteral("ventas.ini")));

    // The key differs only in case and must still find the same report.
    const auto r2 = control.NuevoRpt(QStringLiteral("VENTAS"));
    ASSERT_EQ(r2, r1);
    const auto d2 = r2->cDocumento();
    ASSERT_TRUE(d2);
    EXPECT_NE(d2, d1);
    EXPECT_EQ(d2->Paginas()->Count(), 1);
    EXPECT_EQ(d2->RsObjetos->RecordCount(), 0);
    EXPECT_EQ(d2->Titulo, QStringLiteral("Cambiado por el anfitrión"));
    EsperarCopiado(*r2, *d2);
    // The host's document of the first run is untouched.
    EXPECT_EQ(d1->Paginas()->Count(), 2);
    EXPECT_EQ(d1->RsObjetos->RecordCount(), 1);
}

TEST_F(NuevoRpt, ConcatenandoLaPrimeraPaginaSigueALaUltimaDelDocumento)
{
    const auto r1 = control.NuevoRpt(QStringLiteral("ventas"));
    ASSERT_TRUE(r1);
    const auto d = r1->cDocumento();
    d->Paginas()->Add();
    d->Paginas()->AddDato(QStringLiteral("fila"), 0, 0, QStringLiteral("F1"), 9);
    // These two are not among the settings compared by EsperarCopiado, so the second run must
    // leave them as set here.
    d->Ancho = 11000;
    d->EstiloFirmas = 2;
    int antes = 0;
    int despues = 0;
    // The handlers are set once two pages exist, so each counts only the page added by the second
    // run: 1 + 1 + 1 gives the three pages expected below.
    d->AntesDeNuevaPagina = [&](std::shared_ptr<cPagina>&) { ++antes; };
    d->DespuesDeNuevaPagina = [&](std::shared_ptr<cPagina>&) { ++despues; };
    // Changed after the first run, this shows that concatenating copies the settings again into
    // the reused document.
    r1->MargenIzq = 99;

    const auto r2 = control.NuevoRpt(QStringLiteral("ventas"), QString(), true);
    ASSERT_EQ(r2, r1);
    ASSERT_EQ(r2->cDocumento(), d);
    EXPECT_EQ(d->Paginas()->Count(), 3);
    EXPECT_EQ(d->RsObjetos->RecordCount(), 1);
    EXPECT_EQ(antes, 1);
    EXPECT_EQ(despues, 1);
    EXPECT_FLOAT_EQ(d->MIzq, 99.f);
    EsperarCopiado(*r2, *d);
    // Only the listed settings are copied.
    EXPECT_FLOAT_EQ(d->Ancho, 11000.f);
    EXPECT_EQ(d->EstiloFirmas, 2);
}

TEST_F(NuevoRpt, UnaCarpetaTemporalSeBuscaBajoLaDelProgramaYSeDevuelveRecortada)
{
    QDir(carpeta.Ruta()).mkpath(QStringLiteral("defs"));
    carpeta.Escribir(QStringLiteral("defs/otro.ini"), kVentas);
    hostlib::ServicioCarpetas::Instancia().setCarpetaPrograma(carpeta.Ruta());
    // Points the control at a folder that was never created, so the definition can only come from
    // "defs" under the program folder.
    control.setFolderRpt(carpeta.Archivo(QStringLiteral("vacia")));

    // The spaces are deliberate: the lookup must ignore them, and NuevoRpt changes the caller's
    // string to the trimmed "defs".
    QString sub = QStringLiteral("  defs ");
    const auto r = control.NuevoRpt(QStringLiteral("otro"), sub);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Titulo, QStringLiteral("Ventas del mes"));
    EXPECT_EQ(sub, QStringLiteral("defs"));
}

TEST_F(NuevoRpt, ResetObligaALeerDeNuevoLaDefinicion)
{
    const auto r1 = control.NuevoRpt(QStringLiteral("ventas"));
    ASSERT_TRUE(r1);
    const auto d1 = r1->cDocumento();
    // Changing the file is not enough, as the registry would still return the loaded report. Reset
    // empties it, so the next run reads the new title.
    carpeta.Escribir(QStringLiteral("ventas.ini"), QByteArray(kVentas).replace("Ventas del mes", "Otro título"));
    control.Reset();
    EXPECT_EQ(control.cRpts->Count(), 0);

    const auto r2 = control.NuevoRpt(QStringLiteral("ventas"));
    ASSERT_TRUE(r2);
    // `r1` is still held, so the new report cannot have reused its address and the comparison is
    // meaningful.
    EXPECT_NE(r2, r1);
    EXPECT_EQ(r2->Titulo, QStringLiteral("Otro título"));
    EXPECT_EQ(d1->Titulo, QStringLiteral("Ventas del mes")); // the host still holds its document
}

TEST_F(NuevoRpt, UnFalloNoDaReporteSinDepuracionYLlegaAlAnfitrionConElla)
{
    // Where the run fails decides what remains registered. A value that does not convert stops the
    // reading, so nothing is kept; with no sections, or no earlier document to continue, the
    // report was already registered and the count is 1. The -1 marks the case with no registry to
    // count.
    const struct {
        const char* nombre;
        const char* definicion;
        bool concatenar;
        bool sinRegistro;
        int numero; // the error raised with debug mode on
        int registrados; // reports in the registry afterwards
    } casos[] = {
        {"sin secciones", "[General]\nNumeroDeSecciones=0\n", false, false, ErrSubindice, 1},
        {"valor que no convierte", "[General]\nNumeroDeSecciones=muchas\n", false, false, ErrTipos, 0},
        {"concatenar sin documento previo", kVentas, true, false, ErrObjeto, 1},
        {"sin registro", kVentas, false, true, ErrObjeto, -1},
    };
    for (const bool depuracion : {false, true}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.nombre) + (depuracion ? ", depurando" : ""));
            // Removes the "malo" report of the previous case, whose key is used again, so the new
            // definition is read. It also has to create the registry anew, because the last case
            // of the first pass leaves it null.
            control.Reset();
            if (c.sinRegistro)
                control.cRpts.reset();
            carpeta.Escribir(QStringLiteral("malo.ini"), c.definicion);
            control.setModoDepuracion(depuracion);
            // The same failure shows in two ways: an empty result with debug mode off, and an
            // error thrown to the caller with it on.
            if (!depuracion) {
                EXPECT_FALSE(control.NuevoRpt(QStringLiteral("malo"), QString(), c.concatenar));
            } else {
                EXPECT_EQ(NumeroDe([&] { control.NuevoRpt(QStringLiteral("malo"), QString(), c.concatenar); }),
                          c.numero);
            }
            if (c.registrados >= 0) {
                EXPECT_EQ(control.cRpts->Count(), c.registrados);
            }
            EXPECT_TRUE(guion->Preguntas().empty()); // no message either way
        }
    }
}

} // namespace
