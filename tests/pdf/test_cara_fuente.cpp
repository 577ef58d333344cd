/*
 * Checks the measuring and shaping of a font face against two independent references: Qt's font
 * metrics for widths and HarfBuzz itself for glyphs. The same strings feed both comparisons, and
 * each reference must use the same font as the face under test for the numbers to agree. The
 * remaining tests need no reference: they hold the face to rules of its own, such as Forma and
 * Medir giving one advance, glyph ranges staying inside the text, and unusable font data ending in
 * an Error.
 */
#include "CarasPrueba.h"
#include "pdf/CaraFuente.h"
#include "runtime/Error.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <gtest/gtest.h>
#include <hb.h>

using namespace qor;
using qor::pdf::CaraFuente;

namespace {

// How our canvases measure: unhinted pixels, here of 1/200 pt so that Qt's
// advances, whole 64ths of a pixel, round off no more than 0.0001 pt a glyph.
double AnchoQt(const QString& familia, const QString& texto, double puntos)
{
    QFont f(familia);
    // Size 10 makes a font of 2000 pixels, and dividing the width by 200 brings it back to points.
    // The pixel size is a whole number, so sizes should be multiples of 1/200 pt.
    f.setPixelSize(int(puntos * 200));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::ForceOutline);
    return QFontMetricsF(f).horizontalAdvance(texto) / 200;
}

// Both comparisons below go through these strings, so one added here is checked against Qt and
// against HarfBuzz.
const QString kTextos[] = {
    QStringLiteral("AVAT Yard, To: Wolf"),
    QStringLiteral("Ñandú ñoño áéíóú"),
    QStringLiteral("0123456789 1.234,56 7/8"),
    QStringLiteral("Row 111 value 7/11"), // digits kern as the string's script has it
    QStringLiteral("11.1 Row"),
    QStringLiteral("LT AW Ty Vo P. F, r."),
    QStringLiteral("Fiat: “quoted” — dash… ¿qué? ¡sí!"),
    QStringLiteral("Cafe\u0301 n\u0303"), // combining marks: shaped whole
    QStringLiteral("Ελληνικά Кириллица"),
};

TEST(CaraFuente, MideComoQtConLaMismaCara)
{
    const auto& desdeQt = prueba::LiberationSans();
    const auto desdeArchivo = CaraFuente::DesdeArchivo(prueba::ArchivoDeFuente(QStringLiteral("Liberation Sans")));
    for (const QString& t : kTextos) {
        const double qt = AnchoQt(QStringLiteral("Liberation Sans"), t, 10);
        // The tolerance covers Qt's rounding over a whole string: the longest has 33 characters,
        // which at 0.0001 pt each makes 0.0033 pt.
        EXPECT_NEAR(desdeQt->Medir(t, 10), qt, 0.005) << t.toStdString();
        // No rounding separates these two: a face taken from Qt and one read from the file must
        // measure exactly alike.
        EXPECT_DOUBLE_EQ(desdeArchivo->Medir(t, 10), desdeQt->Medir(t, 10)) << t.toStdString();
    }
    // Ligatures: the pair shows it, the string is shaped whole.
    const auto dejaVu = prueba::DejaVuSans();
    const QString ligaduras = QStringLiteral("office fluffy AVAT");
    EXPECT_NEAR(dejaVu->Medir(ligaduras, 10), AnchoQt(QStringLiteral("DejaVu Sans"), ligaduras, 10), 0.005);
    // Fewer glyphs than characters proves that ligatures were really formed; without this the
    // width check could pass on a font that has none.
    EXPECT_LT(dejaVu->Forma(ligaduras, 10).glifos.size(), size_t(ligaduras.size()));
}

