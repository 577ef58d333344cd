/*
 * Checks how one semicolon-separated line becomes a header, footer, field or subtotal item. Add
 * pairs each value with the column name at the same position in an order string, converts it to
 * the type of that column and files the item under a key. The list types differ in when font
 * defaults apply, in how strictly numbers are read and in what happens to surplus values, so
 * several tests feed similar text to different lists.
 */
#include "Ayudas.h"
#include "definitions/ItemsCampo.h"
#include "definitions/ItemsEncabezado.h"

using namespace qor;
using namespace qor::prueba;

namespace {
const QString kOrden = QStringLiteral("Texto; Alin; Ancho; Formato; PosX; PosY; Fuente; Tamaño");
// The blanks around Formato are deliberate input: column names are trimmed before they are
// matched.
const QString kOrdenCampos
    = QStringLiteral("IndexC; Titulo; Alin; Ancho; Formato   ; SubTotal; PosX; PosY; Fuente; Tamaño; Formula");
} // namespace

class ItemsEncabezado : public ConAjustes { };

TEST_F(ItemsEncabezado, PairsValuesWithColumnsInMillimetres)
{
    EncPie l;
    QString orden = kOrden.toLower();
    // Values are trimmed, and lengths are multiplied by 56.7: 50 gives 2835, 10 gives 567 and 2.5
    // gives 141.75. The size is rounded to a whole number with halves going to the even one, so
    // 11.5 becomes 12.
    auto c = l.Add(QStringLiteral(" Ventas ; 1 ; 50 ; #,##0 ; 10 ; 2.5 ; F2 ; 11.5 "), QStringLiteral("Fila1"), orden);
    EXPECT_EQ(orden, kOrden.toUpper()); // the caller's column order comes back upper-cased
    EXPECT_EQ(c->Tipo, QStringLiteral("TEXTO"));
    EXPECT_EQ(c->Texto, QStringLiteral("Ventas"));
    EXPECT_EQ(c->Alin, 1);
    EXPECT_FLOAT_EQ(c->Ancho, 2835);
    EXPECT_FLOAT_EQ(c->PosX, 567);
    EXPECT_FLOAT_EQ(c->Posy, 141.75f);
    EXPECT_EQ(c->Formato, QStringLiteral("#,##0"));
    EXPECT_EQ(c->Font, QStringLiteral("F2"));
    EXPECT_EQ(c->Size, 12);
    EXPECT_EQ(l.Item(QStringLiteral("FILA1")), c);
}

TEST_F(ItemsEncabezado, DefaultsForMissingEmptyAndNonNumericValues)
{
    EncPie l;
    l.FontPred = QStringLiteral("F3");
    // Item sizes are whole numbers and halves round to even, so this default arrives as 10, not
    // 11.
    l.FontSizePred = 10.5;
    QString orden = kOrden;
    const struct {
        const char* def;
        const char* font;
        int size;
        float ancho;
    } casos[] = {
        {"Solo texto", "F3", 10, 0}, // fewer values than columns: presets stay
        {"T; 0; 12abc; ; 0; 0; ; x", "F3", 10, 0}, // not numeric: 0 and the default size
        {"T; 0; 1,5; ; 0; 0; F1; 9", "F1", 9, 0}, // "1,5" is no number in the C locale
    };
    int n = 0;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.def);
        auto c = l.Add(QString::fromUtf8(k.def), QStringLiteral("k%1").arg(++n), orden);
        EXPECT_EQ(c->Font, QString::fromUtf8(k.font));
        EXPECT_EQ(c->Size, k.size);
        EXPECT_FLOAT_EQ(c->Ancho, k.ancho);
    }
    {
        // Makes the comma a decimal separator for this block alone, so "1,5" now passes the
        // numeric test that it failed above.
        ConLocale es(QLocale(QLocale::Spanish, QLocale::Spain));
        // Numeric in the locale, but the number is read with a point: only the integer part.
        auto c = l.Add(QStringLiteral("T; 0; 1,5"), QStringLiteral("es"), orden);
        // Reading stops at the comma, which leaves 1 × 56.7.
        EXPECT_FLOAT_EQ(c->Ancho, 56.7f);
    }
}

