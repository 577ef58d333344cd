// The host's layout of a report: columns with their titles on every page,
// groups with their heading, bookmark and subtotals, and the grand totals.
#include "ArchivosPrueba.h"
#include "Maquetador.h"
#include "definitions/cReportes.h"
#include "document/Paginas.h"
#include "document/Reproduccion.h"
#include "render/AplicacionQt.h"
#include "render/LienzoGrabador.h"
#include "runtime/AjustesHost.h"
#include "runtime/Error.h"
#include "runtime/Recordset.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace qor;

namespace {

// Registered while globals are initialised, before the tests run, so that gtest sets the
// environment up ahead of the first one. gtest takes ownership of the object; the pointer exists
// just to make the call happen and must not be deleted.
const auto* const gQt = ::testing::AddGlobalTestEnvironment(new prueba::AplicacionQt);

// OrdenC and OrdenS name the positions of the semicolon-separated values in the lines below them,
// so moving a value means changing its heading too. Widths and positions are in millimetres. One
// section groups by ciudad and holds the columns, a subtotal per city and a grand total.
const char* const kVentas = R"([General]
Version=3.5
Titulo=Ventas por ciudad
Izq=15
Der=15
Sup=20
Inf=15
Font=F1

[Fuentes]
Fuente1=F1; Arial; Normal; TrueType
Fuente2=F2; Arial; Bold; TrueType

[SubTotalGeneral]
OrdenC=IndexC; Titulo; Alin; Ancho; Formato; SubTotal; PosX; PosY; Fuente; Tamaño; Formula
SubTotal1=2; Total general; 1; 30; #,##0.00; S; 120; 0; F2; 9;

[Seccion1]
AgruparPor=ciudad
Font=F1
Tamaño=9
OrdenC=NombreCampo; Titulo; Alin; Ancho; Formato; SubTotal; PosX; PosY; Fuente; Tamaño; Formula
OrdenS=OrigenST; Titulo; Alin; Ancho; Formato; PosX; PosY; Fuente; Tamaño; Formula
Campo1=cliente; Cliente; 0; 60; ; ; 0; 0; F1; 9;
Campo2=total; Total; 1; 30; #,##0.00; S; 120; 0; F1; 9;
SubTotal1=total; Total ciudad; 1; 30; #,##0.00; 120; 0; F2; 9;
)";

// Builds porCiudad rows for each of two cities, already in city order, so that each city forms one
// unbroken group. Totals are multiples of 1234.5: with three rows they are 1234.5, 2469 and
// 3703.5, which add up to 7407 a city and 14814 overall.
std::shared_ptr<Recordset> Ventas(int porCiudad)
{
    auto rs = std::make_shared<Recordset>();
    rs->AppendField(QStringLiteral("ciudad"), TipoCampo::Texto, 50);
    rs->AppendField(QStringLiteral("cliente"), TipoCampo::Texto, 50);
    rs->AppendField(QStringLiteral("total"), TipoCampo::Doble);
    rs->Open();
    for (const char* ciudad : {"Bogotá", "Cali"})
        for (int i = 1; i <= porCiudad; ++i) {
            rs->AddNew();
            rs->setValue(QStringLiteral("ciudad"), QString::fromUtf8(ciudad));
            rs->setValue(QStringLiteral("cliente"), QStringLiteral("Cliente %1").arg(i));
            rs->setValue(QStringLiteral("total"), 1234.5 * i);
            rs->Update();
        }
    return rs;
}

// Holds what one layout run needs: a folder with the ini, the report prepared from it and a
// recording canvas as printer. Two may be alive at once, as some tests do: the later one is
// destroyed first and puts back the folder of the earlier one, which then restores the original.
struct Corrida {
    prueba::Carpeta carpeta;
    cReportes registro;
    std::shared_ptr<cReporte> rpt;
    std::shared_ptr<LienzoGrabador> impresora = std::make_shared<LienzoGrabador>(true);
    // Read by the member initialiser, which runs before the constructor's body replaces the
    // setting; assigning it later would save the test folder instead.
    QString antes = Ajustes().FolderRpt;

