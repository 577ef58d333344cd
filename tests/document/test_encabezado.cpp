// The composed report header and footer blocks, and the fitted text they are
// written with, checked through the rows they leave in the header table.
#include "definitions/Ayudas.h"
#include "document/cDocumento.h"
#include "render/LienzoGrabador.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qor;
using qor::prueba::NumeroDe;
using qor::prueba::TablaEmpresas;

namespace qor {
// The fitted text is private, and some of its rules (a single right-aligned
// line wider than its box) no composed block reaches.
struct PruebaTextoAjustado {
    // Forwarding keeps a caller's variable an lvalue, so a font name that the private method
    // corrects is written back to the test's own variable.
    template <class... A> static void Llamar(cDocumento& d, A&&... a)
    {
        d.ImprimirTextoAjustado(std::forward<A>(a)...);
    }
};
} // namespace qor

namespace {

// Page 11906 twips wide (the recording canvas's default): with these margins
// the width between them is 10406, and a text's right end at the date line
// would be 10622.5.
constexpr float kMIzq = 1000;
constexpr float kMDer = 500;
// The top margin is also the lower edge of the header block: the frame ends at it, and the logo is
// sized to stop 1 mm above it.
constexpr float kMSup = 1700;

// Rounds to two decimals and drops the zeros at the end, so expected rows can be written by hand:
// 1473.20 becomes 1473.2 and 200.00 becomes 200. The rounding also hides the small differences of
// float arithmetic.
QString Num(double v)
{
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith(u'0'))
        s.chop(1);
    // The point goes after the zeros, since it is the last character only for whole numbers.
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

// One row of an object table, in a form that reads well in a failure.
QString Fila(Recordset& rs)
{
    // Reads a field of the current row, so Fila depends on where its caller has left the table.
    auto v = [&](const char* c) { return rs.Value(QString::fromLatin1(c)); };
    const QString tipo = v("Tipo").toString();
    if (tipo == u"Texto")
        return QStringLiteral("Texto(%1;%2;%3;%4;%5;%6)")
            .arg(v("Dato").toString(), v("Font").toString(), Num(v("Size").toDouble()), Num(v("X1").toDouble()),
                 Num(v("Y1").toDouble()), v("Variable").toString());
    if (tipo == u"Imagen")
        return QStringLiteral("Imagen(%1;%2;%3;%4;%5)")
            .arg(v("Dato").toString(), Num(v("X1").toDouble()), Num(v("Y1").toDouble()), Num(v("X2").toDouble()),
                 Num(v("Y2").toDouble()));
    // The angles of a corner are left out here. They are pinned by the frame test of the document
    // suite.
    if (tipo == u"Circle")
        return QStringLiteral("Circle(%1;%2;%3)")
            .arg(Num(v("X1").toDouble()), Num(v("Y1").toDouble()), Num(v("Radio").toDouble()));
    return QStringLiteral("%1(%2;%3;%4;%5)")
        .arg(tipo, Num(v("X1").toDouble()), Num(v("Y1").toDouble()), Num(v("X2").toDouble()), Num(v("Y2").toDouble()));
}

// Walks the table itself and leaves it past the last row, so a test that reads single fields
// afterwards has to move to a row first. The check for an empty table comes before any move.
QStringList Filas(const std::shared_ptr<Recordset>& rs)
{
    QStringList r;
    if (rs->RecordCount() == 0)
        return r;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        r << Fila(*rs);
    return r;
}

// Only the Tipo of each row: for blocks whose geometry another suite pins.
QStringList Tipos(const std::shared_ptr<Recordset>& rs)
{
    QStringList r;
    if (rs->RecordCount() == 0)
        return r;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        r << rs->Value(QStringLiteral("Tipo")).toString();
    return r;
}

QStringList Repetir(const QString& s, int n)
{
    QStringList r;
    for (int i = 0; i < n; ++i)
        r << s;
    return r;
}

// The rows of one frame in the order in which they are recorded: its four edges, then its four
// corners.
const QStringList kMarco = Repetir(QStringLiteral("Line"), 4) + Repetir(QStringLiteral("Circle"), 4);

// Filled by position in the tests, so the order of the fields matters. The defaults describe a
// plain line at the left margin that follows the lines before it.
struct LineaDef {
    QString texto;
    // Counted from the left margin, not from the edge of the page: 200 with the margin of 1000
    // gives X 1200.
    float posX = 0;
    // A value above 0 is a fixed position on the page. With 0 the line goes to the lowest point
    // reached so far.
    float posy = 0;
    // With 0 each kind of line falls back on its own width: a rule spans the space between the
    // margins, a logo takes its standard size, and a text is not fitted to a box.
    float ancho = 0;
    float alto = 0;
    // 1 aligns to the right and 2 centres. Both 0 and an unknown value such as 9 leave X as it is.
    uint8_t alin = 0;
    QString font = QStringLiteral("F1");
    int16_t size = 10;
};

void Agregar(EncPie& lista, const LineaDef& d)
{
    QString orden = QStringLiteral("TEXTO");
    // The key is numbered from the current count, which gives every line of a list a different
    // one.
    auto c = lista.Add(QStringLiteral("x"), QStringLiteral("Fila%1").arg(lista.Count() + 1), orden);
    c->Texto = d.texto;
    c->PosX = d.posX;
    c->Posy = d.posy;
    c->Ancho = d.ancho;
    c->Alto = d.alto;
    c->Alin = d.alin;
    c->Font = d.font;
    c->Size = d.size;
}

class Encabezado : public prueba::ConAjustes {
public: // the error cases prepare the document from outside
    std::shared_ptr<LienzoGrabador> medida;
    std::shared_ptr<LienzoGrabador> impresora;
    std::shared_ptr<cDocumento> doc;