TEST_F(ItemsEncabezado, FailuresAddNothing)
{
    EncPie l;
    QString orden = kOrden;
    // An empty key gives a null result and adds nothing; it is not an error.
    EXPECT_EQ(l.Add(QStringLiteral("x"), QString(), orden), nullptr);
    // The first row has nine values for eight columns. Alignment rejects both 300 and -1 as out of
    // range, and a size of 40000 is beyond 16 bits.
    const struct {
        const char* def;
        int error;
    } casos[] = {
        {"a;0;0;;0;0;F1;10;extra", ErrSubindice},
        {"a; 300", ErrDesbordamiento},
        {"a; -1", ErrDesbordamiento},
        {"a; 0; 0; ; 0; 0; F1; 40000", ErrDesbordamiento},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.def);
        // The same key serves for each row, and again for the valid line below. That works only
        // because a failed Add does not leave its key behind.
        EXPECT_EQ(NumeroDe([&] { l.Add(QString::fromUtf8(k.def), QStringLiteral("k"), orden); }), k.error);
    }
    EXPECT_EQ(l.Count(), 0);
    l.Add(QStringLiteral("a"), QStringLiteral("k"), orden);
    // Keys are compared without regard to case, so K collides with k.
    EXPECT_EQ(NumeroDe([&] { l.Add(QStringLiteral("b"), QStringLiteral("K"), orden); }), ErrClaveDuplicada);
    EXPECT_EQ(l.Count(), 1);
}

TEST_F(ItemsEncabezado, TypeColumnAndLineRuleOfSectionLists)
{
    QString orden = QStringLiteral("Tipo; Texto; Alin");
    EncabezadoSec sec;
    // Columns are applied from left to right: the empty type first puts the word "Texto" into the
    // text, then the empty text column replaces it. The next item has no text column, so the word
    // stays.
    auto a = sec.Add(QStringLiteral("; ; 2"), QStringLiteral("a"), orden);
    EXPECT_EQ(a->Texto, QString()); // an empty TEXTO value empties what TIPO put there
    QString soloTipo = QStringLiteral("Tipo; Alin");
    auto a2 = sec.Add(QStringLiteral("; 2"), QStringLiteral("a2"), soloTipo);
    EXPECT_EQ(a2->Texto, QStringLiteral("Texto")); // an empty type gives the word
    EXPECT_EQ(a->Tipo, QString());
    // The marker stands in the first column, Tipo, and the item's type becomes LINE without the @.
    auto b = sec.Add(QStringLiteral("@LINE"), QStringLiteral("b"), orden);
    EXPECT_EQ(b->Tipo, QStringLiteral("LINE"));
    EXPECT_EQ(b->Font, QString()); // section lists start without a default font
    EXPECT_EQ(b->Size, 0);

    EncPie enc; // preset to text: the rule never applies
    auto c = enc.Add(QStringLiteral("@LINE"), QStringLiteral("c"), orden);
    EXPECT_EQ(c->Tipo, QStringLiteral("TEXTO"));

    // Section lists split at most eight parts: the eighth keeps the rest.
    QString ocho = QStringLiteral("A;B;C;D;E;F;G;Texto");
    // Ten values meet eight columns. EncPie raises ErrSubindice for surplus values, but here the
    // rest stays joined in the last part. The item is still read after the temporary list is gone.
    auto d = PieSec().Add(QStringLiteral("1;2;3;4;5;6;7;x;y;z"), QStringLiteral("d"), ocho);
    EXPECT_EQ(d->Texto, QStringLiteral("x;y;z"));
}

TEST_F(ItemsEncabezado, LineaTextoHonoursDebugMode)
{
    EncPie l;
    QString orden = kOrden;
    l.Add(QStringLiteral("a"), QStringLiteral("Fila1"), orden);
    // A missing line gives null in normal mode and raises an error once debug mode is on, as
    // checked below.
    EXPECT_EQ(l.LineaTexto(QStringLiteral("Fila9")), nullptr);
    EXPECT_EQ(l.LineaTexto(1)->Texto, QStringLiteral("a"));
    Ajustes().ModoDepuracion = true;
    EXPECT_EQ(NumeroDe([&] { l.LineaTexto(QStringLiteral("Fila9")); }), ErrArgumentoInvalido);
    EXPECT_EQ(NumeroDe([&] { l.Item(QStringLiteral("Fila9")); }), ErrArgumentoInvalido);
    // The spare slot is made when read empty.
    EXPECT_NE(l.cCmp(), nullptr);
    EXPECT_EQ(l.cCmp(), l.cCmp());
}

