/*
 * Drives the picture and printer canvases through their shared interface and checks what comes
 * out: ink found by scanning pixels for pictures, and text, boxes and page sizes read back with
 * poppler tools for PDF files. The helpers at the top do that reading, so a test draws, ends the
 * job where there is one, and then compares numbers worked out from twips, pixels or points.
 * Lengths start out in twips, 1440 to the inch. Failure tests share a helper that expects a
 * numbered error, then look at the folder to see that old files kept their content and no partial
 * file appeared.
 */
#include "AplicacionQt.h"
#include "ArchivosPrueba.h"
#include "LecturaPdf.h"
#include "hostlib/ServicioCarpetas.h"
#include "render/Impresoras.h"
#include "render/LienzoImagen.h"
#include "render/LienzoImpresora.h"
#include "runtime/Error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <sys/mount.h>
#include <sys/resource.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace qor;

namespace {

// The variable exists to make the registration run during static initialisation, before main.
// GoogleTest takes ownership of the environment and deletes it, so nothing here may do so.
const auto* const gQt = ::testing::AddGlobalTestEnvironment(new prueba::AplicacionQt);

constexpr double kPi = std::numbers::pi;

// ---- pixels -------------------------------------------------------------------

bool Tinta(QRgb c)
{
    // qGray weighs red, green and blue 11, 16 and 5 out of 32, so pure red gives 87, green 127 and
    // blue 39. All three count as ink under this threshold, and white at 255 does not.
    return qGray(c) < 160;
}

// The box around the inked pixels of a zone (null when there are none).
QRect CajaTinta(const QImage& img, QRect zona = {})
{
    // A null rectangle, which is also the default argument, stands for the whole image.
    if (zona.isNull())
        zona = img.rect();
    // Clipping keeps pixel() within the image. A zone wholly outside becomes an empty rectangle,
    // the loops do not run and the result is null.
    zona &= img.rect();
    // Uniting a null rectangle with another gives the other one, so the first inked pixel starts
    // the box and later ones stretch it.
    QRect caja;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x)
            if (Tinta(img.pixel(x, y)))
                caja |= QRect(x, y, 1, 1);
    return caja;
}

int PixelesConTinta(const QImage& img, QRect zona = {})
{
    if (zona.isNull())
        zona = img.rect();
    zona &= img.rect();
    // Each comparison adds 0 or 1 through the conversion from bool.
    int n = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x)
            n += Tinta(img.pixel(x, y));
    return n;
}

// ---- PDF tools -------------------------------------------------------------------

using prueba::Ejecutar;

// scripts/install-deps installs poppler-utils; without it these tests fail, not skip.
#define REQUIERE_POPPLER()                                                                                             \
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()                                 \
                 || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())                               \
        << "pdftotext/pdfinfo are missing (package poppler-utils)"

// Returns the value after "key:" in pdfinfo's output, or an empty string when no line has that
// key. The key goes into the pattern unescaped, so it must be free of regular expression
// characters.
QString Info(const QString& pdf, const QString& clave)
{
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(clave), QRegularExpression::MultilineOption);
    return re.match(Ejecutar(QStringLiteral("pdfinfo"), {pdf})).captured(1).trimmed();
}

// Pages count from 1. Giving the same number as first and last page limits the output to that
// page, and the final "-" sends the text to standard output.
QString TextoDePagina(const QString& pdf, int pagina)
{
    const QString n = QString::number(pagina);
    return Ejecutar(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
}

// The box of a word on page 1, in points from the top-left corner.
QRectF CajaDePalabra(const QString& pdf, const QString& palabra)
{
    // The -bbox option writes one word element per word with its corner coordinates, which the
    // pattern below picks apart.
    const QString html = Ejecutar(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                   QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    // The word is escaped because it is matched literally. It must be a single word, since text
    // with a space is split over several elements, and the first occurrence on the page wins.
    const QRegularExpression re(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                               "yMax=\"([\\d.]+)\">%1</word>")
                                    .arg(QRegularExpression::escape(palabra)));
    const auto m = re.match(html);
    // The null rectangle tells the caller that the word was not found, so callers check isNull()
    // before using the numbers.
    if (!m.hasMatch())
        return {};
    return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                  QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
}

// Hidden files are listed too, so a leftover temporary file with a leading dot would also show up
// in the comparisons. Sorting by name makes the list comparable as a whole.
QStringList Archivos(const QString& carpeta)
{
    return QDir(carpeta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// An unreadable file and an empty one both give an empty array, so callers compare with the
// content they expect.
QByteArray Leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs f and expects an Error with this number whose description contains the given text. The
// default empty text is contained in every string, so leaving it out checks the number alone.
// Exceptions of another type pass through to GoogleTest, which reports them as a failure.
void EsperarError(int numero, const std::function<void()>& f, const QString& enDescripcion = {})
{
    try {
        f();
        // Reached only when f returned normally. The failure is recorded without leaving the test.
        ADD_FAILURE() << "no error " << numero;
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), numero) << e.what();
        EXPECT_TRUE(e.Description().contains(enDescripcion)) << e.what();
    }
}

} // namespace

// ---- coordinate system -------------------------------------------------------------

TEST(LienzoEscala, EveryModeNamesTheSamePlaceInItsUnits)
{
    // 960 x 480 pixels at 96 dpi: 10 x 5 inches.
    struct Caso {
        int32_t modo;
        // The expected scale size, and how many units of this mode make one inch.
        double ancho, alto, unaPulgada;
    };
    for (const Caso c :
         {Caso {vbTwips, 14400, 7200, 1440}, Caso {vbPoints, 720, 360, 72}, Caso {vbPixels, 960, 480, 96}}) {
        SCOPED_TRACE(c.modo);
        LienzoImagen l(960, 480);
        // Set while the scale is still the default twips: one inch across and half an inch down.
        // After the change of mode the same place must read 72 and 36 in points, or 96 and 48 in
        // pixels.
        l.setCurrentX(1440);
        l.setCurrentY(720);
        l.setScaleMode(c.modo);
        EXPECT_EQ(l.ScaleMode(), c.modo);
        EXPECT_DOUBLE_EQ(l.ScaleWidth(), c.ancho);
        EXPECT_DOUBLE_EQ(l.ScaleHeight(), c.alto);
        // The position stays where it was on the picture.
        EXPECT_DOUBLE_EQ(l.CurrentX(), c.unaPulgada);
        EXPECT_DOUBLE_EQ(l.CurrentY(), c.unaPulgada / 2);
    }
}

