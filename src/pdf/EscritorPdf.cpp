/*
 * Turns drawing calls, placed in points from the top of the page, into a PDF written to a device
 * as it grows. Each call checks its arguments and appends operators to the current page's content
 * buffer, which TerminarPagina deflates and writes; an image goes out when it is first drawn.
 * Fonts wait for Terminar, because the glyphs they must hold are not known until the last page is
 * closed. Objects get their numbers before they are written, so they can refer to later ones, and
 * Impl records their offsets for the cross-reference table. The order is EmpezarPagina, drawing,
 * TerminarPagina, repeated, then Terminar once; a failed write leaves the writer unusable.
 */
#include "pdf/EscritorPdf.h"

#include "pdf/detalle/Bufer.h"
#include "pdf/detalle/Flujos.h"
#include "runtime/Error.h"

#include <QCryptographicHash>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <unordered_map>

namespace qor::pdf {

using detalle::Bufer;
namespace formato = detalle::formato;

namespace {

// The bound itself is accepted: 1e6 and -1e6 pass Finito, anything beyond them is refused.
constexpr double kMaxCoordenada = 1e6;

// Level 1: page streams are many and alike; the higher levels cost several
// times the time for a few percent of size.
constexpr int kNivelDeflate = 1;

// SinPagina and EnPagina alternate as pages open and close. Terminado and Fallido are final:
// Utilizable refuses further work in both, with a different error for each.
enum class Estado { SinPagina, EnPagina, Terminado, Fallido };

void Finito(double v, const char* que)
{
    // The bound alone would let NaN through, since every comparison with it is false, so isfinite
    // is needed too.
    if (!std::isfinite(v) || std::abs(v) > kMaxCoordenada)
        Lanzar(ErrArgumentoInvalido,
               QStringLiteral("Valor no válido para %1: %2").arg(QLatin1String(que), QString::number(v)));
}

// A rectangle's corner and size.
void Caja(double x, double y, double ancho, double alto)
{
    // Zero and negative sizes pass here; a caller to whom zero matters, such as Imagen, tests for
    // it itself.
    Finito(x, "x");
    Finito(y, "y");
    Finito(ancho, "ancho");
    Finito(alto, "alto");
}

void AnchoLinea(double ancho)
{
    // Zero is allowed: PDF takes it as the thinnest line the device can draw.
    if (!std::isfinite(ancho) || ancho < 0 || ancho > 10000)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("Grosor de línea no válido: %1").arg(ancho));
}

// Dash and gap lengths; all zero is a solid line.
std::vector<double> Guiones(const std::vector<double>& guiones)
{
    if (guiones.size() > 64)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("El patrón de guiones tiene demasiados tramos"));
    // PDF does not allow a dash array of nothing but zeros, so {0, 0} becomes the empty vector,
    // which Pluma writes as a solid line. {3, 0} has a positive length and stays as it is. With
    // one form for solid, Pluma's comparison with the current pattern also sees no false change.
    bool alguno = false;
    for (const double g : guiones) {
        if (!std::isfinite(g) || g < 0 || g > 10000)
            Lanzar(ErrArgumentoInvalido, QStringLiteral("Tramo no válido en el patrón de guiones: %1").arg(g));
        alguno = alguno || g > 0;
    }
    return alguno ? guiones : std::vector<double> {};
}

void Color(Bufer& b, QRgb c, const char* operador)
{
    // The operators take components from 0 to 1, so 255 becomes 1 and 51 becomes 0.2. The alpha of
    // the colour is not written.
    b.Real(qRed(c) / 255.0) << ' ';
    b.Real(qGreen(c) / 255.0) << ' ';
    b.Real(qBlue(c) / 255.0) << ' ' << operador << '\n';
}

void Utf16Hex(Bufer& b, std::u16string_view s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        // A valid pair goes out as two units, and ++i steps over its low half. A surrogate without
        // its partner would make ill-formed UTF-16, so U+FFFD replaces it: D83D DE00 stays, a lone
        // D83D becomes FFFD.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1])) {
            b.Hex4(c).Hex4(s[++i]);
            continue;
        }
        b.Hex4(QChar::isSurrogate(c) ? 0xFFFD : c);
    }
}

// A text string: literal when it is printable ASCII, UTF-16BE otherwise.
void TextoPdf(Bufer& b, const QString& s)
{
    // An empty string counts as ASCII and is written as (). One character outside the range sends
    // the whole string to hexadecimal: "Añ" becomes the units 0041 and 00F1 after the byte order
    // mark FEFF.
    const bool ascii = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 32 && c.unicode() < 127; });
    if (ascii) {
        b << '(';
        for (const QChar c : s) {
            // An unescaped parenthesis or backslash could end the string early or change the
            // character after it.
            if (c == u'(' || c == u')' || c == u'\\')
                b << '\\';
            b << char(c.unicode());
        }
        b << ')';
        return;
    }
    b << "<FEFF";
    Utf16Hex(b, std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())));
    b << '>';
}

// What a byte of a literal string is written as after a backslash, or 0 for
// a byte that goes as it is: the delimiters, the backslash, and the line
// ends, which readers would read as a bare LF.
constexpr auto kEscapes = [] {
    // Entries left at 0 mean the byte needs no escape. That includes byte 0 itself, which is the
    // high byte of every glyph id below 256.
    std::array<char, 256> t {};
    t['('] = '(';
    t[')'] = ')';
    t['\\'] = '\\';
    t['\r'] = 'r';
    t['\n'] = 'n';
    return t;
}();

// One byte into a literal string; the byte after it may be overwritten.
inline char* Byte(char* p, uint8_t b)
{
    // Both positions are written whatever the byte is, and the returned pointer tells how many
    // count. For a plain byte p[1] is a stray 0 that the next write covers, which is why callers
    // must leave one spare byte at the end.
    const char e = kEscapes[b];
    p[0] = e ? '\\' : char(b);
    p[1] = e;
    return p + (e ? 2 : 1);
}

// The glyph ids with a byte to escape: one lookup a glyph.
constexpr auto kIdsConEscape = [] {
    // An id is marked when either of its bytes needs a backslash: 0x0128 is, because its low byte
    // 0x28 is '(', while 0x0141 is not.
    std::array<bool, 65536> t {};
    for (unsigned id = 0; id < 65536; ++id)
        t[id] = kEscapes[id >> 8] || kEscapes[id & 255];
    return t;
}();

// A glyph id as Identity-H has it, two bytes big-endian: at most 4 bytes and
// one more overwritten.
inline char* Codigo(char* p, uint16_t id)
{
    // A marked id goes byte by byte, so 0x0128 comes out as 01 5C 28; the others, such as 0x0141,
    // are copied as their two bytes.
    if (kIdsConEscape[id])
        return Byte(Byte(p, uint8_t(id >> 8)), uint8_t(id));
    p[0] = char(id >> 8);
    p[1] = char(id);
    return p + 2;
}

QByteArray FechaPdf(const QDateTime& t)
{
    // The date is local time followed by its distance from UTC. The sign is taken apart from the
    // size, so that hours and minutes are both split from a positive number: -12600 seconds are
    // 210 minutes, written as -03'30'.
    const int segundos = t.offsetFromUtc();
    const int minutos = std::abs(segundos) / 60;
    QByteArray r = "D:" + t.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    if (segundos == 0)
        return r + 'Z';
    return r + (segundos < 0 ? '-' : '+') + QByteArray::number(minutos / 60).rightJustified(2, '0') + '\''
        + QByteArray::number(minutos % 60).rightJustified(2, '0') + '\'';
}

// Size and colour components of a JPEG from its frame header, or false.
struct CabeceraJpeg {
    // The component count chooses the colour space: 1 is grey, 3 is RGB and 4 is CMYK. The adobe
    // flag matters for the four-component case, whose samples then need inverting.
    int ancho = 0, alto = 0, componentes = 0;
    bool adobe = false;
};

