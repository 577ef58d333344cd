#include "pdf/CaraFuente.h"

#include "runtime/Error.h"

#include <QFile>
#include <QRawFont>
#include <algorithm>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <limits>
#include <unordered_map>

namespace qor::pdf {

namespace {

constexpr uint32_t Etiqueta(const char (&t)[5])
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8
        | uint32_t(uint8_t(t[3]));
}

// The tables a face built from a table provider gets: those that shaping,
// measuring and embedding read. QRawFont cannot list a face's tables.
constexpr uint32_t kTablasConocidas[] = {
    Etiqueta("head"), Etiqueta("hhea"), Etiqueta("hmtx"), Etiqueta("maxp"), Etiqueta("cmap"), Etiqueta("OS/2"),
    Etiqueta("post"), Etiqueta("name"), Etiqueta("glyf"), Etiqueta("loca"), Etiqueta("cvt "), Etiqueta("fpgm"),
    Etiqueta("prep"), Etiqueta("gasp"), Etiqueta("CFF "), Etiqueta("CFF2"), Etiqueta("VORG"), Etiqueta("GDEF"),
    Etiqueta("GSUB"), Etiqueta("GPOS"), Etiqueta("kern"), Etiqueta("vhea"), Etiqueta("vmtx"), Etiqueta("fvar"),
    Etiqueta("gvar"), Etiqueta("avar"), Etiqueta("HVAR"), Etiqueta("MVAR"), Etiqueta("STAT"), Etiqueta("cvar"),
};

// Big-endian reads that give 0 past the end of a short table.
struct Tabla {
    const uint8_t* d = nullptr;
    unsigned n = 0;

    uint16_t U16(unsigned o) const { return o + 2 <= n ? uint16_t(d[o] << 8 | d[o + 1]) : 0; }
    int16_t S16(unsigned o) const { return int16_t(U16(o)); }
    uint32_t U32(unsigned o) const { return o + 4 <= n ? uint32_t(U16(o)) << 16 | U16(o + 2) : 0; }
};

// Scripts whose characters shape with nothing but a cmap lookup and pair
// kerning in any usual face; the rest is shaped a whole string at a time.
// Kerning lookups may differ by script, so pairs are kept per script.
constexpr hb_script_t kEscriturasSimples[] = {
    HB_SCRIPT_COMMON,   HB_SCRIPT_LATIN, HB_SCRIPT_GREEK,    HB_SCRIPT_CYRILLIC, HB_SCRIPT_ARMENIAN,
    HB_SCRIPT_GEORGIAN, HB_SCRIPT_HAN,   HB_SCRIPT_HIRAGANA, HB_SCRIPT_KATAKANA,
};

// The index in kEscriturasSimples, or -1.
int EscrituraSimple(hb_script_t s)
{
    for (size_t i = 0; i < std::size(kEscriturasSimples); ++i)
        if (kEscriturasSimples[i] == s)
            return int(i);
    return -1;
}

bool CategoriaSimple(hb_unicode_general_category_t c)
{
    switch (c) {
    case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
    case HB_UNICODE_GENERAL_CATEGORY_UNASSIGNED:
    case HB_UNICODE_GENERAL_CATEGORY_PRIVATE_USE:
    case HB_UNICODE_GENERAL_CATEGORY_SURROGATE:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR:
    case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR:
        return false;
    default:
        return true;
    }
}

// Printable ASCII other than the PDF delimiters, as a name token wants.
QByteArray NombreSeguro(const QString& nombre)
{
    QByteArray r;
    for (const QChar c : nombre) {
        const char16_t u = c.unicode();
        if (u > 32 && u < 127 && !QByteArrayView("()<>[]{}/%#").contains(char(u)))
            r += char(u);
    }
    return r.left(100);
}

QString Nombre(hb_face_t* cara, hb_ot_name_id_t id)
{
    unsigned largo = 0;
    largo = hb_ot_name_get_utf8(cara, id, HB_LANGUAGE_INVALID, &largo, nullptr);
    if (largo == 0)
        return {};
    QByteArray utf8(qsizetype(largo) + 1, '\0');
    unsigned cabe = largo + 1;
    hb_ot_name_get_utf8(cara, id, HB_LANGUAGE_INVALID, &cabe, utf8.data());
    utf8.resize(cabe);
    return QString::fromUtf8(utf8);
}

// Kerning of glyph pairs as pair shaping gave it, by (script << 32 | first
// << 16 | second): open addressing, since every pair of every string is
// looked up here.
class TablaPares {
public:
    static constexpr int32_t kComplejo = std::numeric_limits<int32_t>::min();
    static constexpr uint64_t kVacia = ~uint64_t(0);