TEST(LienzoEscala, UserScaleSpansTheDrawableArea)
{
    LienzoImagen l(960, 480);
    l.setCurrentX(7200); // the middle
    // The position was half-way across, so in the new scale it reads 100 + 0.5 * 1000 = 600.
    l.Scale(100, 200, 1100, 700);
    EXPECT_EQ(l.ScaleMode(), vbUser);
    EXPECT_DOUBLE_EQ(l.ScaleWidth(), 1000);
    EXPECT_DOUBLE_EQ(l.ScaleHeight(), 500);
    EXPECT_DOUBLE_EQ(l.CurrentX(), 600);
    l.setCurrentY(700);
    l.setScaleMode(vbPixels);
    EXPECT_DOUBLE_EQ(l.CurrentY(), 480); // (x2, y2) is the bottom-right corner

    // Mode 0 set by hand keeps the scale in effect; a named mode drops it.
    l.Scale(0, 0, 10, 10);
    // The scale is still 10 units wide afterwards, whereas going to twips brings back 960 * 15 =
    // 14400.
    l.setScaleMode(vbUser);
    EXPECT_DOUBLE_EQ(l.ScaleWidth(), 10);
    l.setScaleMode(vbTwips);
    EXPECT_DOUBLE_EQ(l.ScaleWidth(), 14400);

    // A scale growing upwards.
    l.Scale(0, 100, 100, 0);
    EXPECT_DOUBLE_EQ(l.ScaleHeight(), -100);
    // With the top at 100 and the bottom at 0, y = 25 lies three quarters of the way down, and
    // 0.75 * 480 = 360 pixels.
    l.setCurrentY(25);
    l.setScaleMode(vbPixels);
    EXPECT_DOUBLE_EQ(l.CurrentY(), 360);
}

TEST(LienzoEscala, InvalidSettingsRaiseError5)
{
    LienzoImagen l(10, 10);
    // A scale with no width, and below it one with no height, is refused because positions could
    // not be mapped through it.
    EsperarError(ErrArgumentoInvalido, [&] { l.Scale(0, 0, 0, 10); });
    EsperarError(ErrArgumentoInvalido, [&] { l.Scale(0, 5, 10, 5); });
    EsperarError(ErrArgumentoInvalido, [&] { l.setScaleMode(4); });
    EsperarError(ErrArgumentoInvalido, [&] { l.setDrawStyle(7); });
    // vbUser is refused here although the canvas's own scale can be in that mode: the container's
    // unit must be a named one.
    EsperarError(ErrArgumentoInvalido, [&] { l.setContainerScaleMode(vbUser); });
    // The refused calls must leave the earlier settings in force.
    EXPECT_EQ(l.ScaleMode(), vbTwips);
    EXPECT_EQ(l.DrawStyle(), vbSolid);
    // Unlike the values above, a width of 0 raises nothing and is brought up to 1.
    l.setDrawWidth(0);
    EXPECT_EQ(l.DrawWidth(), 1);
}

// ---- text -------------------------------------------------------------------------

TEST(LienzoTexto, PrintEndsAtTheLeftEdgeOneLineLower)
{
    LienzoImagen l(800, 600);
    l.setFontSize(12);
    // A 12 point font is 240 twips high, so one line has to fall somewhere around that. The bounds
    // catch a height given in pixels or points.
    const double linea = l.TextHeight(QStringLiteral("X"));
    ASSERT_GT(linea, 200);
    ASSERT_LT(linea, 400);

    l.setCurrentX(2000);
    l.setCurrentY(1000);
    l.Print(QStringLiteral("uno"));
    EXPECT_DOUBLE_EQ(l.CurrentX(), 0);
    EXPECT_NEAR(l.CurrentY(), 1000 + linea, 1e-9);

    // A line break continues at the left edge; "\r\n" is one break.
    l.setCurrentX(2000);
    // Three lines follow the one already printed, which makes four line heights below 1000.
    // Counting "\r\n" as two breaks would give five.
    l.Print(QStringLiteral("dos\ntres\r\ncuatro"));
    EXPECT_NEAR(l.CurrentY(), 1000 + 4 * linea, 1e-9);
    // Printing an empty string still moves down one line.
    l.Print(QString());
    EXPECT_NEAR(l.CurrentY(), 1000 + 5 * linea, 1e-9);

    // The left edge is the scale's.
    l.Scale(500, 0, 1300, 600);
    l.setCurrentX(900);
    l.Print(QStringLiteral("cinco"));
    EXPECT_DOUBLE_EQ(l.CurrentX(), 500);
}

TEST(LienzoTexto, SeveralLinesMeasureByTheWidestAndAllOfThem)
{
    LienzoImagen l(10, 10);
    const QString corta = QStringLiteral("ab"), larga = QStringLiteral("abcdefgh");
    // The height of one line, against which the three-line text below is measured.
    const double ancho = l.TextWidth(larga), alto = l.TextHeight(corta);
    EXPECT_GT(ancho, l.TextWidth(corta));
    EXPECT_DOUBLE_EQ(l.TextWidth(corta + u'\n' + larga + QStringLiteral("\r\n") + corta), ancho);
    EXPECT_DOUBLE_EQ(l.TextHeight(corta + u'\n' + larga + QStringLiteral("\r\n") + corta), 3 * alto);
    // Empty text has no width but keeps the height of one line, in step with Print, which moves
    // down a line for it.
    EXPECT_DOUBLE_EQ(l.TextWidth(QString()), 0);
    EXPECT_DOUBLE_EQ(l.TextHeight(QString()), alto);
    // Bold is wider; the measurement follows the font in effect.
    l.setFontBold(true);
    EXPECT_GT(l.TextWidth(larga), ancho);
    l.setFontBold(false);
    EXPECT_DOUBLE_EQ(l.TextWidth(larga), ancho);
}

TEST(LienzoTexto, FontSizeReadBackIsTheSizeInEffect)
{
    struct Caso {
        // The size asked for and the size that FontSize() must give back, in points.
        double pedido, efectivo;
    };
    LienzoImagen l(10, 10);
    // Sizes are held in steps of 0.05 points, which is one twip. For example 10.03 points is 200.6
    // twips, rounded to 201 and read back as 10.05, and 3.7 * 0.37 = 1.369 is 27.38 twips, giving
    // 1.35. Zero and negative sizes end at the smallest step.
    for (const Caso c : {Caso {10, 10}, Caso {8.25, 8.25}, Caso {10.03, 10.05}, Caso {3.7 * 0.37, 1.35}, Caso {0, 0.05},
                         Caso {-4, 0.05}}) {
        l.setFontSize(c.pedido);
        EXPECT_DOUBLE_EQ(l.FontSize(), c.efectivo) << c.pedido;
    }
}

TEST(LienzoTexto, WidthIsProportionalToTheSize)
{
    // Hinted advances would snap to whole pixels and break the proportion.
    LienzoImagen l(10, 10);
    const QString t = QStringLiteral("Total del informe: 1.234.567,89");
    l.setFontSize(10);
    // Width per point at size 10. Dividing each later width by its size and by this base must give
    // 1 to within 0.3 %.
    const double base = l.TextWidth(t) / 10;
    for (double puntos : {5.0, 7.0, 13.5, 36.0}) {
        l.setFontSize(puntos);
        EXPECT_NEAR(l.TextWidth(t) / puntos / base, 1.0, 0.003) << puntos;
    }
}

