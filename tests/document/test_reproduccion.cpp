// Replaying recorded rows on a canvas, checked call by call on the recording canvas.
#include "definitions/Ayudas.h"
#include "document/Reproduccion.h"
#include "render/LienzoGrabador.h"

#include <QtMath>
#include <gtest/gtest.h>

using namespace qor;
using qor::prueba::NumeroDe;

namespace {

// A document with fonts F1 (Arial) and F2 (Times, bold italic) and `paginas` pages.
std::shared_ptr<cDocumento> Documento(int paginas)
{
    auto d = cDocumento::Crear();
    d->Fonts = std::make_shared<Fuentes>();
    d->Fonts->Add(QStringLiteral("F1; Arial; Normal; TrueType"));
    d->Fonts->Add(QStringLiteral("F2; Times New Roman; BoldItalic; TrueType"));
    for (int i = 0; i < paginas; ++i)
        d->Paginas()->Add();
    return d;
}

QStringList Texto(const char* fuente, double tamano, double x, double y, const QString& texto)
{
    const QString f = QString::fromLatin1(fuente);
    const bool negrita = f == u"Times New Roman";
    return {QStringLiteral("setCurrentX(%1)").arg(x),
            QStringLiteral("setCurrentY(%1)").arg(y),
            QStringLiteral("setFontName(%1)").arg(f),
            QStringLiteral("setFontBold(%1)").arg(negrita ? 1 : 0),
            QStringLiteral("setFontItalic(%1)").arg(negrita ? 1 : 0),
            QStringLiteral("setFontSize(%1)").arg(tamano),
            QStringLiteral("Print(%1)").arg(texto)};
}

} // namespace

TEST(Reproduccion, APageIsHeaderThenItsOwnBodyRowsThenFooter)
{
    auto d = Documento(5);
    auto& p = *d->Paginas();
    auto ep = d->RsEP;
    auto pp = d->RsPP;
    // Page placeholders are replaced in header and footer rows only, case-sensitively.
    p.AddDato(QStringLiteral("Pag. {Pag} de {Pags} {pag}"), 100, 50, QStringLiteral("F1"), 10, {}, &ep);
    p.AddDato(QStringLiteral("pie"), 100, 15000, QStringLiteral("F9"), 7, {}, &pp); // unknown key: F1
    d->RsObjetos->AddNew(); // rows of other pages, recorded as the document would
    d->RsObjetos->setValue(QStringLiteral("Pagina"), 1);
    d->RsObjetos->setValue(QStringLiteral("Tipo"), QStringLiteral("Texto"));
    d->RsObjetos->setValue(QStringLiteral("Dato"), QStringLiteral("otra página"));
    d->RsObjetos->Update();
    p.AddDato(QStringLiteral("cuerpo {Pag}"), 300, 400, QStringLiteral("F2"), 12); // page 5
    p.AddLinea(0, 0, 10, 10); // also page 5
    auto raro = d->RsObjetos;
    raro->AddNew();
    raro->setValue(QStringLiteral("Pagina"), 5);
    raro->setValue(QStringLiteral("Tipo"), QStringLiteral("Rectangulo")); // skipped
    raro->Update();

    LienzoGrabador lienzo;
    double factor = 1;
    ImprimirPagina(*d, lienzo, 5, factor);

    QStringList esperado {"Cls"};
    esperado << Texto("Arial", 10, 100, 50, QStringLiteral("Pag. 5 de 5 {pag}"));
    esperado << Texto("Times New Roman", 12, 300, 400, QStringLiteral("cuerpo {Pag}"));
    esperado << "setDrawWidth(1)"
             << "setDrawStyle(0)"
             << "Line(0,0,10,10)";
    esperado << Texto("Arial", 7, 100, 15000, QStringLiteral("pie"));
    EXPECT_EQ(lienzo.Registro(), esperado);
    // The page filter stays on the body table.
    EXPECT_EQ(d->RsObjetos->Filter(), QStringLiteral("Pagina = 5"));
    EXPECT_EQ(d->RsObjetos->RecordCount(), 3);

    // A page with no rows of its own draws the header and the footer only.
    for (int16_t vacia : {0, -1, 9}) {
        lienzo.Olvidar();
        ImprimirPagina(*d, lienzo, vacia, factor);
        EXPECT_EQ(lienzo.Registro().size(), 1 + 7 + 7) << vacia;
    }
}

TEST(Reproduccion, DoubleLinesAndArcsKeepTheWidthTheCanvasHas)
{
    auto d = Documento(1);
    auto& p = *d->Paginas();
    p.AddLinea(0, 100, 1000, 100, 3, 2); // single: sets width and style
    p.AddLinea(0, 500, 1000, 500, 9, 7); // double: style 1, width left at 3
    p.AddCirculo(200, 200, 50, float(3 * M_PI / 2), 0, 8, 4);
    p.AddLinea(0, 900, 1000, 900, 2, 6); // style 6 is one stroke

    LienzoGrabador lienzo;
    ImprimirObjetos(*d, d->RsObjetos.get(), lienzo, 1, 1, false);
    const QStringList esperado {
        "setDrawWidth(3)",
        "setDrawStyle(2)",
        "Line(0,100,1000,100)",
        "setDrawStyle(1)",
        "Line(0,488,1000,488)",
        "Line(0,512,1000,512)",
        QStringLiteral("Circle(200,200,50,%1,0)").arg(QString::number(double(float(3 * M_PI / 2)), 'g', 15)),
        "setDrawWidth(2)",
        "setDrawStyle(6)",
        "Line(0,900,1000,900)"};
    EXPECT_EQ(lienzo.Registro(), esperado);
    EXPECT_EQ(lienzo.DrawWidth(), 2);
}