    explicit Corrida(const char* ini = kVentas)
    {
        carpeta.Escribir(QStringLiteral("ventas.ini"), ini);
        // PrepararReporte gets just the name "ventas", so the folder setting has to point at the
        // ini written above before the call. The setting is shared by the whole process.
        Ajustes().FolderRpt = carpeta.Ruta() + u'/';
        QString tmp;
        rpt = PrepararReporte(registro, QStringLiteral("ventas"), tmp);
        // An A4 page in twips, at about 56.7 to the millimetre: 210 mm × 56.7 is roughly 11906.
        // The page breaks and label positions checked below depend on this size.
        impresora->setHeight(16838);
        impresora->setWidth(11906);
    }
    // Puts the shared setting back, also when a failed ASSERT leaves the test early.
    ~Corrida() { Ajustes().FolderRpt = antes; }

    // The texts of the body, page by page.
    std::map<int, QStringList> Textos() const
    {
        // Keyed by page number, and within a page in the table's row order, which the tests take
        // as the order of layout.
        std::map<int, QStringList> r;
        auto& t = *rpt->cDocumento()->Paginas()->RsObjetos();
        // The table belongs to the document and keeps its filter between uses, so a filter left
        // from before would hide rows.
        t.setFilter(QString());
        for (t.MoveFirst(); !t.Eof(); t.MoveNext())
            if (t.Value(QStringLiteral("Tipo")).toString() == u"Texto")
                r[t.Value(QStringLiteral("Pagina")).toInt()] << t.Value(QStringLiteral("Dato")).toString();
        return r;
    }
};

} // namespace

TEST(Maquetador, GroupsWithSubtotalsAndTheGrandTotal)
{
    Corrida c;
    ASSERT_TRUE(c.rpt);
    FilasDeTabla filas(Ventas(3));
    OpcionesMaquetado o;
    // Fixes the separators, so the amounts expected below read 1.234,50 whatever the machine's own
    // locale.
    o.locale = QLocale(QLocale::Spanish, QLocale::Colombia);
    // The result is the number of data rows laid out, here 2 cities × 3 rows; headings and
    // subtotals are not counted.
    EXPECT_EQ(Maquetar(*c.rpt, filas, c.impresora, ImpresoraForzarVP, o), 6);
    const auto textos = c.Textos();
    ASSERT_EQ(textos.size(), 1u);
    const QStringList& p1 = textos.at(1);
    // Matches a whole text, not a part of one, so "Cliente" finds the column title and not
    // "Cliente 1".
    const auto indice = [&](const QString& t) { return p1.indexOf(t); };
    // Titles, then each group's heading, rows and subtotal, then the grand total.
    EXPECT_LT(indice("Cliente"), indice("Bogotá"));
    EXPECT_LT(indice("Bogotá"), indice("1.234,50"));
    EXPECT_LT(indice("3.703,50"), indice("7.407,00")); // 1234.5 × (1 + 2 + 3)
    EXPECT_LT(indice("7.407,00"), indice("Cali"));
    EXPECT_EQ(p1.count("7.407,00"), 2); // both cities
    // The grand total is the sum of both cities, 2 × 7407 = 14814, and must come after the last
    // group has opened.
    EXPECT_GT(indice("14.814,00"), indice("Cali"));
    EXPECT_GT(indice("Total general"), indice("Cali"));
    EXPECT_GT(indice("Total ciudad"), indice("Bogotá"));
    // One bookmark a group.
    const auto marcadores = c.rpt->cDocumento()->Marcadores();
    // Fatal on a wrong count, because the next line reads the second bookmark; items count from 1.
    ASSERT_EQ(marcadores->Count(), 2);
    EXPECT_EQ(marcadores->Item(2)->Descripcion, QStringLiteral("Cali"));
}

TEST(Maquetador, LongRunsBreakPagesAndRepeatTheTitles)
{
    Corrida c;
    FilasDeTabla filas(Ventas(120));
    EXPECT_EQ(Maquetar(*c.rpt, filas, c.impresora, ImpresoraForzarVP), 240);
    const auto textos = c.Textos();
    ASSERT_GT(textos.size(), 3u);
    // The map has an entry just for pages with some text, so equal counts mean that no blank page
    // was added.
    EXPECT_EQ(static_cast<int>(textos.size()), c.rpt->cDocumento()->Paginas()->Count());
    int filasVistas = 0;
    for (const auto& [pagina, t] : textos) {
        EXPECT_EQ(t.first(), QStringLiteral("Cliente")) << pagina;
        // The trailing space tells data rows such as "Cliente 7" from the repeated title
        // "Cliente". Adding them up over the pages shows that no row was lost or printed twice at
        // a break.
        filasVistas += static_cast<int>(t.filter(QStringLiteral("Cliente ")).size());
    }
    EXPECT_EQ(filasVistas, 240);
}

