#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qor::pdf::detalle {

// PDF text as it is built: bytes appended with the few number formats the
// writer needs, without locale lookups or printf on the hot path.
class Bufer {
public:
    void Limpiar() { s_.clear(); }
    bool Vacio() const { return s_.empty(); }
    size_t Tamano() const { return s_.size(); }
    const char* Datos() const { return s_.data(); }
    std::string& Cadena() { return s_; }

    Bufer& operator<<(std::string_view v)
    {
        s_.append(v);
        return *this;
    }
    Bufer& operator<<(char c)
    {
        s_.push_back(c);
        return *this;
    }

    Bufer& Entero(int64_t v)
    {
        char t[24];
        char* fin = t + sizeof t;
        char* p = fin;
        const bool negativo = v < 0;
        uint64_t u = negativo ? uint64_t(0) - uint64_t(v) : uint64_t(v);
        do {
            *--p = char('0' + u % 10);
            u /= 10;
        } while (u);
        if (negativo)
            *--p = '-';
        s_.append(p, size_t(fin - p));
        return *this;
    }

    // A real with at most three decimals, trailing zeros dropped: 0.001 pt is
    // far below what a printer shows. Callers pass finite values well inside
    // the range PDF readers accept. Six decimals for the terms of a rotation,
    // whose error grows with the length of the text.
    Bufer& Real(double v) { return Decimal(v, 1000, 3); }
    Bufer& Real6(double v) { return Decimal(v, 1000000, 6); }

    // Four uppercase hex digits: a glyph id in an Identity-H string.
    Bufer& Hex4(unsigned v)
    {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const char d[4] = {kHex[(v >> 12) & 15], kHex[(v >> 8) & 15], kHex[(v >> 4) & 15], kHex[v & 15]};
        s_.append(d, 4);
        return *this;
    }
    Bufer& Hex2(unsigned v)
    {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const char d[2] = {kHex[(v >> 4) & 15], kHex[v & 15]};
        s_.append(d, 2);
        return *this;
    }

    // "n 0 R"
    Bufer& Ref(uint32_t objeto)
    {
        Entero(objeto);
        return *this << " 0 R";
    }

private:
    Bufer& Decimal(double v, int64_t escala, int decimales)
    {
        const int64_t n = std::llround(v * double(escala));
        if (n == 0)
            return *this << '0';
        uint64_t u = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
        if (n < 0)
            s_.push_back('-');
        Entero(int64_t(u / uint64_t(escala)));
        uint64_t frac = u % uint64_t(escala);
        if (frac) {
            char d[8];
            d[0] = '.';
            for (int i = decimales; i >= 1; --i, frac /= 10)
                d[i] = char('0' + frac % 10);
            size_t largo = size_t(decimales) + 1;
            while (d[largo - 1] == '0')
                --largo;
            s_.append(d, largo);
        }
        return *this;
    }

    std::string s_;
};

} // namespace qor::pdf::detalle
