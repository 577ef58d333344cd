/*
 * Writes PDF files with EscritorPdf and judges them from outside: qpdf for structure, the poppler
 * tools for text, fonts, images and positions, and rendered pixels for strokes. The usual path is
 * to open a device, build a writer on it, begin pages, draw, call Terminar, close the file and
 * only then run a tool on it. One sample document is written once and shared by a group of tests
 * that just read it. The others write small documents of their own to pin down exact positions,
 * byte escaping, font licences, failing devices, calls out of order and JPEG data.
 */
#include "ArchivosPrueba.h"
#include "CarasPrueba.h"
#include "LecturaPdf.h"
#include "pdf/EscritorPdf.h"
#include "runtime/Error.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <set>
#include <span>

using namespace qor;
using qor::pdf::CaraFuente;
using qor::pdf::EscritorPdf;

namespace {

// A4 in points: 210 mm / 25.4 * 72 = 595.276 and 297 mm / 25.4 * 72 = 841.89.
constexpr double kAnchoA4 = 595.276;
constexpr double kAltoA4 = 841.89;
constexpr double kPi = std::numbers::pi;

// A program's exit code and output; -1 when it does not run.
struct Resultado {
    int codigo = -1;
    QString salida;
};

Resultado Correr(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    // Both output streams are joined so that a failed check can print the tool's complaints
    // together with its normal output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    // This is also false when the program could not be started, so a tool that is not installed
    // ends as code -1 and not as an empty success.
    if (!p.waitForFinished(60000)) {
        p.kill();
        // A QProcess should not be destroyed while its program runs, so the kill is waited for.
        p.waitForFinished();
        return {};
    }
    // After a crash exitCode means nothing, hence -1 for that too.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// qpdf --check: exit code 0 only for a file without errors or warnings.
void EsPdfValido(const QString& pdf)
{
    const Resultado r = Correr(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    EXPECT_EQ(r.codigo, 0) << r.salida.toStdString();
    EXPECT_TRUE(r.salida.contains(QStringLiteral("No syntax or stream encoding errors"))) << r.salida.toStdString();
}

QString Nfc(const QString& s)
{
    // Accented letters may be extracted as a letter plus a combining mark; composing them lets é
    // compare equal whichever way it was written.
    return s.normalized(QString::NormalizationForm_C);
}

int Numero(const Error& e)
{
    return e.Number();
}

// Runs f and returns the number of the Error it throws, 0 when it throws none.
int ErrorDe(const std::function<void()>& f)
{
    // Just Error is turned into a number. An exception of another type goes on to the test
    // framework and fails the test.
    try {
        f();
    } catch (const Error& e) {
        return Numero(e);
    }
    return 0;
}

QImage ImagenConAlfa()
{
    // Green grows with x up to 39 * 6 = 234 and alpha with y up to 19 * 12 = 228, so both stay
    // within a byte. The varying alpha is what makes the PDF need a mask beside the picture.
    QImage img(40, 20, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgba(255, x * 6, 0, y * 12));
    return img;
}

// ---- a document with a bit of everything ------------------------------------

const QString kLatinos[] = {
    QStringLiteral("AVAT Yard, To: Wolf"),
    QStringLiteral("Ñandú ñoño áéíóú"),
    QStringLiteral("0123456789"),
};
const QString kOtrasEscrituras[] = {QStringLiteral("Ελληνικά"), QStringLiteral("Кириллица")};
// Missing glyphs, right-to-left text, a combining mark, and controls with a lone surrogate. They
// are here mainly so that the validity check covers them; of these, just Café is looked for in the
// extracted text.
const QString kRaros[] = {
    QStringLiteral("emoji 😀 y ⌘ sin glifo"),
    QStringLiteral("שלום עולם"),
    QStringLiteral("Cafe\u0301"),
    QStringLiteral("ctl\t\r\n") + QChar(0) + QChar(0xD800) + QChar(0x202E) + QStringLiteral("fin"),
};

class DocumentoMuestra : public ::testing::Test {
protected:
    // The document is built once for the whole group, so its tests must only read it. A failure
    // here leaves pdf_ without a finished document and they all fail with it.
    static void SetUpTestSuite()
    {
        carpeta_ = new prueba::Carpeta;
        pdf_ = carpeta_->Archivo(QStringLiteral("muestra.pdf"));
        const auto& normal = prueba::LiberationSans();
        const auto negrita = CaraFuente::DesdeArchivo(prueba::ArchivoDeFuente(QStringLiteral("Liberation Sans:bold")));
        const auto cff = prueba::NimbusSansCff();
        const QImage imagen = ImagenConAlfa();

        // The file is declared before the writer, so it is destroyed after it and the writer's
        // device outlives it.
        QFile f(pdf_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        EscritorPdf w(f);
        w.Info(QStringLiteral("Muestra «ñ»"), QStringLiteral("QorReport pruebas"));
        w.EmpezarPagina(kAnchoA4, kAltoA4);
        // The returned number is the handle that a later bookmark passes to become a child of this
        // one.
        const int capitulo = w.Marcador(QStringLiteral("Capítulo 1"), 1);
        // Each text moves y on before it is drawn: the Latin ones fall at 80, 100 and 120, and the
        // run ends with the ligatures at 290, clear of what is drawn lower down.
        double y = 60;
        for (const QString& t : kLatinos)
            w.Texto(normal, 10, 50, y += 20, t);
        for (const QString& t : kOtrasEscrituras)
            w.Texto(normal, 10, 50, y += 20, t, qRgb(0, 0, 200));
        for (const QString& t : kRaros)
            w.Texto(normal, 10, 50, y += 20, t);
        w.Texto(negrita, 14, 50, y += 30, QStringLiteral("Negrita"), qRgb(200, 0, 0));
        w.Texto(prueba::DejaVuSans(), 10, 50, y += 20, QStringLiteral("office fluffy"));
        // Angles are in tenths of a degree, so 900 is a quarter turn.
        w.Texto(normal, 10, 400, 400, QStringLiteral("Girado"), qRgb(0, 0, 0), 900);
        // An empty text has to be accepted, and must leave the page valid.
        w.Texto(normal, 10, 400, 500, QString());
        w.Linea(50, 600, 500, 600, 1);
        w.Linea(50, 620, 500, 620, 0.5, {6, 3}, qRgb(0, 128, 0));
        w.Arco(300, 700, 40, 0, kPi / 2, 1);
        w.Arco(300, 700, 50, 0, 0, 2, qRgb(0, 0, 255), {2, 2});
        w.Rectangulo(50, 650, 100, 40, qRgb(230, 230, 230), qRgb(0, 0, 0), 0.5);
        w.Imagen(imagen, 400, 60, 80, 40);
        w.TerminarPagina();

        // Width and height change places here, to show that a page does not inherit the size of
        // the one before.
        w.EmpezarPagina(kAltoA4, kAnchoA4);
        w.Marcador(QStringLiteral("Sección 1.1"), 2, capitulo, 100);
        w.Texto(normal, 12, 50, 50, QStringLiteral("Segunda página"));
        // The same picture at another size: it should be placed again, not stored again.
        w.Imagen(imagen, 100, 100, 160, 80);
        if (cff)
            w.Texto(cff, 12, 50, 300, QStringLiteral("Nimbus CFF"));
        w.TerminarPagina();

        // This page is never ended explicitly; Terminar has to close it.
        w.EmpezarPagina(200, 100);
        w.Texto(normal, 10, 20, 50, QStringLiteral("Tercera"));
        const int anexo = w.Marcador(QStringLiteral("Anexo"), 3);
        w.Marcador(QStringLiteral("Anexo A"), 3, anexo);
        w.Terminar();
    }
    static void TearDownTestSuite()
    {
        // The file lies in this folder, so the folder is kept until the last test of the group has
        // run.
        delete carpeta_;
        carpeta_ = nullptr;
    }

    // Static because the framework makes a new fixture object for each test, while these have to
    // last for all of them.
    static prueba::Carpeta* carpeta_;
    static QString pdf_;
};

prueba::Carpeta* DocumentoMuestra::carpeta_ = nullptr;
QString DocumentoMuestra::pdf_;

TEST_F(DocumentoMuestra, EsUnPdfSinErrores)
{
    EsPdfValido(pdf_);
}

TEST_F(DocumentoMuestra, ElTextoSeExtraeTalCual)
{
    const QString pagina1 = Nfc(prueba::TextoDePagina(pdf_, 1));
    for (const QString& t : kLatinos)
        EXPECT_TRUE(pagina1.contains(t)) << t.toStdString() << "\n" << pagina1.toStdString();
    for (const QString& t : kOtrasEscrituras)
        EXPECT_TRUE(pagina1.contains(t)) << t.toStdString();
    // It was drawn as e plus a combining accent; the NFC step above makes it match the composed
    // letter.
    EXPECT_TRUE(pagina1.contains(QStringLiteral("Café")));
    EXPECT_TRUE(pagina1.contains(QStringLiteral("Negrita")));
    EXPECT_TRUE(pagina1.contains(QStringLiteral("office fluffy"))); // ligature glyphs map to their letters
    EXPECT_TRUE(pagina1.contains(QStringLiteral("Girado")));
    EXPECT_TRUE(prueba::TextoDePagina(pdf_, 2).contains(QStringLiteral("Segunda página")));
    if (prueba::NimbusSansCff()) {
        EXPECT_TRUE(prueba::TextoDePagina(pdf_, 2).contains(QStringLiteral("Nimbus CFF")));
    }
    EXPECT_TRUE(prueba::TextoDePagina(pdf_, 3).contains(QStringLiteral("Tercera")));
}

TEST_F(DocumentoMuestra, LasFuentesVanIncrustadasComoSubconjuntos)
{
    const QStringList lineas = prueba::Ejecutar(QStringLiteral("pdffonts"), {pdf_}).split(u'\n', Qt::SkipEmptyParts);
    // The first two lines are the table's heading. Without a third the loop below would check
    // nothing and still pass.
    ASSERT_GT(lineas.size(), 2);
    QStringList nombres;
    for (const QString& l : lineas.mid(2)) {
        // name type encoding emb sub uni object ID
        static const QRegularExpression fila(QStringLiteral(
            "^([A-Z]{6}\\+\\S+)\\s+(CID TrueType|CID Type 0C \\(OT\\))\\s+Identity-H\\s+yes\\s+yes\\s+yes\\s"));
        EXPECT_TRUE(fila.match(l).hasMatch()) << l.toStdString();
        // Drops the subset tag of six capitals and a plus sign: ABCDEF+LiberationSans becomes
        // LiberationSans.
        nombres << l.section(u' ', 0, 0).mid(7);
    }
    EXPECT_TRUE(nombres.contains(QStringLiteral("LiberationSans")));
    EXPECT_TRUE(nombres.contains(QStringLiteral("LiberationSans-Bold")));
    EXPECT_TRUE(nombres.contains(QStringLiteral("DejaVuSans")));
    // One font per face, however many pages use it: Liberation Sans is drawn on all three pages
    // but counts once. The CFF face adds a fourth where it is installed.
    EXPECT_EQ(lineas.size() - 2, prueba::NimbusSansCff() ? 4 : 3);
}

TEST_F(DocumentoMuestra, InfoYPaginas)
{
    const QString info = prueba::Ejecutar(QStringLiteral("pdfinfo"), {pdf_});
    // The title holds letters outside ASCII, so it also tests how the writer encodes its
    // information strings.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Muestra «ñ»\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Producer:\\s+QorReport pruebas\n"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("CreationDate:\\s+\\S"))));
    EXPECT_EQ(prueba::PaginasPdf(pdf_), QStringLiteral("3"));
    // Each page keeps its own size: the second one is landscape.
    const QString tamanos = prueba::Ejecutar(
        QStringLiteral("pdfinfo"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("3"), pdf_});
    // The A4 sizes in reverse order, as the second page was begun.
    EXPECT_TRUE(tamanos.contains(QRegularExpression(QStringLiteral("Page\\s+2 size:\\s+841.89 x 595.276"))))
        << tamanos.toStdString();
}

TEST_F(DocumentoMuestra, LosMarcadoresAnidadosAbrenSusPaginas)
{
    const Resultado r
        = Correr(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), pdf_});
    ASSERT_EQ(r.codigo, 0) << r.salida.toStdString();
    const QJsonArray raiz
        = QJsonDocument::fromJson(r.salida.toUtf8()).object().value(QStringLiteral("outlines")).toArray();
    // title, page (from 1) and the children, as qpdf reads them.
    std::function<QString(const QJsonArray&)> arbol = [&](const QJsonArray& a) {
        // Each bookmark becomes title@page, followed by its children in parentheses if it has any.
        // The function calls itself for them, which is why it is a std::function and not a plain
        // lambda.
        QStringList partes;
        for (const auto& v : a) {
            const QJsonObject o = v.toObject();
            partes << QStringLiteral("%1@%2%3")
                          .arg(o.value(QStringLiteral("title")).toString())
                          .arg(o.value(QStringLiteral("destpageposfrom1")).toInt())
                          .arg(o.value(QStringLiteral("kids")).toArray().isEmpty()
                                   ? QString()
                                   : QStringLiteral("(") + arbol(o.value(QStringLiteral("kids")).toArray()) + u')');
        }
        return partes.join(u' ');
    };
    // Anexo and Anexo A were both added while the third page was open, after a bookmark nested on
    // the second: the new root entry must not end up below Capítulo 1.
    EXPECT_EQ(arbol(raiz), QStringLiteral("Capítulo 1@1(Sección 1.1@2) Anexo@3(Anexo A@3)"));
}

TEST_F(DocumentoMuestra, LaImagenSeEscribeUnaVezParaLasDosPaginas)
{
    // page num type width height color comp bpc enc interp object ID ...
    const QStringList lineas = prueba::Ejecutar(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf_})
                                   .split(u'\n', Qt::SkipEmptyParts);
    QStringList vistas;
    for (const QString& l : lineas.mid(2)) {
        const QStringList c = l.simplified().split(u' ');
        // Keeps the page, type, size, colour and object number; the object number tells a shared
        // picture from a copy.
        vistas << QStringLiteral("%1 %2 %3x%4 %5 obj%6").arg(c[0], c[2], c[3], c[4], c[5], c[10]);
    }
    // Two pages, each with the picture and its mask.
    ASSERT_EQ(vistas.size(), 4) << lineas.join(u'\n').toStdString();
    // With the page number cut off, the lines for both pages must be identical, object number
    // included: one stored picture drawn twice.
    EXPECT_EQ(vistas[0].section(u' ', 1), vistas[2].section(u' ', 1));
    EXPECT_EQ(vistas[1].section(u' ', 1), vistas[3].section(u' ', 1));
    EXPECT_TRUE(vistas[0].startsWith(QStringLiteral("1 image 40x20 rgb"))) << vistas.join(u'\n').toStdString();
    EXPECT_TRUE(vistas[1].startsWith(QStringLiteral("1 smask 40x20 gray")));
    EXPECT_TRUE(vistas[2].startsWith(QStringLiteral("2 image")));
    // And the file holds just those two, the picture and its mask.
    QFile f(pdf_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("/Subtype /Image"), 2);
}

// ---- positions -----------------------------------------------------------------

struct Palabra {
    // A word's box in points, with y growing downwards from the top of the page, the same way the
    // writer takes its coordinates.
    double xMin, xMax, yMin, yMax;
    QString texto;
};

std::vector<Palabra> Palabras(const QString& pdf)
{
    const QString html
        = prueba::Ejecutar(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression palabra(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Palabra> r;
    for (auto it = palabra.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // pdftotext gives xMin, yMin, xMax, yMax while the struct has both x values first, hence
        // the order 1, 3, 2, 4.
        r.push_back({m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble(),
                     m.captured(4).toDouble(), m.captured(5)});
    }
    return r;
}

TEST(EscritorPdf, ElTextoCaeDondeLoMidio)
{
    prueba::Carpeta carpeta;
    const QString pdf = carpeta.Archivo(QStringLiteral("posiciones.pdf"));
    const auto& cara = prueba::LiberationSans();
    struct Caso {
        QString texto;
        double tamano;
        double derecha; // right-aligned at this x
    };
    const Caso casos[] = {
        {QStringLiteral("AVAT Yard, To: Wolf"), 10, 500},
        {QStringLiteral("Ñandú ñoño áéíóú"), 10, 400},
        {QStringLiteral("1.234.567,89"), 10, 560.5},
        {QStringLiteral("Tráfico VAT"), 23.5, 300},
    };
    {
        // The inner block closes the file before pdftotext opens it; until then part of it may
        // still be in QFile's buffer.
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        EscritorPdf w(f);
        w.EmpezarPagina(kAnchoA4, kAltoA4);
        // The reading loop below counts y again from 100 in steps of 50, so the two must be
        // changed together.
        double y = 100;
        for (const Caso& c : casos)
            w.Texto(cara, c.tamano, c.derecha - cara->Medir(c.texto, c.tamano), y += 50, c.texto);
        w.Terminar();
    }
    const std::vector<Palabra> palabras = Palabras(pdf);
    size_t i = 0;
    double y = 100;
    for (const Caso& c : casos) {
        // pdftotext reports single words, so each text uses up as many boxes as it has words: the
        // first takes boxes 0 to 3 and the second starts at 4.
        const QStringList partes = c.texto.split(u' ');
        ASSERT_LE(i + size_t(partes.size()), palabras.size());
        const Palabra& primera = palabras[i];
        const Palabra& ultima = palabras[i + size_t(partes.size()) - 1];
        i += size_t(partes.size());
        EXPECT_EQ(Nfc(primera.texto), partes.front());
        // The text was placed by subtracting its measured width. If the widths in the PDF differed
        // from what Medir said, the last word would miss the right edge by that difference.
        EXPECT_NEAR(ultima.xMax, c.derecha, 0.01) << c.texto.toStdString();
        EXPECT_NEAR(primera.xMin, c.derecha - cara->Medir(c.texto, c.tamano), 0.01) << c.texto.toStdString();
        // The baseline lies between the word box's top and bottom.
        y += 50;
        EXPECT_LT(primera.yMin, y);
        EXPECT_GT(primera.yMax, y);
    }
}

// Texts after the first of a text object are placed relative to the ones
// before: each must land where it lands drawn alone in a document of its own.
TEST(EscritorPdf, CadaTextoCaeDondeCaeSolo)
{
    // What is done just before a text: a line or a new page interrupts the run of texts that can
    // be placed relative to each other.
    enum class Antes { Nada, Linea, Pagina };
    struct Caso {
        QString texto;
        double x, y;
        int angulo = 0;
        double tamano = 8;
        bool dejavu = false;
        QRgb color = qRgb(0, 0, 0);
        Antes antes = Antes::Nada;
    };
    // The steps are chosen to expose rounding: at three decimals each step of 17.00049 loses
    // 0.00049, which over 29 steps adds up to 0.0142 pt, more than the 0.01 allowed below.
    std::vector<Caso> casos;
    // A long run of upright texts whose steps do not fall on a thousandth:
    // rounding each step on its own would drift more than 0.01 pt.
    for (int i = 0; i < 30; ++i)
        casos.push_back({QStringLiteral("r%1").arg(i), 20 + i * 17.00049, 40 + i * 20.00049});
    // The order matters, since each text is tested against the state the previous one leaves: a
    // rotation, a line, another colour, font or size, a new page. Each text is a single word used
    // once, because the results are looked up by it.
    const Caso resto[] = {
        {QStringLiteral("giro90"), 40.0006, 700.0004, 900},
        {QStringLiteral("tras90"), 80.1234, 650.4321},
        {QStringLiteral("misma"), 200.9996, 650.4321},
        {QStringLiteral("trasLinea"), 300.5555, 700.4445, 0, 8, false, qRgb(0, 0, 0), Antes::Linea},
        {QStringLiteral("roja"), 400.001, 720.0005, 0, 8, false, qRgb(200, 0, 0)},
        {QStringLiteral("grande"), 100.0015, 760.0025, 0, 14, true},
        {QStringLiteral("giro270"), 500.25, 650.75, 2700},
        {QStringLiteral("tras270"), 450.3335, 790.6665},
        {QStringLiteral("otraPagina"), 60.0005, 100.0005, 0, 8, false, qRgb(0, 0, 0), Antes::Pagina},
        {QStringLiteral("giro180"), 300.5, 300.5, 1800},
        {QStringLiteral("tras180"), 70.002, 400.998},
        {QStringLiteral("final"), 250.0004, 420.0006, 0, 10, true},
    };
    casos.insert(casos.end(), std::begin(resto), std::end(resto));

    prueba::Carpeta carpeta;
    const auto escribir = [](const QString& pdf, std::span<const Caso> textos) {
        QFile f(pdf);
        // An ASSERT inside a lambda leaves just the lambda. The test itself then stops further
        // down, when the words are not found.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        EscritorPdf w(f);
        w.EmpezarPagina(kAnchoA4, kAltoA4);
        for (const Caso& c : textos) {
            if (c.antes == Antes::Linea)
                w.Linea(20, 680, 560, 680, 1);
            if (c.antes == Antes::Pagina) {
                w.TerminarPagina();
                w.EmpezarPagina(kAnchoA4, kAltoA4);
            }
            w.Texto(c.dejavu ? prueba::DejaVuSans() : prueba::LiberationSans(), c.tamano, c.x, c.y, c.texto, c.color,
                    c.angulo);
        }
        w.Terminar();
    };
    const auto porTexto = [](const QString& pdf) {
        // emplace keeps the first box when a word repeats, so a duplicated text would hide the
        // later one.
        std::map<QString, Palabra> r;
        for (const Palabra& p : Palabras(pdf))
            r.emplace(p.texto, p);
        return r;
    };
    const QString todos = carpeta.Archivo(QStringLiteral("todos.pdf"));
    escribir(todos, casos);
    EsPdfValido(todos);
    const std::map<QString, Palabra> juntos = porTexto(todos);
    for (size_t i = 0; i < casos.size(); ++i) {
        // The lone copy drops the line or page change before it, so nothing precedes the text. Its
        // coordinates stay good because every page here has the same size.
        Caso solo = casos[i];
        solo.antes = Antes::Nada;
        const QString pdf = carpeta.Archivo(QStringLiteral("solo%1.pdf").arg(i));
        escribir(pdf, {&solo, 1});
        const std::map<QString, Palabra> aparte = porTexto(pdf);
        // Checked first because at() throws on a missing key.
        ASSERT_TRUE(aparte.contains(solo.texto) && juntos.contains(solo.texto)) << solo.texto.toStdString();
        const Palabra& a = aparte.at(solo.texto);
        const Palabra& j = juntos.at(solo.texto);
        EXPECT_NEAR(j.xMin, a.xMin, 0.01) << solo.texto.toStdString();
        EXPECT_NEAR(j.xMax, a.xMax, 0.01) << solo.texto.toStdString();
        EXPECT_NEAR(j.yMin, a.yMin, 0.01) << solo.texto.toStdString();
        EXPECT_NEAR(j.yMax, a.yMax, 0.01) << solo.texto.toStdString();
    }
    // The page change put the texts after it on the second page.
    EXPECT_TRUE(prueba::TextoDePagina(todos, 2).contains(QStringLiteral("otraPagina")));
    EXPECT_FALSE(prueba::TextoDePagina(todos, 1).contains(QStringLiteral("otraPagina")));
}

// The glyph ids the first page's content draws, as qpdf reads them: its
// normalized content has every string in hex.
std::vector<uint16_t> GlifosDeLaPagina(const QString& pdf, const prueba::Carpeta& carpeta)
{
    const QString qdf = carpeta.Archivo(QStringLiteral("qdf.pdf"));
    // In this form the content streams are uncompressed and not packed into object streams, so
    // they can be searched as plain bytes.
    Correr(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf, qdf});
    QFile f(qdf);
    // Without the converted file the list is empty, and the caller's comparison fails.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray d = f.readAll();
    // qpdf writes that comment ahead of the page's content; the 7 skips the word stream and its
    // line end.
    const qsizetype inicio = d.indexOf("stream\n", d.indexOf("%% Contents for page 1\n")) + 7;
    const QString contenido = QString::fromLatin1(d.mid(inicio, d.indexOf("endstream", inicio) - inicio));
    static const QRegularExpression cadena(QStringLiteral("<([0-9a-fA-F]*)>"));
    std::vector<uint16_t> ids;
    for (auto it = cadena.globalMatch(contenido); it.hasNext();) {
        const QString hex = it.next().captured(1);
        // Every glyph is a two-byte code, four hex digits: <00240039> gives 0x0024 and 0x0039. The
        // kerning numbers of a TJ array stand outside the brackets and so are not picked up.
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
            ids.push_back(hex.mid(i, 4).toUShort(nullptr, 16));
    }
    return ids;
}

// Glyph ids go into literal strings as their two bytes: those with a byte
// that is a parenthesis, a backslash or a line end must still come back as
// their glyphs, in plain strings and in TJ arrays (AV is kerned).
TEST(EscritorPdf, LosCodigosConBytesEscapadosVuelvenComoSusLetras)
{
    // Line feed, carriage return, both parentheses and the backslash: the bytes that have a
    // meaning of their own in a literal string.
    const uint8_t especiales[] = {0x0A, 0x0D, 0x28, 0x29, 0x5C};
    struct Caso {
        // A pointer to the shared pointer is enough, since both faces are statics that live as
        // long as the program.
        const std::shared_ptr<CaraFuente>* cara;
        QString texto;
    };
    std::vector<Caso> casos;
    std::set<int> hallados; // the byte, + 0x100 as the high one
    for (const auto* cara : {&prueba::LiberationSans(), &prueba::DejaVuSans()}) {
        for (char16_t u = 0x21; u < 0x3000; ++u) {
            // Letters and maths signs that pdftotext gives back as they are
            // (DejaVu's glyphs 0x0Dxx are maths signs).
            const QChar c(u);
            if (!(c.isLetterOrNumber() || c.category() == QChar::Symbol_Math)
                || (c.script() != QChar::Script_Latin && c.script() != QChar::Script_Greek
                    && c.script() != QChar::Script_Cyrillic && c.script() != QChar::Script_Common)
                || c.decompositionTag() > QChar::Canonical)
                continue;
            // Just characters that give one real glyph are of use: id 0 is the missing glyph, and
            // with several there would be no single code to test.
            const auto forma = (*cara)->Forma(QString(c), 10);
            if (forma.glifos.size() != 1 || forma.glifos[0].id == 0)
                continue;
            // Searches for a first character for each byte in each position. An id of 0x0A28, say,
            // would serve twice: 0x28 as the low byte, kept as 0x028, and 0x0A as the high one,
            // kept as 0x10A. insert reports true just once per entry, so later characters with the
            // same byte are passed over.
            const uint16_t id = forma.glifos[0].id;
            for (const uint8_t b : especiales)
                for (const int alto : {0, 0x100})
                    if ((alto ? id >> 8 : id & 0xFF) == b && hallados.insert(b | alto).second) {
                        // Between two x the glyph goes into an ordinary string; after AV, whose
                        // kerning splits the text, it goes into an array.
                        casos.push_back({cara, Nfc(QStringLiteral("x%1x").arg(c))});
                        casos.push_back({cara, Nfc(QStringLiteral("AV%1%1").arg(c))});
                    }
        }
    }
    // Every byte as the low one; as the high one, those the faces' glyph counts reach.
    for (const int b : {0x0A, 0x0D, 0x28, 0x29, 0x5C, 0x10A, 0x10D})
        EXPECT_TRUE(hallados.count(b)) << std::hex << b;

    prueba::Carpeta carpeta;
    const QString pdf = carpeta.Archivo(QStringLiteral("escapes.pdf"));
    // Filled from Forma in the order the texts are drawn, since the content stream is read back in
    // that order.
    std::vector<uint16_t> esperados;
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        EscritorPdf w(f);
        w.EmpezarPagina(kAnchoA4, kAltoA4);
        // One text every 16 pt, so that each is extracted as a line of its own. Ten possible bytes
        // and positions give at most 20 texts, down to y = 340, so they all fit on the page.
        double y = 20;
        for (const Caso& c : casos) {
            w.Texto(*c.cara, 10, 50, y += 16, c.texto);
            for (const auto& g : (*c.cara)->Forma(c.texto, 10).glifos)
                esperados.push_back(g.id);
        }
        w.Terminar();
    }
    EsPdfValido(pdf);
    // A bare CR would read as LF: the glyphs themselves, not only their text.
    EXPECT_EQ(GlifosDeLaPagina(pdf, carpeta), esperados);
    QStringList lineas;
    for (const QString& l : Nfc(prueba::TextoDePagina(pdf, 1)).split(u'\n'))
        if (!l.trimmed().isEmpty()) // the page ends in a form feed
            lineas << l.trimmed();
    // The lines are paired with the cases by position, so a lost or split line must stop the test
    // before the loop.
    ASSERT_EQ(lineas.size(), qsizetype(casos.size())) << lineas.join(u'\n').toStdString();
    for (size_t i = 0; i < casos.size(); ++i)
        EXPECT_EQ(lineas[qsizetype(i)], casos[i].texto);
}

// The page as pixels at 4 px a point.
QImage Pixeles(const QString& pdf, const prueba::Carpeta& carpeta)
{
    const QString base = carpeta.Archivo(QStringLiteral("pagina"));
    // 288 dots an inch are 4 to a point of 1/72 inch. Writing a single file leaves the page number
    // out of its name, so the result is exactly the base name plus .pgm.
    Correr(QStringLiteral("pdftoppm"),
           {QStringLiteral("-r"), QStringLiteral("288"), QStringLiteral("-gray"), QStringLiteral("-singlefile"), pdf,
            base});
    return QImage(base + QStringLiteral(".pgm"));
}

TEST(EscritorPdf, LineasArcosYGiroVanComoEnLaPagina)
{
    prueba::Carpeta carpeta;
    const QString pdf = carpeta.Archivo(QStringLiteral("trazos.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        EscritorPdf w(f);
        w.EmpezarPagina(100, 100);
        w.Linea(10, 10, 90, 10, 2, {10, 10});
        w.Arco(50, 60, 30, 0, kPi / 2, 2); // the upper right quarter
        w.Texto(prueba::LiberationSans(), 10, 8, 95, QStringLiteral("MMMMM"), qRgb(0, 0, 0), 900);
        w.Terminar();
    }
    EsPdfValido(pdf);
    const QImage img = Pixeles(pdf, carpeta);
    // A page of 100 pt gives 400 pixels a side. An image that could not be loaded has no size, so
    // a failed rendering stops here too.
    ASSERT_EQ(img.size(), QSize(400, 400));
    // Takes points from the top left of the page. Edges are blended to grey, so what counts as ink
    // is being darker than the middle, and the samples keep to the inside of the strokes.
    const auto tinta = [&](double x, double y) { return qGray(img.pixel(int(x * 4), int(y * 4))) < 128; };
    // Dashes of 10 pt from x = 10.
    for (double x : {15.0, 35.0, 55.0, 75.0})
        EXPECT_TRUE(tinta(x, 10)) << x;
    // The middles of the gaps: the first dash covers 10 to 20, the first gap 20 to 30, and so on.
    for (double x : {25.0, 45.0, 65.0, 85.0})
        EXPECT_FALSE(tinta(x, 10)) << x;
    // Counterclockwise from the right: up and to the right, not below.
    const double d = 30 / std::numbers::sqrt2;
    // The middle of the arc, at 45 degrees: 30 / 1.414 = 21.2, so the point is (71.2, 38.8).
    EXPECT_TRUE(tinta(50 + d, 60 - d));
    // Close to the arc's two ends, each half a point inside the quarter so that the sample falls
    // on the stroke and not on its edge.
    EXPECT_TRUE(tinta(80, 59.5));
    EXPECT_TRUE(tinta(50.5, 30));
    // The mirrored points below and to the left stay empty: an arc drawn clockwise, or a full
    // circle, would put ink on one of them.
    EXPECT_FALSE(tinta(50 + d, 60 + d));
    EXPECT_FALSE(tinta(50 - d, 60 - d));
    // Turned a quarter counterclockwise, the text rises from its start.
    int arriba = 0, derecha = 0;
    // The strip to the left of x = 9 and above the starting point, sampled once a point. Text left
    // unturned would run to the right and touch just its last column over a few samples, far from
    // the 50 asked for.
    for (int y = 40; y < 94; ++y)
        for (int x = 0; x < 9; ++x)
            arriba += tinta(x, y);
    // To the right of and below the start, where text turned the other way would fall.
    for (int y = 96; y < 100; ++y)
        for (int x = 9; x < 40; ++x)
            derecha += tinta(x, y);
    EXPECT_GT(arriba, 50);
    EXPECT_EQ(derecha, 0);
}

// ---- fonts the licence restricts ---------------------------------------------

// Liberation Sans with another fsType in its OS/2 table.
std::shared_ptr<CaraFuente> ConFsType(uint16_t fsType)
{
    // The Qt font is shared with the callback, which keeps it alive however long the face holds on
    // to the callback.
    auto raw = std::make_shared<QRawFont>(prueba::ArchivoDeFuente(QStringLiteral("Liberation Sans")), 12);
    return CaraFuente::DesdeTablas([raw, fsType](uint32_t etiqueta) {
        // A tag packs four letters into one number, the first in the highest byte: 0x4F532F32
        // unpacks to O, S, /, 2. The closing zero makes it the C string that fontTable takes.
        const char nombre[5] = {char(etiqueta >> 24), char(etiqueta >> 16), char(etiqueta >> 8), char(etiqueta), 0};
        QByteArray t = raw->fontTable(nombre);
        if (etiqueta == 0x4F532F32 && t.size() > 10) { // 'OS/2'
            // fsType takes bytes 8 and 9 of the table, high byte first, as all numbers in a font
            // file. The size check above keeps both writes inside the table.
            t[8] = char(fsType >> 8);
            t[9] = char(fsType);
        }
        return t;
    });
}

TEST(EscritorPdf, LaLicenciaDeLaFuenteDecideSiSeIncrusta)
{
    struct Caso {
        uint16_t fsType;
        bool incrusta;
        const char* subconjunto; // pdffonts' "sub" column
    };
    // Where several embedding permissions are set the most generous one counts, so 0x0002 alone is
    // refused, while 0x0006 and 0x000A are embedded. 0x0100 forbids subsets, so the font goes in
    // whole and the column reads no; joined to 0x0002 it changes nothing. 0x0200 permits bitmaps
    // alone, which is no use for outlines.
    const Caso casos[] = {
        {0x0000, true, "yes"}, {0x0002, false, ""},  {0x0006, true, "yes"}, {0x000A, true, "yes"},
        {0x0102, false, ""},   {0x0100, true, "no"}, {0x0200, false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fsType);
        const auto cara = ConFsType(c.fsType);
        EXPECT_GT(cara->Medir(QStringLiteral("Medible"), 10), 0); // measuring never needs the licence
        prueba::Carpeta carpeta;
        const QString pdf = carpeta.Archivo(QStringLiteral("licencia.pdf"));
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        EscritorPdf w(f);
        w.EmpezarPagina(200, 200);
        if (!c.incrusta) {
            try {
                w.Texto(cara, 10, 10, 10, QStringLiteral("Prohibido"));
                ADD_FAILURE() << "embedded against the licence";
            } catch (const Error& e) {
                // The message has to name the font, so that a user with many fonts knows which one
                // to replace.
                EXPECT_EQ(e.Number(), ErrArgumentoInvalido);
                EXPECT_TRUE(e.Description().contains(QStringLiteral("Liberation Sans"))) << e.what();
            }
            // The refusal leaves the document as it was.
            w.Texto(prueba::LiberationSans(), 10, 10, 30, QStringLiteral("Permitido"));
            w.Terminar();
            // Closing empties QFile's buffer onto the disk, which the tools below read.
            f.close();
            EsPdfValido(pdf);
            EXPECT_TRUE(prueba::TextoDePagina(pdf, 1).contains(QStringLiteral("Permitido")));
            continue;
        }
        w.Texto(cara, 10, 10, 30, QStringLiteral("Permitido"));
        w.Terminar();
        f.close();
        EsPdfValido(pdf);
        const QString fuentes = prueba::Ejecutar(QStringLiteral("pdffonts"), {pdf});
        // The three columns are embedded, subset and Unicode map; the middle one comes from the
        // case.
        EXPECT_TRUE(fuentes.contains(
            QRegularExpression(QStringLiteral("Identity-H\\s+yes\\s+%1\\s+yes").arg(QLatin1String(c.subconjunto)))))
            << fuentes.toStdString();
        EXPECT_TRUE(prueba::TextoDePagina(pdf, 1).contains(QStringLiteral("Permitido")));
    }
}

// ---- failing devices and calls out of order --------------------------------------

// Accepts `limite` bytes, then refuses every write.
class SalidaLimitada : public QIODevice {
public:
    explicit SalidaLimitada(qint64 limite)
        : limite_(limite)
    {
        // Opened by its own constructor, so a test can hand it over at once.
        open(QIODevice::WriteOnly);
    }
    // Counts accepted bytes alone, so after a full run it is the size of the document.
    qint64 escritos = 0;

protected:
    // QIODevice leaves this one pure virtual, so it needs a body even in a device that is just
    // written to.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 n) override
    {
        // A write that would pass the limit is refused whole, with none of it counted: with a
        // limit of 10 and 8 bytes taken, a write of 5 fails and the count stays at 8.
        if (escritos + n > limite_) {
            setErrorString(QStringLiteral("sin espacio"));
            return -1;
        }
        escritos += n;
        return n;
    }

private:
    qint64 limite_;
};

// Three pages of text with a picture; returns the ErrES number if a call threw it.
int EscribirDocumento(QIODevice& salida)
{
    const auto& cara = prueba::LiberationSans();
    const QImage imagen = ImagenConAlfa();
    int error = 0;
    std::unique_ptr<EscritorPdf> w;
    // Each call goes through here so that the document carries on after a failure, as a careless
    // caller would, while the first error is the one kept.
    const auto paso = [&](const std::function<void()>& f) {
        const int n = ErrorDe(f);
        if (n && !error)
            error = n;
    };
    // The constructor is a step as well: on a device that accepts nothing it may already throw,
    // and then there is no writer to go on with.
    paso([&] { w = std::make_unique<EscritorPdf>(salida); });
    if (!w)
        return error;
    for (int p = 0; p < 3; ++p) {
        paso([&] { w->EmpezarPagina(kAnchoA4, kAltoA4); });
        // 200 rows 4 pt apart run from y = 20 to 816, inside the page, and give the file enough
        // content to fail in the middle.
        for (int i = 0; i < 200; ++i)
            paso([&] { w->Texto(cara, 10, 50, 20 + i * 4, QStringLiteral("Fila %1 valor %2").arg(i).arg(i * 7)); });
        paso([&] { w->Imagen(imagen, 300, 300, 100, 50); });
        paso([&] { w->TerminarPagina(); });
    }
    paso([&] { w->Terminar(); });
    // Once it has failed, the writer refuses the rest.
    if (error) {
        // The error persists: even a call that would be correct in itself is answered with the
        // same number.
        EXPECT_EQ(ErrorDe([&] { w->EmpezarPagina(100, 100); }), ErrES);
    }
    return error;
}

TEST(EscritorPdf, UnaEscrituraFallidaEsUnErrorNuncaUnPdfCortado)
{
    // A first run without a limit finds the document's exact size, from which the limits below are
    // taken. This relies on each run writing the same number of bytes.
    SalidaLimitada sinLimite(std::numeric_limits<qint64>::max());
    ASSERT_EQ(EscribirDocumento(sinLimite), 0);
    const qint64 total = sinLimite.escritos;
    // Fails on the first byte, near the start, half way, and with a single byte lacking, where a
    // file would look almost complete.
    for (const qint64 limite : {qint64(0), qint64(10), total / 2, total - 1}) {
        SalidaLimitada salida(limite);
        EXPECT_EQ(EscribirDocumento(salida), ErrES) << "limit " << limite << " of " << total;
    }
    // Room for exactly the whole document is enough, so the failures above come from the limit and
    // not from the device.
    SalidaLimitada justa(total);
    EXPECT_EQ(EscribirDocumento(justa), 0);

    // A full disk shows only when QFile's own buffer is flushed.
    QFile lleno(QStringLiteral("/dev/full"));
    ASSERT_TRUE(lleno.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || lleno.open(QIODevice::WriteOnly));
    EXPECT_EQ(EscribirDocumento(lleno), ErrES);
    QFile llenoConBufer(QStringLiteral("/dev/full"));
    ASSERT_TRUE(llenoConBufer.open(QIODevice::WriteOnly));
    EXPECT_EQ(EscribirDocumento(llenoConBufer), ErrES);
}

TEST(EscritorPdf, LasLlamadasFueraDeOrdenSonErroresQueNoEstropeanNada)
{
    const auto& cara = prueba::LiberationSans();
    // antes brings a new writer into the state the case needs, and mal is the one call that has to
    // be refused. The name tells which case failed.
    struct Caso {
        const char* nombre;
        std::function<void(EscritorPdf&)> antes;
        std::function<void(EscritorPdf&)> mal;
    };
    const auto nada = [](EscritorPdf&) {};
    const auto pagina = [](EscritorPdf& w) { w.EmpezarPagina(200, 200); };
    // Sizes of 2 and 14401 fall just outside the 3 to 14400 units that PDF viewers accept for a
    // page. The NaN and infinity cases matter because such values have no form as PDF numbers and
    // would break the file.
    const Caso casos[] = {
        {"text before a page", nada, [&](EscritorPdf& w) { w.Texto(cara, 10, 10, 10, QStringLiteral("x")); }},
        {"line before a page", nada, [](EscritorPdf& w) { w.Linea(0, 0, 1, 1, 1); }},
        {"end a page not begun", nada, [](EscritorPdf& w) { w.TerminarPagina(); }},
        {"end a page twice", [](EscritorPdf& w) { w.EmpezarPagina(200, 200), w.TerminarPagina(); },
         [](EscritorPdf& w) { w.TerminarPagina(); }},
        {"begin a page twice", pagina, [](EscritorPdf& w) { w.EmpezarPagina(200, 200); }},
        {"finish without pages", nada, [](EscritorPdf& w) { w.Terminar(); }},
        {"page too small", nada, [](EscritorPdf& w) { w.EmpezarPagina(2, 200); }},
        {"page too large", nada, [](EscritorPdf& w) { w.EmpezarPagina(200, 14401); }},
        {"page of NaN", nada, [](EscritorPdf& w) { w.EmpezarPagina(std::nan(""), 200); }},
        {"bookmark to a page not begun", pagina, [](EscritorPdf& w) { w.Marcador(QStringLiteral("m"), 2); }},
        {"bookmark under no parent", pagina, [](EscritorPdf& w) { w.Marcador(QStringLiteral("m"), 1, 7); }},
        {"text without a face", pagina, [](EscritorPdf& w) { w.Texto(nullptr, 10, 10, 10, QStringLiteral("x")); }},
        {"text of size 0", pagina, [&](EscritorPdf& w) { w.Texto(cara, 0, 10, 10, QStringLiteral("x")); }},
        {"text at infinity", pagina, [&](EscritorPdf& w) { w.Texto(cara, 10, INFINITY, 10, QStringLiteral("x")); }},
        {"negative line width", pagina, [](EscritorPdf& w) { w.Linea(0, 0, 1, 1, -1); }},
        {"negative dash", pagina,
         [](EscritorPdf& w) {
             w.Linea(0, 0, 1, 1, 1, {3, -1});
         }},
        {"negative radius", pagina, [](EscritorPdf& w) { w.Arco(10, 10, -1, 0, 1, 1); }},
        {"NaN angle", pagina, [](EscritorPdf& w) { w.Arco(10, 10, 5, std::nan(""), 1, 1); }},
        {"image at NaN", pagina, [](EscritorPdf& w) { w.Imagen(ImagenConAlfa(), std::nan(""), 0, 10, 10); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QBuffer bufer;
        bufer.open(QIODevice::WriteOnly);
        EscritorPdf w(bufer);
        c.antes(w);
        // One number serves for every kind of misuse, be it order, range or a null face, and sets
        // it apart from a device error.
        EXPECT_EQ(ErrorDe([&] { c.mal(w); }), ErrArgumentoInvalido);
        // The writer goes on as if the call had not been made.
        ErrorDe([&] { w.EmpezarPagina(200, 200); }); // unless one is open
        // A page is open by now in every case, either the one from antes or the one just begun;
        // the error from beginning a second one was dropped on purpose.
        w.Texto(cara, 10, 10, 50, QStringLiteral("Sigue"));
        w.Terminar();
        prueba::Carpeta carpeta;
        // The writer wrote to memory, so its bytes are put into a file for the tools to read.
        const QString pdf = carpeta.Escribir(QStringLiteral("orden.pdf"), bufer.data());
        EsPdfValido(pdf);
        EXPECT_TRUE(prueba::Ejecutar(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                        .contains(QStringLiteral("Sigue")));
    }

    // After Terminar nothing more is written.
    QBuffer bufer;
    bufer.open(QIODevice::WriteOnly);
    EscritorPdf w(bufer);
    w.EmpezarPagina(100, 100);
    w.Terminar();
    // Taken right after finishing and compared once the refused calls are over: being refused must
    // also mean adding no bytes.
    const qint64 tamano = bufer.size();
    EXPECT_TRUE(bufer.data().endsWith("%%EOF\n"));
    EXPECT_EQ(ErrorDe([&] { w.EmpezarPagina(100, 100); }), ErrArgumentoInvalido);
    EXPECT_EQ(ErrorDe([&] { w.Terminar(); }), ErrArgumentoInvalido);
    EXPECT_EQ(ErrorDe([&] { w.Marcador(QStringLiteral("m"), 1); }), ErrArgumentoInvalido);
    EXPECT_EQ(bufer.size(), tamano);

    // Dropped before Terminar, it writes nothing more: the caller throws the file away.
    QBuffer parcial;
    parcial.open(QIODevice::WriteOnly);
    auto sinTerminar = std::make_unique<EscritorPdf>(parcial);
    sinTerminar->EmpezarPagina(100, 100);
    sinTerminar->Texto(cara, 10, 10, 50, QStringLiteral("Perdido"));
    sinTerminar->TerminarPagina();
    // Measured with the writer still alive, so that the comparison isolates what its destructor
    // does.
    const qint64 antes = parcial.size();
    sinTerminar.reset();
    EXPECT_EQ(parcial.size(), antes);
    // Without the end marker an unfinished file cannot pass for a complete one.
    EXPECT_FALSE(parcial.data().contains("%%EOF"));
}

TEST(EscritorPdf, LosJpegPasanSinRecomprimir)
{
    QImage foto(64, 48, QImage::Format_RGB32);
    // The painter is a temporary that ends with this statement, so the painting is finished before
    // the picture is saved.
    QPainter(&foto).fillRect(foto.rect(), QColor(30, 120, 200));
    QByteArray jpeg;
    {
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(foto.save(&b, "JPG"));
    }
    prueba::Carpeta carpeta;
    const QString pdf = carpeta.Archivo(QStringLiteral("jpeg.pdf"));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        EscritorPdf w(f);
        for (int p = 0; p < 2; ++p) {
            w.EmpezarPagina(200, 200);
            w.ImagenJpeg(jpeg, 10, 10, 64, 48);
            w.TerminarPagina();
        }
        w.EmpezarPagina(200, 200);
        // The data is checked before anything is written: the bad picture is refused with the
        // image error and its page can still be finished.
        EXPECT_EQ(ErrorDe([&] { w.ImagenJpeg(QByteArray("no es un jpeg"), 0, 0, 10, 10); }), ErrImagen);
        w.Terminar();
    }
    EsPdfValido(pdf);
    const QStringList lineas = prueba::Ejecutar(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .split(u'\n', Qt::SkipEmptyParts);
    // Two heading lines and one line for each of the first two pages. The third shows nothing,
    // since its picture was refused, and there are no masks because a JPEG has no alpha.
    ASSERT_EQ(lineas.size(), 4);
    for (const QString& l : lineas.mid(2)) {
        const QStringList c = l.simplified().split(u' ');
        // Fields 3 and 4 are width and height and field 8 the encoding; jpeg there means that the
        // data was not unpacked and stored in another form.
        EXPECT_EQ(c[3] + u'x' + c[4] + u' ' + c[8], QStringLiteral("64x48 jpeg")) << l.toStdString();
        EXPECT_EQ(c[10], lineas[2].simplified().split(u' ')[10]); // one object for both pages
    }
    QFile leido(pdf);
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    EXPECT_TRUE(leido.readAll().contains(jpeg)); // the file's own bytes
}

} // namespace