TEST(Maquetador, SaltoPaginaStartsEachGroupOnANewPage)
{
    Corrida c;
    // Set on the prepared report and not in the ini, so it has to come before Maquetar. Two cities
    // must give exactly two pages: the first group opens on the page already there and adds no
    // blank one.
    c.rpt->Secciones()->Item(1)->SaltoPagina = true;
    FilasDeTabla filas(Ventas(3));
    Maquetar(*c.rpt, filas, c.impresora, ImpresoraForzarVP);
    const auto textos = c.Textos();
    ASSERT_EQ(textos.size(), 2u);
    EXPECT_TRUE(textos.at(1).contains(QStringLiteral("Bogotá")));
    EXPECT_FALSE(textos.at(1).contains(QStringLiteral("Cali")));
    EXPECT_TRUE(textos.at(2).contains(QStringLiteral("Cali")));
}

TEST(Maquetador, TextsWrapWithinTheirColumnUpToMaxLineas)
{
    const QString largo = QStringLiteral("Distribuidora de Papelería y Útiles Escolares del Suroccidente Colombiano");
    // The maximum is a ceiling and not a height: with 9 allowed the name still takes 2 lines. With
    // multilinea off, a maximum of 3 has no effect and the name is cut to one line.
    struct Caso {
        bool multilinea;
        int maximo;
        int lineas; // of the long name
        bool entero; // all its words shown
    };
    // The name takes two lines of its 60 mm column.
    for (const Caso k :
         {Caso {false, 3, 1, false}, Caso {true, 1, 1, false}, Caso {true, 2, 2, true}, Caso {true, 9, 2, true}}) {
        // Adds the maximum to failure messages, since the four cases share the same checks.
        SCOPED_TRACE(k.maximo);
        Corrida c;
        auto s = c.rpt->Secciones()->Item(1);
        s->Multilinea = k.multilinea;
        s->MaxLineas = static_cast<uint8_t>(k.maximo);
        // The recordset below has no ciudad field, so the section's grouping is taken off before
        // the layout.
        s->NomCG.clear();
        auto datos = std::make_shared<Recordset>();
        datos->AppendField(QStringLiteral("cliente"), TipoCampo::Texto, 200);
        datos->AppendField(QStringLiteral("total"), TipoCampo::Doble);
        datos->Open();
        datos->AddNew();
        datos->setValue(QStringLiteral("cliente"), largo);
        datos->setValue(QStringLiteral("total"), 10.0);
        datos->Update();
        FilasDeTabla filas(datos);
        Maquetar(*c.rpt, filas, c.impresora, ImpresoraForzarVP);
        // The pieces of the name: body texts of the customer column but its title.
        auto& t = *c.rpt->cDocumento()->Paginas()->RsObjetos();
        t.setFilter(QString());
        // The customer column sits at position 0, so its texts start at the left margin. Comparing
        // within 1 twip picks them out despite rounding.
        const double x = c.rpt->cDocumento()->MIzq;
        QStringList piezas;
        for (t.MoveFirst(); !t.Eof(); t.MoveNext())
            if (t.Value(QStringLiteral("Tipo")).toString() == u"Texto"
                && std::abs(t.Value(QStringLiteral("X1")).toDouble() - x) < 1
                && t.Value(QStringLiteral("Dato")).toString() != u"Cliente"
                && !t.Value(QStringLiteral("Dato")).toString().startsWith(QStringLiteral("Total")))
                piezas << t.Value(QStringLiteral("Dato")).toString();
        // Stops here on a wrong count, which also keeps the last() call below from running on an
        // empty list.
        ASSERT_EQ(piezas.size(), k.lineas) << piezas.join(u'|').toStdString();
        // TextWidth measures with the canvas's current font, so it is first set to that of the
        // column, Arial 9 without bold.
        auto lienzo = c.rpt->cDocumento()->Lienzo();
        lienzo->setFontName(QStringLiteral("Arial"));
        lienzo->setFontBold(false);
        lienzo->setFontSize(9);
        // The column is 60 mm wide, about 3402 twips, with one more allowed for rounding. The
        // pieces are measured one by one, so a line that overflows is caught even if the words are
        // right.
        for (const QString& p : piezas)
            EXPECT_LE(lienzo->TextWidth(p), 60 * 56.7 + 1) << p.toStdString();
        // Lines break at spaces, so joining the pieces with a blank must rebuild the name when
        // nothing was cut.
        EXPECT_EQ(piezas.join(u' ') == largo, k.entero) << piezas.join(u'|').toStdString();
        // The ellipsis must stand on the last piece exactly when words are missing, and must not
        // appear on a name that fits.
        EXPECT_EQ(piezas.last().endsWith(u'…'), !k.entero);
    }
}

