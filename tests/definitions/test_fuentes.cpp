/*
 * Checks how font definitions of the form "ID; name; style; type" become entries of a font table,
 * and how that table is searched. Add parses the text and files the font under its own ID, Item
 * finds it by ID or position and falls back to F1, and setEstilo keeps the bold and italic flags
 * in step with the style.
 */
#include "Ayudas.h"
#include "definitions/Fuentes.h"

using namespace qor;
using namespace qor::prueba;

TEST(Fuentes, ParsesFontDefinitions)
{
    const struct {
        const char* def;
        const char* id;
        const char* nombre;
        int estilo;
        bool negrita, cursiva;
        eType tipo;
    } casos[] = {
        {"F1; Arial; Normal; TrueType", "F1", "Arial", Normal, false, false, TrueType},
        {"  F2 ;  Times New Roman  ; bolditalic ; type1 ", "F2", "Times New Roman", BoldItalic, true, true, Type1},
        {"F3;Arial;Bold", "F3", "Arial", Bold, true, false, TrueType},
        {"F4;Arial;italic;TrueType", "F4", "Arial", Italic, false, true, TrueType},
        {"F5; Arial; Negrita; Type1", "F5", "Arial", Normal, false, false, Type1}, // unknown style word
        {"F6", "F6", "", Normal, false, false, TrueType}, // an ID alone
        {"F7; a; b; c; d; e; f; g; h; i", "F7", "a", Normal, false, false, TrueType},
    };
    // One table takes all the rows, so each needs an ID of its own; a repeat would raise
    // ErrClaveDuplicada.
    Fuentes t;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.def);
        // Passed by reference and overwritten by Add, which is why it is set again for each row.
        QString clave = QStringLiteral("Fuente9");
        auto f = t.Add(QString::fromUtf8(k.def), clave);
        EXPECT_EQ(clave, QString::fromUtf8(k.id)); // filed under its own ID whatever key was passed
        EXPECT_EQ(f->ID, QString::fromUtf8(k.id));
        EXPECT_EQ(f->Nombre, QString::fromUtf8(k.nombre));
        EXPECT_EQ(f->Estilo(), k.estilo);
        EXPECT_EQ(f->FontBold, k.negrita);
        EXPECT_EQ(f->FontItalic, k.cursiva);
        EXPECT_EQ(f->Tipo, k.tipo);
        EXPECT_EQ(t.Item(QString::fromUtf8(k.id).toLower()), f);
    }
}

TEST(Fuentes, LookupFallsBackToF1AndDuplicatesFail)
{
    Fuentes t;
    auto f1 = t.Add(QStringLiteral("F1; Arial; Normal; TrueType"));
    auto f2 = t.Add(QStringLiteral("F2; Arial; Bold"));
    // An unknown ID and a position past the end both give F1, not an error.
    EXPECT_EQ(t.Item(QStringLiteral("F9")), f1);
    EXPECT_EQ(t.Item(7), f1);
    EXPECT_EQ(t.Item(2), f2);
    EXPECT_EQ(NumeroDe([&] { t.Add(QStringLiteral("f2; Courier New")); }), ErrClaveDuplicada);
    EXPECT_EQ(t.Count(), 2);

    Fuentes sinF1;
    // Without an F1 there is nothing to fall back to, so the failed lookup raises an error.
    sinF1.Add(QStringLiteral("F2; Arial"));
    EXPECT_EQ(NumeroDe([&] { sinF1.Item(QStringLiteral("F3")); }), ErrArgumentoInvalido);
}

TEST(Fuentes, StyleSetsBothFlags)
{
    cFont f;
    // Normal follows BoldItalic to show that flags are cleared as well as set. The unknown style 7
    // is stored as given but sets neither flag.
    const struct {
        int estilo;
        bool negrita, cursiva;
    } casos[] = {{Bold, true, false},
                 {Italic, false, true},
                 {BoldItalic, true, true},
                 {Normal, false, false},
                 {7, false, false}};
    for (const auto& k : casos) {
        f.setEstilo(k.estilo);
        EXPECT_EQ(f.Estilo(), k.estilo);
        EXPECT_EQ(f.FontBold, k.negrita);
        EXPECT_EQ(f.FontItalic, k.cursiva);
    }
    f.FontBold = true; // the flags alone leave the style as it is
    EXPECT_EQ(f.Estilo(), 7);
}