TEST(LienzoTexto, PictureAndPrinterMeasureAlike)
{
    prueba::Carpeta d;
    LienzoImagen pantalla(100, 100);
    LienzoImpresora papel(LienzoImpresora::SalidaPdf::Archivo, d.Archivo(QStringLiteral("m.pdf")));
    // 1440 / 1.2 is 1200 dots per inch on the printer canvas, against 96 on the picture, so the
    // two measure on very different grids.
    ASSERT_NEAR(papel.TwipsPerPixelY(), 1.2, 1e-9);
    const QString texto = QStringLiteral("Informe de ventas por región — Total 1.234.567,89");
    for (const char* nombre : {"Arial", "Times New Roman", "Courier New"})
        for (bool negrita : {false, true})
            for (double puntos : {7.0, 10.0, 14.5}) {
                SCOPED_TRACE(::testing::Message() << nombre << " " << negrita << " " << puntos);
                // Both canvases get the same font through the base class before either is
                // measured.
                for (Lienzo* l : {static_cast<Lienzo*>(&pantalla), static_cast<Lienzo*>(&papel)}) {
                    l->setFontName(QString::fromLatin1(nombre));
                    l->setFontBold(negrita);
                    l->setFontSize(puntos);
                }
                // The size in points times 20 is the em in twips. At 10 points that is 200, so the
                // bounds below allow between 70 and 130 twips a character on average.
                const double w = papel.TextWidth(texto);
                EXPECT_NEAR(pantalla.TextWidth(texto) / w, 1.0, 0.01);
                EXPECT_NEAR(pantalla.TextHeight(texto) / papel.TextHeight(texto), 1.0, 0.01);
                // Sanity: about half an em a character.
                EXPECT_GT(w, texto.size() * puntos * 20 * 0.35);
                EXPECT_LT(w, texto.size() * puntos * 20 * 0.65);
            }
}

TEST(LienzoTexto, ZoomedPictureMeasuresAsThePrinter)
{
    // As the preview does: the picture is the page at a zoom, its scale is the
    // printer page, and font sizes are multiplied by the fitting factor.
    prueba::Carpeta d;
    LienzoImpresora papel(LienzoImpresora::SalidaPdf::Archivo, d.Archivo(QStringLiteral("m.pdf")));
    papel.setFontSize(10);
    const QString texto = QStringLiteral("Subtotal de la sección Clientes: 98.765,43");
    const double esperado = papel.TextWidth(texto), esperadoAlto = papel.TextHeight(texto);
    // The page size in whole twips serves both as the size to be zoomed and as the picture's user
    // scale.
    const double W = std::round(papel.Width()), H = std::round(papel.Height());
    for (double zoom : {0.25, 0.37, 0.5, 0.75, 1.0, 1.5, 2.0}) {
        SCOPED_TRACE(zoom);
        // Twips become pixels at 15 to the pixel. For a page 11900 twips wide at zoom 0.25 this
        // gives 198.33, rounded to 198 pixels.
        LienzoImagen vista(int(std::lround(W * zoom / 15)), int(std::lround(H * zoom / 15)));
        // Read before Scale() is called, while ScaleWidth() is still in twips; afterwards it would
        // return W and the factor would be 1. With 198 pixels it is 2970 / 11900, slightly under
        // the zoom because it follows the rounded picture.
        const double factor = vista.ScaleWidth() / W;
        vista.Scale(0, 0, W, H);
        vista.setFontSize(papel.FontSize() * factor);
        // The smaller font is measured in the enlarged units of the user scale, so the two factors
        // cancel and the width should match the printer's.
        EXPECT_NEAR(vista.TextWidth(texto) / esperado, 1.0, 0.01);
        EXPECT_NEAR(vista.TextHeight(texto) / esperadoAlto, 1.0, 0.01);
    }
}

// ---- pixels on a picture -------------------------------------------------------------

// 15 twips a pixel at 96 dpi.
constexpr double px = 15;

TEST(LienzoImagenPixeles, LineIsDrawnInTheForeColourAndMovesThePosition)
{
    LienzoImagen l(400, 300);
    l.setForeColor(0x0000FF); // red, as 0x00BBGGRR
    l.Line(50 * px, 100 * px, 350 * px, 100 * px);
    EXPECT_DOUBLE_EQ(l.CurrentX(), 350 * px);
    EXPECT_DOUBLE_EQ(l.CurrentY(), 100 * px);
    const QImage& img = l.Imagen();
    // The middle of the line has the exact colour, three pixels above and below stay white, and so
    // do points ten pixels beyond either end.
    EXPECT_EQ(img.pixel(200, 100), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(200, 103), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(200, 97), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(40, 100), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(360, 100), qRgb(255, 255, 255));
}

TEST(LienzoImagenPixeles, DrawWidthIsInDevicePixelsWhateverTheScale)
{
    for (bool escalado : {false, true}) {
        SCOPED_TRACE(escalado);
        LienzoImagen l(400, 300);
        if (escalado)
            l.Scale(0, 0, 40, 30); // 10 pixels a unit
        // The length of one device pixel in the scale in effect: 15 twips, or 0.1 when 400 pixels
        // span 40 units. The same numbers therefore draw the same lines in both rounds.
        const double u = escalado ? 0.1 : px;
        l.Line(20 * u, 100 * u, 380 * u, 100 * u);
        l.setDrawWidth(5);
        l.Line(20 * u, 200 * u, 380 * u, 200 * u);
        const QImage& img = l.Imagen();
        // Each zone holds one of the two lines and lies inside its ends, so the height of the ink
        // is the thickness of the line.
        EXPECT_EQ(CajaTinta(img, QRect(100, 50, 200, 100)).height(), 1);
        EXPECT_EQ(CajaTinta(img, QRect(100, 150, 200, 100)).height(), 5);
    }
}

TEST(LienzoImagenPixeles, DrawStyleSetsThePattern)
{
    struct Caso {
        int32_t estilo;
        // A range and not an exact share, since the check is about which pattern is drawn and not
        // about the exact length of each dash.
        double minimo, maximo; // share of the line's length inked
    };
    for (const Caso c :
         {Caso {vbSolid, 0.98, 1}, Caso {vbDash, 0.6, 0.9}, Caso {vbDot, 0.35, 0.65}, Caso {vbDashDot, 0.4, 0.65},
          Caso {vbDashDotDot, 0.45, 0.75}, Caso {vbInvisible, 0, 0}, Caso {vbInsideSolid, 0.98, 1}}) {
        SCOPED_TRACE(c.estilo);
        LienzoImagen l(400, 100);
        l.setDrawStyle(c.estilo);
        l.Line(50 * px, 50 * px, 350 * px, 50 * px);
        const QImage& img = l.Imagen();
        // Counts columns that have ink anywhere in a strip seven pixels high, rows 47 to 53,
        // around the line. Over 300 columns, 180 to 270 inked ones pass as dashed.
        int columnas = 0;
        for (int x = 50; x < 350; ++x)
            columnas += PixelesConTinta(img, QRect(x, 47, 1, 7)) > 0;
        EXPECT_GE(columnas / 300.0, c.minimo);
        EXPECT_LE(columnas / 300.0, c.maximo);
        // The position moves to the end even with vbInvisible, which draws nothing.
        EXPECT_DOUBLE_EQ(l.CurrentX(), 350 * px);
    }
}