    // Also called again by table tests, for a fresh document per case.
    void SetUp() override
    {
        prueba::ConAjustes::SetUp();
        medida = std::make_shared<LienzoGrabador>();
        impresora = std::make_shared<LienzoGrabador>(true);
        doc = cDocumento::Crear();
        doc->setPictureOUT(medida);
        // Both canvases are set, so a case can switch TipoOUT to direct printing without preparing
        // the output again.
        doc->setPrinterOut(impresora);
        doc->Fonts = std::make_shared<Fuentes>();
        // F1 is what date, numbering and custom lines use by default, and F4 is the font of the
        // standard block. The composing code refers to them by these names, so they must be in the
        // table.
        doc->Fonts->Add(QStringLiteral("F1; Arial; Normal; TrueType"));
        doc->Fonts->Add(QStringLiteral("F2; Times New Roman; Italic; TrueType"));
        doc->Fonts->Add(QStringLiteral("F3; Arial; Bold; TrueType"));
        doc->Fonts->Add(QStringLiteral("F4; Arial; Bold; TrueType"));
        doc->MIzq = kMIzq;
        doc->MDer = kMDer;
        doc->MSup = kMSup;
        // Differs from the sizes the blocks are written in, so a test can see that the canvas is
        // set back to the body size afterwards.
        doc->FuenteSize = 9;
        doc->Titulo = QStringLiteral("Ventas");
        // Set before the lists exist, so that nothing is composed yet.
        doc->setRsRpt(TablaRpt());
        doc->EncP = std::make_shared<EncPie>();
        doc->PieR = std::make_shared<EncPie>();
        Ajustes().RsVariablesPrg = TablaEmpresas(
            {{"900.123", "Comercial S.A.", "Sede Norte", "Ana", "Simple", "Calle 1", "Cali", "Colombia"}});
        Ajustes().RsVariablesPrg->MoveFirst();
    }

    // A single current row, from which {Cliente} in a custom line gets its value, ACME.
    static std::shared_ptr<Recordset> TablaRpt()
    {
        auto rs = std::make_shared<Recordset>();
        rs->AppendField(QStringLiteral("Cliente"), TipoCampo::Texto, 50);
        rs->Open();
        rs->AddNew();
        rs->setValue(QStringLiteral("Cliente"), QStringLiteral("ACME"));
        rs->Update();
        rs->MoveFirst();
        return rs;
    }
};

class TextoAjustado : public Encabezado { };
class PieRpt : public Encabezado { };

} // namespace

TEST_F(Encabezado, HiddenHeaderRecordsNothingAndLeavesTheBodyBelowTwoMillimetres)
{
    doc->VerEncab = false;
    // Date, time, numbering, style and logo are all switched on and a custom line is present, to
    // show that VerEncab alone is enough to suppress them.
    doc->FechaImpresion = doc->HoraImpresion = doc->Numeracion = true;
    doc->EstiloEncabezado = 1;
    Ajustes().LogoOk = true;
    Ajustes().RsVariablesPrg.reset(); // the company block is not reached
    Agregar(*doc->EncP, {QStringLiteral("Nunca")});
    // Set on purpose, so that the return to a font that is not bold can be observed even though
    // nothing is composed.
    medida->setFontBold(true);

    doc->ConfigurarEncabezado();
    EXPECT_EQ(doc->RsEP->RecordCount(), 0);
    // 2 mm and 1 mm at 56.7 twips each: 113.4 + 56.7 is 170.1.
    EXPECT_FLOAT_EQ(doc->NewPosY, 170.1f);
    EXPECT_EQ(medida->FontSize(), 9);
    EXPECT_FALSE(medida->FontBold());
}

