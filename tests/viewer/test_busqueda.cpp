// The preview's text search and its two side-panel trees.
#include "control/AplicacionWidgets.h"
#include "document/cDocumento.h"
#include "viewer/Busqueda.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Static initialization registers the environment, so GoogleTest sets it up before the first test
// runs. GoogleTest owns the object from then on; nothing here may delete it.
const auto* gQt = ::testing::AddGlobalTestEnvironment(new prueba::AplicacionWidgets);

// The key, not the visible text, ties a node to its bookmark or result row. A node without data
// under that role gives an empty string, since an invalid QVariant converts to one.
QString Clave(const QTreeWidgetItem& n)
{
    return n.data(0, RolClave).toString();
}

// "key=text" of each child, in order.
QStringList Hijos(const QTreeWidgetItem& n)
{
    QStringList r;
    // Direct children alone are listed; deeper levels need a further call on the child, as the
    // bookmark tests do.
    for (int i = 0; i < n.childCount(); ++i)
        r << Clave(*n.child(i)) + QLatin1Char('=') + n.child(i)->text(0);
    return r;
}

// The only top-level node, checked to be the expanded root.
QTreeWidgetItem& Raiz(QTreeWidget& arbol)
{
    // EXPECT rather than ASSERT, because the ASSERT macros can be used only in functions that
    // return void and this one returns a reference.
    EXPECT_EQ(arbol.topLevelItemCount(), 1);
    QTreeWidgetItem* r = arbol.topLevelItem(0);
    EXPECT_EQ(Clave(*r), QStringLiteral("Root"));
    EXPECT_TRUE(r->isExpanded());
    return *r;
}

// Dato and Pagina of every row of a result table, in order.
QStringList Filas(Recordset& rs)
{
    QStringList r;
    // The walk uses the table's own cursor and leaves it past the last row, so a caller interested
    // in the current position has to set it again afterwards.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        r << rs.Value(QStringLiteral("Dato")).toString() + QLatin1Char('@')
                + rs.Value(QStringLiteral("Pagina")).toString();
    return r;
}

// Three pages of body rows of every kind, texts in the header and footer
// tables, and an empty fourth page.
class Busqueda : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& p = *doc->Paginas();
        auto texto = [&](const char* t) { p.AddDato(QString::fromUtf8(t), 100, 100, QStringLiteral("F1"), 9); };
        p.Add();
        texto("Factura 001");
        texto("Cliente O'Brien");
        // Lines and circles take rows in the body table as texts do: they count in a page's total
        // without matching any search below. Page 2 therefore has six rows: four texts, an image
        // and a circle.
        p.AddLinea(0, 0, 100, 100);
        texto("Descuento 100%");
        p.Add();
        texto("Importe neto");
        // The image's name ends up in Dato, so a search for "logo" finds this row although it
        // prints no text.
        p.AddImagen(0, 0, 500, 800, QStringLiteral("LogoEmpresa"));
        texto("importe bruto");
        p.AddCirculo(500, 500, 100, 0, 3);
        texto("IMPORTE total");
        texto("Factura 002");
        p.Add();
        texto("FACTURA 003");
        texto("100 por ciento");
        texto("Cliente OBrien");
        texto("Nota * importante");
        p.Add();
        auto ep = doc->RsEP;
        auto pp = doc->RsPP;
        // The last argument picks the table that receives the row instead of the body. The words
        // "encabezado" and "pie" exist there alone, so finding them in a body search would mean
        // that the wrong table was read.
        p.AddDato(QStringLiteral("Factura encabezado"), 0, 0, QStringLiteral("F1"), 9, {}, &ep);
        p.AddDato(QStringLiteral("Importe del pie"), 0, 0, QStringLiteral("F1"), 9, {}, &pp);
    }

    // GoogleTest builds a new fixture object for each test, so filters and cursors set on this
    // document do not carry over to the next one.
    std::shared_ptr<cDocumento> doc = cDocumento::Crear();
};