// Walks the segments from the start of the data up to the first frame header, without decoding any
// pixels. A false result leaves r partly filled, so the caller must not use it then.
bool LeerJpeg(const QByteArray& d, CabeceraJpeg& r)
{
    const auto* p = reinterpret_cast<const uint8_t*>(d.constData());
    const qsizetype n = d.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    qsizetype i = 2;
    while (i + 4 <= n) {
        // Up to the frame header segments follow one another directly, so any other byte here
        // means the data is not a well-formed JPEG.
        if (p[i] != 0xFF)
            return false;
        const uint8_t marca = p[i + 1];
        // Extra FF bytes may pad the space before a marker. Stepping one byte makes the last FF
        // the one that introduces it.
        if (marca == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone, with no length after them; reading one would take the next
        // marker's bytes for a length.
        if (marca == 0xD8 || (marca >= 0xD0 && marca <= 0xD7) || marca == 0x01) {
            i += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, hence the minimum of 2. Once
        // this check passes, the whole segment lies inside the data and s can be read up to largo
        // - 2 bytes.
        const int largo = p[i + 2] << 8 | p[i + 3];
        if (largo < 2 || i + 2 + largo > n)
            return false;
        const uint8_t* s = p + i + 4;
        // Seven is the two length bytes plus the five letters compared, so the comparison stays
        // inside the segment.
        if (marca == 0xEE && largo >= 7 && std::equal(s, s + 5, "Adobe"))
            r.adobe = true;
        // Baseline, extended and progressive Huffman frames: what PDF readers decode.
        if (marca == 0xC0 || marca == 0xC1 || marca == 0xC2) {
            // Eight bytes of length reach as far as s[5], the last byte read below. Samples must
            // have 8 bits, since EscribirJpeg declares BitsPerComponent 8.
            if (largo < 8 || s[0] != 8)
                return false;
            r.alto = s[1] << 8 | s[2];
            r.ancho = s[3] << 8 | s[4];
            r.componentes = s[5];
            return r.ancho > 0 && r.alto > 0 && (r.componentes == 1 || r.componentes == 3 || r.componentes == 4);
        }
        // The remaining frame kinds are refused, and so is a scan that starts before any frame,
        // since the size would be unknown. C4, C8 and CC lie in the same range but are not frames,
        // so they are skipped like any other segment.
        if ((marca >= 0xC3 && marca <= 0xCF && marca != 0xC4 && marca != 0xC8 && marca != 0xCC) || marca == 0xDA)
            return false;
        // A segment at offset 2 with length 16 puts the next marker at offset 20: two bytes of
        // marker, then the length.
        i += 2 + largo;
    }
    return false;
}

// One face as this document uses it. Usar fills it in while text is drawn and EscribirFuente reads
// it at the end. Holding the shared_ptr keeps the face alive until then, even if the caller drops
// it.
struct FuenteDoc {
    std::shared_ptr<CaraFuente> cara;
    // Per glyph id, all 65536 of them so that no id needs a bounds check: 0
    // unused, 1 used, 2 used and its text known.
    std::vector<uint8_t> usado;
    // The first text seen for a glyph is the one kept; glyph 0 and the later glyphs of a cluster
    // get no entry.
    std::unordered_map<uint16_t, std::u16string> texto;
};

// An outline entry. Entries are numbered from 1, so padre 0 means the top level, and hijos holds
// the numbers of the children in the order they were added. The object number stays 0 until
// EscribirMarcas assigns it.
struct Marca {
    QString titulo;
    int pagina = 0;
    int padre = 0;
    double y = -1; // from the bottom, as /XYZ has it; negative for /Fit
    std::vector<int> hijos;
    uint32_t objeto = 0;
};

} // namespace

// The state of the document and the helpers that write it. Three kinds of numbers meet here and
// must not be mixed: PDF object numbers, which index posiciones; font and image positions, which
// become the names /F1 and /Im1; and outline entry numbers.
struct EscritorPdf::Impl {
    explicit Impl(QIODevice& dispositivo)
        : salida(dispositivo)
        , compresor(kNivelDeflate)
    {
    }

    detalle::Salida salida;
    detalle::Compresor compresor;
    Estado estado = Estado::SinPagina;
    std::vector<uint64_t> posiciones {0}; // by object number; 0 is the free head
    std::vector<uint32_t> paginas; // page object numbers
    std::vector<float> altos; // and heights, for the outline's /XYZ
    double altoPagina = 0;
    double anchoPagina = 0;

    QString titulo;
    QString productor = QStringLiteral("QorReport");
    QDateTime creado = QDateTime::currentDateTime();

    std::vector<FuenteDoc> fuentes;
    // The keys are plain pointers, which stay valid and unique because the shared_ptr in fuentes
    // keeps each face alive. ultimaCara relies on the same thing.
    std::unordered_map<const CaraFuente*, int> indiceFuente;
    const CaraFuente* ultimaCara = nullptr;
    int ultimaFuente = -1;

    std::vector<uint32_t> imagenes; // XObject numbers, /Im1 first
    // Images are recognised by QImage's cache key and JPEGs by the hash of their bytes. Both maps
    // give a position in imagenes counted from 1, the number Dibujar puts after /Im.
    std::unordered_map<qint64, int> imagenPorClave;
    std::unordered_map<QByteArray, int> jpegPorHuella;

    std::vector<Marca> marcas; // entry n at n - 1
    std::vector<int> marcasRaiz;

    // The page being drawn and the graphics state its stream has set.
    Bufer contenido;
    bool enTexto = false;
    // The text line matrix: upright, or as a turned text left it; its
    // origin in thousandths of a point, as the numbers are written.
    bool lineaRecta = true;
    int64_t lineaX = 0, lineaY = 0;
    int fuenteActual = -1;
    double tamanoActual = 0;
    // These values mirror what the stream has set, so that an operator is written only on a
    // change. EmpezarPagina resets them, because PDF gives each page a fresh graphics state; code
    // that emits one of these operators must update its field as well.
    QRgb relleno = 0;
    QRgb trazo = 0;
    double grosor = 1;
    std::vector<double> guiones;

    // Holds the glyphs of the text being drawn, from FormaEnUnidades to Usar and Glifos. It is a
    // member so that its memory is reused from one text to the next.
    std::vector<GlifoUnidades> glifos;
    Bufer objeto;
    std::string comprimido;

    // Fixed numbers that match the three objects the constructor reserves before any other, so
    // pages can refer to the tree and the resources long before those are written.
    static constexpr uint32_t kCatalogo = 1;
    static constexpr uint32_t kArbolPaginas = 2;
    static constexpr uint32_t kRecursos = 3;

    uint32_t Nuevo()
    {
        // A position of 0 means reserved but not written: the file header takes up the start of
        // the file, so no object can begin there. Terminar throws if a number is still at 0 by
        // then.
        posiciones.push_back(0);
        return uint32_t(posiciones.size() - 1);
    }

    void Utilizable() const
    {
        if (estado == Estado::Fallido)
            Lanzar(ErrES, QStringLiteral("La escritura del PDF ya falló"));
        if (estado == Estado::Terminado)
            Lanzar(ErrArgumentoInvalido, QStringLiteral("El PDF ya está terminado"));
    }

    void EnPagina() const
    {
        // Utilizable goes first, so that a finished or failed document reports that instead of a
        // missing page.
        Utilizable();
        if (estado != Estado::EnPagina)
            Lanzar(ErrArgumentoInvalido, QStringLiteral("No hay una página empezada en el PDF"));
    }

    // Anything that writes leaves a broken file behind when it throws.
    template <class F> void Escribiendo(F&& f)
    {
        // The device may already hold part of an object, and that cannot be taken back. Argument
        // checks therefore belong outside this wrapper, where throwing leaves the document usable.
        // The original exception passes on unchanged.
        try {
            f();
        } catch (...) {
            estado = Estado::Fallido;
            throw;
        }
    }

    // An object written from `objeto`, whole or in pieces when it is long.
    void AbrirObjeto(uint32_t numero)
    {
        // The offset is taken just before the header is written. Nothing but this object's own
        // data may go to the device between here and CerrarObjeto, or the object would enclose
        // foreign bytes.
        posiciones[numero] = salida.Posicion();
        Bufer cabecera;
        cabecera.Entero(numero) << " 0 obj\n";
        salida.Escribir(cabecera.Datos(), cabecera.Tamano());
    }
    void Volcar()
    {
        salida.Escribir(objeto.Datos(), objeto.Tamano());
        objeto.Limpiar();
    }
    void CerrarObjeto()
    {
        // Writes what is left in the buffer and leaves it empty, as the next object expects to
        // find it.
        Volcar();
        salida.Escribir("\nendobj\n", 8);
    }
    void EscribirObjeto(uint32_t numero)
    {
        // The buffer must hold the complete object, its << and >> included, unlike in
        // EscribirFlujo.
        AbrirObjeto(numero);
        CerrarObjeto();
    }

    // A deflated stream; `objeto` holds the dictionary's other entries.
    void EscribirFlujo(uint32_t numero, const char* datos, size_t tamano)
    {
        // The data is compressed first because /Length stands before the stream and needs the
        // final size. The dictionary's delimiters are added here, so the buffer must hold bare
        // entries without << or >>. Anything left in it from earlier would end up in this
        // dictionary.
        const size_t largo = compresor.Comprimir(datos, tamano, comprimido);
        posiciones[numero] = salida.Posicion();
        Bufer cabecera;
        cabecera.Entero(numero) << " 0 obj\n<<";
        cabecera << objeto.Vista();
        cabecera << " /Filter /FlateDecode /Length ";
        cabecera.Entero(int64_t(largo)) << " >>\nstream\n";
        salida.Escribir(cabecera.Datos(), cabecera.Tamano());
        salida.Escribir(comprimido.data(), largo);
        salida.Escribir("\nendstream\nendobj\n", 18);
        objeto.Limpiar();
        // A picture's room is not kept for the pages after it.
        if (comprimido.size() > (size_t(4) << 20))
            std::string().swap(comprimido);
    }

    void CerrarTexto()
    {
        // PDF does not allow paths or images inside a text object, so whatever draws one calls
        // this first. Consecutive texts share one BT ... ET, and calling this with none open does
        // nothing.
        if (enTexto) {
            contenido << "ET\n";
            enTexto = false;
        }
    }

    // Callers measure y down from the top, PDF up from the bottom: on a page 800 points high, 100
    // becomes 700.
    double Y(double y) const { return altoPagina - y; }

    void Punto(double x, double y)
    {
        contenido.Real(x) << ' ';
        contenido.Real(Y(y)) << ' ';
    }

    void Pluma(double ancho, const std::vector<double>& patron, QRgb color)
    {
        CerrarTexto();
        // Only the low 24 bits are compared, because the alpha byte is never written: two colours
        // that differ in it alone need no new operator.
        if ((color & 0xFFFFFF) != (trazo & 0xFFFFFF)) {
            Color(contenido, color, "RG");
            trazo = color;
        }
        if (ancho != grosor) {
            contenido.Real(ancho) << " w\n";
            grosor = ancho;
        }
        // An empty pattern leaves nothing between the brackets, and [] 0 d is how PDF returns to a
        // solid line.
        if (patron != guiones) {
            contenido << '[';
            for (size_t i = 0; i < patron.size(); ++i) {
                if (i)
                    contenido << ' ';
                contenido.Real(patron[i]);
            }
            contenido << "] 0 d\n";
            guiones = patron;
        }
    }

    void Relleno(QRgb color)
    {
        // This leaves an open text object alone, since PDF allows colour operators inside one;
        // Texto calls it between BT and the string.
        if ((color & 0xFFFFFF) != (relleno & 0xFFFFFF)) {
            Color(contenido, color, "rg");
            relleno = color;
        }
    }

    int Fuente(const std::shared_ptr<CaraFuente>& cara)
    {
        // Runs of text tend to use one face, and this test spares them the hash lookup.
        if (cara.get() == ultimaCara)
            return ultimaFuente;
        auto it = indiceFuente.find(cara.get());
        if (it == indiceFuente.end()) {
            // The check runs once per face, before anything is recorded, so a face refused here
            // leaves the document unchanged and still usable.
            if (!cara->PermiteIncrustar())
                Lanzar(ErrArgumentoInvalido,
                       QStringLiteral("La fuente «%1» no se puede incrustar en el PDF: %2")
                           .arg(cara->Familia(), cara->ImpedimentoIncrustar()));
            FuenteDoc f;
            f.cara = cara;
            f.usado.assign(size_t(1) << 16, 0);
            fuentes.push_back(std::move(f));
            // The position in fuentes also gives the resource name, /F1 for position 0, which
            // Texto writes into page streams and Terminar repeats. Entries must therefore never be
            // reordered or removed.
            it = indiceFuente.emplace(cara.get(), int(fuentes.size() - 1)).first;
        }
        ultimaCara = cara.get();
        ultimaFuente = it->second;
        return it->second;
    }

    // Marks the glyphs used, and tells whether any was moved from where its
    // advance in the font puts it.
    bool Usar(FuenteDoc& f, QStringView texto)
    {
        // Held in a local: the stores to uint8_t would make the compiler
        // reload the vectors every glyph.
        uint8_t* const usado = f.usado.data();
        int32_t movido = 0;
        for (const GlifoUnidades *g = glifos.data(), *fin = g + glifos.size(); g != fin; ++g) {
            // Gathers the differences without a branch. The XOR is 0 only when shaped and nominal
            // advance agree, so one non-zero bit from any glyph means that Glifos must write
            // adjustments.
            movido |= (g->avance ^ g->nominal) | g->dx | g->dy;
            uint8_t& u = usado[g->id];
            if (u == 2)
                continue;
            u = 1;
            // The first glyph of a cluster carries its text and the later ones have largo 0, so a
            // ligature "fi" yields both letters from its single glyph. Glyph 0 stands for whatever
            // the face lacks and has no text of its own. A glyph stays at 1 until it is met with
            // text.
            if (g->largo > 0 && g->id != 0) {
                const QStringView parte = texto.mid(g->inicio, g->largo);
                f.texto[g->id] = std::u16string(parte.utf16(), size_t(parte.size()));
                u = 2;
            }
        }
        return movido != 0;
    }

    // Room Texto makes for each glyph: an escaped code and the byte it may
    // overwrite, the parentheses, a text rise and an adjustment.
    static constexpr size_t kPorGlifo = 5 + 2 + sizeof "]TJ  Ts[" + 2 * formato::kMaxReal;

    // The glyphs as one string where the font's advances place them, with
    // TJ adjustments where shaping moved them and the text rise for glyphs
    // set above or below the baseline.
    char* Glifos(char* p, bool ajustes, int unidadesPorEm, double tamano) const
    {
        // With no glyph moved, the widths in the font place the whole string and the short Tj form
        // is enough.
        if (!ajustes) {
            *p++ = '(';
            for (const GlifoUnidades& g : glifos)
                p = Codigo(p, g.id);
            return formato::Texto(p, ")Tj\n");
        }
        // TJ counts in thousandths of an em, whatever the face's own units are.
        const double milesimas = 1000.0 / unidadesPorEm;
        *p++ = '[';
        bool abierta = false;
        int32_t elevacion = 0;
        int64_t desvio = 0; // where the glyph goes from where the last one left the pen
        for (size_t i = 0; i < glifos.size(); ++i) {
            const GlifoUnidades& g = glifos[i];
            desvio += g.dx;
            // The rise cannot change inside a TJ array, so the open one is closed, Ts sets the new
            // height in points and another array starts. An offset of 100 units at size 12 in a
            // 1000-unit face is a rise of 1.2.
            if (g.dy != elevacion) {
                if (abierta)
                    *p++ = ')';
                abierta = false;
                p = formato::Texto(p, "]TJ ");
                elevacion = g.dy;
                p = formato::Real(p, elevacion * tamano / unidadesPorEm);
                p = formato::Texto(p, " Ts[");
            }
            if (desvio != 0) {
                if (abierta)
                    *p++ = ')';
                abierta = false;
                // A positive number in TJ moves the pen back, hence the minus sign: kerning of -50
                // units in a 1000-unit face is written as 50 and pulls the next glyph closer.
                p = formato::Real(p, -double(desvio) * milesimas);
            }
            if (!abierta)
                *p++ = '(';
            abierta = true;
            p = Codigo(p, g.id);
            // The reader advances by the nominal width, so the difference from the shaped advance
            // carries over to the next glyph. Taking dx off undoes this glyph's own offset, which
            // shifts the glyph but not those after it. With advance 480, nominal 500 and dx 10,
            // -30 is carried over.
            desvio = int64_t(g.avance) - g.nominal - g.dx;
        }
        if (abierta)
            *p++ = ')';
        p = formato::Texto(p, "]TJ\n");
        // The rise outlasts the array and even the text object, so it goes back to 0 for the next
        // text.
        if (elevacion != 0)
            p = formato::Texto(p, "0 Ts\n");
        return p;
    }

    int NuevaImagen(uint32_t numero)
    {
        // The returned count is the new image's number from 1, matching the names Terminar gives
        // by position.
        imagenes.push_back(numero);
        return int(imagenes.size());
    }

    void Dibujar(int imagen, double x, double y, double ancho, double alto)
    {
        // An image XObject fills a unit square, so the matrix scales that to the wanted size and
        // moves it to the lower left corner, which is y + alto in the caller's terms. q and Q keep
        // the scaling from touching later drawing or the state mirrored in Impl.
        CerrarTexto();
        Bufer& c = contenido;
        c << "q ";
        c.Real(ancho) << " 0 0 ";
        c.Real(alto) << ' ';
        c.Real(x) << ' ';
        c.Real(Y(y + alto)) << " cm /Im";
        c.Entero(imagen) << " Do Q\n";
    }

    int EscribirImagen(const QImage& imagen)
    {
        const int ancho = imagen.width();
        const int alto = imagen.height();
        // Grey storage is kept for images without alpha, at one byte a pixel instead of three; a
        // grey image with alpha is stored as RGB with a mask.
        const bool alfa = imagen.hasAlphaChannel();
        const bool gris = !alfa && imagen.isGrayscale();
        std::string pixeles;
        std::string mascara;
        if (gris) {
            const QImage g = imagen.convertToFormat(QImage::Format_Grayscale8);
            if (g.isNull())
                throw Error(ErrMemoria);
            pixeles.reserve(size_t(ancho) * size_t(alto));
            // Rows are copied one by one, each cut to its real width, because QImage pads scan
            // lines to a multiple of four bytes and PDF expects none of that padding: a grey row
            // of 5 pixels occupies 8 bytes in memory.
            for (int y = 0; y < alto; ++y)
                pixeles.append(reinterpret_cast<const char*>(g.constScanLine(y)), size_t(ancho));
        } else {
            // RGBA8888 holds colours not multiplied by alpha, which is what an /SMask expects.
            const QImage rgba = imagen.convertToFormat(alfa ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
            if (rgba.isNull())
                throw Error(ErrMemoria);
            pixeles.reserve(size_t(ancho) * size_t(alto) * 3);
            bool opaca = true;
            if (alfa)
                mascara.reserve(size_t(ancho) * size_t(alto));
            for (int y = 0; y < alto; ++y) {
                const auto* fila = reinterpret_cast<const char*>(rgba.constScanLine(y));
                if (!alfa) {
                    pixeles.append(fila, size_t(ancho) * 3);
                    continue;
                }
                // Each pixel is split: its first three bytes go to the colour data and the fourth
                // to the mask, as PDF stores transparency in a separate grey image.
                for (int x = 0; x < ancho; ++x) {
                    pixeles.append(fila + 4 * x, 3);
                    mascara.push_back(fila[4 * x + 3]);
                    opaca = opaca && uint8_t(fila[4 * x + 3]) == 255;
                }
            }
            // An alpha channel that is 255 throughout adds nothing, so the mask is dropped and no
            // object is written for it.
            if (opaca)
                mascara.clear();
        }
        uint32_t numeroMascara = 0;
        // The mask goes out first, as an object of its own: both streams build their dictionary in
        // the same buffer, so one must be complete before the other begins.
        if (!mascara.empty()) {
            numeroMascara = Nuevo();
            objeto << " /Type /XObject /Subtype /Image /Width ";
            objeto.Entero(ancho) << " /Height ";
            objeto.Entero(alto) << " /ColorSpace /DeviceGray /BitsPerComponent 8";
            EscribirFlujo(numeroMascara, mascara.data(), mascara.size());
        }
        const uint32_t numero = Nuevo();
        objeto << " /Type /XObject /Subtype /Image /Width ";
        objeto.Entero(ancho) << " /Height ";
        objeto.Entero(alto) << (gris ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB")
                            << " /BitsPerComponent 8";
        if (numeroMascara)
            objeto << " /SMask ", objeto.Ref(numeroMascara);
        // Writing the stream also empties the buffer for the next object.
        EscribirFlujo(numero, pixeles.data(), pixeles.size());
        return NuevaImagen(numero);
    }

    int EscribirJpeg(const QByteArray& jpeg, const CabeceraJpeg& cab)
    {
        // The file's bytes go in as they are, with DCTDecode as their filter, so nothing is
        // recompressed or lost. The dictionary and the stream are built whole in the buffer, since
        // EscribirFlujo would deflate them.
        const uint32_t numero = Nuevo();
        objeto << "<< /Type /XObject /Subtype /Image /Width ";
        objeto.Entero(cab.ancho) << " /Height ";
        objeto.Entero(cab.alto) << " /BitsPerComponent 8 /ColorSpace ";
        objeto << (cab.componentes == 1 ? "/DeviceGray" : cab.componentes == 3 ? "/DeviceRGB" : "/DeviceCMYK");
        // Adobe's CMYK JPEGs store the inks inverted.
        if (cab.componentes == 4 && cab.adobe)
            objeto << " /Decode [1 0 1 0 1 0 1 0]";
        objeto << " /Filter /DCTDecode /Length ";
        objeto.Entero(jpeg.size()) << " >>\nstream\n";
        objeto << std::string_view(jpeg.constData(), size_t(jpeg.size()));
        objeto << "\nendstream";
        EscribirObjeto(numero);
        return NuevaImagen(numero);
    }

    void EscribirFuente(FuenteDoc& f, uint32_t numeroTipo0);
    void EscribirMarcas(uint32_t raiz);
    void Terminar();
};

void EscritorPdf::Impl::EscribirFuente(FuenteDoc& f, uint32_t numeroTipo0)
{
    const CaraFuente& cara = *f.cara;
    // Glyph 0 goes in even when no text used it, as a font program needs its fallback glyph. It
    // also means that usados is never empty.
    f.usado[0] = std::max<uint8_t>(f.usado[0], 1);
    std::vector<uint16_t> usados;
    for (size_t g = 0; g < f.usado.size(); ++g)
        if (f.usado[g])
            usados.push_back(uint16_t(g));

    // The subset's tag comes from its glyphs: the same glyphs, the same name.
    QByteArray nombre = cara.NombrePostScript();
    if (cara.PermiteSubconjunto()) {
        // Six letters come from a hash of the ids, one base-26 digit at a time: remainder 0 gives
        // A, 25 gives Z. A face embedded whole keeps its plain name.
        uint64_t h = 1469598103934665603ull;
        for (const uint16_t g : usados)
            h = (h ^ g) * 1099511628211ull;
        char etiqueta[7] = {};
        for (int i = 0; i < 6; ++i, h /= 26)
            etiqueta[i] = char('A' + h % 26);
        nombre = QByteArray(etiqueta, 6) + '+' + nombre;
    }

    const QByteArray programa = cara.Programa(usados);
    const uint32_t numeroPrograma = Nuevo();
    // A CFF face goes in as a complete OpenType file and says so in its subtype. A TrueType
    // program instead needs /Length1, its size before compression.
    if (cara.EsCff()) {
        objeto << " /Subtype /OpenType";
    } else {
        objeto << " /Length1 ";
        objeto.Entero(programa.size());
    }
    EscribirFlujo(numeroPrograma, programa.constData(), size_t(programa.size()));

    // PDF states font metrics in thousandths of an em: in a 2048-unit face, an advance of 1024
    // becomes 500.
    const double mil = 1000.0 / cara.UnidadesPorEm();
    const MetricasCara& m = cara.Metricas();
    const uint32_t numeroDescriptor = Nuevo();
    objeto << "<< /Type /FontDescriptor /FontName /" << nombre.toStdString() << " /Flags ";
    objeto.Entero(4 | (m.monoespaciada ? 1 : 0) | (m.cursiva ? 64 : 0)) << " /FontBBox [";
    objeto.Real(m.xMin * mil) << ' ';
    objeto.Real(m.yMin * mil) << ' ';
    objeto.Real(m.xMax * mil) << ' ';
    objeto.Real(m.yMax * mil) << "] /ItalicAngle ";
    objeto.Real(m.anguloCursiva) << " /Ascent ";
    objeto.Real(m.ascenso * mil) << " /Descent ";
    objeto.Real(m.descenso * mil) << " /CapHeight ";
    objeto.Real(m.alturaMayusculas * mil) << " /StemV " << (m.negrita ? "120" : "80");
    objeto << (cara.EsCff() ? " /FontFile3 " : " /FontFile2 ");
    objeto.Ref(numeroPrograma) << " >>";
    EscribirObjeto(numeroDescriptor);

    // Widths of the glyphs used, in runs of consecutive ids.
    const uint32_t numeroCid = Nuevo();
    objeto << "<< /Type /Font /Subtype " << (cara.EsCff() ? "/CIDFontType0" : "/CIDFontType2") << " /BaseFont /"
           << nombre.toStdString()
           << " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
    objeto.Ref(numeroDescriptor);
    // Since the program keeps the original glyph ids, the code in the text, the CID and the glyph
    // index are one number, and the identity map is right for TrueType.
    if (!cara.EsCff())
        objeto << " /CIDToGIDMap /Identity";
    objeto << "\n/W [";
    for (size_t i = 0; i < usados.size();) {
        size_t j = i;
        // Extends a run while ids follow on, to at most 201 glyphs. Used ids 0, 3, 4, 5 and 9 give
        // three runs, starting at 0, 3 and 9, the middle one with three widths.
        while (j + 1 < usados.size() && usados[j + 1] == usados[j] + 1 && j - i < 200)
            ++j;
        objeto.Entero(usados[i]) << " [";
        for (size_t k = i; k <= j; ++k) {
            if (k > i)
                objeto << ' ';
            // These widths must agree with the nominal advance Glifos takes as the reader's step,
            // otherwise its adjustments would misplace the text.
            objeto.Real(cara.AvanceGlifo(usados[k]) * mil);
        }
        objeto << "]\n";
        i = j + 1;
    }
    objeto << "] >>";
    EscribirObjeto(numeroCid);

    // The text each glyph stands for, so that readers can extract it.
    std::vector<std::pair<uint16_t, const std::u16string*>> mapa;
    for (const auto& [g, t] : f.texto)
        mapa.emplace_back(g, &t);
    // The hash map has no fixed order; sorting by glyph id makes the output the same for the same
    // content. Ids are unique, so the pointers never decide a comparison.
    std::sort(mapa.begin(), mapa.end());
    Bufer cmap;
    cmap << "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A CMap allows at most 100 entries in one bfchar block, so 250 glyphs go out as blocks of
    // 100, 100 and 50.
    for (size_t i = 0; i < mapa.size(); i += 100) {
        const size_t fin = std::min(mapa.size(), i + 100);
        cmap.Entero(int64_t(fin - i)) << " beginbfchar\n";
        for (size_t k = i; k < fin; ++k) {
            cmap << '<';
            cmap.Hex4(mapa[k].first) << "> <";
            Utf16Hex(cmap, *mapa[k].second);
            cmap << ">\n";
        }
        cmap << "endbfchar\n";
    }
    cmap << "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const uint32_t numeroCmap = Nuevo();
    EscribirFlujo(numeroCmap, cmap.Datos(), cmap.Tamano());

    objeto << "<< /Type /Font /Subtype /Type0 /BaseFont /" << nombre.toStdString()
           << " /Encoding /Identity-H /DescendantFonts [";
    objeto.Ref(numeroCid) << "] /ToUnicode ";
    objeto.Ref(numeroCmap) << " >>";
    // The Type0 font is written last, under the number Terminar reserved for it, as it names the
    // descendant font and the CMap whose numbers were assigned above.
    EscribirObjeto(numeroTipo0);
}

void EscritorPdf::Impl::EscribirMarcas(uint32_t raiz)
{
    // Every entry gets its number before the first is written, because entries point forward to
    // siblings and children as well as back.
    for (Marca& m : marcas)
        m.objeto = Nuevo();
    auto numero = [&](int marca) { return marcas[size_t(marca - 1)].objeto; };
    // Open entries count every entry below them.
    std::vector<int> debajo(marcas.size() + 1, 0);
    // A parent is always added before its children, so going backwards finds each entry's total
    // complete before it is passed up. For 1 with child 2, itself with child 3, debajo[2] is 1,
    // debajo[1] is 2 and debajo[0], the whole outline, is 3.
    for (size_t i = marcas.size(); i-- > 0;)
        debajo[size_t(marcas[i].padre)] += 1 + debajo[i + 1];
    for (size_t i = 0; i < marcas.size(); ++i) {
        const Marca& m = marcas[i];
        // The siblings are the parent's children, or the top-level list; the position in that list
        // decides whether /Prev and /Next are written at all.
        const std::vector<int>& hermanos = m.padre ? marcas[size_t(m.padre - 1)].hijos : marcasRaiz;
        const auto pos = size_t(std::find(hermanos.begin(), hermanos.end(), int(i + 1)) - hermanos.begin());
        objeto << "<< /Title ";
        TextoPdf(objeto, m.titulo);
        objeto << " /Parent ";
        objeto.Ref(m.padre ? numero(m.padre) : raiz);
        if (pos > 0)
            objeto << " /Prev ", objeto.Ref(numero(hermanos[pos - 1]));
        if (pos + 1 < hermanos.size())
            objeto << " /Next ", objeto.Ref(numero(hermanos[pos + 1]));
        if (!m.hijos.empty()) {
            objeto << " /First ", objeto.Ref(numero(m.hijos.front()));
            objeto << " /Last ", objeto.Ref(numero(m.hijos.back()));
            objeto << " /Count ", objeto.Entero(debajo[i + 1]);
        }
        objeto << " /Dest [";
        objeto.Ref(paginas[size_t(m.pagina - 1)]);
        // The nulls keep the reader's horizontal position and zoom, so following the entry only
        // scrolls to its height; /Fit shows the whole page instead.
        if (m.y >= 0)
            objeto << " /XYZ null ", objeto.Real(m.y), objeto << " null]";
        else
            objeto << " /Fit]";
        objeto << " >>";
        EscribirObjeto(m.objeto);
    }
    objeto << "<< /Type /Outlines /First ";
    // The top-level list cannot be empty here: the first entry added can have no parent but 0, and
    // the caller skips an empty outline.
    objeto.Ref(numero(marcasRaiz.front())) << " /Last ";
    objeto.Ref(numero(marcasRaiz.back())) << " /Count ";
    objeto.Entero(debajo[0]) << " >>";
    EscribirObjeto(raiz);
}

void EscritorPdf::Impl::Terminar()
{
    // Fonts and the resources every page shares.
    std::vector<uint32_t> numerosFuente;
    // The numbers are reserved together and kept in the order of fuentes, so that position i leads
    // to the font the pages call /F(i + 1).
    for (size_t i = 0; i < fuentes.size(); ++i)
        numerosFuente.push_back(Nuevo());
    for (size_t i = 0; i < fuentes.size(); ++i)
        EscribirFuente(fuentes[i], numerosFuente[i]);
    // /F1, /F2 ... and /Im1, /Im2 ... in the order they were first used.
    const auto nombres = [&](const char* tipo, const char* prefijo, const std::vector<uint32_t>& numeros) {
        // A document without fonts or without images leaves out that entry altogether.
        if (numeros.empty())
            return;
        objeto << tipo;
        for (size_t i = 0; i < numeros.size(); ++i) {
            objeto << prefijo;
            objeto.Entero(int64_t(i + 1)) << ' ';
            objeto.Ref(numeros[i]);
        }
        objeto << " >>";
    };
    objeto << "<< /ProcSet [/PDF /Text /ImageB /ImageC]";
    nombres(" /Font <<", " /F", numerosFuente);
    nombres(" /XObject <<", " /Im", imagenes);
    objeto << " >>";
    EscribirObjeto(kRecursos);

    // One flat page tree; with many pages it goes out a piece at a time.
    AbrirObjeto(kArbolPaginas);
    // The pieces belong to a single object, so nothing else may be written until CerrarObjeto.
    // Flushing at 64 KiB keeps the buffer small however many pages there are.
    objeto << "<< /Type /Pages /Count ";
    objeto.Entero(int64_t(paginas.size())) << " /Kids [";
    for (size_t i = 0; i < paginas.size(); ++i) {
        objeto << (i % 16 == 0 ? '\n' : ' ');
        objeto.Ref(paginas[i]);
        if (objeto.Tamano() > 64 * 1024)
            Volcar();
    }
    objeto << "] >>";
    CerrarObjeto();

    // 0 stands for no outline, as object 0 is never assigned; the catalog checks it again below.
    uint32_t numeroMarcas = 0;
    if (!marcas.empty()) {
        numeroMarcas = Nuevo();
        EscribirMarcas(numeroMarcas);
    }

    const QByteArray fecha = FechaPdf(creado);
    const uint32_t numeroInfo = Nuevo();
    objeto << "<< /Producer ";
    TextoPdf(objeto, productor);
    if (!titulo.isEmpty()) {
        objeto << " /Title ";
        TextoPdf(objeto, titulo);
    }
    objeto << " /CreationDate (" << fecha.toStdString() << ") >>";
    EscribirObjeto(numeroInfo);

    objeto << "<< /Type /Catalog /Pages ";
    objeto.Ref(kArbolPaginas);
    if (numeroMarcas) {
        objeto << " /Outlines ";
        objeto.Ref(numeroMarcas) << " /PageMode /UseOutlines";
    }
    objeto << " >>";
    EscribirObjeto(kCatalogo);

    // The cross-reference table: 20 bytes an entry.
    const uint64_t inicioXref = salida.Posicion();
    Bufer x;
    x << "xref\n0 ";
    x.Entero(int64_t(posiciones.size())) << "\n0000000000 65535 f \n";
    for (size_t i = 1; i < posiciones.size(); ++i) {
        // A number reserved but never written would give readers an offset of 0, so the file is
        // given up with an internal error instead.
        if (posiciones[i] == 0)
            throw Error(ErrInterno, QStringLiteral("Falta el objeto %1 del PDF").arg(i));
        // Ten digits filled from the right, then ten fixed bytes: offset 15 becomes 0000000015
        // followed by 00000 n, a space and a line feed. Readers find an entry by multiplying its
        // number by 20, so the length must not vary.
        char linea[20];
        uint64_t v = posiciones[i];
        for (int k = 9; k >= 0; --k, v /= 10)
            linea[k] = char('0' + v % 10);
        std::memcpy(linea + 10, " 00000 n \n", 10);
        x << std::string_view(linea, 20);
        if (x.Tamano() > 64 * 1024) {
            salida.Escribir(x.Datos(), x.Tamano());
            x.Limpiar();
        }
    }
    // The file identifier is derived from the date, the title, the offset of the table and the
    // page count. Both halves are equal, as PDF expects of a newly written file.
    QCryptographicHash huella(QCryptographicHash::Md5);
    huella.addData(fecha);
    huella.addData(titulo.toUtf8());
    huella.addData(QByteArray::number(qulonglong(inicioXref)));
    huella.addData(QByteArray::number(qulonglong(paginas.size())));
    const QByteArray id = huella.result().toHex().toUpper();
    x << "trailer\n<< /Size ";
    x.Entero(int64_t(posiciones.size())) << " /Root ";
    x.Ref(kCatalogo) << " /Info ";
    x.Ref(numeroInfo) << " /ID [<" << id.toStdString() << "> <" << id.toStdString() << ">] >>\nstartxref\n";
    // Readers start from the end of the file and follow this offset to the table, so it must be
    // the position taken before the table's first byte.
    x.Entero(int64_t(inicioXref)) << "\n%%EOF\n";
    salida.Escribir(x.Datos(), x.Tamano());
    salida.Vaciar(true);
}

EscritorPdf::EscritorPdf(QIODevice& salida)
{
    // Checked before anything is created or written, so a refused device is left untouched.
    if (!salida.isOpen() || !salida.isWritable())
        Lanzar(ErrArgumentoInvalido, QStringLiteral("La salida del PDF no está abierta para escribir"));
    d_ = std::make_unique<Impl>(salida);
    // Objects 1 to 3 (catalog, page tree, resources) come last, but pages name them.
    for (int i = 0; i < 3; ++i)
        d_->Nuevo();
    // The comment line of bytes above 127 tells transfer programs that the file is binary. The
    // array's closing zero is left out of the length.
    static constexpr char kCabecera[] = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    d_->salida.Escribir(kCabecera, sizeof kCabecera - 1);
}

// Defined where Impl is a complete type, as unique_ptr needs. It does not call Terminar, so a
// document dropped before that call has no cross-reference table.
EscritorPdf::~EscritorPdf() = default;

void EscritorPdf::Info(const QString& titulo, const QString& productor, const QDateTime& creado)
{
    // May be called at any time before Terminar, which is when these values are written; the last
    // call wins. An invalid date keeps the one already set, at first the time the writer was
    // created.
    d_->Utilizable();
    d_->titulo = titulo;
    d_->productor = productor;
    if (creado.isValid())
        d_->creado = creado;
}

int EscritorPdf::Marcador(const QString& titulo, int pagina, int padre, double y)
{
    Impl& d = *d_;
    d.Utilizable();
    // The page being drawn already counts, since EmpezarPagina has recorded it; pages yet to come
    // do not.
    if (pagina < 1 || size_t(pagina) > d.paginas.size())
        Lanzar(ErrArgumentoInvalido,
               QStringLiteral("El marcador «%1» apunta a la página %2, que no existe")
                   .arg(titulo, QString::number(pagina)));
    // A parent must already exist, which rules out cycles and gives each parent a lower number
    // than its children, as EscribirMarcas relies on.
    if (padre < 0 || size_t(padre) > d.marcas.size())
        Lanzar(ErrArgumentoInvalido, QStringLiteral("El marcador «%1» cuelga de uno que no existe").arg(titulo));
    if (!std::isfinite(y))
        Lanzar(ErrArgumentoInvalido, QStringLiteral("Posición no válida para el marcador «%1»").arg(titulo));
    Marca m;
    m.titulo = titulo;
    m.pagina = pagina;
    m.padre = padre;
    // Any negative y asks for the whole page. Otherwise the distance from the top is turned around
    // with that page's own height: 100 on a page 842 high becomes 742, and a point below the
    // page's edge stops at 0.
    m.y = y < 0 ? -1 : std::max(0.0, double(d.altos[size_t(pagina - 1)]) - y);
    d.marcas.push_back(std::move(m));
    const int numero = int(d.marcas.size());
    (padre ? d.marcas[size_t(padre - 1)].hijos : d.marcasRaiz).push_back(numero);
    return numero;
}

void EscritorPdf::EmpezarPagina(double anchoPt, double altoPt)
{
    Impl& d = *d_;
    d.Utilizable();
    if (d.estado == Estado::EnPagina)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("La página anterior del PDF no está terminada"));
    // Both sides must lie between 3 and 14400 points, limits included.
    for (const double v : {anchoPt, altoPt})
        if (!std::isfinite(v) || v < 3 || v > 14400)
            Lanzar(ErrArgumentoInvalido,
                   QStringLiteral("Tamaño de página no válido: %1 × %2 pt").arg(anchoPt).arg(altoPt));
    d.anchoPagina = anchoPt;
    d.altoPagina = altoPt;
    // The page object is only reserved here; TerminarPagina writes it once its content is
    // complete. paginas and altos grow together and share their index.
    d.paginas.push_back(d.Nuevo());
    d.altos.push_back(float(altoPt));
    d.contenido.Limpiar();
    // The initial graphics state of every page.
    d.enTexto = false;
    // No font is selected on a new page. -1 matches no position, so the first text writes Tf even
    // if it has the font and size of the last page's final text.
    d.fuenteActual = -1;
    d.relleno = d.trazo = qRgb(0, 0, 0);
    d.grosor = 1;
    d.guiones.clear();
    d.estado = Estado::EnPagina;
}

void EscritorPdf::TerminarPagina()
{
    Impl& d = *d_;
    d.EnPagina();
    d.Escribiendo([&] {
        d.CerrarTexto();
        // The content stream goes out before the page object that names it. Its length is known by
        // now, so no further object is needed for that.
        const uint32_t numeroContenido = d.Nuevo();
        d.EscribirFlujo(numeroContenido, d.contenido.Datos(), d.contenido.Tamano());
        d.objeto << "<< /Type /Page /Parent ";
        d.objeto.Ref(Impl::kArbolPaginas) << " /MediaBox [0 0 ";
        d.objeto.Real(d.anchoPagina) << ' ';
        d.objeto.Real(d.altoPagina) << "] /Resources ";
        d.objeto.Ref(Impl::kRecursos) << " /Contents ";
        d.objeto.Ref(numeroContenido) << " >>";
        d.EscribirObjeto(d.paginas.back());
        d.contenido.Limpiar();
    });
    // Reached only when the writing succeeded; after an exception the state stays at Fallido.
    d.estado = Estado::SinPagina;
}

int EscritorPdf::Paginas() const
{
    return int(d_->paginas.size());
}

void EscritorPdf::Texto(const std::shared_ptr<CaraFuente>& cara, double tamanoPt, double x, double y, QStringView texto,
                        QRgb color, int anguloDecimas)
{
    Impl& d = *d_;
    d.EnPagina();
    if (!cara)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("Falta la fuente del texto"));
    if (!std::isfinite(tamanoPt) || tamanoPt <= 0 || tamanoPt > 10000)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("Tamaño de letra no válido: %1").arg(tamanoPt));
    Finito(x, "x");
    Finito(y, "y");
    // An empty text writes nothing and does not bring its face into the document, but its
    // arguments have been checked all the same.
    if (texto.isEmpty())
        return;
    const int f = d.Fuente(cara);
    cara->FormaEnUnidades(texto, d.glifos);
    if (d.glifos.empty())
        return;
    // Must follow FormaEnUnidades and come before any other text is shaped, since it reads the
    // glyphs from the shared vector.
    const bool ajustes = d.Usar(d.fuentes[size_t(f)], texto);

    Bufer& c = d.contenido;
    if (!d.enTexto) {
        // BT resets the line matrix to the identity, which the three values below record.
        c << "BT\n";
        d.enTexto = true;
        d.lineaRecta = true;
        d.lineaX = d.lineaY = 0;
    }
    // f is a position from 0 while the name in the stream counts from 1, hence f + 1. The size is
    // part of Tf, so a change of size alone also needs the operator.
    if (f != d.fuenteActual || tamanoPt != d.tamanoActual) {
        c << "/F";
        c.Entero(f + 1) << ' ';
        c.Real(tamanoPt) << " Tf\n";
        d.fuenteActual = f;
        d.tamanoActual = tamanoPt;
    }
    // Must stay ahead of Reservar: from there until Hasta the output goes through the raw pointer
    // p, and an ordinary append to the buffer could move the memory under it.
    d.Relleno(color);
    // Room for the matrix and the glyphs, made once.
    char* p = c.Reservar(8 * formato::kMaxReal + 16 + d.glifos.size() * Impl::kPorGlifo);
    const int decimas = anguloDecimas % 3600;
    if (decimas == 0) {
        // Upright texts move the line matrix by the difference of the
        // rounded positions: the text lands where a whole matrix would put
        // it, and no error adds up along the page.
        const int64_t mx = formato::Redondear(x * 1000.0);
        const int64_t my = formato::Redondear(d.Y(y) * 1000.0);
        // After a turned text the line matrix holds its rotation, and a difference would be
        // measured along the turned axes. A whole matrix brings the line upright again.
        if (!d.lineaRecta) {
            p = formato::Texto(p, "1 0 0 1 ");
            p = formato::Escalado<3>(p, mx);
            *p++ = ' ';
            p = formato::Escalado<3>(p, my);
            p = formato::Texto(p, " Tm");
            d.lineaRecta = true;
        } else if (mx != d.lineaX || my != d.lineaY) {
            p = formato::Escalado<3>(p, mx - d.lineaX);
            *p++ = ' ';
            p = formato::Escalado<3>(p, my - d.lineaY);
            p = formato::Texto(p, " Td");
        }
        d.lineaX = mx;
        d.lineaY = my;
    } else {
        double coseno, seno;
        // Quarter turns get exact values, where cos and sin would leave remainders around 1e-16.
        // The remainder of a negative angle is negative, so it is raised first: -900 becomes 2700,
        // a quarter turn clockwise.
        switch ((decimas + 3600) % 3600) {
        case 900:
            coseno = 0, seno = 1;
            break;
        case 1800:
            coseno = -1, seno = 0;
            break;
        case 2700:
            coseno = 0, seno = -1;
            break;
        default: {
            const double a = decimas * std::numbers::pi / 1800.0;
            coseno = std::cos(a);
            seno = std::sin(a);
        }
        }
        // With y pointing up, the matrix cos, sin, -sin, cos turns the text counterclockwise by a
        // positive angle about its starting point. These factors go through Real6 and the position
        // through Real.
        for (const double v : {coseno, seno, -seno, coseno}) {
            p = formato::Real6(p, v);
            *p++ = ' ';
        }
        p = formato::Real(p, x);
        *p++ = ' ';
        p = formato::Real(p, d.Y(y));
        p = formato::Texto(p, " Tm");
        d.lineaRecta = false;
    }
    // Hasta receives the end that Glifos reached.
    c.Hasta(d.Glifos(p, ajustes, cara->UnidadesPorEm(), tamanoPt));
}

