/*
 * Checks how a section of a definition file becomes a section object with its fields and
 * subtotals. There are two routes: Add reads the file in RutaIni by section name, and AddSeccion
 * parses section text already read by LectorSecciones. Both add to the same collection, whose
 * FontPred is passed on to sections and their lists, so a test sets it before loading.
 */
#include "Ayudas.h"
#include "definitions/Secciones.h"
#include "hostlib/LectorSecciones.h"

using namespace qor;
using namespace qor::prueba;

class SeccionesPrueba : public ConAjustes {
protected:
    Carpeta dir;
    Secciones secciones;

    // Rewrites the same file and points the collection at it; call it before Add or Texto, which
    // both use RutaIni.
    void Archivo(const char* texto) { secciones.RutaIni = dir.Escribir(QStringLiteral("r.ini"), texto); }
    QString Texto(const char* seccion)
    {
        return hostlib::LectorSecciones::Instancia().LeerSeccion(secciones.RutaIni, QString::fromUtf8(seccion));
    }
};

TEST_F(SeccionesPrueba, AMissingSectionTakesEveryDefault)
{
    Archivo("[General]\n");
    secciones.FontPred = QStringLiteral("F3");
    auto s = secciones.Add(QStringLiteral("Seccion1"));
    EXPECT_EQ(s->Etiquetas, 3);
    EXPECT_EQ(s->IdxCantCU, 4);
    EXPECT_TRUE(s->Multilinea);
    EXPECT_EQ(s->MaxLineas, 1);
    EXPECT_EQ(s->IdxMarcador, -1);
    EXPECT_EQ(s->FuenteName, QStringLiteral("Arial"));
    // FuenteSize and Size come from the same key but have different defaults, 0 and 10.
    EXPECT_EQ(s->FuenteSize, 0);
    EXPECT_EQ(s->Font, QStringLiteral("F3"));
    EXPECT_EQ(s->Size, 10);
    EXPECT_EQ(s->Campos()->Count(), 0);
    EXPECT_EQ(s->Ancho, 0);
    EXPECT_EQ(secciones.Item(QStringLiteral("seccion1")), s);
    // Looking up a position past the end gives null, and so does adding with an empty name.
    EXPECT_EQ(secciones.Item(2), nullptr);
    EXPECT_EQ(secciones.Add(QString()), nullptr);
}

TEST_F(SeccionesPrueba, ReadsEveryKeyAndSumsWidthsRoundingEachStep)
{
    Archivo("[Seccion1]\nEstilo=2\nAncho=180\nAlto=5\nColumnas=3\nFilas=4\nBordes=1\nEncab=1\nEtiqetas=0\n"
            "IdxCampoCant=6\nFuente=Courier New\nTamaño=8.5\nAgruparPor=vendedor\nPosicionX=10\nPosicionY=20\n"
            "StOculto=True\nStEstilo=2\nStEtiquetas=1\nStAlto=6\nStPosX=1\nStPosY=2\nEspFilas=0.5\nEspCols=3\n"
            "ImprimirResolucion=True\nMultilinea=False\nMaxLineas=3\nSaltoPagina=True\nIdxMarcador=-5\n"
            "RepetirTP=True\nFont=  F2  \n"
            "Campo1=1; A; 0; 20\nCampo2=2; B; 0; 30\nCampo3=3; C; 0; 25\n");
    auto s = secciones.Add(QStringLiteral("Seccion1"));
    EXPECT_EQ(s->Estilo, 2);
    // Millimetres times 56.7: 180 gives 10206. This is the section's own Ancho key; the sum of the
    // field widths is kept apart in Ancho, checked below.
    EXPECT_FLOAT_EQ(s->AnchoG, 10206);
    EXPECT_EQ(s->Columnas, 3);
    // The default is 3, so this 0 shows that the key was read under the spelling the file uses.
    EXPECT_EQ(s->Etiquetas, 0);
    EXPECT_EQ(s->IdxCantCU, 6);
    EXPECT_EQ(s->FuenteName, QStringLiteral("Courier New"));
    EXPECT_FLOAT_EQ(s->FuenteSize, 8.5f);
    EXPECT_EQ(s->Size, 8); // the same key, rounded halves to even
    EXPECT_EQ(s->NomCG, QStringLiteral("vendedor"));
    EXPECT_FLOAT_EQ(s->PosicionY, 1134);
    EXPECT_TRUE(s->StOculto);
    // Flags accept a number as well as the words True and False.
    EXPECT_TRUE(s->StEtiquetas);
    EXPECT_FLOAT_EQ(s->EspRows, 28.35f);
    EXPECT_TRUE(s->ImprimirResolucion);
    EXPECT_FALSE(s->Multilinea);
    EXPECT_EQ(s->MaxLineas, 3);
    EXPECT_TRUE(s->SaltoPagina);
    EXPECT_EQ(s->IdxMarcador, -5);
    EXPECT_TRUE(s->RepetirTP);
    // The blanks around the value in the file are trimmed.
    EXPECT_EQ(s->Font, QStringLiteral("F2"));
    // 1134, then 1134 + 1701 = 2835, then 2835 + 1417.5 = 4252.5 -> 4252.
    EXPECT_EQ(s->Ancho, 4252);
    // The lists take the collection's defaults, not the section's own font.
    EXPECT_EQ(s->Campos()->Item(1)->Font, QStringLiteral("F1"));
    EXPECT_EQ(s->Campos()->Item(1)->Size, 10);
}