TEST_F(Busqueda, FindsBodyRowsLiterallyWithoutRegardToCaseAndLeavesTheBodyTableAlone)
{
    auto& cuerpo = *doc->RsObjetos;
    // The filter narrows the table to page 2 and MoveNext puts the cursor on its second row.
    // Position 2 is chosen because a search that reset the cursor to the first row would then be
    // noticed.
    cuerpo.setFilter(QStringLiteral("Pagina = 2")); // as the renderer leaves it
    cuerpo.MoveNext();
    // Quotes, percent signs and asterisks have special meanings in LIKE-style filters, so they
    // must be matched here as plain characters: "%" finds just "Descuento 100%", while "100" also
    // finds "100 por ciento". Blanks around the text are dropped, and a text of nothing but blanks
    // finds nothing.
    const struct {
        const char* texto;
        QStringList filas; // empty: nothing found
    } casos[] = {
        {"factura", {"Factura 001@1", "Factura 002@2", "FACTURA 003@3"}},
        {"  Importe  ", {"Importe neto@2", "importe bruto@2", "IMPORTE total@2"}},
        {"logo", {"LogoEmpresa@2"}},
        {"O'Brien", {"Cliente O'Brien@1"}},
        {"'", {"Cliente O'Brien@1"}},
        {"100%", {"Descuento 100%@1"}},
        {"%", {"Descuento 100%@1"}},
        {"*", {"Nota * importante@3"}},
        {"100", {"Descuento 100%@1", "100 por ciento@3"}},
        {"encabezado", {}},
        {"pie", {}},
        {"Importe del", {}},
        {"no está", {}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : casos) {
        const auto r = BuscarTexto(doc->RsObjetos, QString::fromUtf8(c.texto));
        // A search without matches answers with a null pointer, not with an empty table, so
        // callers have to test the pointer before using it.
        if (c.filas.isEmpty()) {
            EXPECT_EQ(r, nullptr) << c.texto;
        } else {
            ASSERT_NE(r, nullptr) << c.texto;
            EXPECT_EQ(r->RecordCount(), c.filas.size()) << c.texto;
            EXPECT_EQ(Filas(*r), c.filas) << c.texto;
        }
        // Checked after each search, as the cases share one table: filter, row count and cursor
        // must be the same as before the call.
        EXPECT_EQ(cuerpo.Filter(), QStringLiteral("Pagina = 2")) << c.texto;
        EXPECT_EQ(cuerpo.RecordCount(), 6) << c.texto;
        EXPECT_EQ(cuerpo.AbsolutePosition(), 2) << c.texto;
    }
}

TEST_F(Busqueda, SearchesEveryPageWhileTheBodyTableShowsAnEmptyPage)
{
    auto& cuerpo = *doc->RsObjetos;
    // With page 4 selected the table shows no rows at all, so the matches from pages 1 to 3 can be
    // found only by looking past the filter.
    cuerpo.setFilter(QStringLiteral("Pagina = 4"));
    ASSERT_EQ(cuerpo.RecordCount(), 0);
    const auto r = BuscarTexto(doc->RsObjetos, QStringLiteral("FACTURA"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Filas(*r), (QStringList {"Factura 001@1", "Factura 002@2", "FACTURA 003@3"}));
    EXPECT_EQ(cuerpo.RecordCount(), 0);
    EXPECT_EQ(BuscarTexto(nullptr, QStringLiteral("x")), nullptr);
}

TEST_F(Busqueda, ResultTreeListsTheRowsAndAClickLeadsToTheRowsPage)
{
    QTreeWidget arbol;
    auto r = BuscarTexto(doc->RsObjetos, QStringLiteral("importe"));
    ASSERT_NE(r, nullptr);
    LlenarResultados(arbol, *r);
    QTreeWidgetItem& raiz = Raiz(arbol);
    EXPECT_EQ(raiz.text(0), QStringLiteral("3 Resultados"));
    EXPECT_EQ(Hijos(raiz), (QStringList {"R-1=Importe neto", "R-2=importe bruto", "R-3=IMPORTE total"}));
    // The root stands for no row, so clicking it yields no page.
    EXPECT_EQ(PaginaDeResultado(arbol, raiz, *r), std::nullopt);

    // The click moves the result table to the row it names.
    EXPECT_EQ(PaginaDeResultado(arbol, *raiz.child(1), *r), 2);
    // Keys and positions count from 1 while child indexes count from 0: child(1) carries "R-2" and
    // leads to row 2.
    EXPECT_EQ(r->AbsolutePosition(), 2);
    EXPECT_EQ(r->Value(QStringLiteral("Dato")).toString(), QStringLiteral("importe bruto"));

    // A new search replaces the tree and its table.
    r = BuscarTexto(doc->RsObjetos, QStringLiteral("factura"));
    ASSERT_NE(r, nullptr);
    LlenarResultados(arbol, *r);
    // Fetched anew because refilling the tree replaces its nodes; the earlier reference must not
    // be used after this.
    QTreeWidgetItem& otra = Raiz(arbol);
    EXPECT_EQ(otra.text(0), QStringLiteral("3 Resultados"));
    EXPECT_EQ(Hijos(otra), (QStringList {"R-1=Factura 001", "R-2=Factura 002", "R-3=FACTURA 003"}));
    // The last row is clicked before the first, which shows that the lookup does not depend on
    // where the cursor was.
    EXPECT_EQ(PaginaDeResultado(arbol, *otra.child(2), *r), 3);
    EXPECT_EQ(PaginaDeResultado(arbol, *otra.child(0), *r), 1);
    EXPECT_EQ(r->AbsolutePosition(), 1);

    // A node of some other tree is not one of ours.
    QTreeWidget ajeno;
    // Filled from the same table, this tree has the same keys as the first. A matching key is
    // therefore not enough: the node must belong to the tree that is passed in.
    LlenarResultados(ajeno, *r);
    EXPECT_EQ(PaginaDeResultado(arbol, *ajeno.topLevelItem(0)->child(2), *r), std::nullopt);
}

// --- bookmarks -----------------------------------------------------------------

// Every node of the tree, each click answered with the page of its bookmark.
void ClicsLlevanASuPagina(QTreeWidget& arbol, Marcadores& m)
{
    // An explicit stack walks the tree to any depth. Visiting order does not matter, since each
    // node is checked on its own.
    std::vector<QTreeWidgetItem*> pendientes {arbol.topLevelItem(0)};
    int nodos = 0;
    while (!pendientes.empty()) {
        QTreeWidgetItem* n = pendientes.back();
        pendientes.pop_back();
        for (int i = 0; i < n->childCount(); ++i)
            pendientes.push_back(n->child(i));
        if (n == arbol.topLevelItem(0)) {
            EXPECT_EQ(PaginaDeMarcador(*n, m), std::nullopt);
            continue;
        }
        ++nodos;
        // The expected page is read from the collection through the node's key, so a node put
        // under an unexpected parent must still answer with its own bookmark's page.
        EXPECT_EQ(PaginaDeMarcador(*n, m), m.Item(Clave(*n))->Page) << Clave(*n).toStdString();
    }
    // Comparing totals catches bookmarks that were dropped or entered twice while the tree was
    // filled.
    EXPECT_EQ(nodos, m.Count());
}

TEST(Marcadores, NodesGoUnderTheirParentsWithoutRegardToCase)
{
    Marcadores m;
    // Both "0" and an empty parent place a bookmark directly under the root, and "a" on the next
    // line finds "A" in spite of its case.
    m.Add(QStringLiteral("A"), QStringLiteral("Capítulo A"), QStringLiteral("0"), 1, 0, 0);
    m.Add(QStringLiteral("A1"), QStringLiteral("Sección A1"), QStringLiteral("a"), 2, 0, 0);
    m.Add(QStringLiteral("B"), QStringLiteral("Capítulo B"), QString(), 3, 0, 0);
    QTreeWidget arbol;
    CargarMarcadores(arbol, m);
    CargarMarcadores(arbol, m); // filling again replaces the nodes
    QTreeWidgetItem& raiz = Raiz(arbol);
    EXPECT_EQ(raiz.text(0), QStringLiteral("Hay 3 Marcadores"));
    EXPECT_EQ(Hijos(raiz), (QStringList {"A=Capítulo A", "B=Capítulo B"}));
    EXPECT_EQ(Hijos(*raiz.child(0)), (QStringList {"A1=Sección A1"}));
    ClicsLlevanASuPagina(arbol, m);
}

// Bookmarks the tree cannot place by their parent still lead to their own pages.
TEST(Marcadores, MisplacedParentsGoUnderTheRootAndClicksStillFindTheirBookmark)
{
    Marcadores m;
    // Bookmarks are placed in the order they were added. "Padre" does not exist yet when "Hijo"
    // arrives, so "Hijo" goes under the root and stays there, while "Nieto" and "Segundo" find
    // parents that were added before them.
    m.Add(QStringLiteral("Hijo"), QStringLiteral("antes que su padre"), QStringLiteral("Padre"), 4, 0, 0);
    m.Add(QStringLiteral("Padre"), QStringLiteral("padre"), QStringLiteral("0"), 5, 0, 0);
    m.Add(QStringLiteral("Huerfano"), QStringLiteral("de nadie"), QStringLiteral("Nadie"), 6, 0, 0);
    m.Add(QStringLiteral("Nieto"), QStringLiteral("del hijo"), QStringLiteral("HIJO"), 7, 0, 0);
    m.Add(QStringLiteral("Segundo"), QStringLiteral("del padre"), QStringLiteral("padre"), 8, 0, 0);
    // Named like the root: a node of its own, not a parent for others.
    m.Add(QStringLiteral("ROOT"), QStringLiteral("como la raíz"), QStringLiteral("0"), 9, 0, 0);
    m.Add(QStringLiteral("Bajo"), QStringLiteral("bajo la raíz"), QStringLiteral("Root"), 10, 0, 0);
    QTreeWidget arbol;
    CargarMarcadores(arbol, m);
    QTreeWidgetItem& raiz = Raiz(arbol);
    EXPECT_EQ(raiz.text(0), QStringLiteral("Hay 7 Marcadores"));
    EXPECT_EQ(Hijos(raiz),
              (QStringList {"Hijo=antes que su padre", "Padre=padre", "Huerfano=de nadie", "ROOT=como la raíz",
                            "Bajo=bajo la raíz"}));
    EXPECT_EQ(Hijos(*raiz.child(0)), (QStringList {"Nieto=del hijo"}));
    EXPECT_EQ(Hijos(*raiz.child(1)), (QStringList {"Segundo=del padre"}));
    ClicsLlevanASuPagina(arbol, m);

    // A tree left over from another collection leads nowhere rather than astray.
    Marcadores otros;
    otros.Add(QStringLiteral("Otro"), QStringLiteral("otro"), QStringLiteral("0"), 1, 0, 0);
    // The other collection holds neither "Hijo" nor "Padre", and a key without a bookmark gives no
    // page.
    EXPECT_EQ(PaginaDeMarcador(*raiz.child(0), otros), std::nullopt);
    EXPECT_EQ(PaginaDeMarcador(*raiz.child(1), otros), std::nullopt);
}

TEST(Marcadores, WithoutBookmarksOnlyTheRoot)
{
    Marcadores m;
    QTreeWidget arbol;
    CargarMarcadores(arbol, m);
    QTreeWidgetItem& raiz = Raiz(arbol);
    EXPECT_EQ(raiz.text(0), QStringLiteral("Hay 0 Marcadores"));
    EXPECT_EQ(raiz.childCount(), 0);
    EXPECT_EQ(PaginaDeMarcador(raiz, m), std::nullopt);
}

} // namespace