TEST(Maquetador, ALabelSheetPutsARecordInEachCell)
{
    Corrida c;
    auto s = c.rpt->Secciones()->Item(1);
    // Two columns by three rows make six cells a sheet, so the seventh record is the smallest
    // count that forces a second sheet.
    s->Columnas = 2;
    s->Filas = 3;
    // Sizes are set in twips, hence the 56.7 per millimetre. Across, 85 + 5 + 85 = 175 mm fits in
    // the 180 mm that A4 leaves between margins of 15 mm.
    s->AnchoG = 85 * 56.7f;
    s->AltoG = 40 * 56.7f;
    s->EspCols = 5 * 56.7f;
    s->EspRows = 4 * 56.7f;
    auto datos = std::make_shared<Recordset>();
    datos->AppendField(QStringLiteral("cliente"), TipoCampo::Texto, 100);
    datos->AppendField(QStringLiteral("total"), TipoCampo::Doble);
    datos->Open();
    for (int i = 1; i <= 7; ++i) {
        datos->AddNew();
        datos->setValue(QStringLiteral("cliente"), QStringLiteral("Etiqueta %1").arg(i));
        datos->setValue(QStringLiteral("total"), double(i));
        datos->Update();
    }
    FilasDeTabla filas(datos);
    EXPECT_EQ(Maquetar(*c.rpt, filas, c.impresora, ImpresoraForzarVP), 7);
    EXPECT_EQ(c.rpt->cDocumento()->Paginas()->Count(), 2);
    // Maps each text to its page and top left corner. A repeated text would keep its last place,
    // which does no harm here as the label names are distinct.
    std::map<QString, std::pair<int, QPointF>> donde;
    auto& t = *c.rpt->cDocumento()->Paginas()->RsObjetos();
    t.setFilter(QString());
    for (t.MoveFirst(); !t.Eof(); t.MoveNext())
        donde[t.Value(QStringLiteral("Dato")).toString()]
            = {t.Value(QStringLiteral("Pagina")).toInt(),
               QPointF(t.Value(QStringLiteral("X1")).toDouble(), t.Value(QStringLiteral("Y1")).toDouble())};
    EXPECT_FALSE(donde.count(QStringLiteral("Cliente"))); // labels have no column titles
    // Uses at(), so a label that was not drawn raises an exception instead of passing as a default
    // position.
    const auto e = [&](int i) { return donde.at(QStringLiteral("Etiqueta %1").arg(i)); };
    // Cells fill across first and then down: label 2 stands beside label 1, label 3 below it, and
    // label 6 takes the last cell of the sheet.
    EXPECT_EQ(e(6).first, 1);
    EXPECT_EQ(e(7).first, 2);
    EXPECT_NEAR(e(2).second.x() - e(1).second.x(), 90 * 56.7, 1); // across: width and spacing
    EXPECT_NEAR(e(3).second.y() - e(1).second.y(), 44 * 56.7, 1); // down: height and spacing
    EXPECT_EQ(e(3).second.x(), e(1).second.x());
    EXPECT_EQ(e(7).second, e(1).second); // the next sheet starts at the first cell

    // Labels that do not fit the page are refused, not drawn off it.
    Corrida grande;
    auto g = grande.rpt->Secciones()->Item(1);
    // Three labels of 90 mm need 270 mm, more than the 210 mm width of the page even without
    // margins.
    g->Columnas = 3;
    g->AnchoG = 90 * 56.7f;
    g->AltoG = 40 * 56.7f;
    FilasDeTabla otras(datos);
    try {
        // The refusal must be raised as an Error with the invalid argument number; returning
        // normally counts as a failure.
        Maquetar(*grande.rpt, otras, grande.impresora, ImpresoraForzarVP);
        ADD_FAILURE() << "three 90 mm labels laid across an A4 page";
    } catch (const Error& err) {
        EXPECT_EQ(err.Number(), ErrArgumentoInvalido);
    }
}