TEST(LienzoImagenPixeles, TextLandsInsideItsMeasuredBox)
{
    LienzoImagen l(600, 200);
    l.setFontName(QStringLiteral("Arial"));
    l.setFontSize(24);
    const QString texto = QStringLiteral("Hgjy Álbum");
    // Measurements come in twips and the ink is counted in pixels, hence the division.
    const double ancho = l.TextWidth(texto) / px, alto = l.TextHeight(texto) / px;
    l.setCurrentX(100 * px);
    l.setCurrentY(50 * px);
    l.Print(texto);
    const QRect tinta = CajaTinta(l.Imagen());
    ASSERT_FALSE(tinta.isNull());
    // One pixel of slack on each side allows for smoothed edges that spill over the measured box.
    EXPECT_GE(tinta.left(), 100 - 1);
    EXPECT_GE(tinta.top(), 50 - 1);
    EXPECT_LE(tinta.right(), 100 + ancho + 1);
    EXPECT_LE(tinta.bottom(), 50 + alto + 1);
    // The ink fills the box's width and reaches below the first half (descenders).
    EXPECT_GT(tinta.width(), 0.9 * ancho);
    EXPECT_GT(tinta.bottom(), 50 + alto / 2);
}

TEST(LienzoImagenPixeles, ArcGoesCounterClockwiseFromStartToEnd)
{
    // Centre (200, 200), radius 100 pixels; each arc darkens one quarter only.
    struct Caso {
        double inicio, fin;
        int signoX, signoY; // the quarter, y downwards
    };
    // Angles are in radians, counter-clockwise from the right. The first case ends at 0, below its
    // start, so the arc has to run on through a full turn. The last has negative angles and must
    // land in the same quarter as pi to 3 pi / 2: the size of the angle counts, not its value
    // modulo a turn.
    for (const Caso c : {Caso {3 * kPi / 2, 0, 1, 1}, Caso {0, kPi / 2, 1, -1}, Caso {kPi / 2, kPi, -1, -1},
                         Caso {kPi, 3 * kPi / 2, -1, 1}, Caso {-kPi, -3 * kPi / 2, -1, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.inicio << " -> " << c.fin);
        LienzoImagen l(400, 400);
        l.Circle(200 * px, 200 * px, 100 * px, c.inicio, c.fin);
        // Circle leaves the position at the centre, not at the end of the arc.
        EXPECT_DOUBLE_EQ(l.CurrentX(), 200 * px);
        const QImage& img = l.Imagen();
        const QRect tinta = CajaTinta(img);
        ASSERT_FALSE(tinta.isNull());
        // A quarter covers pixels 200 to 300 or 100 to 200. The box adds one pixel on each side,
        // 199 to 301 or 99 to 201, so ink from any other quarter falls outside it.
        const QRect cuarto = QRect(c.signoX > 0 ? 199 : 99, c.signoY > 0 ? 199 : 99, 103, 103);
        EXPECT_TRUE(cuarto.contains(tinta))
            << tinta.x() << "," << tinta.y() << " " << tinta.width() << "x" << tinta.height();
        EXPECT_GT(tinta.width(), 95);
        EXPECT_GT(tinta.height(), 95);
        // The middle of the quarter is on the arc.
        const QPoint medio(200 + c.signoX * 71, 200 + c.signoY * 71);
        EXPECT_GT(PixelesConTinta(img, QRect(medio - QPoint(2, 2), QSize(5, 5))), 0);
    }
    // The same start and end: the whole circle.
    LienzoImagen l(400, 400);
    l.Circle(200 * px, 200 * px, 100 * px, 1, 1);
    // From pixel 100 to pixel 300, both included, makes 201.
    EXPECT_EQ(CajaTinta(l.Imagen()).width(), 201);
}

TEST(LienzoImagenPixeles, PaintPictureStretchesIntoTheRectangle)
{
    QImage cuadros(2, 2, QImage::Format_RGB32);
    cuadros.setPixel(0, 0, qRgb(255, 0, 0));
    cuadros.setPixel(1, 0, qRgb(0, 255, 0));
    cuadros.setPixel(0, 1, qRgb(0, 0, 255));
    cuadros.setPixel(1, 1, qRgb(0, 0, 0));
    LienzoImagen l(400, 300);
    // Each of the four source pixels grows to 100 x 50, and the points checked below are the
    // centres of those cells.
    l.PaintPicture(cuadros, 100 * px, 100 * px, 200 * px, 100 * px);
    // A null image must leave the canvas untouched. If it painted the whole rectangle, the colours
    // checked next would be gone.
    l.PaintPicture(QImage(), 0, 0, 400 * px, 300 * px); // nothing
    const QImage& img = l.Imagen();
    EXPECT_EQ(img.pixel(150, 125), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(250, 125), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(150, 175), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(250, 175), qRgb(0, 0, 0));
    // All four colours are dark enough to count as ink, so the box is the whole target rectangle.
    EXPECT_EQ(CajaTinta(img), QRect(100, 100, 200, 100));
    // Enlarged pixels keep sharp edges.
    EXPECT_EQ(img.pixel(199, 125), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(200, 125), qRgb(0, 255, 0));
    // A negative width mirrors it into the rectangle to the left.
    LienzoImagen m(400, 300);
    // The rectangle runs from x = 300 back to 100. The source's left column is at 300, so red
    // appears on the right and green on the left.
    m.PaintPicture(cuadros, 300 * px, 100 * px, -200 * px, 100 * px);
    EXPECT_EQ(m.Imagen().pixel(150, 125), qRgb(0, 255, 0));
    EXPECT_EQ(m.Imagen().pixel(250, 125), qRgb(255, 0, 0));

    // A reduced picture is smoothed: a fine checkerboard turns grey, not into
    // a pattern of surviving black and white pixels.
    QImage tablero(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            tablero.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    LienzoImagen r(200, 200);
    // Each target pixel stands for 4 x 4 source pixels, eight black and eight white, whose mean is
    // about 128.
    r.PaintPicture(tablero, 0, 0, 100 * px, 100 * px);
    int grises = 0;
    // A border of ten pixels is left out so that edge effects do not count. Of the 6400 pixels
    // sampled, more than 5760 must be within 40 of mid-grey.
    for (int y = 10; y < 90; ++y)
        for (int x = 10; x < 90; ++x)
            grises += std::abs(qGray(r.Imagen().pixel(x, y)) - 128) < 40;
    EXPECT_GT(grises, 80 * 80 * 9 / 10);
}

TEST(LienzoImagenPixeles, RotatedTextGoesUpFromItsAnchorAndLeavesTheStateAlone)
{
    LienzoImagen l(600, 300);
    l.setFontSize(16);
    const QString texto = QStringLiteral("HHHHHH");
    const double ancho = l.TextWidth(texto) / px, alto = l.TextHeight(texto) / px;
    // Odd values that no drawing here would produce, so a position changed by PrintRotado would be
    // noticed.
    l.setCurrentX(1234);
    l.setCurrentY(567);
    l.PrintRotado(texto, 100 * px, 250 * px, 900);
    EXPECT_DOUBLE_EQ(l.CurrentX(), 1234);
    EXPECT_DOUBLE_EQ(l.CurrentY(), 567);
    EXPECT_DOUBLE_EQ(l.FontSize(), 16);

    // The left half of the picture. The upright text printed later starts at x = 350, and its zone
    // begins at 300, so the two never mix.
    const QRect girado = CajaTinta(l.Imagen(), QRect(0, 0, 300, 300));
    ASSERT_FALSE(girado.isNull());
    // After the quarter turn the line height extends to the right from x = 100, and the text width
    // extends upwards from y = 250.
    EXPECT_GE(girado.left(), 100 - 1);
    EXPECT_LE(girado.right(), 100 + alto + 1);
    EXPECT_LE(girado.bottom(), 250 + 1);
    EXPECT_GE(girado.top(), 250 - ancho - 1);
    EXPECT_GT(girado.height(), 0.9 * ancho);

    l.setCurrentX(350 * px);
    l.setCurrentY(100 * px);
    // Printing normally afterwards shows that the rotation did not stay in force: the ink must
    // again be wide and lower than one line.
    l.Print(texto);
    const QRect recto = CajaTinta(l.Imagen(), QRect(300, 0, 300, 300));
    ASSERT_FALSE(recto.isNull());
    EXPECT_GT(recto.width(), 0.9 * ancho);
    EXPECT_LT(recto.height(), alto);
    EXPECT_GE(recto.top(), 100 - 1);
}

TEST(LienzoImagen, SizeInContainerUnitsResizeKeepsWhatFitsAndClsClears)
{
    // At 120 dots per inch a pixel is 1440 / 120 = 12 twips, so 200 pixels are 2400 twips wide.
    LienzoImagen l(200, 100, 120);
    EXPECT_DOUBLE_EQ(l.TwipsPerPixelY(), 12);
    EXPECT_EQ(l.ContainerScaleMode(), vbTwips);
    EXPECT_DOUBLE_EQ(l.Width(), 2400);
    l.setContainerScaleMode(vbPixels);
    EXPECT_DOUBLE_EQ(l.Height(), 100);
    EXPECT_FALSE(l.EsImpresora());
    EXPECT_EQ(l.Copies(), 1);

    l.setScaleMode(vbPixels);
    // Drawn before the resizing so that there is something to keep. Its ink covers columns 10 to
    // 190, which is 181 pixels.
    l.Line(10, 50, 190, 50);
    // Width and Height use the container's unit, pixels here and twips two lines on, where 1800 /
    // 12 gives 150. The canvas's own scale stays in pixels throughout.
    l.setWidth(300);
    l.setContainerScaleMode(vbTwips);
    l.setHeight(1200 * 1.5); // 150 pixels
    EXPECT_EQ(l.Imagen().size(), QSize(300, 150));
    EXPECT_DOUBLE_EQ(l.ScaleWidth(), 300);
    EXPECT_EQ(CajaTinta(l.Imagen()), QRect(10, 50, 181, 1));

    // The page calls of a printer can also be made on a picture, where they raise no error.
    l.NewPage();
    l.EndDoc();
    l.Cls();
    EXPECT_DOUBLE_EQ(l.CurrentX(), 0);
    EXPECT_DOUBLE_EQ(l.CurrentY(), 0);
    EXPECT_TRUE(CajaTinta(l.Imagen()).isNull());
    EXPECT_EQ(l.Imagen().pixel(5, 5), qRgb(255, 255, 255));

    // A size over the budget (a wrong unit, a paper of metres) is refused and
    // leaves the picture as it was.
    l.setContainerScaleMode(vbPixels);
    // Accepted, because 30000 x 150 is 4.5 million pixels. The height then asks for 900 million,
    // and that is the call that must fail.
    l.setWidth(30000);
    EsperarError(ErrMemoria, [&] { l.setHeight(30000); });
    EXPECT_EQ(l.Imagen().height(), 150);
    EsperarError(ErrMemoria, [] { LienzoImagen enorme(100000, 100000); });
}

// ---- printer in PDF mode -----------------------------------------------------------------

TEST(LienzoImpresoraPdf, PagesCarryTheirTextAndTwipZeroIsThePaperCorner)
{
    // The macro expands to an ASSERT, which returns from the enclosing function on failure. It
    // therefore has to stand in the test body itself, ahead of the code that needs the tools.
    REQUIERE_POPPLER();
    prueba::Carpeta d;
    const QString pdf = d.Archivo(QStringLiteral("informe.pdf"));
    LienzoImpresora l(LienzoImpresora::SalidaPdf::Archivo, pdf);
    EXPECT_TRUE(l.EsImpresora());
    EXPECT_TRUE(l.DeviceName().isEmpty());
    // Qt's A4 is 595 x 842 points.
    EXPECT_DOUBLE_EQ(l.Width(), 595 * 20);
    EXPECT_DOUBLE_EQ(l.Height(), 842 * 20);
    EXPECT_DOUBLE_EQ(l.ScaleWidth(), l.Width());

    const QStringList paginas = {QStringLiteral("Primera"), QStringLiteral("Segunda"), QStringLiteral("Tercera")};
    l.setFontSize(12);
    const double ancho = l.TextWidth(paginas[0]);
    // NewPage goes between pages and not after the last one, or the file would have a fourth,
    // empty page. Each new page starts again at the top.
    for (int i = 0; i < paginas.size(); ++i) {
        if (i > 0)
            l.NewPage();
        EXPECT_DOUBLE_EQ(l.CurrentY(), 0);
        l.setCurrentX(1440);
        l.setCurrentY(1440);
        l.Print(paginas[i]);
        l.Line(1440, 4000, 8000, 4000);
    }
    EXPECT_TRUE(l.EnTrabajo());
    // The file is read only after this call, because it appears under its name when the job ends.
    l.EndDoc();
    EXPECT_FALSE(l.EnTrabajo());
    EXPECT_EQ(l.ArchivoPdf(), pdf);

    EXPECT_EQ(Info(pdf, QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_TRUE(Info(pdf, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 842")))
        << Info(pdf, QStringLiteral("Page size")).toStdString();
    for (int i = 0; i < paginas.size(); ++i) {
        const QString texto = TextoDePagina(pdf, i + 1);
        // Each word must be on its own page and missing from the other two, which shows that pages
        // neither merge nor repeat earlier content.
        for (int j = 0; j < paginas.size(); ++j)
            EXPECT_EQ(texto.contains(paginas[j]), i == j) << i + 1 << ": " << texto.toStdString();
    }
    // Printed at (1440, 1440) twips: one inch from the left and the top of the
    // sheet, as wide as it measured.
    const QRectF caja = CajaDePalabra(pdf, paginas[0]);
    ASSERT_FALSE(caja.isNull());
    // 1440 twips / 20 is 72 points. The top has a wider tolerance than the left, and the measured
    // width is also divided by 20 to compare in points.
    EXPECT_NEAR(caja.left(), 72, 0.5);
    EXPECT_NEAR(caja.top(), 72, 1);
    EXPECT_NEAR(caja.width() / (ancho / 20), 1.0, 0.01);
}

TEST(LienzoImpresoraPdf, TextsLandWhereTheCanvasMeasuredThem)
{
    // Kerning pairs, accents and digits, right-aligned on a margin and
    // started on another, in three faces: on paper each ends and begins where
    // TextWidth said, as on the screen.
    REQUIERE_POPPLER();
    prueba::Carpeta d;
    const QString pdf = d.Archivo(QStringLiteral("medidas.pdf"));
    const QStringList textos = {QStringLiteral("AVAT Yard, To: Wolf"), QStringLiteral("Ñandú ñoño Tóxico"),
                                QStringLiteral("1.234.567,89 VA 7Wy")};
    struct Cara {
        const char* nombre;
        bool negrita, cursiva;
    };
    const Cara caras[] = {{"Arial", false, false}, {"Arial", true, false}, {"Times New Roman", false, true}};
    struct Esperado {
        QString primera, ultima;
        // The left edge of the first word and the right edge of the last, in points on the page.
        double izquierda, derecha;
    };
    std::vector<Esperado> esperados;
    {
        LienzoImpresora l(LienzoImpresora::SalidaPdf::Archivo, pdf);
        double y = 1440;
        // Nine lines, 600 twips apart from 1440 to 6240, so they all fit on a single page.
        for (const Cara& c : caras)
            for (const QString& t : textos) {
                l.setFontName(QString::fromLatin1(c.nombre));
                l.setFontBold(c.negrita);
                l.setFontItalic(c.cursiva);
                l.setFontSize(11);
                const double ancho = l.TextWidth(t);
                // Starting at 9000 less the measured width puts the right edge at 9000 twips, or
                // 450 points, provided the paper uses the width that was measured.
                l.setCurrentX(9000 - ancho);
                l.setCurrentY(y);
                l.Print(t);
                const QStringList palabras = t.split(u' ');
                esperados.push_back({palabras.first(), palabras.last(), (9000 - ancho) / 20, 9000.0 / 20});
                y += 600;
            }
        l.EndDoc();
    }
    const QString html = Ejecutar(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression palabra(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    std::vector<std::tuple<QString, double, double>> palabras;
    for (auto it = palabra.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The output is HTML, so an ampersand in a word arrives as an entity and is turned back.
        palabras.emplace_back(m.captured(3).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
                              m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    // Each line's words in order: the first word starts the line, the last ends it.
    std::size_t i = 0;
    for (const Esperado& e : esperados) {
        SCOPED_TRACE(e.primera.toStdString() + " … " + e.ultima.toStdString());
        while (i < palabras.size() && std::get<0>(palabras[i]) != e.primera)
            ++i;
        ASSERT_LT(i, palabras.size());
        // 0.05 points is one twip.
        EXPECT_NEAR(std::get<1>(palabras[i]), e.izquierda, 0.05);
        while (i < palabras.size() && std::get<0>(palabras[i]) != e.ultima)
            ++i;
        ASSERT_LT(i, palabras.size());
        EXPECT_NEAR(std::get<2>(palabras[i]), e.derecha, 0.05);
    }
}

TEST(LienzoImpresoraPdf, PaperSizeCanBeSet)
{
    REQUIERE_POPPLER();
    struct Caso {
        // The size asked for, the start of pdfinfo's page size text, and the size the canvas must
        // then report.
        double ancho, alto;
        const char* tamano;
        double anchoReal, altoReal;
    };
    // Landscape, portrait, and A4 rounded to whole twips, which snaps to A4.
    for (const Caso c : {Caso {8000, 6000, "400 x 300", 8000, 6000}, Caso {6000, 9000, "300 x 450", 6000, 9000},
                         Caso {11906, 16838, "595 x 842 pts (A4)", 11900, 16840}}) {
        SCOPED_TRACE(c.tamano);
        prueba::Carpeta d;
        LienzoImpresora l(LienzoImpresora::SalidaPdf::Archivo, d.Archivo(QStringLiteral("p.pdf")));
        l.setHeight(c.alto);
        l.setWidth(c.ancho);
        EXPECT_NEAR(l.Width(), c.anchoReal, 1e-6);
        EXPECT_NEAR(l.Height(), c.altoReal, 1e-6);
        EXPECT_NEAR(l.ScaleHeight(), c.altoReal, 1e-6);
        // Something must be drawn, since EndDoc without a job writes no file to inspect.
        l.Print(QStringLiteral("x"));
        l.EndDoc();
        EXPECT_TRUE(Info(l.ArchivoPdf(), QStringLiteral("Page size")).startsWith(QString::fromLatin1(c.tamano)))
            << Info(l.ArchivoPdf(), QStringLiteral("Page size")).toStdString();
    }
}

TEST(LienzoImpresoraPdf, AJobShowsNoFileUntilItEndsAndAFailedJobLeavesTheOldOne)
{
    prueba::Carpeta d;
    const QString pdf = d.Escribir(QStringLiteral("informe.pdf"), "anterior");
    {
        // Destroying the canvas at the end of this block without EndDoc abandons the job that
        // Print began.
        LienzoImpresora l(LienzoImpresora::SalidaPdf::Archivo, pdf);
        l.EndDoc(); // nothing drawn: nothing happens
        EXPECT_EQ(Archivos(d.Ruta()), QStringList {QStringLiteral("informe.pdf")});
        l.Print(QStringLiteral("a medias"));
        l.NewPage();
        // The listing includes hidden files, so the unfinished job must not leave even a temporary
        // file in this folder while it runs.
        EXPECT_EQ(Archivos(d.Ruta()), QStringList {QStringLiteral("informe.pdf")});
        EXPECT_EQ(Leer(pdf), "anterior");
    } // the job never ended
    EXPECT_EQ(Archivos(d.Ruta()), QStringList {QStringLiteral("informe.pdf")});
    EXPECT_EQ(Leer(pdf), "anterior");

    LienzoImpresora l(LienzoImpresora::SalidaPdf::Archivo, pdf);
    l.Print(QStringLiteral("completo"));
    l.EndDoc();
    EXPECT_EQ(Archivos(d.Ruta()), QStringList {QStringLiteral("informe.pdf")});
    // The header at the start and the end marker as the last text show that the whole file was put
    // in place.
    EXPECT_TRUE(Leer(pdf).startsWith("%PDF"));
    EXPECT_TRUE(Leer(pdf).trimmed().endsWith("%%EOF"));
}

namespace {

// A folder with little room: a small tmpfs where the tests may mount one
// (root), else a limit on the size of the files this process writes. The
// system then says "disk full" (61) or "file too large" (an I/O error, 57).
class PocoEspacio {
public:
    // Takes the room in KB. Callers must check Listo() before using the folder, since both ways of
    // limiting it can fail, and must expect ErrorEsperado, which depends on the way that worked.
    explicit PocoEspacio(int kb)
    {
        carpeta_ = dir_.Archivo(QStringLiteral("disco"));
        QDir().mkpath(carpeta_);
        // Being root is not enough in every environment: if the mount is refused, control falls
        // through to the file size limit.
        if (geteuid() == 0
            && ::mount("tmpfs", QFile::encodeName(carpeta_).constData(), "tmpfs", 0,
                       QByteArray("size=" + QByteArray::number(kb) + "k").constData())
                == 0) {
            montado_ = true;
            ErrorEsperado = ErrDiscoLleno;
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &anterior_);
        // A copy, so that anterior_ keeps the limits to restore. Only the soft limit is lowered,
        // because a process may raise that again up to the hard one.
        rlimit r = anterior_;
        // As on the tmpfs, where a file already there takes a 4 KB block.
        r.rlim_cur = static_cast<rlim_t>(kb - 4) * 1024;
        ::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ has to be ignored before the limit applies: by default it ends the process,
        // while ignored it lets the write fail with an error code. The limit holds for every file
        // the process writes until the destructor runs.
        limitado_ = ::setrlimit(RLIMIT_FSIZE, &r) == 0;
        ErrorEsperado = ErrES;
    }
    // This body runs before the members are destroyed, so the mount is detached before dir_ goes.
    // MNT_DETACH works even when a file on the mount is still open.
    ~PocoEspacio()
    {
        if (montado_)
            ::umount2(QFile::encodeName(carpeta_).constData(), MNT_DETACH);
        if (limitado_)
            ::setrlimit(RLIMIT_FSIZE, &anterior_);
    }
    bool Listo() const { return montado_ || limitado_; }
    QString Carpeta() const { return carpeta_; }
    int ErrorEsperado = 0;

private:
    prueba::Carpeta dir_;
    QString carpeta_;
    bool montado_ = false;
    bool limitado_ = false;
    // Filled only when the size limit is used, and read back by the destructor only if limitado_
    // is set.
    rlimit anterior_ {};
};

void PaginaLlena(LienzoImpresora& l, int pagina)
{
    for (int i = 0; i < 60; ++i) {
        l.setCurrentX(720);
        l.setCurrentY(720 + i * 260);
        l.Print(QStringLiteral("Página %1, renglón %2: %3").arg(pagina).arg(i).arg(pagina * 7919 + i * 104729));
    }
}

} // namespace

TEST(LienzoImpresoraPdf, AFullDiskIsAnErrorAndTheOldFileStays)
{
    struct Caso {
        const char* nombre;
        int kb;
        int paginas; // the first: enough to pass the writer's 256 KB block, whatever the compression
        bool enPagina; // fills while pages are made, else only at the end
    };
    // With the size limit instead of the tmpfs, the two cases leave 60 KB and 4 KB.
    for (const Caso c : {Caso {"while pages are made", 64, 5000, true}, Caso {"at the end", 8, 1, false}}) {
        SCOPED_TRACE(c.nombre);
        PocoEspacio disco(c.kb);
        ASSERT_TRUE(disco.Listo());
        const QString pdf = QDir(disco.Carpeta()).filePath(QStringLiteral("informe.pdf"));
        {
            // The inner block closes the file, so the old content is on the disk before the job
            // starts.
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("anterior");
        }
        // Declared after disco and so destroyed before it, while the folder is still there.
        LienzoImpresora l(LienzoImpresora::SalidaPdf::Archivo, pdf);
        bool enPagina = false;
        try {
            for (int p = 1; p <= c.paginas; ++p) {
                if (p > 1) {
                    // True only during NewPage. If that call throws, the reset is skipped and the
                    // flag tells the check after the catch where the error arose; an error from
                    // EndDoc finds it false.
                    enPagina = true;
                    l.NewPage();
                    enPagina = false;
                }
                PaginaLlena(l, p);
            }
            l.EndDoc();
            ADD_FAILURE() << "the job was reported as written";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), disco.ErrorEsperado) << e.what();
            EXPECT_TRUE(e.Description().contains(QStringLiteral("informe.pdf"))) << e.what();
            if (disco.ErrorEsperado == ErrDiscoLleno) {
                EXPECT_TRUE(e.Description().startsWith(QStringLiteral("Disco lleno"))) << e.what();
            }
        }
        EXPECT_EQ(enPagina, c.enPagina);
        EXPECT_FALSE(l.EnTrabajo());
        // The failed job is already closed, so this must neither raise again nor touch the old
        // file.
        l.EndDoc(); // nothing left to end
        EXPECT_EQ(Archivos(disco.Carpeta()), QStringList {QStringLiteral("informe.pdf")});
        EXPECT_EQ(Leer(pdf), "anterior");
    }
}

TEST(LienzoImagen, APictureIsSavedWholeOrNotAtAll)
{
    LienzoImagen l(400, 300);
    l.Line(0, 0, 3000, 3000);
    {
        prueba::Carpeta d;
        const QString png = d.Archivo(QStringLiteral("pagina-001.png"));
        l.GuardarPng(png);
        EXPECT_EQ(QImage(png).size(), QSize(400, 300));
        // The folder "no" does not exist, and the error must name the file that could not be
        // written.
        EsperarError(
            ErrRutaArchivo, [&] { l.GuardarPng(d.Archivo(QStringLiteral("no/existe.png"))); },
            QStringLiteral("existe.png"));
    }
    // A 4 KB disk holds no 400 x 300 picture of noise.
    QImage azar(400, 300, QImage::Format_RGB32);
    // A linear congruential sequence with a fixed start gives the same noise in every run. The
    // shift drops the low bits, which vary least. Noise hardly compresses, so about 360,000 bytes
    // of colour cannot fit in the room given below.
    uint32_t x = 12345;
    for (int y = 0; y < azar.height(); ++y)
        for (int i = 0; i < azar.width(); ++i)
            azar.setPixel(i, y, (x = x * 1664525u + 1013904223u) >> 8);
    LienzoImagen ruido(400, 300);
    // Drawn at its own size, so no smoothing evens out the noise.
    ruido.PaintPicture(azar, 0, 0, ruido.ScaleWidth(), ruido.ScaleHeight());
    PocoEspacio disco(8);
    ASSERT_TRUE(disco.Listo());
    const QString png = QDir(disco.Carpeta()).filePath(QStringLiteral("pagina-001.png"));
    EsperarError(
        disco.ErrorEsperado, [&] { ruido.GuardarPng(png); }, QStringLiteral("pagina-001.png"));
    // After the failed save the folder must be empty, with no partial or temporary file in it.
    EXPECT_TRUE(Archivos(disco.Carpeta()).isEmpty()) << Archivos(disco.Carpeta()).join(u',').toStdString();
}

TEST(LienzoImpresoraPdf, PaperThatAPdfPageCannotBeIsRefused)
{
    prueba::Carpeta d;
    LienzoImpresora l(LienzoImpresora::SalidaPdf::Archivo, d.Archivo(QStringLiteral("p.pdf")));
    const double ancho = l.Width(), alto = l.Height();
    // 10^9 mm, 0.001 mm, 100,000 mm; and just outside 3 and 14,400 points.
    for (const double t : {1e9 * 56.7, 0.001 * 56.7, 100000 * 56.7, 59.0, 288001.0, 0.0, -100.0}) {
        SCOPED_TRACE(t);
        EsperarError(ErrArgumentoInvalido, [&] { l.setWidth(t); });
        EsperarError(ErrArgumentoInvalido, [&] { l.setHeight(t); });
        // A refused size leaves both measures as they were, whichever setter was called.
        EXPECT_DOUBLE_EQ(l.Width(), ancho);
        EXPECT_DOUBLE_EQ(l.Height(), alto);
    }
    // The limits themselves are pages.
    l.setWidth(60);
    l.setHeight(288000);
    EXPECT_NEAR(l.Width(), 60, 1e-6);
    EXPECT_NEAR(l.Height(), 288000, 1e-6);
}

TEST(LienzoImpresoraPdf, AFolderGetsANewFileForEveryJob)
{
    prueba::Carpeta d;
    const QString carpeta = d.Archivo(QStringLiteral("PDF"));
    // Files already there under the names the next seconds would take.
    QDir().mkpath(carpeta);
    // The names of this second and the next two are taken in advance, so a job that starts within
    // that time meets an existing file and has to choose another name.
    const QDateTime ahora = QDateTime::currentDateTime();
    QStringList previos;
    for (int s = 0; s < 3; ++s) {
        const QString nombre
            = QStringLiteral("Documento %1.pdf").arg(ahora.addSecs(s).toString(QStringLiteral("yyyyMMdd-hhmmss")));
        QFile f(QDir(carpeta).filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previo");
        previos << nombre;
    }
    LienzoImpresora l(LienzoImpresora::SalidaPdf::Carpeta, carpeta);
    QStringList escritos;
    // Both jobs use the same canvas and may well end within the same second, yet each must get a
    // file of its own.
    for (int trabajo = 0; trabajo < 2; ++trabajo) {
        l.Print(QStringLiteral("trabajo"));
        l.EndDoc();
        escritos << QFileInfo(l.ArchivoPdf()).fileName();
    }
    // The optional number in brackets is what tells apart names with the same second.
    const QRegularExpression nombre(QStringLiteral("^Documento \\d{8}-\\d{6}( \\(\\d+\\))?\\.pdf$"));
    EXPECT_TRUE(nombre.match(escritos[0]).hasMatch()) << escritos[0].toStdString();
    EXPECT_NE(escritos[0], escritos[1]);
    for (const QString& p : previos)
        EXPECT_EQ(Leer(QDir(carpeta).filePath(p)), "previo") << p.toStdString();
    for (const QString& e : escritos)
        EXPECT_TRUE(Leer(QDir(carpeta).filePath(e)).startsWith("%PDF")) << e.toStdString();
    // Three files from before and two new ones, so nothing was overwritten and nothing extra was
    // left.
    EXPECT_EQ(Archivos(carpeta).size(), 5);
}

TEST(LienzoImpresora, APrinterThatCannotStartRaises482)
{
    prueba::Carpeta d;
    // Naming a queue that does not exist raises nothing here. The error comes with the first
    // drawing call, which is what starts the job.
    LienzoImpresora cola(QStringLiteral("QorColaQueNoExiste"));
    EXPECT_EQ(cola.DeviceName(), QStringLiteral("QorColaQueNoExiste"));
    EsperarError(
        ErrImpresora, [&] { cola.Print(QStringLiteral("x")); }, QStringLiteral("QorColaQueNoExiste"));
    EXPECT_FALSE(cola.EnTrabajo());

    const QString ruta = d.Archivo(QStringLiteral("no/existe/informe.pdf"));
    LienzoImpresora pdf(LienzoImpresora::SalidaPdf::Archivo, ruta);
    EsperarError(
        ErrImpresora, [&] { pdf.Line(0, 0, 100, 100); }, QStringLiteral("informe.pdf"));
    // The missing folders must not be created as a side effect of the failed start.
    EXPECT_FALSE(QFileInfo::exists(d.Archivo(QStringLiteral("no"))));
}

TEST(LienzoImpresora, CopiesComeFromThePrinter)
{
    prueba::Carpeta d;
    LienzoImpresora l(LienzoImpresora::SalidaPdf::Archivo, d.Archivo(QStringLiteral("c.pdf")));
    EXPECT_EQ(l.Copies(), 1);
    l.setCopies(3);
    EXPECT_EQ(l.Copies(), 3);
    // The count must reach the underlying Qt printer, not just the canvas's own property.
    EXPECT_EQ(l.ImpresoraQt().copyCount(), 3);
    EsperarError(ErrArgumentoInvalido, [&] { l.setCopies(0); });
}

// ---- current printer -----------------------------------------------------------------

TEST(Impresoras, TheCurrentPrinterIsPerThreadAndReplaceable)
{
    prueba::Carpeta d;
    auto& carpetas = hostlib::ServicioCarpetas::Instancia();
    const QString antes = carpetas.CarpetaPrograma();
    // Set before the printer is reset, so that a fallback printer chosen afterwards takes its PDF
    // folder from the temporary directory. The earlier folder is put back at the end because the
    // service is shared by the whole process.
    carpetas.setCarpetaPrograma(d.Ruta() + u'/');
    // A null printer drops the current one, and the next call to Printer() chooses again.
    setPrinter(nullptr);

    const auto instaladas = Printers();
    const auto actual = Printer();
    ASSERT_TRUE(actual);
    // Asking twice must return the same object, not a new canvas each time.
    EXPECT_EQ(Printer(), actual);
    // The outcome depends on the machine running the test, so both situations have their own
    // checks.
    if (instaladas.empty()) {
        // Nothing installed: PDF files in the program's PDF folder.
        EXPECT_TRUE(actual->EsPdf());
        const QString carpeta = d.Archivo(QStringLiteral("PDF"));
        // The folder must exist as soon as the printer has been chosen, before anything is
        // printed.
        EXPECT_TRUE(QFileInfo(carpeta).isDir());
        actual->Print(QStringLiteral("sin impresoras"));
        actual->EndDoc();
        EXPECT_EQ(QFileInfo(actual->ArchivoPdf()).absolutePath(), QFileInfo(carpeta).absoluteFilePath());
        EXPECT_EQ(Archivos(carpeta).size(), 1);
    } else {
        bool hay = false;
        for (const auto& i : instaladas)
            hay |= i.DeviceName == actual->DeviceName();
        EXPECT_TRUE(hay) << actual->DeviceName().toStdString();
    }

    auto otra
        = std::make_shared<LienzoImpresora>(LienzoImpresora::SalidaPdf::Archivo, d.Archivo(QStringLiteral("o.pdf")));
    // Written inside the thread and read after join(), which orders the two accesses, so no lock
    // is needed.
    std::shared_ptr<LienzoImpresora> enHilo;
    std::thread([&] {
        setPrinter(otra);
        enHilo = Printer();
        // Clears the thread's own printer. The main thread must still have the one it had, as
        // checked after the join.
        setPrinter(nullptr);
    }).join();
    EXPECT_EQ(enHilo, otra);
    EXPECT_EQ(Printer(), actual);
    setPrinter(otra);
    EXPECT_EQ(Printer(), otra);

    // Resets the printer, so that later tests do not inherit one that writes into this test's
    // temporary folder.
    setPrinter(nullptr);
    carpetas.setCarpetaPrograma(antes);
}