TEST_F(Encabezado, DateLineEndsFiveMillimetresBeforeTheWidthLessTheLeftMargin)
{
    for (const bool hora : {true, false}) {
        SCOPED_TRACE(hora ? "with time" : "without time");
        // Called again by hand because both passes share one test. Without it the second would
        // find the rows of the first in the header table.
        SetUp();
        doc->VerEncab = doc->FechaImpresion = true;
        doc->HoraImpresion = hora;
        doc->ConfigurarEncabezado();

        ASSERT_EQ(doc->RsEP->RecordCount(), 1);
        auto& rs = *doc->RsEP;
        rs.MoveFirst();
        const QString dato = rs.Value(QStringLiteral("Dato")).toString();
        // The pattern fixes the wording and leaves the form of the date open. The year is checked
        // separately just below, so that a date of the wrong day's year does not pass.
        const QString patron = hora ? QStringLiteral(R"(^Impreso el dia \S.*\S a las \d{1,2}:\d\d(:\d\d)?$)")
                                    : QStringLiteral(R"(^Impreso el dia \S+$)");
        EXPECT_TRUE(QRegularExpression(patron).match(dato).hasMatch()) << dato.toStdString();
        EXPECT_TRUE(dato.contains(QString::number(QDate::currentDate().year()))) << dato.toStdString();
        // F1 at 10 points: 100 twips a character on the recording canvas.
        EXPECT_FLOAT_EQ(rs.Value(QStringLiteral("X1")).toFloat() + 100 * dato.size(), 11906 - kMIzq - 283.5f);
        // The date starts 3 mm down. With 200 for its height it ends at 370.1, the value the
        // position check below begins with.
        EXPECT_FLOAT_EQ(rs.Value(QStringLiteral("Y1")).toFloat(), 170.1f);
        EXPECT_EQ(rs.Value(QStringLiteral("Font")).toString(), QStringLiteral("F1"));
        EXPECT_EQ(rs.Value(QStringLiteral("Size")).toDouble(), 10);
        // The (empty) custom lines start below the date line: then 2 mm and 1 mm.
        EXPECT_NEAR(doc->NewPosY, 370.1 + 113.4 + 56.7, 0.01);
    }
}

// The number sits in a box 2835 twips wide, 50 mm, that begins at the X of the date line. The
// total is left out when printing directly, because it is not known yet.
TEST_F(Encabezado, NumberingIsRightAlignedFromTheDateXAndOmitsTheCountWhenPrintingDirectly)
{
    struct Caso {
        TipoDestino tipo;
        QString dato;
        double ancho; // of the text before its blanks are trimmed
    };
    // The text is measured before its blanks are trimmed. "Pag. {Pag}" has 10 characters and yet
    // counts 1100, because one blank at its end was still there; the longer text has 21 characters
    // and counts 2100.
    const Caso casos[] = {
        {VistaPrevia, QStringLiteral("Pag. {Pag}  de {Pags}"), 2100},
        {ImpresoraForzarVP, QStringLiteral("Pag. {Pag}  de {Pags}"), 2100},
        {DirectoImpresora, QStringLiteral("Pag. {Pag}"), 1100},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "TipoOUT " << int(c.tipo));
        // Indexed by fecha, so the two passes can be compared once the inner loop is done.
        double xNumeracion[2] = {};
        for (const int fecha : {1, 0}) {
            SetUp();
            doc->TipoOUT = c.tipo;
            doc->VerEncab = doc->Numeracion = true;
            doc->FechaImpresion = fecha == 1;
            doc->ConfigurarEncabezado();

            auto& rs = *doc->RsEP;
            ASSERT_EQ(rs.RecordCount(), 1 + fecha);
            // The date line, when there is one, is recorded first, so the numbering is the last
            // row in both passes.
            rs.MoveLast();
            EXPECT_EQ(rs.Value(QStringLiteral("Dato")).toString(), c.dato);
            EXPECT_EQ(rs.Value(QStringLiteral("Variable")).toString(), QStringLiteral("NUMERACION"));
            EXPECT_EQ(rs.Value(QStringLiteral("Font")).toString(), QStringLiteral("F1"));
            // 5 mm above the top margin: 1700 - 283.5 is 1416.5.
            EXPECT_FLOAT_EQ(rs.Value(QStringLiteral("Y1")).toFloat(), kMSup - 283.5f);
            xNumeracion[fecha] = rs.Value(QStringLiteral("X1")).toDouble();
            if (fecha == 1) {
                rs.MoveFirst();
                // The right edge of the box less the width of the text. In preview that is 2835 -
                // 2100, so the number starts 735 to the right of the date.
                EXPECT_NEAR(xNumeracion[1], rs.Value(QStringLiteral("X1")).toDouble() + 2835 - c.ancho, 0.01);
            }
            // Recorded, never printed at once, also when printing directly.
            EXPECT_FALSE(impresora->Registro().join(u'\n').contains(u"Print("));
            EXPECT_EQ(doc->RsObjetos->RecordCount(), 0);
        }
        // Without the date line the box still starts from the date's X.
        EXPECT_NEAR(xNumeracion[0], xNumeracion[1], 0.01);
    }
}