namespace {

// Sales by city, and within a city by kind of payment: a framed band per city,
// a heading per kind, each with its subtotals; a page footer with numbers.
const char* const kAnidado = R"([General]
Version=3.5
Izq=15
Der=15
Sup=20
Inf=15
Font=F1
NumeroDeSecciones=2
VerPie=True

[Fuentes]
Fuente1=F1; Arial; Normal; TrueType
Fuente2=F2; Arial; Bold; TrueType

[Encabezado]
OrdenC=Texto; Alin; Ancho; Formato; PosX; PosY; Fuente; Tamaño
Fila1=Ventas; 0; 0; ; 0; 5; F2; 12

[Pie]
Fila1=@LINEA; 0; 0; ; 0; 0; F1; 8
Fila2=Página {Pag} de {Pags}; 1; 0; ; 0; 0; F1; 8

[SubTotalGeneral]
OrdenC=IndexC; Titulo; Alin; Ancho; Formato; SubTotal; PosX; PosY; Fuente; Tamaño; Formula
SubTotal1=2; Total general; 1; 30; #,##0.00; S; 120; 0; F2; 9;

[Seccion1]
AgruparPor=ciudad
Bordes=1
OrdenC=NombreCampo; Titulo; Alin; Ancho; Formato; SubTotal; PosX; PosY; Fuente; Tamaño; Formula
OrdenS=OrigenST; Titulo; Alin; Ancho; Formato; PosX; PosY; Fuente; Tamaño; Formula
Campo1=ciudad; Ciudad:; 0; 80; ; ; 2; 2; F2; 10;
SubTotal1=total; Total ciudad; 1; 30; #,##0.00; 120; 0; F2; 9;

[Seccion2]
AgruparPor=tipo
Font=F1
Tamaño=9
OrdenC=NombreCampo; Titulo; Alin; Ancho; Formato; SubTotal; PosX; PosY; Fuente; Tamaño; Formula
OrdenS=OrigenST; Titulo; Alin; Ancho; Formato; PosX; PosY; Fuente; Tamaño; Formula
Campo1=cliente; Cliente; 0; 60; ; ; 0; 0; F1; 9;
Campo2=total; Total; 1; 30; #,##0.00; S; 120; 0; F1; 9;
SubTotal1=total; Total tipo; 1; 30; #,##0.00; 120; 0; F2; 9;
)";

// Rows 1..n in order of city and kind; total 1234.5 x the row's number.
std::shared_ptr<Recordset> PorCiudadYTipo(const std::vector<std::pair<const char*, const char*>>& grupos)
{
    // Each pair makes one row, not one group: equal neighbours fall into the same group, so the
    // caller must pass them already sorted by city and kind.
    auto rs = std::make_shared<Recordset>();
    rs->AppendField(QStringLiteral("ciudad"), TipoCampo::Texto, 50);
    rs->AppendField(QStringLiteral("tipo"), TipoCampo::Texto, 50);
    rs->AppendField(QStringLiteral("cliente"), TipoCampo::Texto, 50);
    rs->AppendField(QStringLiteral("total"), TipoCampo::Doble);
    rs->Open();
    // Runs on over the whole list and does not restart with a group, so client names are unique
    // and an amount can be traced to its row: row 5 is 5 × 1234.5 = 6172.5.
    int i = 0;
    for (const auto& [ciudad, tipo] : grupos) {
        ++i;
        rs->AddNew();
        rs->setValue(QStringLiteral("ciudad"), QString::fromUtf8(ciudad));
        rs->setValue(QStringLiteral("tipo"), QString::fromUtf8(tipo));
        rs->setValue(QStringLiteral("cliente"), QStringLiteral("Cliente %1").arg(i));
        rs->setValue(QStringLiteral("total"), 1234.5 * i);
        rs->Update();
    }
    return rs;
}