void EscritorPdf::Linea(double x1, double y1, double x2, double y2, double anchoPt, const std::vector<double>& guiones,
                        QRgb color)
{
    Impl& d = *d_;
    d.EnPagina();
    Finito(x1, "x1");
    Finito(y1, "y1");
    Finito(x2, "x2");
    Finito(y2, "y2");
    AnchoLinea(anchoPt);
    // Pluma comes before the path because PDF allows no state operators between building a path
    // and painting it.
    d.Pluma(anchoPt, Guiones(guiones), color);
    d.Punto(x1, y1);
    d.contenido << "m ";
    d.Punto(x2, y2);
    d.contenido << "l S\n";
}

void EscritorPdf::Arco(double cx, double cy, double radio, double inicioRad, double finRad, double anchoPt, QRgb color,
                       const std::vector<double>& guiones)
{
    Impl& d = *d_;
    d.EnPagina();
    Finito(cx, "cx");
    Finito(cy, "cy");
    Finito(radio, "radio");
    if (radio < 0)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("Radio no válido: %1").arg(radio));
    if (!std::isfinite(inicioRad) || !std::isfinite(finRad) || std::abs(inicioRad) > 1e6 || std::abs(finRad) > 1e6)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("Ángulo no válido para el arco"));
    AnchoLinea(anchoPt);
    const std::vector<double> patron = Guiones(guiones);
    // Tested after all the checks, so wrong arguments are reported for a zero radius too.
    if (radio == 0)
        return;
    constexpr double kVuelta = 2 * std::numbers::pi;
    // The sweep always runs counterclockwise and ends up above 0 and at most about one turn. From
    // 0 to -90 degrees it is 270; equal angles, or angles a whole turn apart, draw the full
    // circle.
    double barrido = std::fmod(finRad - inicioRad, kVuelta);
    if (barrido <= 1e-12)
        barrido += kVuelta;
    d.Pluma(anchoPt, patron, color);
    // Bezier pieces of at most 90 degrees, in the page's y-up coordinates
    // about the centre, where counterclockwise is the usual sense.
    const int piezas = std::max(1, int(std::ceil(barrido / (std::numbers::pi / 2) - 1e-9)));
    const double paso = barrido / piezas;
    // The distance of the control points from the ends of a piece, along the tangent and relative
    // to the radius: about 0.5523 for 90 degrees.
    const double k = 4.0 / 3.0 * std::tan(paso / 4);
    const double ox = cx;
    const double oy = d.Y(cy);
    Bufer& c = d.contenido;
    auto punto = [&](double px, double py) {
        c.Real(px) << ' ';
        c.Real(py) << ' ';
    };
    double a = inicioRad;
    punto(ox + radio * std::cos(a), oy + radio * std::sin(a));
    c << "m\n";
    for (int i = 0; i < piezas; ++i) {
        const double b = a + paso;
        const double c0 = std::cos(a), s0 = std::sin(a), c1 = std::cos(b), s1 = std::sin(b);
        // The first control point leaves the start along its tangent, the second arrives at the
        // end against the tangent there, so neighbouring pieces join smoothly.
        punto(ox + radio * (c0 - k * s0), oy + radio * (s0 + k * c0));
        punto(ox + radio * (c1 + k * s1), oy + radio * (s1 - k * c1));
        punto(ox + radio * c1, oy + radio * s1);
        c << "c\n";
        a = b;
    }
    c << "S\n";
}