TEST(Reproduccion, PicturesAreDrawnOnlyWhenRegistered)
{
    auto d = Documento(1);
    auto& p = *d->Paginas();
    p.AddImagen(10, 20, 500, 800, QStringLiteral("Logo")); // registered after recording: still found
    p.AddImagen(10, 20, 500, 800, QStringLiteral("Falta"));
    p.AddLinea(0, 0, 1, 1);
    QImage roja(2, 3, QImage::Format_RGB32);
    roja.fill(Qt::red);
    d->Imagenes()->Add(roja, QStringLiteral("logo"));

    LienzoGrabador lienzo;
    ImprimirObjetos(*d, d->RsObjetos.get(), lienzo, 1, 1, false);
    EXPECT_EQ(lienzo.Registro(),
              (QStringList {"PaintPicture(2x3,10,20,800,500)", "setDrawWidth(1)", "setDrawStyle(0)", "Line(0,0,1,1)"}));
}

TEST(Reproduccion, FactorScalesFontSizesOnPicturesOnly)
{
    auto d = Documento(1);
    auto ep = d->RsEP;
    d->Paginas()->AddDato(QStringLiteral("t"), 700, 800, QStringLiteral("F1"), 10, {}, &ep);

    struct Caso {
        bool impresora;
        double factor, factorDespues, tamano;
        bool borra;
    } casos[] = {
        {false, 0, 1, 10, true}, // a picture turns 0 into 1, in the caller's variable too
        {false, 0.5, 0.5, 5, true}, // same position, half the size
        {true, 0, 0, 10, false}, // a printer draws at 1 and leaves the caller's value
        {true, 0.5, 0.5, 10, false},
    };
    for (const auto& c : casos) {
        LienzoGrabador lienzo(c.impresora);
        double f = c.factor;
        ImprimirPagina(*d, lienzo, 1, f);
        EXPECT_EQ(f, c.factorDespues);
        QStringList esperado = Texto("Arial", c.tamano, 700, 800, QStringLiteral("t"));
        if (c.borra)
            esperado.prepend(QStringLiteral("Cls"));
        EXPECT_EQ(lienzo.Registro(), esperado) << c.impresora << " " << c.factor;
    }
}

TEST(Reproduccion, RotatedRowsDrawTheirOwnText)
{
    auto d = Documento(3);
    auto ep = d->RsEP;
    d->Paginas()->AddDato(QStringLiteral("Página {Pag}"), 500, 9000, QStringLiteral("F2"), 9, {}, &ep, {}, 900);
    LienzoGrabador lienzo(true);
    double f = 1;
    ImprimirPagina(*d, lienzo, 2, f);
    QStringList esperado = Texto("Times New Roman", 9, 500, 9000, QString());
    esperado.removeLast();
    esperado << QStringLiteral("PrintRotado(Página 2,500,9000,900)");
    EXPECT_EQ(lienzo.Registro(), esperado);
    EXPECT_EQ(lienzo.CurrentX(), 500); // the position is where the row put it
    EXPECT_EQ(lienzo.FontName(), QStringLiteral("Times New Roman"));
}

// A host may hand over a table of its own whose columns are all texts: the
// replay reads them as the recorded ones, kinds and fonts changing row by row.
TEST(Reproduccion, AHostTableOfTextColumnsDrawsAsARecordedOne)
{
    auto d = Documento(1);
    auto rs = std::make_shared<Recordset>();
    for (const char* c : {"ID", "Pagina", "Tipo", "Dato", "Font", "Size", "X1", "Y1", "X2", "Y2", "DrawStyle",
                          "DrawWidth", "Radio", "Angulo"})
        rs->AppendField(QString::fromLatin1(c), TipoCampo::Texto);
    rs->Open();
    using Fila = std::initializer_list<std::pair<const char*, const char*>>;
    for (const Fila& fila :
         {Fila {{"Tipo", "texto"},
                {"Dato", "a"},
                {"Font", "F1"},
                {"Size", "10"},
                {"X1", "100"},
                {"Y1", "50"},
                {"Angulo", "0"}},
          Fila {{"Tipo", "Line"},
                {"X1", "1"},
                {"Y1", "2"},
                {"X2", "3"},
                {"Y2", "4.5"},
                {"DrawWidth", "2"},
                {"DrawStyle", "1"}},
          Fila {{"Tipo", "Texto"}, {"Dato", "b"}, {"Font", "F2"}, {"Size", "12"}, {"X1", "300"}, {"Y1", "400"}},
          Fila {{"Tipo", "Texto"}, {"Dato", "c"}, {"Font", "F1"}, {"Size", "8"}, {"X1", "0"}, {"Y1", "0"}}}) {
        rs->AddNew();
        for (const auto& [campo, valor] : fila)
            rs->setValue(QString::fromLatin1(campo), QString::fromLatin1(valor));
        rs->Update();
    }
    LienzoGrabador lienzo;
    ImprimirObjetos(*d, rs.get(), lienzo, 1, 1, false);
    QStringList esperado = Texto("Arial", 10, 100, 50, QStringLiteral("a"));
    esperado << "setDrawWidth(2)"
             << "setDrawStyle(1)"
             << "Line(1,2,3,4.5)";
    esperado << Texto("Times New Roman", 12, 300, 400, QStringLiteral("b"));
    esperado << Texto("Arial", 8, 0, 0, QStringLiteral("c"));
    EXPECT_EQ(lienzo.Registro(), esperado);
}

