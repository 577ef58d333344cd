// A sequence of printer canvas calls read from the input (texts of any
// Unicode in several fonts, sizes and angles, lines of every style, arcs,
// pictures with and without alpha, new pages) written as a PDF file. The
// file must pass `qpdf --check` and be readable by `pdftotext`; a qor::Error
// from a call is allowed, anything else (a crash, a leak, a hang, a file that
// does not check) is a bug.
#include "ArchivoFuzz.h"
#include "render/LienzoImpresora.h"
#include "runtime/Error.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace qor;

class Lector {
public:
    Lector(const uint8_t* d, size_t n)
        : d_(d)
        , n_(n)
    {
    }
    bool Queda() const { return i_ < n_; }
    uint8_t Byte() { return i_ < n_ ? d_[i_++] : 0; }
    uint16_t Par() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    // A position on an A4 page in twips, a little past its edges too.
    double Posicion() { return static_cast<double>(Par() % 18000) - 600; }

private:
    const uint8_t* d_;
    size_t n_;
    size_t i_ = 0;
};

const char* const kFuentes[] = {"Arial", "Times New Roman", "Courier New", "DejaVu Sans", "Sin Fuente Alguna"};

QString Texto(Lector& l)
{
    const int n = l.Byte() % 40;
    QString t;
    for (int i = 0; i < n; ++i) {
        // Mostly printable text, and now and then any UTF-16 unit at all:
        // lone surrogates, controls, marks, right-to-left, private use.
        const uint8_t clase = l.Byte();
        if (clase < 160)
            t += QChar(u' ' + clase % 95);
        else if (clase < 200)
            t += QChar(0xC0 + l.Byte());
        else
            t += QChar(l.Par());
    }
    return t;
}

QImage Imagen(Lector& l)
{
    const int w = 1 + l.Byte() % 24, h = 1 + l.Byte() % 24;
    QImage img(w, h, l.Byte() % 2 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const uint32_t semilla = l.Par();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, (semilla * 2654435761u) ^ static_cast<uint32_t>(x * 40503 + y * 9973));
    return img;
}

bool Ejecutar(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed:\n%s%s\n", qPrintable(programa), p.readAllStandardOutput().constData(),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    static const QString archivo = fuzz::Carpeta() + QStringLiteral("/salida.pdf");
    QFile::remove(archivo);
    Lector l(data, size);
    bool escrito = false;
    try {
        LienzoImpresora pdf(LienzoImpresora::SalidaPdf::Archivo, archivo);
        while (l.Queda()) {
            switch (l.Byte() % 8) {
            case 0:
            case 1: {
                pdf.setFontName(QString::fromLatin1(kFuentes[l.Byte() % 5]));
                const uint8_t estilo = l.Byte();
                pdf.setFontBold(estilo & 1);
                pdf.setFontItalic(estilo & 2);
                pdf.setFontSize(1 + l.Byte() % 72);
                pdf.setCurrentX(l.Posicion());
                pdf.setCurrentY(l.Posicion());
                pdf.Print(Texto(l));
                break;
            }
            case 2: {
                const double x = l.Posicion(), y = l.Posicion();
                pdf.PrintRotado(Texto(l), x, y, static_cast<int16_t>(l.Par()) % 3600);
                break;
            }
            case 3: {
                pdf.setDrawWidth(1 + l.Byte() % 40);
                pdf.setDrawStyle(l.Byte() % 7);
                const double x1 = l.Posicion(), y1 = l.Posicion();
                pdf.Line(x1, y1, l.Posicion(), l.Posicion());
                break;
            }
            case 4: {
                const double x = l.Posicion(), y = l.Posicion(), r = l.Par() % 8000;
                const double a = l.Byte() / 40.0, b = l.Byte() / 40.0;
                pdf.Circle(x, y, r, a, b);
                break;
            }
            case 5: {
                const QImage img = Imagen(l);
                const double x = l.Posicion(), y = l.Posicion();
                const double w = static_cast<int16_t>(l.Par()) % 6000, h = static_cast<int16_t>(l.Par()) % 6000;
                pdf.PaintPicture(img, x, y, w, h);
                break;
            }
            case 6:
                pdf.NewPage();
                break;
            case 7:
                pdf.setForeColor(static_cast<int32_t>(l.Par() | l.Byte() << 16));
                break;
            }
        }
        pdf.EndDoc();
        escrito = QFile::exists(archivo);
    } catch (const Error&) {
        return 0;
    }
    if (escrito
        && !(Ejecutar(QStringLiteral("qpdf"), {QStringLiteral("--check"), archivo})
             && Ejecutar(QStringLiteral("pdftotext"), {archivo, QStringLiteral("/dev/null")})))
        std::abort();
    return 0;
}