void EscritorPdf::Rectangulo(double x, double y, double ancho, double alto, std::optional<QRgb> relleno,
                             std::optional<QRgb> trazo, double anchoPt, const std::vector<double>& guiones)
{
    Impl& d = *d_;
    d.EnPagina();
    Caja(x, y, ancho, alto);
    AnchoLinea(anchoPt);
    const std::vector<double> patron = Guiones(guiones);
    // With neither fill nor stroke nothing is written, not even a change of pen.
    if (!relleno && !trazo)
        return;
    // Pluma would close the text too, but a rectangle that is only filled does not go through it.
    d.CerrarTexto();
    if (trazo)
        d.Pluma(anchoPt, patron, *trazo);
    if (relleno)
        d.Relleno(*relleno);
    Bufer& c = d.contenido;
    // re takes the lower left corner, which is y + alto measured from the top: on a page 800 high,
    // y 100 and height 50 give 650.
    d.Punto(x, y + alto);
    c.Real(ancho) << ' ';
    c.Real(alto) << " re " << (relleno && trazo ? "B\n" : relleno ? "f\n" : "S\n");
}

void EscritorPdf::Imagen(const QImage& imagen, double x, double y, double ancho, double alto)
{
    Impl& d = *d_;
    d.EnPagina();
    Caja(x, y, ancho, alto);
    if (imagen.isNull() || ancho == 0 || alto == 0)
        return;
    // The same picture drawn again, even on another page or through an unmodified copy, finds its
    // object here and adds only the drawing operators.
    auto it = d.imagenPorClave.find(imagen.cacheKey());
    if (it == d.imagenPorClave.end()) {
        int n = 0;
        // The image object goes straight to the device while the page is still being collected in
        // contenido, so the two do not mix.
        d.Escribiendo([&] { n = d.EscribirImagen(imagen); });
        it = d.imagenPorClave.emplace(imagen.cacheKey(), n).first;
    }
    d.Dibujar(it->second, x, y, ancho, alto);
}