// The block is laid out from left to right: the logo, then the column with the company lines and
// the title. Its size comes from the top margin, and the column moves to the left when there is no
// logo.
TEST_F(Encabezado, StandardBlockPlacesLogoFrameCompanyLinesAndTitle)
{
    struct Caso {
        bool logo;
        uint8_t estilo;
        // The logo runs from 170.1 to 1 mm above the top margin: 1700 - 170.1 - 56.7 is 1473.2.
        float lado; // logo height and width
        // The left margin, 2 mm and the logo: 1000 + 113.4 + 1473.2 is 2586.6. Without a logo
        // 1113.4 remains.
        float columna; // x of the company lines
        // Style 1 closes with two rules 28.35 apart, half a millimetre. The other two styles tried
        // here record none.
        QStringList fin; // rows after the title
        float newPosY;
    };
    // After the title (y 650.1, 16 points: 320 high) the block adds 2 mm: 1083.5.
    const Caso casos[] = {
        {true,
         1,
         1473.2f,
         2586.6f,
         {"Line(1000;1083.5;10406;1083.5)", "Line(1000;1111.85;10406;1111.85)"},
         1111.85f + 56.7f},
        {false,
         1,
         0,
         1113.4f,
         {"Line(1000;1083.5;10406;1083.5)", "Line(1000;1111.85;10406;1111.85)"},
         1111.85f + 56.7f},
        {true, 2, 1473.2f, 2586.6f, {}, 1083.5f + 56.7f},
        {false, 3, 0, 1113.4f, {}, 1083.5f + 56.7f},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "logo " << c.logo << ", style " << int(c.estilo));
        SetUp();
        doc->VerEncab = true;
        doc->EstiloEncabezado = c.estilo;
        Ajustes().LogoOk = c.logo;
        Agregar(*doc->EncP, {QStringLiteral("Ignorada")}); // custom lines belong to style 0
        doc->ConfigurarEncabezado();

        const QStringList filas = Filas(doc->RsEP);
        // One logo, eight frame rows, three company lines with the title, and then the rules.
        ASSERT_EQ(filas.size(), 1 + 8 + 4 + c.fin.size()) << filas.join(u'\n').toStdString();
        // The logo row is there even when the logo is switched off. It then has a width and height
        // of 0 instead of being left out.
        EXPECT_EQ(filas[0], QStringLiteral("Imagen(Logo;1056.7;170.1;%1;%1)").arg(Num(c.lado)));
        EXPECT_EQ(Tipos(doc->RsEP).mid(1, 8), kMarco);
        // The frame spans the margins from 2 mm to the top margin, corners 10 %.
        EXPECT_EQ(filas[1], QStringLiteral("Line(1158.66;113.4;11247.34;113.4)"));
        // The corner radius is a tenth of the height, 1700 - 113.4, that is 158.66. The edges
        // therefore begin at 1000 + 158.66 and end at 11406 - 158.66.
        EXPECT_EQ(filas[2], QStringLiteral("Line(1158.66;1700;11247.34;1700)"));
        EXPECT_EQ(filas[5], QStringLiteral("Circle(1158.66;272.06;158.66)"));
        const QString x = Num(c.columna);
        // 15 points measure 300 twips high, 12 points 240.
        EXPECT_EQ(filas.mid(9, 3),
                  (QStringList {
                      QStringLiteral("Texto(Sede Norte;F4;15;%1;170.1;)").arg(x),
                      QStringLiteral("Texto(Comercial S.A.;F4;12;%1;413.4;)").arg(x),
                      QStringLiteral("Texto(900.123;F4;12;%1;650.1;)").arg(x),
                  }));
        // Centred in what is left of the page beside the logo: 6 characters of 160.
        const double caja = 10406 - c.lado;
        // With the logo the box is 10406 - 1473.2, that is 8932.8 wide, and the title starts at
        // 2586.6 + (8932.8 - 960) / 2, which is 6573.
        EXPECT_EQ(filas[12], QStringLiteral("Texto(Ventas;F4;16;%1;650.1;)").arg(Num(c.columna + (caja - 960) / 2)));
        EXPECT_EQ(filas.mid(13), c.fin);
        EXPECT_NEAR(doc->NewPosY, c.newPosY, 0.01);
        EXPECT_EQ(medida->FontSize(), 9);
    }
}