TEST(Reproduccion, ReplayNeedsAFontTableForTexts)
{
    auto d = Documento(1);
    d->Paginas()->AddLinea(0, 0, 1, 1);
    d->Paginas()->AddDato(QStringLiteral("x"), 0, 0, QStringLiteral("F1"), 8);
    d->Fonts.reset();
    LienzoGrabador lienzo;
    EXPECT_EQ(NumeroDe([&] { ImprimirObjetos(*d, d->RsObjetos.get(), lienzo, 1, 1, false); }), ErrObjeto);
    // The line before it stays drawn; the text got as far as its position.
    EXPECT_EQ(lienzo.Registro().size(), 5);
    // An absent or empty table draws nothing.
    ImprimirObjetos(*d, nullptr, lienzo, 1, 1, true);
    ImprimirObjetos(*d, d->RsPP.get(), lienzo, 1, 1, true);
    EXPECT_EQ(lienzo.Registro().size(), 5);
}

TEST(Reproduccion, FittingKeepsThePageProportions)
{
    LienzoGrabador impresora(true);
    impresora.setWidth(12240); // letter
    impresora.setHeight(15840);
    impresora.setFontName(QStringLiteral("Courier New"));
    impresora.setFontSize(10);
    impresora.setForeColor(0x0000FF);

    struct Caso {
        double ancho, alto; // the picture, in twips
        double factor;
        const char* ajuste;
    } casos[] = {
        {12240, 7920, 0.5, "setWidth(6120)"}, // wider than the page: height rules, width shrinks
        {6120, 15840, 0.5, "setHeight(7920)"}, // taller: width rules, height shrinks
        {6120, 7920, 0.5, "setHeight(7920)"}, // same proportions: width rules
    };
    for (const auto& c : casos) {
        LienzoGrabador pic;
        pic.setContainerScaleMode(vbPixels);
        pic.setWidth(c.ancho);
        pic.setHeight(c.alto);
        pic.Olvidar();
        EXPECT_DOUBLE_EQ(AjustarLienzo(pic, impresora), c.factor);
        EXPECT_EQ(pic.Registro(),
                  (QStringList {"setScaleMode(1)", "setContainerScaleMode(1)", QString::fromLatin1(c.ajuste),
                                "setContainerScaleMode(3)", "Scale(0,0,12240,15840)", "setFontName(Courier New)",
                                "setFontSize(5)", "setForeColor(255)", "Cls"}));
    }
}

TEST(Reproduccion, FieldPlaceholdersTakeTheCurrentRow)
{
    auto rs = std::make_shared<Recordset>();
    rs->AppendField(QStringLiteral("Importe"), TipoCampo::Entero32);
    rs->AppendField(QStringLiteral("Cliente"), TipoCampo::Texto, 40);
    rs->Open();
    EXPECT_EQ(ReemplazarCampos(QStringLiteral("  {Importe}  "), rs.get()), QStringLiteral("{Importe}"));
    rs->AddNew();
    rs->setValue(0, 15);
    rs->Update();
    rs->MoveFirst();
    EXPECT_EQ(ReemplazarCampos(QStringLiteral("  Total {Importe} de {Cliente}, {importe} {Otro} "), rs.get()),
              QStringLiteral("Total 15 de {Cliente}, {importe} {Otro}"));
    EXPECT_EQ(NumeroDe([] { ReemplazarCampos(QStringLiteral("x"), nullptr); }), ErrObjeto);

    // A host table that cannot count is empty when its cursor says so.
    auto sinCuenta = std::make_shared<Recordset>();
    sinCuenta->AppendField(QStringLiteral("Importe"), TipoCampo::Entero32);
    sinCuenta->Open();
    sinCuenta->setConteoDesconocido(true);
    EXPECT_EQ(ReemplazarCampos(QStringLiteral(" {Importe} "), sinCuenta.get()), QStringLiteral("{Importe}"));
    auto d = Documento(1);
    LienzoGrabador lienzo;
    ImprimirObjetos(*d, sinCuenta.get(), lienzo, 1, 1, true);
    EXPECT_TRUE(lienzo.Registro().isEmpty());
}