void EscritorPdf::ImagenJpeg(const QByteArray& jpeg, double x, double y, double ancho, double alto)
{
    Impl& d = *d_;
    d.EnPagina();
    Caja(x, y, ancho, alto);
    const QByteArray huella = QCryptographicHash::hash(jpeg, QCryptographicHash::Sha1);
    auto it = d.jpegPorHuella.find(huella);
    if (it == d.jpegPorHuella.end()) {
        CabeceraJpeg cab;
        // Thrown outside Escribiendo: unsuitable data leaves nothing in the file, and the document
        // can go on.
        if (!LeerJpeg(jpeg, cab))
            Lanzar(ErrImagen, QStringLiteral("Los datos de la imagen no son un JPEG que el PDF pueda llevar"));
        int n = 0;
        d.Escribiendo([&] { n = d.EscribirJpeg(jpeg, cab); });
        it = d.jpegPorHuella.emplace(huella, n).first;
    }
    // Comes after the lookup, so with a zero size the data is still checked and stored, and only
    // the drawing is left out.
    if (ancho == 0 || alto == 0)
        return;
    d.Dibujar(it->second, x, y, ancho, alto);
}

void EscritorPdf::Terminar()
{
    Impl& d = *d_;
    d.Utilizable();
    if (d.paginas.empty())
        Lanzar(ErrArgumentoInvalido, QStringLiteral("El PDF no tiene páginas"));
    // An open page is closed here, so the caller need not do so. If that fails, the exception
    // leaves before anything more is written.
    if (d.estado == Estado::EnPagina)
        TerminarPagina();
    d.Escribiendo([&] { d.Terminar(); });
    d.estado = Estado::Terminado;
}

} // namespace qor::pdf
