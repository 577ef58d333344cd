// The page store: page events, the record operations' columns and identifiers.
#include "definitions/Ayudas.h"
#include "document/cDocumento.h"

#include <QtMath>
#include <gtest/gtest.h>

using namespace qor;
using qor::prueba::Celda;
using qor::prueba::NumeroDe;

// These tests drive the page store both alone and through a document, then read back the recorded
// rows cell by cell. Adding a page fires a handler for the page being left, if there is one, and
// another for the new page. The record operations turn texts, lines, pictures and arcs into rows
// of a table, the document's body table unless the caller passes another. Pages must be added
// first here, because rows are stamped with the last page's number, and identifiers depend on how
// many rows a table shows at that moment.
TEST(Paginas, EventsSeeThePreviousPageThenTheNewOne)
{
    Paginas p;
    QStringList visto;
    std::shared_ptr<cPagina> sustituta = std::make_shared<cPagina>();
    p.AntesDeNuevaPagina = [&](std::shared_ptr<cPagina>& c) { visto << QStringLiteral("antes %1").arg(c->X); };
    p.DespuesDeNuevaPagina = [&](std::shared_ptr<cPagina>& c) {
        visto << QStringLiteral("despues");
        // The mark shows which page a later event receives: the first page gets 1, so the second
        // Add logs "antes 1".
        c->X = static_cast<float>(visto.size());
    };
    auto p1 = p.Add();
    auto p2 = p.Add(QStringLiteral("dos"));
    // The first Add has no page to leave, so it logs only "despues".
    EXPECT_EQ(visto, (QStringList {"despues", "antes 1", "despues"}));
    EXPECT_EQ(p.Count(), 2);
    EXPECT_EQ(p.Item(2), p2);
    // Keys are matched without regard to case, which is also why "Dos" is refused further down.
    EXPECT_EQ(p.Item(QStringLiteral("DOS")), p2);
    // The key given to Add serves for lookup in the collection and is not copied into the page's
    // own Key.
    EXPECT_TRUE(p2->Key.isEmpty());

    // A handler may replace the current page; Add still returns the one it made.
    p.DespuesDeNuevaPagina = [&](std::shared_ptr<cPagina>& c) { c = sustituta; };
    auto p3 = p.Add();
    EXPECT_NE(p3, sustituta);
    EXPECT_EQ(p.PaginaActual(), sustituta);
    EXPECT_EQ(p.Item(3), p3);

    // A key in use fails after the first event, and the page is left out.
    int antes = 0;
    p.AntesDeNuevaPagina = [&](std::shared_ptr<cPagina>&) { ++antes; };
    EXPECT_EQ(NumeroDe([&] { p.Add(QStringLiteral("Dos")); }), ErrClaveDuplicada);
    EXPECT_EQ(antes, 1);
    EXPECT_EQ(p.Count(), 3);

    // Only the presence of an error matters here, not its number.
    EXPECT_NE(NumeroDe([&] { p.Item(9); }), 0);
    EXPECT_NE(NumeroDe([&] { p.Remove(QStringLiteral("nada")); }), 0);
    p.Remove(1);
    EXPECT_EQ(p.Count(), 2);
    // Removing the first page shifts the rest down, so the former second page now answers to 1.
    EXPECT_EQ(p.Item(1), p2);
}

