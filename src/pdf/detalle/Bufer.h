#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace qor::pdf::detalle {

// The number formats the writer needs, written at a pointer that has room:
// no locale lookups, printf or bounds checks on the hot path. Each returns
// the end of what it wrote.
namespace formato {

inline constexpr char kDosCifras[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";

// Two digits at a time from the right, for the count of digits given.
inline void Cifras(char* fin, uint64_t u, int cifras)
{
    char* q = fin;
    for (; cifras >= 2; cifras -= 2) {
        const unsigned dos = unsigned(u % 100) * 2;
        u /= 100;
        *--q = kDosCifras[dos + 1];
        *--q = kDosCifras[dos];
    }
    if (cifras)
        *--q = char('0' + u);
}

// At most 20 bytes.
inline char* Natural(char* p, uint64_t u)
{
    // Most numbers on a page are below a thousand.
    if (u < 10) {
        *p = char('0' + u);
        return p + 1;
    }
    if (u < 100) {
        std::memcpy(p, kDosCifras + 2 * u, 2);
        return p + 2;
    }
    if (u < 1000) {
        const auto centenas = unsigned(u) / 100;
        p[0] = char('0' + centenas);
        std::memcpy(p + 1, kDosCifras + 2 * (unsigned(u) - 100 * centenas), 2);
        return p + 3;
    }
    int cifras = 4;
    for (uint64_t t = u / 10000; t; t /= 10)
        ++cifras;
    Cifras(p + cifras, u, cifras);
    return p + cifras;
}

// At most 20 bytes.
inline char* Entero(char* p, int64_t v)
{
    if (v < 0) {
        *p++ = '-';
        return Natural(p, uint64_t(0) - uint64_t(v));
    }
    return Natural(p, uint64_t(v));
}

// llround without the call: below 2^62 the fraction x - trunc(x) is exact,
// so comparing it with one half rounds the same way, halves away from zero.
inline int64_t Redondear(double x)
{
    if (!(std::abs(x) < 0x1p62))
        return std::llround(x);
    int64_t n = int64_t(x);
    const double resto = x - double(n);
    if (resto >= 0.5)
        ++n;
    else if (resto <= -0.5)
        --n;
    return n;
}

// n / 10^Decimales with Decimales decimals, trailing zeros dropped, "0" for
// zero: a number already rounded to what is written.
template <int Decimales> char* Escalado(char* p, int64_t n)
{
    constexpr uint64_t kEscala = Decimales == 3 ? 1000 : 1000000;
    static_assert(Decimales == 3 || Decimales == 6);
    if (n == 0) {
        *p = '0';
        return p + 1;
    }
    uint64_t u = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    if (n < 0)
        *p++ = '-';
    p = Natural(p, u / kEscala);
    uint64_t frac = u % kEscala;
    if (frac == 0)
        return p;
    *p = '.';
    if constexpr (Decimales == 3) {
        const auto centenas = unsigned(frac) / 100;
        p[1] = char('0' + centenas);
        std::memcpy(p + 2, kDosCifras + 2 * (unsigned(frac) - 100 * centenas), 2);
    } else {
        Cifras(p + 1 + Decimales, frac, Decimales);
    }
    p += Decimales;
    while (*p == '0')
        --p;
    return p + 1;
}

// v to Decimales decimals, trailing zeros dropped, "0" for zero.
template <int Decimales> char* Decimal(char* p, double v)
{
    return Escalado<Decimales>(p, Redondear(v * (Decimales == 3 ? 1000.0 : 1000000.0)));
}

// A real with at most three decimals: 0.001 pt is far below what a printer
// shows. Six for the terms of a rotation, whose error grows with the length
// of the text. Callers pass finite values well inside the range PDF readers
// accept.
inline char* Real(char* p, double v)
{
    return Decimal<3>(p, v);
}
inline char* Real6(char* p, double v)
{
    return Decimal<6>(p, v);
}
// The most Real and Real6 write: sign, 20 digits, point and decimals.
inline constexpr size_t kMaxReal = 28;

inline char* Texto(char* p, std::string_view v)
{
    if (!v.empty()) // an empty view may have no data at all
        std::memcpy(p, v.data(), v.size());
    return p + v.size();
}

} // namespace formato

// PDF text as it is built: bytes appended with the few number formats the
// writer needs. A hot path makes room once with Reservar, writes at the
// pointer with the formato functions and ends with Hasta.
class Bufer {
public:
    void Limpiar() { tamano_ = 0; }
    bool Vacio() const { return tamano_ == 0; }
    size_t Tamano() const { return tamano_; }
    const char* Datos() const { return datos_.get(); }
    std::string_view Vista() const { return {datos_.get(), tamano_}; }

    // Room for n more bytes: where to write them.
    char* Reservar(size_t n)
    {
        if (capacidad_ - tamano_ < n)
            Crecer(n);
        return datos_.get() + tamano_;
    }
    // What was written up to fin, in the room Reservar made.
    void Hasta(char* fin) { tamano_ = size_t(fin - datos_.get()); }

    Bufer& operator<<(std::string_view v)
    {
        Hasta(formato::Texto(Reservar(v.size()), v));
        return *this;
    }
    Bufer& operator<<(char c)
    {
        char* p = Reservar(1);
        *p = c;
        Hasta(p + 1);
        return *this;
    }

    Bufer& Entero(int64_t v)
    {
        Hasta(formato::Entero(Reservar(20), v));
        return *this;
    }
    Bufer& Real(double v)
    {
        Hasta(formato::Real(Reservar(formato::kMaxReal), v));
        return *this;
    }
    Bufer& Real6(double v)
    {
        Hasta(formato::Real6(Reservar(formato::kMaxReal), v));
        return *this;
    }

    // Four uppercase hex digits: a UTF-16 unit or a code in a CMap.
    Bufer& Hex4(unsigned v)
    {
        static constexpr char kHex[] = "0123456789ABCDEF";
        char* p = Reservar(4);
        p[0] = kHex[(v >> 12) & 15];
        p[1] = kHex[(v >> 8) & 15];
        p[2] = kHex[(v >> 4) & 15];
        p[3] = kHex[v & 15];
        Hasta(p + 4);
        return *this;
    }

    // "n 0 R"
    Bufer& Ref(uint32_t objeto)
    {
        Entero(objeto);
        return *this << " 0 R";
    }

private:
    void Crecer(size_t n)
    {
        size_t capacidad = capacidad_ ? capacidad_ * 2 : 256;
        while (capacidad - tamano_ < n)
            capacidad *= 2;
        auto datos = std::make_unique_for_overwrite<char[]>(capacidad);
        if (tamano_)
            std::memcpy(datos.get(), datos_.get(), tamano_);
        datos_ = std::move(datos);
        capacidad_ = capacidad;
    }

    std::unique_ptr<char[]> datos_;
    size_t tamano_ = 0;
    size_t capacidad_ = 0;
};

} // namespace qor::pdf::detalle