// FormaEnUnidades against HarfBuzz shaping each string whole from the same
// file: the caches of characters and pairs give the same glyphs, advances and
// clusters, the first time and once they are filled. Strings that start
// common and turn to a script, glyphs past 255 among kerned pairs, and
// characters the fast path hands on.
TEST(CaraFuente, DaLoQueHarfBuzzAlFormarLaCadenaEntera)
{
    QStringList textos(std::begin(kTextos), std::end(kTextos));
    textos << QStringLiteral("12 AV Ελ") << QStringLiteral("(AV) 7 Ελληνικά AV") << QStringLiteral("ňAVňAVŊ")
           << QStringLiteral("AVAŋ ŋAV") << QStringLiteral("AV😀AV") << QStringLiteral("«V.» ¿AT?")
           << QStringLiteral("AV\u0301V") << QStringLiteral("ǅ ǈ ﬁ AV");
    for (const char* familia : {"Liberation Sans", "DejaVu Sans"}) {
        SCOPED_TRACE(familia);
        const QString ruta = prueba::ArchivoDeFuente(QString::fromLatin1(familia));
        const auto cara = CaraFuente::DesdeArchivo(ruta);
        QFile archivo(ruta);
        ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
        const QByteArray bytes = archivo.readAll();
        // The blob only points at the bytes, with no copy and no release callback, so the array
        // must stay alive and unchanged until the blob is destroyed at the end of this pass.
        hb_blob_t* blob
            = hb_blob_create(bytes.constData(), unsigned(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* caraHb = hb_face_create(blob, 0);
        hb_font_t* fuente = hb_font_create(caraHb);
        hb_buffer_t* bufer = hb_buffer_create();
        std::vector<pdf::GlifoUnidades> glifos;
        // The face outlives both rounds, so the second one meets the caches that the first has
        // filled.
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            for (const QString& t : textos) {
                SCOPED_TRACE(t.toStdString());
                hb_buffer_clear_contents(bufer);
                hb_buffer_add_utf16(bufer, reinterpret_cast<const uint16_t*>(t.utf16()), int(t.size()), 0,
                                    int(t.size()));
                // Clearing the buffer also drops its direction, script and language, so they are
                // worked out again for each string, after its text is in.
                hb_buffer_guess_segment_properties(bufer);
                // The font is given no scale, so HarfBuzz keeps to font units and its positions
                // compare as whole numbers, without tolerance.
                hb_shape(fuente, bufer, nullptr, 0);
                unsigned n = 0;
                const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(bufer, &n);
                const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(bufer, nullptr);
                int64_t total = 0;
                for (unsigned i = 0; i < n; ++i)
                    total += pos[i].x_advance;
                EXPECT_EQ(cara->FormaEnUnidades(t, glifos), total);
                // The loop below indexes both lists with the same counter, so a different length
                // has to stop the test here.
                ASSERT_EQ(glifos.size(), size_t(n));
                for (unsigned i = 0; i < n; ++i) {
                    // After shaping, HarfBuzz's codepoint field holds the glyph index, no longer
                    // the character.
                    EXPECT_EQ(glifos[i].id, info[i].codepoint) << i;
                    EXPECT_EQ(glifos[i].avance, pos[i].x_advance) << i;
                    EXPECT_EQ(glifos[i].dx, pos[i].x_offset) << i;
                    EXPECT_EQ(glifos[i].dy, pos[i].y_offset) << i;
                    // Clusters count UTF-16 units: in AV😀AV the emoji takes units 2 and 3, so the
                    // A after it starts at 4.
                    EXPECT_EQ(glifos[i].inicio, int32_t(info[i].cluster)) << i;
                }
            }
        }
        hb_buffer_destroy(bufer);
        hb_font_destroy(fuente);
        hb_face_destroy(caraHb);
        hb_blob_destroy(blob);
    }
}

TEST(CaraFuente, AplicaElInterletraje)
{
    const auto& cara = prueba::LiberationSans();
    // Kerned pairs are narrower together than apart, and scale with the size.
    EXPECT_LT(cara->Medir(QStringLiteral("AV"), 10),
              cara->Medir(QStringLiteral("A"), 10) + cara->Medir(QStringLiteral("V"), 10) - 0.3);
    EXPECT_NEAR(cara->Medir(QStringLiteral("AVAT Yard"), 20), 2 * cara->Medir(QStringLiteral("AVAT Yard"), 10), 1e-9);
    // The kerning goes into the advance of the pair's first glyph: the second starts exactly where
    // that advance ends, and the advance is smaller than that of an A alone.
    const auto forma = cara->Forma(QStringLiteral("AVAT"), 10);
    ASSERT_EQ(forma.glifos.size(), 4u);
    EXPECT_NEAR(forma.glifos[1].x, forma.glifos[0].avance, 1e-9);
    EXPECT_LT(forma.glifos[0].avance, cara->Medir(QStringLiteral("A"), 10));
    EXPECT_DOUBLE_EQ(forma.avance, cara->Medir(QStringLiteral("AVAT"), 10));
}

TEST(CaraFuente, CualquierUnicodeSeMideSinFallar)
{
    const auto& cara = prueba::LiberationSans();
    const QString raros[] = {
        QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00), // lone surrogates
        QStringLiteral("שלום עולם"), // RTL
        QStringLiteral("مرحبا بالعالم"), // joined RTL
        QStringLiteral("emoji 😀👍🏽 👨‍👩‍👧"), // missing, ZWJ sequences
        QStringLiteral("tab\tnl\ncr\r nul") + QChar(0) + QChar(0x7F),
        QStringLiteral("\u200B\u200D\u00AD\uFEFF\u202E"),
        QStringLiteral("\u0301\u0301 a\u0301\u0302\u0303"), // marks without a base
        QString(5000, QChar(u'W')),
    };
    // Nothing is said about how these look. The advance must be finite, not negative and equal to
    // Medir's, and each glyph must exist in the face.
    for (const QString& t : raros) {
        const auto forma = cara->Forma(t, 12);
        EXPECT_TRUE(std::isfinite(forma.avance)) << t.toStdString();
        EXPECT_GE(forma.avance, 0) << t.toStdString();
        EXPECT_DOUBLE_EQ(forma.avance, cara->Medir(t, 12)) << t.toStdString();
        for (const auto& g : forma.glifos) {
            EXPECT_LT(g.id, cara->NumeroGlifos());
            // inicio and largo mark the stretch of text a glyph stands for; it has to lie within
            // the string so that it can be used to cut it.
            EXPECT_GE(g.inicio, 0);
            EXPECT_LE(g.inicio + g.largo, t.size());
        }
    }
}

TEST(CaraFuente, DatosQueNoSonUnaFuenteSonUnError)
{
    // A table source is a function from tag to bytes. One answers every tag with nothing, the
    // other with the same 64 bytes whatever is asked.
    const auto vacia = [](uint32_t) { return QByteArray(); };
    const auto basura = [](uint32_t) { return QByteArray(64, '\x7f'); };
    for (const CaraFuente::Tablas& t : {CaraFuente::Tablas(vacia), CaraFuente::Tablas(basura)}) {
        try {
            CaraFuente::DesdeTablas(t);
            ADD_FAILURE() << "a face without tables was accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), ErrArgumentoInvalido);
        }
    }
    try {
        // A file that cannot be read has a number of its own, apart from the one for data that is
        // no font. Another type of exception would pass the catch and fail the test.
        CaraFuente::DesdeArchivo(QStringLiteral("/no/existe.ttf"));
        ADD_FAILURE() << "a missing file was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), ErrArchivo);
    }
}

} // namespace
