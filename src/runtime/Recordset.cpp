#include "runtime/Recordset.h"

#include "runtime/Conversiones.h"
#include "runtime/Error.h"
#include "runtime/Plegar.h"

#include <QDate>
#include <QHash>
#include <QStringView>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>

namespace qor {

namespace {

// Rows are stored in blocks of 4096 per column; a column allocates its part
// of a block on the first non-null value, so columns a row leaves null cost
// nothing.
constexpr int kBitsBloque = 12;
constexpr uint32_t kFilasBloque = 1u << kBitsBloque;
constexpr uint32_t kMascaraBloque = kFilasBloque - 1;
constexpr uint32_t kMaxFilas = std::numeric_limits<uint32_t>::max();

constexpr int kProfundidadMaxima = 100;
constexpr int64_t kMsDia = 86400000;
// Beyond this many days the millisecond key would overflow.
constexpr int64_t kMaxDias = std::numeric_limits<int64_t>::max() / kMsDia - 1;

// --- text arena ---------------------------------------------------------------

// All texts of a table live in fixed chunks of UTF-16 units, each prefixed by
// its length, and are named by a 32-bit reference (chunk << 18 | offset).
// Chunks never move, so views into them stay valid for the table's life.
class Textos {
public:
    static constexpr int kBitsTrozo = 18;
    static constexpr uint32_t kTamTrozo = 1u << kBitsTrozo;
    static constexpr uint32_t kMaxTrozos = 1u << (32 - kBitsTrozo);
    // A text this long gets a chunk of its own rather than wasting the tail of one.
    static constexpr qsizetype kGrande = kTamTrozo / 8;
    // Empty texts take no room. No stored text can start at this reference:
    // it is the last unit of the last chunk, too small for a length and a character.
    static constexpr uint32_t kVacio = 0xFFFFFFFFu;

    uint32_t Guardar(QStringView s)
    {
        const qsizetype n = s.size();
        if (n == 0)
            return kVacio;
        if (n > 0x7FFFFFFF)
            Lanzar(ErrDesbordamiento);
        const qsizetype prefijo = n < 0x8000 ? 1 : 2;
        const qsizetype total = n + prefijo;
        char16_t* p;
        uint32_t ref;
        if (total > kGrande) {
            const uint32_t t = NuevoTrozo(static_cast<size_t>(total));
            p = trozos_[t].get();
            ref = t << kBitsTrozo;
        } else {
            if (trozos_.empty() || usado_ + total > tamActual_) {
                // Chunks double from a small first one, so small tables stay small.
                const uint32_t tam = std::min<uint32_t>(
                    kTamTrozo, std::max<uint32_t>(tamActual_ ? tamActual_ * 2 : 1024, static_cast<uint32_t>(total)));
                actual_ = NuevoTrozo(tam);
                tamActual_ = tam;
                usado_ = 0;
            }
            p = trozos_[actual_].get() + usado_;
            ref = (actual_ << kBitsTrozo) | usado_;
            usado_ += static_cast<uint32_t>(total);
        }
        if (prefijo == 1) {
            p[0] = static_cast<char16_t>(n);
        } else {
            p[0] = static_cast<char16_t>(0x8000 | (n >> 16));
            p[1] = static_cast<char16_t>(n & 0xFFFF);
        }
        std::memcpy(p + prefijo, s.utf16(), static_cast<size_t>(n) * sizeof(char16_t));
        return ref;
    }

    QStringView Ver(uint32_t ref) const
    {
        if (ref == kVacio)
            return QStringView(u"", 0);
        const char16_t* p = trozos_[ref >> kBitsTrozo].get() + (ref & (kTamTrozo - 1));
        if (p[0] & 0x8000) {
            const qsizetype n = (qsizetype(p[0] & 0x7FFF) << 16) | p[1];
            return QStringView(p + 2, n);
        }
        return QStringView(p + 1, p[0]);
    }

    size_t Bytes() const { return bytes_; }

private:
    uint32_t NuevoTrozo(size_t unidades)
    {
        if (trozos_.size() >= kMaxTrozos)
            Lanzar(ErrDesbordamiento);
        trozos_.push_back(std::make_unique_for_overwrite<char16_t[]>(unidades));
        bytes_ += unidades * sizeof(char16_t);
        return static_cast<uint32_t>(trozos_.size() - 1);
    }

    std::vector<std::unique_ptr<char16_t[]>> trozos_;
    uint32_t actual_ = 0;
    uint32_t tamActual_ = 0;
    uint32_t usado_ = 0;
    size_t bytes_ = 0;
};

// --- columns ------------------------------------------------------------------

// One column's share of a block: a presence bitmap and the values, grown in
// powers of two up to the block size so small tables stay small.
struct Segmento {
    uint32_t cap = 0;
    std::unique_ptr<uint64_t[]> presentes;
    std::unique_ptr<uint64_t[]> verdaderos; // Booleano values
    std::unique_ptr<std::byte[]> valores;

    bool Presente(uint32_t k) const { return k < cap && ((presentes[k >> 6] >> (k & 63)) & 1u); }
};

struct Columna {
    QString nombre;
    TipoCampo tipo;
    int tamano;
    int ancho; // bytes per value; 0 for Booleano (kept as bits)
    std::vector<std::unique_ptr<Segmento>> segmentos;
    // Interning stops for a column whose short texts rarely repeat (object ids).
    bool internar = true;
    uint32_t intentos = 0;
    uint32_t aciertos = 0;
    uint32_t ultimoTexto = 0xFFFFFFFFu; // this column's text in the previous row

    const Segmento* Celda(uint32_t fila, uint32_t& k) const
    {
        const uint32_t b = fila >> kBitsBloque;
        if (b >= segmentos.size())
            return nullptr;
        const Segmento* s = segmentos[b].get();
        k = fila & kMascaraBloque;
        return s && s->Presente(k) ? s : nullptr;
    }

    Segmento& ParaEscribir(uint32_t fila)
    {
        const uint32_t b = fila >> kBitsBloque;
        if (segmentos.size() <= b)
            segmentos.resize(b + 1);
        auto& s = segmentos[b];
        if (!s)
            s = std::make_unique<Segmento>();
        const uint32_t k = fila & kMascaraBloque;
        if (k >= s->cap)
            Crecer(*s, k + 1);
        return *s;
    }