TEST(Paginas, TextRowsKeepTheirColumnsAndTheWholeFontKey)
{
    const auto documento = cDocumento::Crear();
    cDocumento& d = *documento;
    auto& p = *d.Paginas();
    for (int i = 0; i < 3; ++i)
        p.Add();
    p.setPaginaActual(p.Item(1)); // recording still goes to the last page

    // Starts out null and is passed by address, so the call can fill it in with the table it
    // chose.
    std::shared_ptr<Recordset> destino;
    // The padded, three-character font key checks that blanks are trimmed and that nothing is cut:
    // " F10 " must be stored as "F10", not "F1".
    p.AddDato(QStringLiteral("Hola"), 100, 200, QStringLiteral(" F10 "), 8.25f, QStringLiteral("k"), &destino,
              QStringLiteral("NUMERACION"), 900);
    EXPECT_EQ(destino, d.RsObjetos); // an omitted table is the body table, and the caller learns it
    p.AddDato(12.5, 0, 0, QStringLiteral("F2"), 10);

    auto& rs = *d.RsObjetos;
    ASSERT_EQ(rs.RecordCount(), 2);
    // Three pages exist and page 1 is current, yet the row carries 3.
    EXPECT_EQ(Celda(rs, 1, "Pagina").toInt(), 3);
    EXPECT_EQ(Celda(rs, 1, "Tipo").toString(), QStringLiteral("Texto"));
    EXPECT_EQ(Celda(rs, 1, "Dato").toString(), QStringLiteral("Hola"));
    EXPECT_EQ(Celda(rs, 1, "DatoSF").toString(), QStringLiteral("Hola"));
    EXPECT_EQ(Celda(rs, 1, "Font").toString(), QStringLiteral("F10"));
    EXPECT_DOUBLE_EQ(Celda(rs, 1, "Size").toDouble(), 8.25);
    EXPECT_DOUBLE_EQ(Celda(rs, 1, "X1").toDouble(), 100);
    EXPECT_DOUBLE_EQ(Celda(rs, 1, "Y1").toDouble(), 200);
    EXPECT_EQ(Celda(rs, 1, "Variable").toString(), QStringLiteral("NUMERACION"));
    EXPECT_EQ(Celda(rs, 1, "Angulo").toInt(), 900);
    // Columns a text does not use must stay null, which a reader can tell apart from a zero or an
    // empty string.
    for (const char* vacia :
         {"Alin", "Ancho", "Alto", "Formato", "X2", "Y2", "DrawStyle", "DrawWidth", "Color", "Radio"})
        EXPECT_TRUE(Celda(rs, 1, vacia).isNull()) << vacia;
    // A number is kept as its text.
    EXPECT_EQ(Celda(rs, 2, "Dato").toString(), QStringLiteral("12.5"));
    EXPECT_EQ(Celda(rs, 2, "DatoSF").toString(), QStringLiteral("12.5"));
    EXPECT_EQ(Celda(rs, 2, "Font").toString(), QStringLiteral("F2"));
}

TEST(Paginas, LinesPicturesAndArcsFillOnlyTheirColumns)
{
    const auto documento = cDocumento::Crear();
    cDocumento& d = *documento;
    auto& p = *d.Paginas();
    p.Add();
    p.AddLinea(1, 2, 3, 4, 2, 7, 255, 0, 9);
    // Height comes before width in this call: 500 ends up in Y2 and 800 in X2.
    p.AddImagen(10, 20, 500, 800, QStringLiteral("Logo"));
    p.AddCirculo(30, 40, 50, float(M_PI / 2), float(M_PI), 4, 3, 255);

    auto& rs = *d.RsObjetos;
    ASSERT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(Celda(rs, 1, "Tipo").toString(), QStringLiteral("Line"));
    EXPECT_EQ(Celda(rs, 1, "X2").toDouble(), 3);
    EXPECT_EQ(Celda(rs, 1, "Y2").toDouble(), 4);
    EXPECT_EQ(Celda(rs, 1, "DrawWidth").toInt(), 2);
    EXPECT_EQ(Celda(rs, 1, "DrawStyle").toInt(), 7);
    EXPECT_EQ(Celda(rs, 1, "Color").toInt(), 255);

    EXPECT_EQ(Celda(rs, 2, "Tipo").toString(), QStringLiteral("Imagen"));
    EXPECT_EQ(Celda(rs, 2, "Dato").toString(), QStringLiteral("Logo"));
    EXPECT_EQ(Celda(rs, 2, "X2").toDouble(), 800); // width
    EXPECT_EQ(Celda(rs, 2, "Y2").toDouble(), 500); // height

    EXPECT_EQ(Celda(rs, 3, "Tipo").toString(), QStringLiteral("Circle"));
    // An arc has no end point, so X2 and Y2 carry its start and end angles; they are compared as
    // floats because they were passed as floats.
    EXPECT_FLOAT_EQ(Celda(rs, 3, "X2").toFloat(), float(M_PI / 2));
    EXPECT_FLOAT_EQ(Celda(rs, 3, "Y2").toFloat(), float(M_PI));
    EXPECT_EQ(Celda(rs, 3, "Radio").toDouble(), 50);
    // The call did pass 4, 3 and 255 for the arc, but none of them reaches the row.
    for (const char* vacia : {"DrawWidth", "DrawStyle", "Color", "Dato", "Font"})
        EXPECT_TRUE(Celda(rs, 3, vacia).isNull()) << vacia;
}