// Bogotá has two kinds and Cali one, with two rows in each. Contado occurs under both cities and
// must form a separate group in each.
const std::vector<std::pair<const char*, const char*>> kSeisFilas = {
    {"Bogotá", "Contado"}, {"Bogotá", "Contado"}, {"Bogotá", "Crédito"},
    {"Bogotá", "Crédito"}, {"Cali", "Contado"},   {"Cali", "Contado"},
};

} // namespace

TEST(Maquetador, SectionsBeforeTheLastNestTheirGroups)
{
    Corrida c(kAnidado);
    ASSERT_TRUE(c.rpt);
    FilasDeTabla filas(PorCiudadYTipo(kSeisFilas));
    OpcionesMaquetado o;
    o.locale = QLocale(QLocale::Spanish, QLocale::Colombia);
    // Amounts add up at three levels: rows 1 and 2 give 3.703,50 and rows 3 and 4 give 8.641,50,
    // so Bogotá closes at 12.345,00. Cali's single kind makes 13.579,50 appear twice, once for the
    // kind and once for the city, before the grand total of 25.924,50.
    EXPECT_EQ(Maquetar(*c.rpt, filas, c.impresora, ImpresoraForzarVP, o), 6);
    const auto textos = c.Textos();
    ASSERT_EQ(textos.size(), 1u);
    const QStringList& p = textos.at(1);
    // The city's band, the column titles under it, then each kind with its
    // rows and sum; the city's sum closes after its last kind.
    const QStringList esperado = {
        "Ciudad: Bogotá", "Cliente",   "Total",        "Contado",   "Cliente 1", "1.234,50",  "Cliente 2",
        "2.469,00",       "3.703,50",  "Crédito",      "Cliente 3", "3.703,50",  "Cliente 4", "4.938,00",
        "8.641,50",       "12.345,00", "Ciudad: Cali", "Cliente",   "Total",     "Contado",   "Cliente 5",
        "6.172,50",       "Cliente 6", "7.407,00",     "13.579,50", "13.579,50", "25.924,50",
    };
    // Works on a copy without the subtotal labels. The blank after "Total" in the test keeps the
    // column title, which is just "Total".
    QStringList sinEtiquetas = p;
    sinEtiquetas.removeIf([](const QString& t) { return t.startsWith(QStringLiteral("Total ")); });
    EXPECT_EQ(sinEtiquetas, esperado) << sinEtiquetas.join(u'|').toStdString();

    // A frame round each band: its corners are arcs.
    auto& t = *c.rpt->cDocumento()->Paginas()->RsObjetos();
    t.setFilter(QStringLiteral("Tipo = 'Circle'"));
    // Two city bands with four corners each.
    EXPECT_EQ(t.RecordCount(), 8);
    // Lifts the filter again, since the document's table would otherwise go on showing arcs alone.
    t.setFilter(QString());

    // Bookmarks nest: each kind under its city.
    const auto m = c.rpt->cDocumento()->Marcadores();
    // Two cities and three kinds: Bogotá with Contado and Crédito, then Cali with its own Contado.
    ASSERT_EQ(m->Count(), 5);
    EXPECT_EQ(m->Item(1)->Descripcion, QStringLiteral("Bogotá"));
    // The link to a parent goes by its Name, not by the Descripcion that is shown, so two
    // bookmarks with the text Contado stay apart.
    EXPECT_EQ(m->Item(2)->Parent, m->Item(1)->Name);
    EXPECT_EQ(m->Item(3)->Parent, m->Item(1)->Name);
    EXPECT_EQ(m->Item(4)->Descripcion, QStringLiteral("Cali"));
    // A bookmark at the top level may have an empty parent or "0"; both mean that it has none.
    EXPECT_TRUE(m->Item(4)->Parent.isEmpty() || m->Item(4)->Parent == u"0");
    EXPECT_EQ(m->Item(5)->Parent, m->Item(4)->Name);

    // With SaltoPagina each city starts a page, headed by its band; a kind
    // that opens with the city adds no page of its own.
    Corrida saltos(kAnidado);
    saltos.rpt->Secciones()->Item(1)->SaltoPagina = true;
    // With the break set at both levels, three pages are due: Bogotá with Contado, Bogotá with
    // Crédito, and Cali. A separate break for the kind that opens a city would leave extra pages.
    saltos.rpt->Secciones()->Item(2)->SaltoPagina = true;
    FilasDeTabla otras(PorCiudadYTipo(kSeisFilas));
    Maquetar(*saltos.rpt, otras, saltos.impresora, ImpresoraForzarVP, o);
    const auto porPagina = saltos.Textos();
    ASSERT_EQ(porPagina.size(), 3u);
    EXPECT_EQ(porPagina.at(1).first(), QStringLiteral("Ciudad: Bogotá"));
    // A page started by a kind repeats the column titles but not the city's band, so the titles
    // come first.
    EXPECT_EQ(porPagina.at(2).mid(0, 3), (QStringList {"Cliente", "Total", "Crédito"})); // titles on every page
    EXPECT_EQ(porPagina.at(3).first(), QStringLiteral("Ciudad: Cali"));
}