    void Crecer(Segmento& s, uint32_t minimo) const
    {
        uint32_t cap = s.cap ? s.cap * 2 : 64;
        while (cap < minimo)
            cap *= 2;
        cap = std::min(cap, kFilasBloque);
        const size_t palabras = (cap + 63) / 64, viejas = (s.cap + 63) / 64;
        auto bits = std::make_unique<uint64_t[]>(palabras);
        if (s.cap)
            std::memcpy(bits.get(), s.presentes.get(), viejas * sizeof(uint64_t));
        s.presentes = std::move(bits);
        if (ancho == 0) {
            auto v = std::make_unique<uint64_t[]>(palabras);
            if (s.cap)
                std::memcpy(v.get(), s.verdaderos.get(), viejas * sizeof(uint64_t));
            s.verdaderos = std::move(v);
        } else {
            auto v = std::make_unique_for_overwrite<std::byte[]>(size_t(cap) * size_t(ancho));
            if (s.cap)
                std::memcpy(v.get(), s.valores.get(), size_t(s.cap) * size_t(ancho));
            s.valores = std::move(v);
        }
        s.cap = cap;
    }
};

int AnchoDe(TipoCampo t)
{
    switch (t) {
    case TipoCampo::Texto:
        return 4;
    case TipoCampo::Entero16:
        return 2;
    case TipoCampo::Entero32:
        return 4;
    case TipoCampo::Doble:
    case TipoCampo::Decimal:
    case TipoCampo::Fecha:
        return 8;
    case TipoCampo::Booleano:
        return 0;
    }
    return -1;
}

template <class T> T Leer(const Segmento& s, uint32_t k)
{
    T v;
    std::memcpy(&v, s.valores.get() + size_t(k) * sizeof(T), sizeof(T));
    return v;
}

template <class T> void Escribir(Segmento& s, uint32_t k, T v)
{
    std::memcpy(s.valores.get() + size_t(k) * sizeof(T), &v, sizeof(T));
}

bool LeerBit(const uint64_t* bits, uint32_t k)
{
    return (bits[k >> 6] >> (k & 63)) & 1u;
}

// --- dates ---------------------------------------------------------------------

// Dates are kept as wall-clock milliseconds from the Julian day origin: the
// host's dates carry no time zone.
std::optional<int64_t> ClaveFecha(const QDate& d, const QTime& t)
{
    if (!d.isValid())
        return std::nullopt;
    const int64_t dia = d.toJulianDay();
    if (dia > kMaxDias || dia < -kMaxDias)
        Lanzar(ErrDesbordamiento);
    return dia * kMsDia + (t.isValid() ? t.msecsSinceStartOfDay() : 0);
}

QDateTime FechaDeClave(int64_t clave)
{
    int64_t dia = clave / kMsDia;
    int64_t ms = clave % kMsDia;
    if (ms < 0) {
        ms += kMsDia;
        --dia;
    }
    return QDateTime(QDate::fromJulianDay(dia), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

// yyyy-mm-dd, or day/month/year (month/day/year for #literals#, as the host
// language writes them), optionally followed by hh:mm[:ss[.zzz]].
std::optional<int64_t> LeerFecha(QStringView t, bool mesPrimero)
{
    t = t.trimmed();
    qsizetype i = 0;
    auto numero = [&](int maxDigitos, int& v, int& digitos) {
        v = 0;
        digitos = 0;
        while (i < t.size() && digitos < maxDigitos && t[i] >= u'0' && t[i] <= u'9') {
            v = v * 10 + (t[i].unicode() - u'0');
            ++digitos;
            ++i;
        }
        return digitos > 0;
    };
    int a, b, c, da, db, dc;
    if (!numero(4, a, da) || i >= t.size())
        return std::nullopt;
    const QChar sep = t[i];
    if (sep != u'/' && sep != u'-' && sep != u'.')
        return std::nullopt;
    ++i;
    if (!numero(2, b, db) || i >= t.size() || t[i] != sep)
        return std::nullopt;
    ++i;
    if (!numero(4, c, dc))
        return std::nullopt;
    int y, m, d;
    if (da == 4) {
        if (dc > 2)
            return std::nullopt;
        y = a, m = b, d = c;
    } else {
        if (da > 2 || (dc != 2 && dc != 4))
            return std::nullopt;
        y = dc == 2 ? (c < 30 ? 2000 + c : 1900 + c) : c;
        m = mesPrimero ? a : b;
        d = mesPrimero ? b : a;
    }
    const QDate fecha(y, m, d);
    if (!fecha.isValid())
        return std::nullopt;
    QTime hora(0, 0);
    if (i < t.size()) {
        if (t[i] == u'T')
            ++i;
        else if (t[i] == u' ')
            while (i < t.size() && t[i] == u' ')
                ++i;
        else
            return std::nullopt;
        int h, mi, s = 0, ms = 0, dh, dm, ds;
        if (!numero(2, h, dh) || i >= t.size() || t[i] != u':')
            return std::nullopt;
        ++i;
        if (!numero(2, mi, dm) || dm != 2)
            return std::nullopt;
        if (i < t.size() && t[i] == u':') {
            ++i;
            if (!numero(2, s, ds) || ds != 2)
                return std::nullopt;
            if (i < t.size() && t[i] == u'.') {
                ++i;
                int f, df;
                if (!numero(3, f, df))
                    return std::nullopt;
                ms = df == 1 ? f * 100 : df == 2 ? f * 10 : f;
            }
        }
        if (i != t.size())
            return std::nullopt;
        hora = QTime(h, mi, s, ms);
        if (!hora.isValid())
            return std::nullopt;
    }
    return ClaveFecha(fecha, hora);
}

// --- pending row ----------------------------------------------------------------

struct Pendiente {
    bool nulo = true;
    bool tocada = false;
    int64_t entero = 0; // Entero16/32, Booleano, Fecha key
    double real = 0;
    QString texto;
};

// Raises before touching `destino`, so a rejected value leaves the previous one.
void Convertir(const Columna& col, const QVariant& v, Pendiente& destino)
{
    const int tipo = v.typeId();
    const bool comun = tipo == QMetaType::QString || tipo == QMetaType::Int || tipo == QMetaType::Double
        || tipo == QMetaType::Bool; // never null; spares the call
    if (!comun && (!v.isValid() || v.isNull())) {
        destino.nulo = true;
        destino.texto = QString();
        return;
    }
    switch (col.tipo) {
    case TipoCampo::Texto: {
        QString s = tipo == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : CStr(v);
        if (col.tamano > 0 && s.size() > col.tamano)
            Lanzar(ErrDatoLargo);
        destino.texto = std::move(s);
        break;
    }
    case TipoCampo::Entero16: {
        int64_t x;
        if (tipo == QMetaType::Int) {
            x = *static_cast<const int*>(v.constData());
            if (x < std::numeric_limits<int16_t>::min() || x > std::numeric_limits<int16_t>::max())
                Lanzar(ErrDesbordamiento);
        } else {
            x = CInt(v);
        }
        destino.entero = x;
        break;
    }
    case TipoCampo::Entero32:
        destino.entero = tipo == QMetaType::Int ? *static_cast<const int*>(v.constData()) : CLng(v);
        break;
    case TipoCampo::Doble:
    case TipoCampo::Decimal:
        destino.real = tipo == QMetaType::Double ? *static_cast<const double*>(v.constData()) : CDbl(v);
        break;
    case TipoCampo::Booleano:
        destino.entero = (tipo == QMetaType::Bool ? *static_cast<const bool*>(v.constData()) : CBool(v)) ? 1 : 0;
        break;
    case TipoCampo::Fecha: {
        std::optional<int64_t> clave;
        if (tipo == QMetaType::QDateTime) {
            const QDateTime f = v.toDateTime();
            if (!f.isValid()) {
                destino.nulo = true;
                return;
            }
            clave = ClaveFecha(f.date(), f.time());
        } else if (tipo == QMetaType::QDate) {
            const QDate f = v.toDate();
            if (!f.isValid()) {
                destino.nulo = true;
                return;
            }
            clave = ClaveFecha(f, QTime(0, 0));
        } else if (tipo == QMetaType::QString) {
            clave = LeerFecha(*static_cast<const QString*>(v.constData()), false);
        }
        if (!clave)
            Lanzar(ErrTipos);
        destino.entero = *clave;
        break;
    }
    }
    destino.nulo = false;
}

QVariant ValorPendiente(const Columna& col, const Pendiente& p)
{
    if (p.nulo)
        return {};
    switch (col.tipo) {
    case TipoCampo::Texto:
        return p.texto;
    case TipoCampo::Entero16:
    case TipoCampo::Entero32:
        return static_cast<int>(p.entero);
    case TipoCampo::Doble:
    case TipoCampo::Decimal:
        return p.real;
    case TipoCampo::Booleano:
        return p.entero != 0;
    case TipoCampo::Fecha:
        return FechaDeClave(p.entero);
    }
    return {};
}

// --- equality index ----------------------------------------------------------------

// Value -> ascending rows of an integer column. Built on first use and caught
// up with appended rows whenever a view asks, so Update itself never pays.
struct Indice {
    std::unordered_map<int32_t, std::vector<uint32_t>> cubetas; // references stay put on rehash
    uint32_t hasta = 0;

    void PonerAlDia(const Columna& col, uint32_t filas)
    {
        int32_t ultimaClave = 0;
        std::vector<uint32_t>* ultima = nullptr;
        for (uint32_t r = hasta; r < filas; ++r) {
            uint32_t k;
            const Segmento* s = col.Celda(r, k);
            if (!s)
                continue;
            const int32_t v = col.tipo == TipoCampo::Entero16 ? Leer<int16_t>(*s, k) : Leer<int32_t>(*s, k);
            // Rows of one page come together: skip the hash for runs of a value.
            if (!ultima || v != ultimaClave) {
                ultima = &cubetas[v];
                ultimaClave = v;
            }
            ultima->push_back(r);
        }
        hasta = filas;
    }

    const std::vector<uint32_t>* Buscar(int32_t clave) const
    {
        auto it = cubetas.find(clave);
        return it == cubetas.end() ? nullptr : &it->second;
    }
};

// --- filter expressions ----------------------------------------------------------------

enum class Op { Igual, Distinto, Menor, Mayor, MenorIgual, MayorIgual, Como };

// How a comparison reads its cell, fixed when the expression is parsed.
enum class Modo {
    Texto, // text field, 'text' value: ignoring case
    TextoNumero, // text field, number: the cell read as a number
    Numero, // numeric field
    Fecha, // date field
    Logico, // Boolean field, = and <> only
    ComoTexto, // LIKE on a text field
    ComoOtro, // LIKE on any other field, against its text form
};

enum class Comodin { Ninguno, Prefijo, Sufijo, Contiene };

struct Nodo {
    enum Clase { Y, O, Hoja } clase = Hoja;
    std::vector<Nodo> hijos;
    int campo = -1;
    Op op = Op::Igual;
    Modo modo = Modo::Numero;
    Comodin comodin = Comodin::Ninguno;
    double numero = 0;
    int64_t fecha = 0;
    QString texto;
};

template <class T> bool Aplicar(Op op, const T& a, const T& b)
{
    switch (op) {
    case Op::Igual:
        return a == b;
    case Op::Distinto:
        return a != b;
    case Op::Menor:
        return a < b;
    case Op::Mayor:
        return a > b;
    case Op::MenorIgual:
        return a <= b;
    case Op::MayorIgual:
        return a >= b;
    case Op::Como:
        return false;
    }
    return false;
}

bool Encaja(QStringView v, const Nodo& n)
{
    switch (n.comodin) {
    case Comodin::Ninguno:
        return v.compare(n.texto, Qt::CaseInsensitive) == 0;
    case Comodin::Prefijo:
        return v.startsWith(n.texto, Qt::CaseInsensitive);
    case Comodin::Sufijo:
        return v.endsWith(n.texto, Qt::CaseInsensitive);
    case Comodin::Contiene:
        return v.contains(n.texto, Qt::CaseInsensitive);
    }
    return false;
}

struct Literal {
    enum Clase { Numero, Texto, Fecha, Logico } clase;
    double numero = 0;
    int64_t fecha = 0;
    QString texto;
};

} // namespace

// --- shared storage --------------------------------------------------------------

struct Recordset::Datos {
    std::vector<Columna> campos;
    std::vector<int> tablaNombres; // open addressing: field + 1, 0 empty
    bool abierto = false;
    bool conteoDesconocido = false;
    uint32_t filas = 0;
    Textos textos;
    QHash<QStringView, uint32_t> internados; // keys point into the arena
    std::vector<std::unique_ptr<Indice>> indices;

    static constexpr qsizetype kInternarHasta = 16;
    static constexpr qsizetype kMaxInternados = 1 << 16;

    // Hosts pass the same name strings row after row: remember where each
    // one's characters live, and confirm against the field's name on a hit.
    struct NombreVisto {
        const QChar* datos = nullptr;
        qsizetype n = 0;
        int campo = -1;
    };
    mutable NombreVisto vistos[64];

    int BuscarRapido(const QString& nombre) const
    {
        const QChar* p = nombre.constData();
        const auto h = (reinterpret_cast<uintptr_t>(p) >> 4) & 63;
        NombreVisto& e = vistos[h];
        if (e.datos == p && e.n == nombre.size() && IgualesSinCaso(campos[size_t(e.campo)].nombre, nombre))
            return e.campo;
        const int campo = Buscar(nombre);
        if (campo >= 0)
            e = {p, nombre.size(), campo};
        return campo;
    }

    int Buscar(QStringView nombre) const
    {
        if (tablaNombres.empty())
            return -1;
        const size_t mascara = tablaNombres.size() - 1;
        for (size_t h = HashSinCaso(nombre) & mascara;; h = (h + 1) & mascara) {
            const int v = tablaNombres[h];
            if (v == 0)
                return -1;
            if (IgualesSinCaso(campos[size_t(v - 1)].nombre, nombre))
                return v - 1;
        }
    }

    void RehacerNombres()
    {
        size_t tam = 8;
        while (tam < campos.size() * 2)
            tam *= 2;
        tablaNombres.assign(tam, 0);
        for (size_t i = 0; i < campos.size(); ++i) {
            size_t h = HashSinCaso(campos[i].nombre) & (tam - 1);
            while (tablaNombres[h])
                h = (h + 1) & (tam - 1);
            tablaNombres[h] = int(i) + 1;
        }
    }

    Indice& IndiceDe(int campo)
    {
        auto& ix = indices[size_t(campo)];
        if (!ix)
            ix = std::make_unique<Indice>();
        ix->PonerAlDia(campos[size_t(campo)], filas);
        return *ix;
    }

    // Texts already stored for the row being written, to store a repeat once.
    struct TextoFila {
        const QChar* datos;
        qsizetype n;
        uint32_t ref;
    };

    uint32_t GuardarTexto(Columna& col, const QString& s, TextoFila* fila, int& enFila)
    {
        const qsizetype n = s.size();
        if (n == 0)
            return Textos::kVacio;
        for (int i = 0; i < enFila; ++i)
            if (fila[i].n == n
                && (fila[i].datos == s.constData()
                    || std::memcmp(fila[i].datos, s.constData(), size_t(n) * sizeof(QChar)) == 0))
                return col.ultimoTexto = fila[i].ref;
        // Runs of rows of one kind repeat a column's text ("Texto", "F1").
        const QStringView previo = textos.Ver(col.ultimoTexto);
        if (previo.size() == n && std::memcmp(previo.data(), s.constData(), size_t(n) * sizeof(QChar)) == 0)
            return col.ultimoTexto;
        uint32_t ref;
        if (n <= kInternarHasta && col.internar) {
            if (col.intentos < 4096 && ++col.intentos == 4096 && col.aciertos * 4 < col.intentos)
                col.internar = false;
            auto it = internados.constFind(QStringView(s));
            if (it != internados.constEnd()) {
                ++col.aciertos;
                ref = it.value();
            } else {
                ref = textos.Guardar(s);
                if (internados.size() < kMaxInternados)
                    internados.insert(textos.Ver(ref), ref);
            }
        } else {
            ref = textos.Guardar(s);
        }
        if (enFila < 8)
            fila[enFila++] = {s.constData(), n, ref};
        col.ultimoTexto = ref;
        return ref;
    }

    uint32_t Anexar(const std::vector<Pendiente>& celdas, const std::vector<int>& tocadas)
    {
        if (filas == kMaxFilas)
            Lanzar(ErrDesbordamiento);
        const uint32_t r = filas;
        const uint32_t k = r & kMascaraBloque;
        TextoFila textosFila[8];
        int enFila = 0;
        try {
            for (int c : tocadas) {
                const Pendiente& p = celdas[size_t(c)];
                if (p.nulo)
                    continue;
                Columna& col = campos[size_t(c)];
                Segmento& s = col.ParaEscribir(r);
                switch (col.tipo) {
                case TipoCampo::Texto:
                    Escribir<uint32_t>(s, k, GuardarTexto(col, p.texto, textosFila, enFila));
                    break;
                case TipoCampo::Entero16:
                    Escribir<int16_t>(s, k, static_cast<int16_t>(p.entero));
                    break;
                case TipoCampo::Entero32:
                    Escribir<int32_t>(s, k, static_cast<int32_t>(p.entero));
                    break;
                case TipoCampo::Doble:
                case TipoCampo::Decimal:
                    Escribir<double>(s, k, p.real);
                    break;
                case TipoCampo::Fecha:
                    Escribir<int64_t>(s, k, p.entero);
                    break;
                case TipoCampo::Booleano:
                    if (p.entero)
                        s.verdaderos[k >> 6] |= uint64_t(1) << (k & 63);
                    else
                        s.verdaderos[k >> 6] &= ~(uint64_t(1) << (k & 63));
                    break;
                }
                s.presentes[k >> 6] |= uint64_t(1) << (k & 63);
            }
        } catch (...) {
            // Leave no half-written row behind for the next one to inherit.
            for (int c : tocadas) {
                Columna& col = campos[size_t(c)];
                const uint32_t b = r >> kBitsBloque;
                if (b < col.segmentos.size() && col.segmentos[b] && k < col.segmentos[b]->cap)
                    col.segmentos[b]->presentes[k >> 6] &= ~(uint64_t(1) << (k & 63));
            }
            throw;
        }
        return filas++;
    }

    QVariant Valor(int campo, uint32_t fila) const
    {
        const Columna& col = campos[size_t(campo)];
        uint32_t k;
        const Segmento* s = col.Celda(fila, k);
        if (!s)
            return {};
        switch (col.tipo) {
        case TipoCampo::Texto:
            return textos.Ver(Leer<uint32_t>(*s, k)).toString();
        case TipoCampo::Entero16:
            return int(Leer<int16_t>(*s, k));
        case TipoCampo::Entero32:
            return int(Leer<int32_t>(*s, k));
        case TipoCampo::Doble:
        case TipoCampo::Decimal:
            return Leer<double>(*s, k);
        case TipoCampo::Booleano:
            return LeerBit(s->verdaderos.get(), k);
        case TipoCampo::Fecha:
            return FechaDeClave(Leer<int64_t>(*s, k));
        }
        return {};
    }

    bool Evaluar(const Nodo& n, uint32_t fila) const
    {
        switch (n.clase) {
        case Nodo::Y:
            for (const Nodo& h : n.hijos)
                if (!Evaluar(h, fila))
                    return false;
            return true;
        case Nodo::O:
            for (const Nodo& h : n.hijos)
                if (Evaluar(h, fila))
                    return true;
            return false;
        case Nodo::Hoja:
            break;
        }
        const Columna& col = campos[size_t(n.campo)];
        uint32_t k;
        const Segmento* s = col.Celda(fila, k);
        if (!s)
            return false; // a null passes no comparison
        switch (n.modo) {
        case Modo::Texto:
            return Aplicar(n.op, textos.Ver(Leer<uint32_t>(*s, k)).compare(n.texto, Qt::CaseInsensitive), 0);
        case Modo::TextoNumero: {
            const auto v = NumeroLocale(textos.Ver(Leer<uint32_t>(*s, k)).toString());
            return v && Aplicar(n.op, *v, n.numero);
        }
        case Modo::Numero: {
            double v = 0;
            switch (col.tipo) {
            case TipoCampo::Entero16:
                v = Leer<int16_t>(*s, k);
                break;
            case TipoCampo::Entero32:
                v = Leer<int32_t>(*s, k);
                break;
            default:
                v = Leer<double>(*s, k);
                break;
            }
            return Aplicar(n.op, v, n.numero);
        }
        case Modo::Fecha:
            return Aplicar(n.op, Leer<int64_t>(*s, k), n.fecha);
        case Modo::Logico:
            return Aplicar(n.op, LeerBit(s->verdaderos.get(), k), n.numero != 0);
        case Modo::ComoTexto:
            return Encaja(textos.Ver(Leer<uint32_t>(*s, k)), n);
        case Modo::ComoOtro:
            return Encaja(CStr(Valor(n.campo, fila)), n);
        }
        return false;
    }
};

namespace {

// Recursive descent over `Campo op valor` terms joined by AND (binding
// tighter) and OR. Every failure is the bad-filter error; nesting is capped so
// no input can exhaust the stack.
class Analizador {
public:
    Analizador(const std::vector<Columna>& campos, std::function<int(QStringView)> buscar, QStringView texto)
        : campos_(campos)
        , buscar_(std::move(buscar))
        , t_(texto)
    {
    }

    Nodo Analizar()
    {
        Nodo raiz = O(0);
        Blancos();
        if (i_ != t_.size())
            Fallar();
        return raiz;
    }

private:
    [[noreturn]] static void Fallar() { Lanzar(ErrFiltro); }

    static bool EsDeNombre(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    void Blancos()
    {
        while (i_ < t_.size() && t_[i_].isSpace())
            ++i_;
    }

    bool Hay(char16_t c)
    {
        Blancos();
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }

    bool Palabra(QStringView kw)
    {
        Blancos();
        const qsizetype n = kw.size();
        if (i_ + n > t_.size() || t_.sliced(i_, n).compare(kw, Qt::CaseInsensitive) != 0)
            return false;
        if (i_ + n < t_.size() && EsDeNombre(t_[i_ + n]))
            return false;
        i_ += n;
        return true;
    }

    Nodo Unir(Nodo::Clase clase, std::vector<Nodo>&& hijos)
    {
        if (hijos.size() == 1)
            return std::move(hijos.front());
        Nodo n;
        n.clase = clase;
        // (a OR b) OR c needs no extra level.
        for (Nodo& h : hijos) {
            if (h.clase == clase)
                for (Nodo& nieto : h.hijos)
                    n.hijos.push_back(std::move(nieto));
            else
                n.hijos.push_back(std::move(h));
        }
        return n;
    }

    Nodo O(int profundidad)
    {
        std::vector<Nodo> hijos;
        hijos.push_back(Y(profundidad));
        while (Palabra(u"OR"))
            hijos.push_back(Y(profundidad));
        return Unir(Nodo::O, std::move(hijos));
    }

    Nodo Y(int profundidad)
    {
        std::vector<Nodo> hijos;
        hijos.push_back(Factor(profundidad));
        while (Palabra(u"AND"))
            hijos.push_back(Factor(profundidad));
        return Unir(Nodo::Y, std::move(hijos));
    }

    Nodo Factor(int profundidad)
    {
        if (Hay(u'(')) {
            if (profundidad >= kProfundidadMaxima)
                Fallar();
            Nodo n = O(profundidad + 1);
            if (!Hay(u')'))
                Fallar();
            return n;
        }
        return Comparacion();
    }

    int Campo()
    {
        Blancos();
        qsizetype inicio, fin;
        if (i_ < t_.size() && t_[i_] == u'[') {
            inicio = ++i_;
            while (i_ < t_.size() && t_[i_] != u']')
                ++i_;
            if (i_ >= t_.size())
                Fallar();
            fin = i_++;
        } else {
            inicio = i_;
            if (i_ >= t_.size() || !(t_[i_].isLetter() || t_[i_] == u'_'))
                Fallar();
            while (i_ < t_.size() && EsDeNombre(t_[i_]))
                ++i_;
            fin = i_;
        }
        const int campo = buscar_(t_.sliced(inicio, fin - inicio));
        if (campo < 0)
            Fallar();
        return campo;
    }

    Op Operador()
    {
        if (Palabra(u"LIKE"))
            return Op::Como;
        Blancos();
        if (i_ >= t_.size())
            Fallar();
        const QChar c = t_[i_];
        const QChar d = i_ + 1 < t_.size() ? t_[i_ + 1] : QChar();
        if (c == u'=') {
            ++i_;
            return Op::Igual;
        }
        if (c == u'<') {
            if (d == u'>') {
                i_ += 2;
                return Op::Distinto;
            }
            if (d == u'=') {
                i_ += 2;
                return Op::MenorIgual;
            }
            ++i_;
            return Op::Menor;
        }
        if (c == u'>') {
            if (d == u'=') {
                i_ += 2;
                return Op::MayorIgual;
            }
            ++i_;
            return Op::Mayor;
        }
        Fallar();
    }

    Literal Valor()
    {
        Blancos();
        if (i_ >= t_.size())
            Fallar();
        Literal l {};
        const QChar c = t_[i_];
        if (c == u'\'') {
            l.clase = Literal::Texto;
            ++i_;
            for (;;) {
                if (i_ >= t_.size())
                    Fallar();
                if (t_[i_] == u'\'') {
                    if (i_ + 1 < t_.size() && t_[i_ + 1] == u'\'') {
                        l.texto += u'\'';
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                l.texto += t_[i_++];
            }
            return l;
        }
        if (c == u'#') {
            const qsizetype inicio = ++i_;
            while (i_ < t_.size() && t_[i_] != u'#')
                ++i_;
            if (i_ >= t_.size())
                Fallar();
            const auto f = LeerFecha(t_.sliced(inicio, i_ - inicio), true);
            ++i_;
            if (!f)
                Fallar();
            l.clase = Literal::Fecha;
            l.fecha = *f;
            return l;
        }
        for (const bool verdad : {true, false}) {
            if (Palabra(verdad ? u"TRUE" : u"FALSE")) {
                l.clase = Literal::Logico;
                l.numero = verdad ? -1 : 0;
                return l;
            }
        }
        // [+-]digits[.digits][e[+-]digits], read the same in every locale.
        std::string s;
        auto tomar = [&](auto pred) {
            while (i_ < t_.size() && pred(t_[i_]))
                s += static_cast<char>(t_[i_++].unicode());
        };
        auto digito = [](QChar x) { return x >= u'0' && x <= u'9'; };
        if (c == u'+' || c == u'-') {
            if (c == u'-')
                s += '-';
            ++i_;
            Blancos();
        }
        const size_t antes = s.size();
        tomar(digito);
        size_t digitos = s.size() - antes;
        if (i_ < t_.size() && t_[i_] == u'.') {
            s += '.';
            ++i_;
            const size_t d0 = s.size();
            tomar(digito);
            digitos += s.size() - d0;
        }
        if (digitos == 0)
            Fallar();
        if (i_ < t_.size() && (t_[i_] == u'e' || t_[i_] == u'E')) {
            s += 'e';
            ++i_;
            if (i_ < t_.size() && (t_[i_] == u'+' || t_[i_] == u'-'))
                s += static_cast<char>(t_[i_++].unicode());
            const size_t e0 = s.size();
            tomar(digito);
            if (s.size() == e0)
                Fallar();
        }
        double v = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
            Fallar();
        l.clase = Literal::Numero;
        l.numero = v;
        return l;
    }

    // The literal as a number for a numeric or text field; a text must read as one.
    static double ComoNumero(const Literal& l)
    {
        if (l.clase == Literal::Numero || l.clase == Literal::Logico)
            return l.numero;
        if (l.clase == Literal::Texto)
            if (auto n = NumeroLocale(l.texto))
                return *n;
        Fallar();
    }

    Nodo Comparacion()
    {
        Nodo n;
        n.clase = Nodo::Hoja;
        n.campo = Campo();
        n.op = Operador();
        const Literal l = Valor();
        const TipoCampo tipo = campos_[size_t(n.campo)].tipo;

        if (n.op == Op::Como) {
            if (l.clase != Literal::Texto)
                Fallar();
            QStringView p = l.texto;
            auto comodin = [](QChar x) { return x == u'*' || x == u'%'; };
            const bool alInicio = !p.isEmpty() && comodin(p.front());
            if (alInicio)
                p = p.sliced(1);
            const bool alFinal = !p.isEmpty() && comodin(p.back());
            if (alFinal)
                p.chop(1);
            for (QChar x : p)
                if (comodin(x))
                    Fallar(); // wildcards only at the ends
            n.comodin = alInicio && alFinal ? Comodin::Contiene
                : alInicio                  ? Comodin::Sufijo
                : alFinal                   ? Comodin::Prefijo
                                            : Comodin::Ninguno;
            n.texto = p.toString();
            n.modo = tipo == TipoCampo::Texto ? Modo::ComoTexto : Modo::ComoOtro;
            return n;
        }

        switch (tipo) {
        case TipoCampo::Texto:
            if (l.clase == Literal::Texto) {
                n.modo = Modo::Texto;
                n.texto = l.texto;
            } else if (l.clase == Literal::Numero) {
                n.modo = Modo::TextoNumero;
                n.numero = l.numero;
            } else {
                Fallar();
            }
            break;
        case TipoCampo::Entero16:
        case TipoCampo::Entero32:
        case TipoCampo::Doble:
        case TipoCampo::Decimal:
            if (l.clase == Literal::Fecha)
                Fallar();
            n.modo = Modo::Numero;
            n.numero = ComoNumero(l);
            break;
        case TipoCampo::Booleano: {
            if (n.op != Op::Igual && n.op != Op::Distinto)
                Fallar();
            n.modo = Modo::Logico;
            if (l.clase == Literal::Texto) {
                try {
                    n.numero = CBool(l.texto) ? -1 : 0;
                } catch (const Error&) {
                    Fallar();
                }
            } else if (l.clase == Literal::Fecha) {
                Fallar();
            } else {
                n.numero = l.numero;
            }
            break;
        }
        case TipoCampo::Fecha: {
            n.modo = Modo::Fecha;
            if (l.clase == Literal::Fecha) {
                n.fecha = l.fecha;
            } else if (l.clase == Literal::Texto) {
                const auto f = LeerFecha(l.texto, false);
                if (!f)
                    Fallar();
                n.fecha = *f;
            } else {
                Fallar();
            }
            break;
        }
        }
        return n;
    }

    const std::vector<Columna>& campos_;
    std::function<int(QStringView)> buscar_;
    QStringView t_;
    qsizetype i_ = 0;
};

// An equality on an integer field with a whole value can be answered by the index.
bool Indexable(const Nodo& n, const std::vector<Columna>& campos, int32_t& clave)
{
    if (n.clase != Nodo::Hoja || n.op != Op::Igual || n.modo != Modo::Numero)
        return false;
    const TipoCampo t = campos[size_t(n.campo)].tipo;
    if (t != TipoCampo::Entero16 && t != TipoCampo::Entero32)
        return false;
    if (!(n.numero >= -2147483648.0 && n.numero <= 2147483647.0) || std::trunc(n.numero) != n.numero)
        return false;
    clave = static_cast<int32_t>(n.numero);
    return true;
}

} // namespace

// --- a view ---------------------------------------------------------------------------

struct Recordset::Vista {
    enum class Estado { Antes, Fila, Despues, Vacia };
    // Where the rows passing the filter come from.
    enum class Origen {
        Todas, // no filter: position k is row k
        Cubeta, // a bare indexed equality: the index bucket is the answer
        Lista, // candidates (all rows or a bucket) checked one by one, passes kept in `filas`
    };

    QString texto;
    std::unique_ptr<Nodo> expr;
    std::function<bool(const FilaRef&)> predicado;
    Origen origen = Origen::Todas;
    int campoIndice = -1; // bucket candidates for Cubeta and, when set, for Lista
    int32_t clave = 0;
    const std::vector<uint32_t>* cubeta = nullptr;
    std::vector<uint32_t> filas;
    uint32_t revisadas = 0; // candidates examined (rows, or positions in the bucket)

    Estado estado = Estado::Vacia;
    uint32_t pos = 0;

    bool pendiente = false;
    Estado estadoPrevio = Estado::Vacia;
    uint32_t posPrevia = 0;
    std::vector<Pendiente> celdas;
    std::vector<int> tocadas;

    void QuitarFiltro()
    {
        texto.clear();
        expr.reset();
        predicado = nullptr;
        origen = Origen::Todas;
        campoIndice = -1;
        cubeta = nullptr;
        filas = {};
        revisadas = 0;
    }

    void Refrescar(Datos& d)
    {
        Indice& ix = d.IndiceDe(campoIndice);
        if (!cubeta)
            cubeta = ix.Buscar(clave);
    }

    bool Pasa(const Datos& d, const Recordset& rs, uint32_t fila) const
    {
        return expr ? d.Evaluar(*expr, fila) : predicado(FilaRef(rs, fila));
    }

    // Examines candidates until one more passes; false when none is left.
    bool Avanzar(Datos& d, const Recordset& rs)
    {
        if (campoIndice >= 0) {
            if (!cubeta || revisadas >= cubeta->size())
                Refrescar(d);
            while (cubeta && revisadas < cubeta->size()) {
                const uint32_t r = (*cubeta)[revisadas];
                const bool pasa = Pasa(d, rs, r);
                ++revisadas;
                if (pasa) {
                    filas.push_back(r);
                    return true;
                }
            }
            return false;
        }
        while (revisadas < d.filas) {
            const uint32_t r = revisadas;
            const bool pasa = Pasa(d, rs, r);
            ++revisadas;
            if (pasa) {
                filas.push_back(r);
                return true;
            }
        }
        return false;
    }

    // Whether the view has a k-th row (0-based), looking no further than needed.
    bool Existe(Datos& d, const Recordset& rs, uint32_t k)
    {
        switch (origen) {
        case Origen::Todas:
            return k < d.filas;
        case Origen::Cubeta:
            if (cubeta && k < cubeta->size())
                return true;
            Refrescar(d);
            return cubeta && k < cubeta->size();
        case Origen::Lista:
            while (filas.size() <= k)
                if (!Avanzar(d, rs))
                    return false;
            return true;
        }
        return false;
    }

    uint32_t Contar(Datos& d, const Recordset& rs)
    {
        switch (origen) {
        case Origen::Todas:
            return d.filas;
        case Origen::Cubeta:
            Refrescar(d);
            return cubeta ? static_cast<uint32_t>(cubeta->size()) : 0;
        case Origen::Lista:
            while (Avanzar(d, rs)) { }
            return static_cast<uint32_t>(filas.size());
        }
        return 0;
    }

    uint32_t Fila(uint32_t k) const
    {
        switch (origen) {
        case Origen::Todas:
            return k;
        case Origen::Cubeta:
            return (*cubeta)[k];
        case Origen::Lista:
            return filas[k];
        }
        return k;
    }

    void IrAPrimera(Datos& d, const Recordset& rs)
    {
        if (Existe(d, rs, 0)) {
            estado = Estado::Fila;
            pos = 0;
        } else {
            estado = Estado::Vacia;
        }
    }

    // After `fila` (the newest row) was committed through this view.
    void IrANueva(Datos& d, const Recordset& rs, uint32_t fila)
    {
        if (origen == Origen::Todas) {
            estado = Estado::Fila;
            pos = fila;
            return;
        }
        const uint32_t n = Contar(d, rs);
        if (n > 0 && Fila(n - 1) == fila) {
            estado = Estado::Fila;
            pos = n - 1;
        } else {
            estado = Estado::Despues;
        }
    }

    void LimpiarPendiente()
    {
        for (int c : tocadas) {
            Pendiente& p = celdas[size_t(c)];
            p.nulo = true;
            p.tocada = false;
            p.texto = QString();
        }
        tocadas.clear();
        pendiente = false;
    }
};

// --- FilaRef ------------------------------------------------------------------------------

QVariant FilaRef::Value(int campo) const
{
    const auto& d = *rs_.datos_;
    if (campo < 0 || campo >= int(d.campos.size()))
        Lanzar(ErrCampo);
    if (fila_ < 0 || fila_ >= qsizetype(d.filas))
        Lanzar(ErrSinRegistro);
    return d.Valor(campo, static_cast<uint32_t>(fila_));
}

QVariant FilaRef::Value(const QString& campo) const
{
    const int i = rs_.FieldIndex(campo);
    if (i < 0)
        Lanzar(ErrCampo);
    return Value(i);
}

// --- Recordset --------------------------------------------------------------------------

namespace {
void ExigirAbierto(bool abierto)
{
    if (!abierto)
        Lanzar(ErrArgumentoInvalido);
}
} // namespace

Recordset::Recordset()
    : datos_(std::make_shared<Datos>())
    , vista_(std::make_unique<Vista>())
{
}

Recordset::~Recordset() = default;

void Recordset::AppendField(const QString& nombre, TipoCampo tipo, int tamano)
{
    auto& d = *datos_;
    const int ancho = AnchoDe(tipo);
    if (d.abierto || nombre.isEmpty() || tamano < 0 || ancho < 0 || d.Buscar(nombre) >= 0)
        Lanzar(ErrArgumentoInvalido);
    Columna c;
    c.nombre = nombre;
    c.tipo = tipo;
    c.tamano = tipo == TipoCampo::Texto ? tamano : 0;
    c.ancho = ancho;
    d.campos.push_back(std::move(c));
    d.RehacerNombres();
}

void Recordset::Open()
{
    auto& d = *datos_;
    if (d.abierto || d.campos.empty())
        Lanzar(ErrArgumentoInvalido);
    d.abierto = true;
    d.indices.resize(d.campos.size());
    vista_->celdas.assign(d.campos.size(), {});
    vista_->estado = Vista::Estado::Vacia;
}

bool Recordset::IsOpen() const
{
    return datos_->abierto;
}

int Recordset::FieldCount() const
{
    return int(datos_->campos.size());
}

QString Recordset::FieldName(int campo) const
{
    if (campo < 0 || campo >= FieldCount())
        Lanzar(ErrCampo);
    return datos_->campos[size_t(campo)].nombre;
}

TipoCampo Recordset::FieldType(int campo) const
{
    if (campo < 0 || campo >= FieldCount())
        Lanzar(ErrCampo);
    return datos_->campos[size_t(campo)].tipo;
}

int Recordset::FieldSize(int campo) const
{
    if (campo < 0 || campo >= FieldCount())
        Lanzar(ErrCampo);
    return datos_->campos[size_t(campo)].tamano;
}

int Recordset::FieldIndex(const QString& nombre) const
{
    return datos_->Buscar(nombre);
}

void Recordset::AddNew()
{
    ExigirAbierto(datos_->abierto);
    auto& v = *vista_;
    if (v.pendiente)
        Update();
    v.estadoPrevio = v.estado;
    v.posPrevia = v.pos;
    v.pendiente = true;
}

void Recordset::setValue(const QString& campo, const QVariant& valor)
{
    ExigirAbierto(datos_->abierto);
    const int i = datos_->BuscarRapido(campo);
    if (i < 0)
        Lanzar(ErrCampo);
    setValue(i, valor);
}

void Recordset::setValue(int campo, const QVariant& valor)
{
    auto& d = *datos_;
    ExigirAbierto(d.abierto);
    if (campo < 0 || campo >= int(d.campos.size()))
        Lanzar(ErrCampo);
    auto& v = *vista_;
    if (!v.pendiente)
        Lanzar(v.estado == Vista::Estado::Fila ? ErrArgumentoInvalido : ErrSinRegistro);
    Pendiente& p = v.celdas[size_t(campo)];
    Convertir(d.campos[size_t(campo)], valor, p);
    if (!p.tocada) {
        p.tocada = true;
        v.tocadas.push_back(campo);
    }
}

void Recordset::Update()
{
    auto& d = *datos_;
    ExigirAbierto(d.abierto);
    auto& v = *vista_;
    if (!v.pendiente)
        return;
    const uint32_t fila = d.Anexar(v.celdas, v.tocadas);
    v.LimpiarPendiente();
    v.IrANueva(d, *this, fila);
}

void Recordset::CancelUpdate()
{
    auto& v = *vista_;
    if (!v.pendiente)
        return;
    v.LimpiarPendiente();
    v.estado = v.estadoPrevio;
    v.pos = v.posPrevia;
}

bool Recordset::EditMode() const
{
    return vista_->pendiente;
}

QVariant Recordset::Value(const QString& campo) const
{
    ExigirAbierto(datos_->abierto);
    const int i = datos_->BuscarRapido(campo);
    if (i < 0)
        Lanzar(ErrCampo);
    return Value(i);
}

QVariant Recordset::Value(int campo) const
{
    const auto& d = *datos_;
    ExigirAbierto(d.abierto);
    if (campo < 0 || campo >= int(d.campos.size()))
        Lanzar(ErrCampo);
    const auto& v = *vista_;
    if (v.pendiente)
        return ValorPendiente(d.campos[size_t(campo)], v.celdas[size_t(campo)]);
    if (v.estado != Vista::Estado::Fila)
        Lanzar(ErrSinRegistro);
    return d.Valor(campo, v.Fila(v.pos));
}

void Recordset::MoveFirst()
{
    ExigirAbierto(datos_->abierto);
    Update();
    auto& v = *vista_;
    v.IrAPrimera(*datos_, *this);
    if (v.estado == Vista::Estado::Vacia)
        Lanzar(ErrSinRegistro);
}

void Recordset::MoveLast()
{
    ExigirAbierto(datos_->abierto);
    Update();
    auto& v = *vista_;
    const uint32_t n = v.Contar(*datos_, *this);
    if (n == 0) {
        v.estado = Vista::Estado::Vacia;
        Lanzar(ErrSinRegistro);
    }
    v.estado = Vista::Estado::Fila;
    v.pos = n - 1;
}

void Recordset::MoveNext()
{
    ExigirAbierto(datos_->abierto);
    Update();
    auto& v = *vista_;
    using E = Vista::Estado;
    switch (v.estado) {
    case E::Despues:
    case E::Vacia:
        Lanzar(ErrSinRegistro);
    case E::Antes:
        if (v.Existe(*datos_, *this, 0)) {
            v.estado = E::Fila;
            v.pos = 0;
        } else {
            v.estado = E::Vacia;
        }
        return;
    case E::Fila:
        if (v.Existe(*datos_, *this, v.pos + 1))
            ++v.pos;
        else
            v.estado = E::Despues;
        return;
    }
}

void Recordset::MovePrevious()
{
    ExigirAbierto(datos_->abierto);
    Update();
    auto& v = *vista_;
    using E = Vista::Estado;
    switch (v.estado) {
    case E::Antes:
    case E::Vacia:
        Lanzar(ErrSinRegistro);
    case E::Fila:
        if (v.pos > 0)
            --v.pos;
        else
            v.estado = E::Antes;
        return;
    case E::Despues: {
        const uint32_t n = v.Contar(*datos_, *this);
        if (n > 0) {
            v.estado = E::Fila;
            v.pos = n - 1;
        } else {
            v.estado = E::Vacia;
        }
        return;
    }
    }
}

bool Recordset::Eof() const
{
    ExigirAbierto(datos_->abierto);
    const auto& v = *vista_;
    return !v.pendiente && (v.estado == Vista::Estado::Despues || v.estado == Vista::Estado::Vacia);
}

bool Recordset::Bof() const
{
    ExigirAbierto(datos_->abierto);
    const auto& v = *vista_;
    return !v.pendiente && (v.estado == Vista::Estado::Antes || v.estado == Vista::Estado::Vacia);
}

int Recordset::RecordCount() const
{
    ExigirAbierto(datos_->abierto);
    if (datos_->conteoDesconocido)
        return -1;
    const uint32_t n = vista_->Contar(*datos_, *this);
    return n > uint32_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(n);
}

int Recordset::AbsolutePosition() const
{
    ExigirAbierto(datos_->abierto);
    const auto& v = *vista_;
    if (v.pendiente)
        return -1;
    switch (v.estado) {
    case Vista::Estado::Antes:
        return -2;
    case Vista::Estado::Despues:
        return -3;
    case Vista::Estado::Vacia:
        return -1;
    case Vista::Estado::Fila:
        break;
    }
    return v.pos >= uint32_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(v.pos) + 1;
}

void Recordset::setAbsolutePosition(int posicion)
{
    ExigirAbierto(datos_->abierto);
    Update();
    auto& v = *vista_;
    if (posicion < 1 || !v.Existe(*datos_, *this, uint32_t(posicion - 1)))
        Lanzar(ErrFiltro);
    v.estado = Vista::Estado::Fila;
    v.pos = uint32_t(posicion - 1);
}

void Recordset::setConteoDesconocido(bool desconocido)
{
    datos_->conteoDesconocido = desconocido;
}

void Recordset::setFilter(const QString& expresion)
{
    auto& d = *datos_;
    ExigirAbierto(d.abierto);
    if (expresion.trimmed().isEmpty()) {
        ClearFilter();
        return;
    }
    // Parse first: a bad expression leaves the current filter and position alone.
    Analizador a(
        d.campos, [&d](QStringView n) { return d.Buscar(n); }, expresion);
    auto raiz = std::make_unique<Nodo>(a.Analizar());
    Update();

    auto& v = *vista_;
    v.QuitarFiltro();
    v.texto = expresion;
    int32_t clave = 0;
    if (Indexable(*raiz, d.campos, clave)) {
        v.origen = Vista::Origen::Cubeta;
        v.campoIndice = raiz->campo;
    } else {
        v.origen = Vista::Origen::Lista;
        if (raiz->clase == Nodo::Y)
            for (const Nodo& h : raiz->hijos)
                if (Indexable(h, d.campos, clave)) {
                    v.campoIndice = h.campo;
                    break;
                }
    }
    v.clave = clave;
    v.expr = std::move(raiz);
    v.IrAPrimera(d, *this);
}

void Recordset::setFilter(std::function<bool(const FilaRef&)> predicado)
{
    ExigirAbierto(datos_->abierto);
    if (!predicado) {
        ClearFilter();
        return;
    }
    Update();
    auto& v = *vista_;
    v.QuitarFiltro();
    v.origen = Vista::Origen::Lista;
    v.predicado = std::move(predicado);
    v.IrAPrimera(*datos_, *this);
}

void Recordset::ClearFilter()
{
    ExigirAbierto(datos_->abierto);
    Update();
    vista_->QuitarFiltro();
    vista_->IrAPrimera(*datos_, *this);
}

QString Recordset::Filter() const
{
    return vista_->texto;
}

std::shared_ptr<Recordset> Recordset::Clone() const
{
    ExigirAbierto(datos_->abierto);
    auto copia = std::make_shared<Recordset>();
    copia->datos_ = datos_;
    copia->vista_->celdas.assign(datos_->campos.size(), {});
    copia->vista_->IrAPrimera(*datos_, *copia);
    return copia;
}

} // namespace qor