// A line that holds just a keyword is drawn instead of written, whatever its case and the blanks
// around it. The footer knows @LINEA alone and writes the other keywords out as text.
TEST_F(Encabezado, KeywordLinesInHeaderAndFooter)
{
    struct Caso {
        bool encabezado;
        QString texto;
        bool logo;
        QStringList filas; // "Marco" stands for the eight rows of the frame
        // The second 170.1 is the 2 mm and 1 mm added after the last line. The first term is the
        // running maximum: 113.4 when nothing has raised it, 170.1 after a logo, and 313.4 after a
        // text 200 high.
        float newPosY;
    };
    // Only text lines raise the running maximum; a logo sets it to its own top.
    const Caso casos[] = {
        {true, QStringLiteral("@LOGO"), true, {"Imagen(Logo;1056.7;170.1;1473.2;1473.2)"}, 170.1f + 170.1f},
        {true, QStringLiteral("@LOGO"), false, {}, 113.4f + 170.1f},
        {true, QStringLiteral("@Logo02"), true, {"Imagen(Logo02;1056.7;170.1;6237;850.5)"}, 170.1f + 170.1f},
        {true, QStringLiteral("@LOGO02"), false, {}, 113.4f + 170.1f},
        {true, QStringLiteral(" @marco "), false, {"Marco"}, 113.4f + 170.1f},
        {true, QStringLiteral("@LINEA"), false, {"Line(1000;113.4;11406;113.4)"}, 113.4f + 170.1f},
        {false, QStringLiteral(" @linea"), false, {"Line(1000;113.4;11406;113.4)"}, 113.4f + 170.1f},
        {false, QStringLiteral("@LOGO"), true, {"Texto(@LOGO;F1;10;1000;113.4;)"}, 313.4f + 170.1f},
        {false, QStringLiteral("@LOGO02"), true, {"Texto(@LOGO02;F1;10;1000;113.4;)"}, 313.4f + 170.1f},
        {false, QStringLiteral("@MARCO"), false, {"Texto(@MARCO;F1;10;1000;113.4;)"}, 313.4f + 170.1f},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE((c.encabezado ? "header " : "footer ") + c.texto.toStdString());
        SetUp();
        Ajustes().LogoOk = c.logo;
        // No company table is needed here: the keywords do not use it, and a text with an unknown
        // placeholder is written as it stands.
        Ajustes().RsVariablesPrg.reset();
        EncPie& propia = c.encabezado ? *doc->EncP : *doc->PieR;
        EncPie& otra = c.encabezado ? *doc->PieR : *doc->EncP;
        Agregar(propia, {QString()}); // an empty line is skipped
        Agregar(propia, {c.texto});
        // A decoy: if a block read the wrong list, this text would turn up among the rows.
        Agregar(otra, {QStringLiteral("De la otra lista")});
        if (c.encabezado) {
            doc->VerEncab = true;
            doc->ConfigurarEncabezado();
        } else {
            doc->VerEncab = false; // the footer block does not look at it
            doc->ConfigurarPieRpt();
        }

        QStringList filas = Filas(doc->RsEP);
        // The frame has its own branch because its rows are checked by type, with one edge to fix
        // its position.
        if (c.filas == QStringList {"Marco"}) {
            EXPECT_EQ(Tipos(doc->RsEP), kMarco);
            ASSERT_FALSE(filas.isEmpty());
            EXPECT_EQ(filas[0], QStringLiteral("Line(1158.66;113.4;11247.34;113.4)"));
        } else {
            EXPECT_EQ(filas, c.filas);
        }
        EXPECT_NEAR(doc->NewPosY, c.newPosY, 0.01);
    }
}