TEST(Maquetador, PageFooterLinesRepeatOnEveryPageBelowTheBody)
{
    Corrida c(kAnidado);
    // All 150 rows share one city and one kind, so page breaks come from lack of room and not from
    // a change of group.
    std::vector<std::pair<const char*, const char*>> muchas(150, {"Bogotá", "Contado"});
    FilasDeTabla filas(PorCiudadYTipo(muchas));
    Maquetar(*c.rpt, filas, c.impresora, ImpresoraForzarVP);
    auto doc = c.rpt->cDocumento();
    const int paginas = doc->Paginas()->Count();
    // Fatal, because page 2 is printed further down and has to be neither the first page nor the
    // last.
    ASSERT_GT(paginas, 2);

    // Recorded once, into the table every page repeats.
    auto& pie = *doc->RsPP;
    // Starts far below the page, so the first footer object replaces it; after the loop it holds
    // the top edge of the highest one.
    double arriba = 1e9;
    QStringList textos;
    for (pie.MoveFirst(); !pie.Eof(); pie.MoveNext()) {
        arriba = std::min(arriba, pie.Value(QStringLiteral("Y1")).toDouble());
        if (pie.Value(QStringLiteral("Tipo")).toString() == u"Texto")
            textos << pie.Value(QStringLiteral("Dato")).toString();
    }
    // The placeholders must still be unreplaced here, since one stored row serves all pages and
    // the numbers are filled in when a page is printed. The line object of the footer is no text
    // and does not appear in the list.
    EXPECT_EQ(textos, QStringList {"Página {Pag} de {Pags}"});
    EXPECT_LT(arriba, c.impresora->Height() - doc->MInf);
    // No body row reaches into it (a row is 9 pt: 180 twips on this canvas).
    auto& cuerpo = *doc->Paginas()->RsObjetos();
    cuerpo.setFilter(QString());
    for (cuerpo.MoveFirst(); !cuerpo.Eof(); cuerpo.MoveNext())
        ASSERT_LE(cuerpo.Value(QStringLiteral("Y1")).toDouble() + 180, arriba)
            << cuerpo.Value(QStringLiteral("Dato")).toString().toStdString();

    // Each page shows its own number.
    LienzoGrabador lienzo;
    // Gives the second canvas the size used for the layout, so the page is replayed at the
    // dimensions it was made for.
    lienzo.setHeight(c.impresora->Height());
    lienzo.setWidth(c.impresora->Width());
    double factor = 1;
    ImprimirPagina(*doc, lienzo, 2, factor);
    // Looks in the recorded drawing calls for the finished text, with 2 for the page and the
    // document's real page count. On failure the message lists just the printed texts that begin
    // with P.
    EXPECT_TRUE(lienzo.Registro().contains(QStringLiteral("Print(Página 2 de %1)").arg(paginas)))
        << lienzo.Registro().filter(QStringLiteral("Print(P")).join(u'\n').toStdString();
}