class ItemsCampo : public ConAjustes { };

TEST_F(ItemsCampo, FieldsTakeDefaultsAfterParsingSubtotalsBefore)
{
    Campos campos;
    SubTotales subs;
    campos.FontPred = subs.FontPred = QStringLiteral("F2");
    campos.FontSizePred = subs.FontSizePred = 9;
    // The ninth and tenth values, font and size, are left empty. Campos fills gaps after parsing,
    // so it ends with F2 and 9; SubTotales sets its defaults first, and the empty values then
    // overwrite them with an empty font and 0.
    const QString def = QStringLiteral("3; Total; 1; 25.5; #,##0.00; S; 10; 0; ; ; SUMA");
    auto c = campos.Add(def, QStringLiteral("Campo1"), kOrdenCampos);
    auto s = subs.Add(def, QStringLiteral("SubTotal1"), kOrdenCampos);
    EXPECT_EQ(c->IndexC, 3);
    EXPECT_EQ(c->Titulo, QStringLiteral("Total"));
    EXPECT_EQ(c->Alin, Der);
    EXPECT_FLOAT_EQ(c->Ancho, 1445.85f);
    EXPECT_EQ(c->SubTot, QStringLiteral("S"));
    EXPECT_EQ(c->Formula, QStringLiteral("SUMA"));
    EXPECT_EQ(c->Font, QStringLiteral("F2"));
    EXPECT_EQ(c->Size, 9);
    // Subtotals were preset, and the empty values override.
    EXPECT_EQ(s->Font, QString());
    EXPECT_EQ(s->Size, 0);
    EXPECT_EQ(s->VrSubTot, 0);
    // With only two values the font and size columns are never reached, so the presets survive.
    auto s2 = subs.Add(QStringLiteral("1; Sin fuente"), QStringLiteral("SubTotal2"), kOrdenCampos);
    EXPECT_EQ(s2->Font, QStringLiteral("F2"));
    EXPECT_EQ(s2->Size, 9);
}

TEST_F(ItemsCampo, NamesAreReadOnlyByFieldsAndNumbersWithoutATest)
{
    // Lower case and stray blanks in the order are accepted.
    const QString orden = QStringLiteral("nombrecampo ; Ancho; Tamaño");
    Campos campos;
    SubTotal st;
    auto c = campos.Add(QStringLiteral("cliente; 12abc; 10.5"), QStringLiteral("k"), orden);
    EXPECT_EQ(c->Nombre, QStringLiteral("cliente"));
    // 12 × 56.7 = 680.4. Header lists turn the same "12abc" into 0.
    EXPECT_FLOAT_EQ(c->Ancho, 680.4f); // the leading number, no numeric test
    // Halves round to even: 10.5 goes down to 10, while the 11.5 below goes up to 12.
    EXPECT_EQ(c->Size, 10);
    auto s = st.Add(QStringLiteral("cliente; 1; 11.5"), QStringLiteral("k"), orden);
    EXPECT_EQ(s->Nombre, QString());
    EXPECT_EQ(s->Size, 12);
}

TEST_F(ItemsCampo, FailuresAddNothing)
{
    Campos campos;
    EXPECT_EQ(campos.Add(QStringLiteral("1"), QString(), kOrdenCampos), nullptr);
    // The index must be a number and fit 16 bits, so 40000 overflows. The last row has twelve
    // values for eleven columns.
    const struct {
        const char* def;
        int error;
    } casos[] = {
        {"; Titulo", ErrTipos}, // an empty index does not convert
        {"x; Titulo", ErrTipos},
        {"40000", ErrDesbordamiento},
        {"1; T; izquierda", ErrTipos}, // alignment converts like the index
        {"1;2;3;4;5;6;7;8;9;10;11;12", ErrSubindice},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.def);
        EXPECT_EQ(NumeroDe([&] { campos.Add(QString::fromUtf8(k.def), QStringLiteral("k"), kOrdenCampos); }), k.error);
    }
    EXPECT_EQ(campos.Count(), 0);
    // Missing fields give nothing unless debug mode is on.
    EXPECT_EQ(campos.Item(1), nullptr);
    Ajustes().ModoDepuracion = true;
    EXPECT_EQ(NumeroDe([&] { campos.Item(1); }), ErrSubindice);
}