TEST_F(SeccionesPrueba, TheTwoRoutesEndTheirListsDifferently)
{
    // Three fields and five subtotals, so the ends of the two lists can be told apart: by file all
    // five subtotals load, by text only four, while the fields agree.
    Archivo("[Seccion1]\nCampo1=1;a\nCampo2=2;b\nCampo3=3;c\n"
            "SubTotal1=1;s1\nSubTotal2=2;s2\nSubTotal3=3;s3\nSubTotal4=4;s4\nSubTotal5=5;s5\n");
    auto porArchivo = secciones.Add(QStringLiteral("Seccion1"));
    EXPECT_EQ(porArchivo->Campos()->Count(), 3);
    EXPECT_EQ(porArchivo->SubTotales()->Count(), 5);
    auto porTexto = secciones.AddSeccion(Texto("Seccion1"));
    EXPECT_EQ(porTexto->Campos()->Count(), 3);
    EXPECT_EQ(porTexto->SubTotales()->Count(), 4);
    EXPECT_EQ(secciones.Count(), 2);
    // Empty text gives null, like an empty name in Add.
    EXPECT_EQ(secciones.AddSeccion(QString()), nullptr);
}

TEST_F(SeccionesPrueba, VersionChoosesTheColumnOrderDefaults)
{
    Archivo("[Seccion1]\nCampo1=cliente; Cliente\nSubTotal1=total; Total\n[Seccion2]\nCampo1=4; Cliente\n");
    // From 3.5 on, the first column is the field's name. Under the old order "cliente" would be
    // read as an index and fail with ErrTipos.
    auto nueva = secciones.Add(QStringLiteral("Seccion1"), QStringLiteral("3.5"));
    EXPECT_EQ(nueva->Campos()->Item(1)->Nombre, QStringLiteral("cliente"));
    EXPECT_EQ(nueva->SubTotales()->Item(1)->Titulo, QStringLiteral("Total")); // ORIGENST is ignored
    // "10.0" still gets the old order, so versions are not compared as numbers. As text it sorts
    // before "3.5", because 1 comes before 3.
    auto vieja = secciones.Add(QStringLiteral("Seccion2"), QStringLiteral("10.0"));
    EXPECT_EQ(vieja->Campos()->Item(1)->IndexC, 4);
    // A version that is not a number, such as 1.X, gets the old order too.
    EXPECT_EQ(OrdenCamposPorDefecto(QStringLiteral("1.X")), OrdenCamposPorDefecto(QStringLiteral("3.4")));
    EXPECT_NE(OrdenCamposPorDefecto(QStringLiteral("4")), OrdenCamposPorDefecto(QStringLiteral("3.4")));
}

TEST_F(SeccionesPrueba, BadValuesEndTheLoadAndNameTheirPlace)
{
    // Failures in the section's own keys and in its lists must both name the exact key. The fifth
    // row has twelve values for a field, one more than the eleven columns; in the last, Campo1 is
    // valid and the load fails later, at SubTotal1.
    const struct {
        const char* texto;
        int error;
        const char* clave;
    } casos[] = {
        {"[Seccion1]\nEstilo=300\n", ErrDesbordamiento, "Estilo"},
        {"[Seccion1]\nAncho=ancho\n", ErrTipos, "Ancho"},
        {"[Seccion1]\nIdxMarcador=40000\n", ErrDesbordamiento, "IdxMarcador"},
        {"[Seccion1]\nMultilinea=quizas\n", ErrTipos, "Multilinea"},
        {"[Seccion1]\nCampo1=1;a;0;1;2;3;4;5;6;7;8;9\n", ErrSubindice, "Campo1"},
        {"[Seccion1]\nCampo1=1;a\nSubTotal1=x;b\n", ErrTipos, "SubTotal1"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.texto);
        Archivo(k.texto);
        try {
            secciones.Add(QStringLiteral("Seccion1"));
            // Reached only if Add did not throw; without it a load that wrongly succeeds would
            // skip the checks in the handler.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), k.error);
            EXPECT_EQ(e.Seccion, QStringLiteral("Seccion1"));
            EXPECT_EQ(e.Clave, QString::fromUtf8(k.clave));
        }
        // The section joins the collection only after a complete load, so even the row with a
        // valid Campo1 leaves it empty.
        EXPECT_EQ(secciones.Count(), 0);
    }
}