    TablaPares() { Rehacer(1024); }

    const int32_t* Buscar(uint64_t clave) const
    {
        for (size_t i = Mezcla(clave) & mascara_;; i = (i + 1) & mascara_) {
            if (claves_[i] == clave)
                return &valores_[i];
            if (claves_[i] == kVacia)
                return nullptr;
        }
    }

    void Poner(uint64_t clave, int32_t valor)
    {
        if ((usadas_ + 1) * 2 > claves_.size())
            Rehacer(claves_.size() * 2);
        size_t i = Mezcla(clave) & mascara_;
        while (claves_[i] != kVacia && claves_[i] != clave)
            i = (i + 1) & mascara_;
        if (claves_[i] == kVacia)
            ++usadas_;
        claves_[i] = clave;
        valores_[i] = valor;
    }

private:
    static size_t Mezcla(uint64_t k)
    {
        const uint64_t h = k * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 40);
    }

    void Rehacer(size_t tamano)
    {
        std::vector<uint64_t> claves(tamano, kVacia);
        std::vector<int32_t> valores(tamano, 0);
        claves.swap(claves_);
        valores.swap(valores_);
        mascara_ = tamano - 1;
        usadas_ = 0;
        for (size_t i = 0; i < claves.size(); ++i)
            if (claves[i] != kVacia)
                Poner(claves[i], valores[i]);
    }

    std::vector<uint64_t> claves_;
    std::vector<int32_t> valores_;
    size_t mascara_ = 0;
    size_t usadas_ = 0;
};

// A character as the fast path knows it.
struct Caracter {
    uint16_t glifo = 0;
    uint8_t tipo = 0; // 0 not looked up yet, 1 simple, 2 shaped with its string
    uint8_t escritura = 0; // in kEscriturasSimples; 0 (common) takes the string's
    int32_t avance = 0;
};

constexpr char32_t kPlana = 0x3000; // Latin to CJK punctuation in a flat table

constexpr size_t kParesDirectos = 256 * 256;
constexpr int16_t kParDesconocido = std::numeric_limits<int16_t>::min();
constexpr int16_t kParComplejo = kParDesconocido + 1; // kerning beyond int16 stays in TablaPares alone

} // namespace

struct CaraFuente::Motor {
    QByteArray bytes; // the font file the blob reads, when it came from one
    hb_blob_t* blob = nullptr;
    hb_face_t* cara = nullptr;
    hb_font_t* fuente = nullptr;
    hb_buffer_t* bufer = nullptr;
    int indice = 0;

    std::vector<Caracter> plana;
    std::unordered_map<char32_t, Caracter> resto;
    TablaPares pares;
    // Pairs of glyphs below 256 by script, first << 8 | second: most pairs
    // of most strings, found without hashing.
    std::unique_ptr<int16_t[]> directas[std::size(kEscriturasSimples)];
    std::vector<GlifoUnidades> trabajo;
    std::vector<uint32_t> grupos;

    ~Motor()
    {
        hb_buffer_destroy(bufer);
        hb_font_destroy(fuente);
        hb_face_destroy(cara);
        hb_blob_destroy(blob);
    }