// Follows the running maximum from line to line. A line without a position of its own starts
// there, and a text raises it when its lower end lies deeper.
TEST_F(Encabezado, CustomLinesFlowFromTheRunningMaximumUnlessPlacedAbsolutely)
{
    doc->VerEncab = true;
    Ajustes().LogoOk = true;
    auto& e = *doc->EncP;
    Agregar(e, {QStringLiteral("Cliente: {Cliente} "), 0, 0, 0, 0, 0, QStringLiteral("F2"), 20}); // ends at 513.4
    Agregar(e, {QStringLiteral("@LOGO"), 0, 0, 2000, 0}); // width given, height from the margin
    // PosX is added to the margin, 1000 + 1600, which puts the text beside the logo. It starts at
    // the logo's top, 170.1, and ends at 370.1, where the next rule is drawn.
    Agregar(e, {QStringLiteral("Junto al logo"), 1600});
    Agregar(e, {QStringLiteral("@LINEA"), 0, 0, 3000});
    // Placed at 1500 and 200 high, so the maximum goes up to 1700.
    Agregar(e, {QStringLiteral("Abajo"), 0, 1500});
    // This one ends at 1000, above the maximum, and does not pull it back. That is why the last
    // line starts at 1700 and the block ends at 1900.
    Agregar(e, {QStringLiteral("Arriba"), 0, 800});
    Agregar(e, {QStringLiteral("Final")});
    doc->ConfigurarEncabezado();

    EXPECT_EQ(Filas(doc->RsEP),
              (QStringList {
                  "Texto(Cliente: ACME;F2;20;1000;113.4;)",
                  // The logo resets the maximum to its top, so the rule follows the text
                  // beside the logo rather than the taller first line.
                  "Imagen(Logo;1056.7;170.1;2000;1473.2)",
                  "Texto(Junto al logo;F1;10;2600;170.1;)",
                  "Line(1000;370.1;4000;370.1)",
                  "Texto(Abajo;F1;10;1000;1500;)",
                  "Texto(Arriba;F1;10;1000;800;)",
                  "Texto(Final;F1;10;1000;1700;)",
              }));
    EXPECT_NEAR(doc->NewPosY, 1900 + 113.4 + 56.7, 0.01);
}

// A row has to stay narrower than its box. Six characters measure exactly 600 and do not fit in
// 600, so rows hold five.
TEST_F(Encabezado, LongLineWrapsByCharacterDroppingLeadingBlanks)
{
    struct Caso {
        uint8_t alin;
        // For the right alignment, 1200 + 600 - 500 is 1300, and the last row with its two
        // characters starts at 1600. Centring halves the space that is left: 1250 and 1400.
        QList<double> x; // of each row, from the line's X of 1200
    };
    // Rows of 5 characters (500 wide) in a box of 600, then "PQ" (200).
    const Caso casos[] = {
        {0, {1200, 1200, 1200, 1200}},
        {1, {1300, 1300, 1300, 1600}},
        {2, {1250, 1250, 1250, 1400}},
        {9, {1200, 1200, 1200, 1200}}, // no alignment: x stays
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "Alin " << int(c.alin));
        SetUp();
        doc->VerEncab = true;
        // The three blanks come right after the second row. They are dropped at the start of the
        // third, which therefore begins with K and still holds five letters.
        Agregar(*doc->EncP, {QStringLiteral("ABCDEFGHIJ   KLMNOPQ"), 200, 1000, 600, 0, c.alin});
        doc->ConfigurarEncabezado();

        const QStringList datos {"ABCDE", "FGHIJ", "KLMNO", "PQ"};
        QStringList esperadas;
        for (int i = 0; i < 4; ++i)
            esperadas << QStringLiteral("Texto(%1;F1;10;%2;%3;)").arg(datos[i], Num(c.x[i]), Num(1000 + 200 * i));
        EXPECT_EQ(Filas(doc->RsEP), esperadas);
        // Four rows of 200 from 1000 on end at 1800.
        EXPECT_NEAR(doc->NewPosY, 1800 + 113.4 + 56.7, 0.01);
    }
}