TEST(Paginas, IdentifiersCountTheBodyTableForAllButLines)
{
    const auto documento = cDocumento::Crear();
    cDocumento& d = *documento;
    auto& p = *d.Paginas();
    p.Add();
    // A named copy of the pointer is needed because the record operations take the address of a
    // shared pointer.
    auto ep = d.RsEP;
    p.AddDato(QStringLiteral("a"), 0, 0, QStringLiteral("F1"), 8, {}, &ep);
    p.AddDato(QStringLiteral("b"), 0, 0, QStringLiteral("F1"), 8, {}, &ep);
    p.AddLinea(0, 0, 1, 1, 1, 0, 0, 1, 0, &ep);
    p.AddLinea(0, 0, 1, 1, 1, 0, 0, 1, 0, &ep);
    EXPECT_EQ(Celda(*ep, 1, "ID"), Celda(*ep, 2, "ID")); // the body table is still empty
    // Lines count the rows of the table they go to, so the second line sees one row more than the
    // first.
    EXPECT_EQ(Celda(*ep, 3, "ID").toInt() + 1, Celda(*ep, 4, "ID").toInt());
    EXPECT_EQ(d.RsObjetos->RecordCount(), 0);

    // Rows recorded while the body table shows one page count only that page.
    p.AddDato(QStringLiteral("c"), 0, 0, QStringLiteral("F1"), 8);
    p.Add();
    // With this filter the body table shows no rows at first, so "d" is numbered as if the table
    // were empty, just like "c". "e" then sees one row and gets 2.
    d.RsObjetos->setFilter(QStringLiteral("Pagina = 2"));
    p.AddDato(QStringLiteral("d"), 0, 0, QStringLiteral("F1"), 8);
    p.AddDato(QStringLiteral("e"), 0, 0, QStringLiteral("F1"), 8);
    // The filter must go before the cells are read, or row 1 would be "d" instead of "c".
    d.RsObjetos->ClearFilter();
    EXPECT_EQ(Celda(*d.RsObjetos, 1, "ID"), Celda(*d.RsObjetos, 2, "ID"));
    EXPECT_EQ(Celda(*d.RsObjetos, 3, "ID").toInt(), 2);
}

TEST(Paginas, RefusedValuesRecordNothing)
{
    const auto documento = cDocumento::Crear();
    cDocumento& d = *documento;
    auto& p = *d.Paginas();
    p.Add();
    // One character over the limit: 1001 is refused, while 1000 is accepted below.
    EXPECT_EQ(NumeroDe([&] { p.AddDato(QString(1001, u'x'), 0, 0, QStringLiteral("F1"), 8); }), ErrDatoLargo);
    EXPECT_EQ(NumeroDe([&] {
                  p.AddDato(QStringLiteral("x"), 0, 0, QStringLiteral("F1"), 8, {}, nullptr, QString(41, u'v'));
              }),
              ErrDatoLargo);
    // Both refusals must leave the table as it was, without a half-filled row.
    EXPECT_EQ(d.RsObjetos->RecordCount(), 0);
    p.AddDato(QString(1000, u'x'), 0, 0, QStringLiteral("F1"), 8);
    EXPECT_EQ(d.RsObjetos->RecordCount(), 1);

    // A store created outside a document can hold pages but has no body table to default to, so
    // recording without naming a table fails.
    Paginas sinTabla;
    sinTabla.Add();
    EXPECT_EQ(NumeroDe([&] { sinTabla.AddLinea(0, 0, 1, 1); }), ErrObjeto);
    EXPECT_EQ(NumeroDe([&] { sinTabla.AddDato(QStringLiteral("x"), 0, 0, QStringLiteral("F1"), 8); }), ErrObjeto);
}