    Tabla Leer(uint32_t etiqueta, hb_blob_t*& guardar) const
    {
        guardar = hb_face_reference_table(cara, etiqueta);
        unsigned n = 0;
        const char* d = hb_blob_get_data(guardar, &n);
        return Tabla {reinterpret_cast<const uint8_t*>(d), n};
    }

    bool Tiene(uint32_t etiqueta) const
    {
        hb_blob_t* b = hb_face_reference_table(cara, etiqueta);
        const bool hay = hb_blob_get_length(b) > 0;
        hb_blob_destroy(b);
        return hay;
    }

    int32_t Avance(uint32_t glifo) const { return hb_font_get_glyph_h_advance(fuente, glifo); }

    Caracter Calcular(char32_t c)
    {
        Caracter r;
        hb_codepoint_t g = 0;
        if (!hb_font_get_nominal_glyph(fuente, c, &g))
            g = 0;
        r.glifo = uint16_t(g);
        r.avance = Avance(g);
        r.tipo = 2;
        hb_unicode_funcs_t* u = hb_unicode_funcs_get_default();
        const hb_script_t script = hb_unicode_script(u, c);
        const int escritura = script == HB_SCRIPT_INHERITED ? 0 : EscrituraSimple(script);
        if (!CategoriaSimple(hb_unicode_general_category(u, c)) || escritura < 0)
            return r;
        r.escritura = uint8_t(escritura);
        // A face may still substitute the character alone (a space it lacks,
        // a contextual form): only what shapes to its own glyph is simple.
        const hb_codepoint_t cp = c;
        hb_buffer_clear_contents(bufer);
        hb_buffer_add_codepoints(bufer, &cp, 1, 0, 1);
        hb_buffer_guess_segment_properties(bufer);
        hb_shape(fuente, bufer, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(bufer, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(bufer, nullptr);
        if (n == 1 && info[0].codepoint == g && pos[0].x_advance == r.avance && pos[0].x_offset == 0
            && pos[0].y_offset == 0)
            r.tipo = 1;
        return r;
    }

    // A character beyond the flat table.
    const Caracter& BuscarResto(char32_t c)
    {
        auto it = resto.find(c);
        if (it == resto.end())
            it = resto.emplace(c, Calcular(c)).first;
        return it->second;
    }

    // The change to the first glyph's advance when the two characters come
    // together in a string of that script, or kComplejo when their shaping
    // does more than kern.
    int32_t Par(const GlifoUnidades& a, char32_t ca, const GlifoUnidades& b, char32_t cb, uint8_t escritura)
    {
        const uint64_t clave = uint64_t(escritura) << 32 | uint32_t(a.id) << 16 | b.id;
        if (const int32_t* v = pares.Buscar(clave))
            return *v;
        const hb_codepoint_t cps[2] = {ca, cb};
        hb_buffer_clear_contents(bufer);
        hb_buffer_add_codepoints(bufer, cps, 2, 0, 2);
        hb_buffer_set_script(bufer, kEscriturasSimples[escritura]);
        hb_buffer_set_direction(bufer, HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(bufer);
        hb_shape(fuente, bufer, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(bufer, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(bufer, nullptr);
        int32_t v = TablaPares::kComplejo;
        if (n == 2 && info[0].codepoint == a.id && info[1].codepoint == b.id && pos[1].x_advance == b.nominal
            && pos[0].x_offset == 0 && pos[0].y_offset == 0 && pos[1].x_offset == 0 && pos[1].y_offset == 0)
            v = pos[0].x_advance - a.nominal;
        pares.Poner(clave, v);
        return v;
    }

    // The direct pair table of a script, made when first asked for.
    int16_t* Directa(uint8_t escritura)
    {
        std::unique_ptr<int16_t[]>& t = directas[escritura];
        if (!t) {
            t = std::make_unique_for_overwrite<int16_t[]>(kParesDirectos);
            std::fill_n(t.get(), kParesDirectos, kParDesconocido);
        }
        return t.get();
    }

    // Par through the direct table when both glyphs are below 256.
    int32_t ParRapido(int16_t* directa, const GlifoUnidades& a, char32_t ca, const GlifoUnidades& b, char32_t cb,
                      uint8_t escritura)
    {
        if ((a.id | b.id) >= 256)
            return Par(a, ca, b, cb, escritura);
        int16_t& v = directa[a.id << 8 | b.id];
        if (v != kParDesconocido)
            return v == kParComplejo ? TablaPares::kComplejo : v;
        const int32_t k = Par(a, ca, b, cb, escritura);
        if (k == TablaPares::kComplejo)
            v = kParComplejo;
        else if (k > kParComplejo && k <= std::numeric_limits<int16_t>::max())
            v = int16_t(k);
        return k;
    }

    // The character at s[i] and how many units it takes; a lone surrogate is U+FFFD.
    static char32_t CaracterEn(const char16_t* s, qsizetype n, qsizetype i, int& largo)
    {
        const char32_t c = s[i];
        largo = 1;
        if (!QChar::isSurrogate(c))
            return c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            largo = 2;
            return QChar::surrogateToUcs4(char16_t(c), s[i + 1]);
        }
        return 0xFFFD;
    }

    // A character's glyph with its advance from hmtx, not yet kerned.
    static void Poner(GlifoUnidades& g, const Caracter& e, qsizetype inicio, int largo)
    {
        g.id = e.glifo;
        g.avance = g.nominal = e.avance;
        g.dx = g.dy = 0;
        g.inicio = int32_t(inicio);
        g.largo = largo;
    }

    // Every field of every glyph is written: glifos keeps the room of the
    // last string rather than zeroing it again.
    int64_t Rapida(QStringView texto, std::vector<GlifoUnidades>& glifos, bool& complejo)
    {
        const char16_t* s = texto.utf16();
        const qsizetype n = texto.size();
        if (plana.empty())
            plana.resize(kPlana);
        if (glifos.size() < size_t(n))
            glifos.resize(size_t(n));
        Caracter* const tabla = plana.data();
        GlifoUnidades* const primero = glifos.data();
        GlifoUnidades* g = primero;
        int64_t total = 0;
        // The string's script is its first one but common, as HarfBuzz guesses it.
        uint8_t escritura = 0;
        int16_t* directa = nullptr;
        char32_t anterior = 0;
        qsizetype i = 0;
        // The usual string first: characters of the flat table known to be
        // simple, pairs the direct table holds. Whatever else turns up goes
        // on in the loop below from where this one stopped.
        if (n > 0 && s[0] < kPlana && tabla[s[0]].tipo == 1) {
            const Caracter& inicial = tabla[s[0]];
            escritura = inicial.escritura;
            directa = Directa(escritura);
            // Still common: a character of another script changes the pairs before it.
            const uint8_t sinEscritura = escritura == 0 ? 0xFF : 0;
            Poner(*g, inicial, 0, 1);
            total = inicial.avance;
            for (i = 1, ++g; i < n; ++i, ++g) {
                const char16_t c = s[i];
                if (c >= kPlana) // surrogates too
                    break;
                const Caracter& e = tabla[c];
                if (e.tipo != 1 || (e.escritura & sinEscritura))
                    break;
                const unsigned a = g[-1].id;
                if ((a | e.glifo) >= 256)
                    break;
                const int16_t k = directa[a << 8 | e.glifo];
                if (k <= kParComplejo)
                    break;
                g[-1].avance += k;
                Poner(*g, e, i, 1);
                total += e.avance + k;
            }
            anterior = s[i - 1];
        }
        if (!directa)
            directa = Directa(0);
        while (i < n) {
            char32_t c = s[i];
            int largo = 1;
            if (QChar::isSurrogate(c)) [[unlikely]]
                c = CaracterEn(s, n, i, largo);
            const Caracter* e = c < kPlana ? tabla + c : &BuscarResto(c);
            if (e->tipo != 1) [[unlikely]] {
                if (e->tipo == 0) // only plana holds characters not looked up yet
                    tabla[c] = Calcular(c);
                if (e->tipo != 1) {
                    complejo = true;
                    return 0;
                }
            }
            Poner(*g, *e, i, largo);
            if (e->escritura != escritura && escritura == 0) [[unlikely]] {
                escritura = e->escritura;
                directa = Directa(escritura);
                // The pairs before took common for the script: again with this one.
                if (g != primero && !Kernear(s, n, primero, g, escritura, total)) {
                    complejo = true;
                    return 0;
                }
            }
            total += e->avance;
            if (g != primero) {
                const unsigned a = g[-1].id;
                const unsigned b = g->id;
                int32_t k;
                int16_t v;
                if ((a | b) < 256 && (v = directa[a << 8 | b]) > kParComplejo) {
                    k = v;
                } else {
                    k = ParRapido(directa, g[-1], anterior, *g, c, escritura);
                    if (k == TablaPares::kComplejo) {
                        complejo = true;
                        return 0;
                    }
                }
                g[-1].avance += k;
                total += k;
            }
            anterior = c;
            i += largo;
            ++g;
        }
        glifos.resize(size_t(g - primero));
        return total;
    }

    // The kerning of the glyphs from primero to before fin, from their
    // nominal advances; false when a pair shapes as more than kerning.
    bool Kernear(const char16_t* s, qsizetype n, GlifoUnidades* primero, GlifoUnidades* fin, uint8_t escritura,
                 int64_t& total)
    {
        total = 0;
        for (GlifoUnidades* g = primero; g != fin; ++g) {
            g->avance = g->nominal;
            total += g->nominal;
        }
        int largo;
        char32_t anterior = CaracterEn(s, n, primero->inicio, largo);
        for (GlifoUnidades* g = primero + 1; g != fin; ++g) {
            const char32_t c = CaracterEn(s, n, g->inicio, largo);
            const int32_t k = Par(g[-1], anterior, *g, c, escritura);
            if (k == TablaPares::kComplejo)
                return false;
            g[-1].avance += k;
            total += k;
            anterior = c;
        }
        return true;
    }

    int64_t Completa(QStringView texto, std::vector<GlifoUnidades>& glifos)
    {
        const int n = int(std::min<qsizetype>(texto.size(), std::numeric_limits<int>::max() / 4));
        hb_buffer_clear_contents(bufer);
        hb_buffer_add_utf16(bufer, reinterpret_cast<const uint16_t*>(texto.utf16()), n, 0, n);
        hb_buffer_guess_segment_properties(bufer);
        hb_shape(fuente, bufer, nullptr, 0);
        unsigned cuantos = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(bufer, &cuantos);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(bufer, nullptr);
        // A cluster's text runs to the next cluster in logical order, and goes
        // with the first of its glyphs.
        grupos.clear();
        for (unsigned i = 0; i < cuantos; ++i)
            grupos.push_back(info[i].cluster);
        std::sort(grupos.begin(), grupos.end());
        grupos.erase(std::unique(grupos.begin(), grupos.end()), grupos.end());
        std::vector<bool> dado(grupos.size(), false);
        int64_t total = 0;
        for (unsigned i = 0; i < cuantos; ++i) {
            GlifoUnidades g;
            g.id = uint16_t(std::min<hb_codepoint_t>(info[i].codepoint, 0xFFFE));
            g.avance = pos[i].x_advance;
            g.nominal = Avance(g.id);
            g.dx = pos[i].x_offset;
            g.dy = pos[i].y_offset;
            const auto k = size_t(std::lower_bound(grupos.begin(), grupos.end(), info[i].cluster) - grupos.begin());
            g.inicio = int32_t(info[i].cluster);
            if (!dado[k]) {
                dado[k] = true;
                const uint32_t fin = k + 1 < grupos.size() ? grupos[k + 1] : uint32_t(n);
                g.largo = int32_t(fin - info[i].cluster);
            }
            glifos.push_back(g);
            total += g.avance;
        }
        return total;
    }
};

CaraFuente::CaraFuente(std::unique_ptr<Motor> motor)
    : m_(std::move(motor))
{
    m_->fuente = hb_font_create(m_->cara);
    m_->bufer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(m_->bufer))
        throw Error(ErrMemoria);
    LeerTablas();
}

CaraFuente::~CaraFuente() = default;

std::shared_ptr<CaraFuente> CaraFuente::DesdeTablas(const Tablas& tablas)
{
    if (!tablas)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("Falta de dónde leer las tablas de la fuente"));
    // The tables become one font file, so that shaping and subsetting see an
    // ordinary face.
    std::vector<QByteArray> datos;
    const std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> propio(hb_face_builder_create(), hb_face_destroy);
    hb_face_t* constructor = propio.get();
    for (const uint32_t etiqueta : kTablasConocidas) {
        QByteArray t = tablas(etiqueta); // may throw: the builder goes with `propio`
        if (t.isEmpty())
            continue;
        datos.push_back(std::move(t));
        hb_blob_t* b = hb_blob_create(datos.back().constData(), unsigned(datos.back().size()), HB_MEMORY_MODE_READONLY,
                                      nullptr, nullptr);
        hb_face_builder_add_table(constructor, etiqueta, b);
        hb_blob_destroy(b);
    }
    hb_blob_t* archivo = hb_face_reference_blob(constructor);
    auto m = std::make_unique<Motor>();
    m->blob = archivo;
    m->cara = hb_face_create(archivo, 0);
    return std::shared_ptr<CaraFuente>(new CaraFuente(std::move(m)));
}

std::shared_ptr<CaraFuente> CaraFuente::DesdeArchivo(const QString& ruta, int indice)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        Lanzar(ErrArchivo, QStringLiteral("No se pudo abrir el archivo de fuente %1: %2").arg(ruta, f.errorString()));
    auto m = std::make_unique<Motor>();
    m->bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        Lanzar(ErrArchivo, QStringLiteral("No se pudo leer el archivo de fuente %1: %2").arg(ruta, f.errorString()));
    m->blob = hb_blob_create(m->bytes.constData(), unsigned(std::min<qsizetype>(m->bytes.size(), 0x7FFFFFFF)),
                             HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    const unsigned caras = hb_face_count(m->blob);
    if (indice < 0 || unsigned(indice) >= std::max(caras, 1u))
        Lanzar(ErrArgumentoInvalido,
               QStringLiteral("El archivo de fuente %1 no tiene la cara %2").arg(ruta, QString::number(indice)));
    m->indice = indice;
    m->cara = hb_face_create(m->blob, unsigned(indice));
    return std::shared_ptr<CaraFuente>(new CaraFuente(std::move(m)));
}

std::shared_ptr<CaraFuente> CaraFuente::DesdeQRawFont(const QRawFont& fuente)
{
    if (!fuente.isValid())
        Lanzar(ErrArgumentoInvalido, QStringLiteral("La fuente no es válida"));
    return DesdeTablas([&fuente](uint32_t etiqueta) {
        const char nombre[5] = {char(etiqueta >> 24), char(etiqueta >> 16), char(etiqueta >> 8), char(etiqueta), 0};
        return fuente.fontTable(nombre);
    });
}

void CaraFuente::LeerTablas()
{
    hb_face_t* cara = m_->cara;
    hb_blob_t* bHead = nullptr;
    hb_blob_t* bOs2 = nullptr;
    hb_blob_t* bPost = nullptr;
    const Tabla head = m_->Leer(Etiqueta("head"), bHead);
    const Tabla os2 = m_->Leer(Etiqueta("OS/2"), bOs2);
    const Tabla post = m_->Leer(Etiqueta("post"), bPost);
    struct Soltar {
        hb_blob_t* b[3];
        ~Soltar()
        {
            for (hb_blob_t* x : b)
                hb_blob_destroy(x);
        }
    } soltar {{bHead, bOs2, bPost}};

    const bool tieneGlyf = m_->Tiene(Etiqueta("glyf")) && m_->Tiene(Etiqueta("loca"));
    const bool tieneCff = m_->Tiene(Etiqueta("CFF "));
    const bool tieneCff2 = m_->Tiene(Etiqueta("CFF2"));
    if (head.n < 54 || head.U32(12) != 0x5F0F3CF5u || !m_->Tiene(Etiqueta("hhea")) || !m_->Tiene(Etiqueta("hmtx"))
        || !m_->Tiene(Etiqueta("maxp")) || !(tieneGlyf || tieneCff || tieneCff2))
        Lanzar(ErrArgumentoInvalido, QStringLiteral("Los datos no son una fuente TrueType ni OpenType"));

    unidadesPorEm_ = head.U16(18);
    if (unidadesPorEm_ < 16 || unidadesPorEm_ > 16384)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("La fuente tiene unitsPerEm fuera de rango"));
    numeroGlifos_ = int(hb_face_get_glyph_count(cara));
    esCff_ = !tieneGlyf && tieneCff;

    familia_ = Nombre(cara, HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY);
    if (familia_.isEmpty())
        familia_ = Nombre(cara, HB_OT_NAME_ID_FONT_FAMILY);
    nombrePostScript_ = NombreSeguro(Nombre(cara, HB_OT_NAME_ID_POSTSCRIPT_NAME));
    if (nombrePostScript_.isEmpty())
        nombrePostScript_ = NombreSeguro(familia_);
    if (nombrePostScript_.isEmpty())
        nombrePostScript_ = "Fuente";
    if (familia_.isEmpty())
        familia_ = QString::fromLatin1(nombrePostScript_);

    MetricasCara& mc = metricas_;
    mc.xMin = head.S16(36);
    mc.yMin = head.S16(38);
    mc.xMax = head.S16(40);
    mc.yMax = head.S16(42);
    const uint16_t macStyle = head.U16(44);
    hb_position_t v = 0;
    mc.ascenso = hb_ot_metrics_get_position(m_->fuente, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &v) ? v : mc.yMax;
    mc.descenso = hb_ot_metrics_get_position(m_->fuente, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &v) ? v : mc.yMin;
    if (mc.descenso > 0)
        mc.descenso = -mc.descenso;
    if (hb_ot_metrics_get_position(m_->fuente, HB_OT_METRICS_TAG_CAP_HEIGHT, &v) && v > 0) {
        mc.alturaMayusculas = v;
    } else {
        hb_codepoint_t h = 0;
        hb_glyph_extents_t ext {};
        if (hb_font_get_nominal_glyph(m_->fuente, 'H', &h) && hb_font_get_glyph_extents(m_->fuente, h, &ext))
            mc.alturaMayusculas = ext.y_bearing;
        else
            mc.alturaMayusculas = mc.ascenso * 7 / 10;
    }
    mc.anguloCursiva = int32_t(post.U32(4)) / 65536.0;
    mc.monoespaciada = post.U32(12) != 0;
    const uint16_t fsSelection = os2.U16(62);
    mc.cursiva = (macStyle & 2) || (fsSelection & 1) || mc.anguloCursiva != 0;
    mc.negrita = (macStyle & 1) || (fsSelection & 32);

    // fsType: Restricted License (2) forbids embedding unless Preview & Print
    // (4) or Editable (8) is also set, the least restrictive bit winning;
    // Bitmap only (0x200) leaves no outlines to embed.
    const uint16_t fsType = os2.n >= 10 ? os2.U16(8) : 0;
    if ((fsType & 0x0002) && !(fsType & 0x000C))
        impedimento_ = QStringLiteral("su licencia no permite incrustarla");
    else if (fsType & 0x0200)
        impedimento_ = QStringLiteral("su licencia solo permite incrustar mapas de bits");
    else if (!tieneGlyf && !tieneCff)
        impedimento_ = QStringLiteral("sus contornos CFF2 no tienen tipo de fuente en PDF");
    permiteSubconjunto_ = !(fsType & 0x0100);
}

int64_t CaraFuente::FormaEnUnidades(QStringView texto, std::vector<GlifoUnidades>& glifos) const
{
    bool complejo = false;
    const int64_t total = m_->Rapida(texto, glifos, complejo);
    if (!complejo)
        return total;
    glifos.clear();
    return m_->Completa(texto, glifos);
}

TextoFormado CaraFuente::Forma(QStringView texto, double tamanoPt) const
{
    FormaEnUnidades(texto, m_->trabajo);
    const double escala = tamanoPt / unidadesPorEm_;
    TextoFormado r;
    r.glifos.reserve(m_->trabajo.size());
    int64_t pluma = 0;
    for (const GlifoUnidades& g : m_->trabajo) {
        r.glifos.push_back({g.id, (pluma + g.dx) * escala, g.dy * escala, g.avance * escala, g.inicio, g.largo});
        pluma += g.avance;
    }
    r.avance = pluma * escala;
    return r;
}

double CaraFuente::Medir(QStringView texto, double tamanoPt) const
{
    return FormaEnUnidades(texto, m_->trabajo) * tamanoPt / unidadesPorEm_;
}

int32_t CaraFuente::AvanceGlifo(uint16_t glifo) const
{
    return m_->Avance(glifo);
}

QByteArray CaraFuente::Programa(const std::vector<uint16_t>& glifos) const
{
    hb_face_t* origen = m_->cara;
    hb_face_t* resultado = nullptr;
    if (permiteSubconjunto_) {
        hb_subset_input_t* entrada = hb_subset_input_create_or_fail();
        if (!entrada)
            throw Error(ErrMemoria);
        hb_set_t* conjunto = hb_subset_input_glyph_set(entrada);
        hb_set_add(conjunto, 0);
        for (const uint16_t g : glifos)
            hb_set_add(conjunto, g);
        // Glyph ids stay as they are: the PDF names glyphs by id (Identity).
        hb_subset_input_set_flags(entrada, HB_SUBSET_FLAGS_RETAIN_GIDS);
        // Layout is done by the time the PDF is written.
        hb_set_t* quitar = hb_subset_input_set(entrada, HB_SUBSET_SETS_DROP_TABLE_TAG);
        for (const char* t : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "morx", "kerx", "DSIG"})
            hb_set_add(quitar, hb_tag_from_string(t, 4));
        resultado = hb_subset_or_fail(origen, entrada);
        hb_subset_input_destroy(entrada);
        if (!resultado)
            Lanzar(ErrArgumentoInvalido,
                   QStringLiteral("No se pudo hacer el subconjunto de la fuente «%1»").arg(familia_));
    } else if (m_->indice > 0) {
        // One face of a collection, whole: its tables as a file of their own.
        resultado = hb_face_builder_create();
        hb_tag_t etiquetas[64];
        unsigned desde = 0;
        for (;;) {
            unsigned cuantas = 64;
            hb_face_get_table_tags(origen, desde, &cuantas, etiquetas);
            if (cuantas == 0)
                break;
            for (unsigned i = 0; i < cuantas; ++i) {
                hb_blob_t* b = hb_face_reference_table(origen, etiquetas[i]);
                hb_face_builder_add_table(resultado, etiquetas[i], b);
                hb_blob_destroy(b);
            }
            desde += cuantas;
        }
    } else {
        unsigned n = 0;
        const char* d = hb_blob_get_data(m_->blob, &n);
        return QByteArray(d, qsizetype(n));
    }
    hb_blob_t* b = hb_face_reference_blob(resultado);
    unsigned n = 0;
    const char* d = hb_blob_get_data(b, &n);
    QByteArray r(d, qsizetype(n));
    hb_blob_destroy(b);
    hb_face_destroy(resultado);
    if (r.isEmpty())
        Lanzar(ErrArgumentoInvalido, QStringLiteral("No se pudo preparar la fuente «%1» para el PDF").arg(familia_));
    return r;
}

} // namespace qor::pdf