// The rows of the header table show how far a block got before its error. They are neither rolled
// back nor completed.
TEST_F(Encabezado, ErrorsReachTheCallerAndKeepTheRowsRecordedSoFar)
{
    // Company tables with some fields or values missing.
    auto tabla = [](const QStringList& campos, const QStringList& valores) {
        auto rs = std::make_shared<Recordset>();
        for (const auto& c : campos)
            rs->AppendField(c, TipoCampo::Texto, 50);
        rs->Open();
        rs->AddNew();
        // There may be fewer values than fields. The fields without a value stay null, which
        // empresaNula relies on.
        for (int i = 0; i < valores.size(); ++i)
            rs->setValue(i, valores[i]);
        rs->Update();
        rs->MoveFirst();
        return rs;
    };
    // The branch and the name are read before the missing field, so two text rows come out before
    // the error.
    const auto sinNit = tabla({"Establecimiento", "Empresa"}, {"Sede", "Emp"});
    const auto empresaNula = tabla({"Establecimiento", "Empresa", "Nit"}, {"Sede"});

    struct Caso {
        const char* nombre;
        // Takes the fixture as an argument, because the table of cases is built once while the
        // document is new for each case.
        std::function<void(Encabezado&)> preparar;
        bool pie;
        int error;
        QStringList tipos;
    };
    const QStringList logoYMarco = QStringList {"Imagen"} + kMarco;
    const Caso casos[] = {
        {"no company table", [](Encabezado&) { Ajustes().RsVariablesPrg.reset(); }, false, ErrObjeto, logoYMarco},
        {"no Nit field", [&](Encabezado&) { Ajustes().RsVariablesPrg = sinNit; }, false, ErrCampo,
         logoYMarco + QStringList {"Texto", "Texto"}},
        {"null Empresa", [&](Encabezado&) { Ajustes().RsVariablesPrg = empresaNula; }, false, 94,
         logoYMarco + QStringList {"Texto"}},
        {"footer, no company table", [](Encabezado&) { Ajustes().RsVariablesPrg.reset(); }, true, ErrObjeto, kMarco},
        {"no header lines",
         [](Encabezado& t) {
             t.doc->EstiloEncabezado = 0;
             t.doc->EncP.reset();
         },
         false,
         ErrObjeto,
         {}},
        {"no footer lines",
         [](Encabezado& t) {
             t.doc->EstiloFirmas = 0;
             t.doc->PieR.reset();
         },
         true,
         ErrObjeto,
         {}},
        {"no data row at the first text line",
         [](Encabezado& t) {
             t.doc->EstiloEncabezado = 0;
             t.doc->setRsRpt(nullptr); // composes the (still empty) lines once
             // The rule needs no data and is recorded. The text after it needs the current row of
             // the report table and fails, so one Line row remains.
             Agregar(*t.doc->EncP, {QStringLiteral("@LINEA")});
             Agregar(*t.doc->EncP, {QStringLiteral("{Cliente}")});
         },
         false,
         ErrObjeto,
         {"Line"}},
        {"no font table", [](Encabezado& t) { t.doc->Fonts.reset(); }, false, ErrObjeto, logoYMarco},
        {"no canvas",
         [](Encabezado& t) {
             t.doc->TipoOUT = DirectoImpresora;
             t.doc->setPrinterOut(nullptr);
         },
         false,
         ErrObjeto,
         {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        SetUp();
        doc->VerEncab = true;
        doc->EstiloEncabezado = 1;
        doc->EstiloFirmas = 1;
        // Runs after the styles are set, so a case can go back to style 0 and reach the custom
        // lines.
        c.preparar(*this);
        EXPECT_EQ(NumeroDe([&] { c.pie ? doc->ConfigurarPieRpt() : doc->ConfigurarEncabezado(); }), c.error);
        EXPECT_EQ(Tipos(doc->RsEP), c.tipos);
    }
}

// The footer block differs from the header: no logo, no branch line, and the company name in the
// larger size. Its closing rules depend on EstiloEncabezado and not on EstiloFirmas.
TEST_F(PieRpt, StandardBlockHasNoLogoAndTheRulesFollowTheHeaderStyle)
{
    struct Caso {
        uint8_t estiloEncabezado;
        QStringList fin;
        float newPosY;
    };
    const Caso casos[] = {
        {0, {}, 1083.5f + 56.7f},
        {1, {"Line(1000;1083.5;10406;1083.5)", "Line(1000;1111.85;10406;1111.85)"}, 1111.85f + 56.7f},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "header style " << int(c.estiloEncabezado));
        SetUp();
        Ajustes().LogoOk = true; // none of the header's switches play a part
        doc->VerEncab = doc->FechaImpresion = doc->Numeracion = true;
        // With EstiloFirmas at 1 the standard block is composed and the custom lines are passed
        // over.
        Agregar(*doc->PieR, {QStringLiteral("Ignorada")});
        doc->EstiloFirmas = 1;
        doc->EstiloEncabezado = c.estiloEncabezado;
        doc->ConfigurarPieRpt();

        const QStringList filas = Filas(doc->RsEP);
        // Eight rows for the frame and three texts, and nothing for a logo, a date or a number
        // although all of them are switched on.
        ASSERT_EQ(filas.size(), 8 + 3 + c.fin.size()) << filas.join(u'\n').toStdString();
        EXPECT_EQ(Tipos(doc->RsEP).mid(0, 8), kMarco);
        EXPECT_EQ(filas[0], QStringLiteral("Line(1158.66;113.4;11247.34;113.4)"));
        EXPECT_EQ(filas.mid(8, 3),
                  (QStringList {
                      "Texto(Comercial S.A.;F4;15;1113.4;170.1;)",
                      "Texto(900.123;F4;12;1113.4;470.1;)",
                      // Centred over the whole width between the margins: 6 characters of 160.
                      QStringLiteral("Texto(Ventas;F4;16;%1;650.1;)").arg(Num(1113.4 + (10406 - 960) / 2.0)),
                  }));
        EXPECT_EQ(filas.mid(11), c.fin);
        EXPECT_NEAR(doc->NewPosY, c.newPosY, 0.01);
        EXPECT_EQ(medida->FontSize(), 9);
        EXPECT_FALSE(medida->FontBold());
    }
}

// Covers the private method directly. Without a positive width there is no box, so alignment,
// wrapping and cutting have no effect and the text starts at PosX.
TEST_F(TextoAjustado, AlignmentCutsAndEmptyTexts)
{
    struct Caso {
        const char* nombre;
        QString texto;
        int32_t alin;
        float ancho;
        bool multilinea;
        // With 1 the text is cut between letters so that each row fits. With 0 it is kept whole,
        // even where it runs past the box.
        int32_t corte;
        QStringList filas;
    };
    // 100 twips a character at 10 points; PosX 2000, PosY 500.
    const Caso casos[] = {
        {"no width: whole text at PosX whatever the alignment",
         QStringLiteral("ABCDEFGH"),
         1,
         0,
         true,
         1,
         {"Texto(ABCDEFGH;F1;10;2000;500;V)"}},
        {"negative width, centred", QStringLiteral(" ABC "), 2, -50, false, 0, {"Texto(ABC;F1;10;2000;500;V)"}},
        // Four characters fit in 500: the whole text starts 100 in and runs past the box.
        {"right, not cut, wider than the box",
         QStringLiteral("ABCDEFGH"),
         1,
         500,
         false,
         0,
         {"Texto(ABCDEFGH;F1;10;2100;500;V)"}},
        {"centred, not cut, wider than the box",
         QStringLiteral("ABCDEFGH"),
         2,
         500,
         false,
         0,
         {"Texto(ABCDEFGH;F1;10;2050;500;V)"}},
        {"right, fits", QStringLiteral("ABC"), 1, 500, false, 0, {"Texto(ABC;F1;10;2200;500;V)"}},
        {"single line cut by letter keeps the part that fits",
         QStringLiteral("ABCDEFGH"),
         0,
         500,
         false,
         1,
         {"Texto(ABCD;F1;10;2000;500;V)"}},
        {"empty text", QString(), 1, 500, true, 1, {"Texto(;F1;10;2500;500;V)"}},
        {"empty text, no width", QString(), 0, 0, false, 0, {"Texto(;F1;10;2000;500;V)"}},
        {"only blanks", QStringLiteral("     "), 0, 300, true, 1, {"Texto(;F1;10;2000;500;V)"}},
        // A character wider than the box still makes a row: the loop always moves on.
        {"every character wider than the box",
         QStringLiteral("AB"),
         0,
         50,
         true,
         1,
         {"Texto(A;F1;10;2000;500;V)", "Texto(B;F1;10;2000;700;V)"}},
        {"a surrogate pair is never split",
         QStringLiteral("\U0001F600\U0001F600"),
         0,
         150,
         true,
         1,
         {"Texto(\U0001F600;F1;10;2000;500;V)", "Texto(\U0001F600;F1;10;2000;700;V)"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        SetUp();
        // Declared anew for each case because the method may write to it.
        QString font = QStringLiteral("F1");
        auto rs = doc->RsEP;
        PruebaTextoAjustado::Llamar(*doc, 2000, 500, c.texto, *medida, c.alin, c.ancho, c.multilinea, c.corte, font, 10,
                                    &rs, QStringLiteral("V"), true);
        EXPECT_EQ(Filas(doc->RsEP), c.filas);
    }
}

// Both fallbacks in one call: the one-letter name is replaced by F1, and size 0 takes the 14
// points the canvas has at that moment, which gives a height of 14 * 20, or 280.
TEST_F(TextoAjustado, ShortFontNameBecomesF1AndSizeZeroTakesTheCanvasSize)
{
    QString font = QStringLiteral("X");
    medida->setFontSize(14);
    auto rs = doc->RsEP;
    PruebaTextoAjustado::Llamar(*doc, 0, 0, QStringLiteral("Hola"), *medida, 0, 0, false, 0, font, 0, &rs, QString(),
                                true);
    EXPECT_EQ(font, QStringLiteral("F1")); // written back to the caller
    EXPECT_EQ(Filas(doc->RsEP), QStringList {"Texto(Hola;F1;14;0;0;)"});
    EXPECT_FLOAT_EQ(doc->NewPosY, 280);
}
