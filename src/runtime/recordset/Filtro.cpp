/*
 * Parses a filter text into a tree of nodes that Recordset::Datos::Evaluar can run row by row. O
 * calls Y, Y calls Factor, and Factor either goes back to O for a parenthesis or reads one
 * comparison; all share the position i_, which only moves forward. Comparacion settles what
 * depends on the column's type, so a leaf already carries its mode and converted value. Indexable
 * picks out integer equality leaves and gives their key.
 */
#include "runtime/recordset/Filtro.h"

#include "runtime/Conversiones.h"
#include "runtime/Error.h"
#include "runtime/recordset/Fechas.h"

#include <charconv>
#include <cmath>
#include <string>

namespace qor::recordset {

namespace {

// Counts open parentheses: 100 nested levels pass, the 101st fails.
constexpr int kProfundidadMaxima = 100;

// clase says which member holds the value; a Logico uses numero, -1 for true and 0 for false.
struct Literal {
    enum Clase { Numero, Texto, Fecha, Logico } clase;
    double numero = 0;
    int64_t fecha = 0;
    QString texto;
};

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

    // Text left over after a complete expression is an error, so "A = 1 B" fails instead of being
    // cut short. An empty text fails too, as Campo finds no name.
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

    // Steps over c if it comes next. On a mismatch only blanks are consumed, so the caller can try
    // something else from there; Palabra behaves alike.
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
        // Whole words only: OR does not match the start of ORDEN.
        if (i_ + n < t_.size() && EsDeNombre(t_[i_ + n]))
            return false;
        i_ += n;
        return true;
    }

    Nodo Unir(Nodo::Clase clase, std::vector<Nodo>&& hijos)
    {
        // A lone child is returned as it is, without a group node around it.
        if (hijos.size() == 1)
            return std::move(hijos.front());
        Nodo n;
        n.clase = clase;
        // (a OR b) OR c needs no extra level.
        for (Nodo& h : hijos) {
            // One level is enough: a child of the same class came from this method and is already
            // flat.
            if (h.clase == clase)
                for (Nodo& nieto : h.hijos)
                    n.hijos.push_back(std::move(nieto));
            else
                n.hijos.push_back(std::move(h));
        }
        return n;
    }

    // Y gathers its ANDs before O looks for an OR, so A = 1 OR B = 2 AND C = 3 becomes O(A, Y(B,
    // C)).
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

    // Returns the index of the field named next. Between brackets a name may hold anything but a
    // closing bracket; without them it starts with a letter or underscore and ends at the first
    // character EsDeNombre refuses.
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
            // Two-character operators are tried before the single one, or <= would read as < and
            // leave = to spoil the value.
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
                    // A doubled quote stands for one: 'a''b' gives a'b.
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
            // Month first: #03/04/2024# is 4 March.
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
                // On a numeric column TRUE therefore equals -1 and not 1.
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
            // A plus is dropped because from_chars accepts no leading one.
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
        // Digits on both sides of the point are counted together, so .5 and 5. pass while a lone
        // point fails.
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
        // Catches values too large for a double, such as 1e999.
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

    // Builds a leaf from field, operator and value, in that order. The mode it sets decides how
    // Evaluar reads the cell, so it has to fit the column's type.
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
            // One wildcard is cut from each end, and which ends had one decides the kind: 'ab*' is
            // Prefijo with ab, '*ab' Sufijo, '*ab*' Contiene. A lone '*' counts as the leading one
            // and leaves Sufijo with an empty text.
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
                // A bare number against a text column compares as numbers, a quoted one as text.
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
            // True and false have no order here, so only = and <> are accepted.
            if (n.op != Op::Igual && n.op != Op::Distinto)
                Fallar();
            n.modo = Modo::Logico;
            if (l.clase == Literal::Texto) {
                // A text that CBool rejects becomes the filter error instead of escaping as its
                // own.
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
                // Day first, unlike a # literal: '03/04/2024' is 3 April.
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

    // campos_ and t_ refer to the caller's data, which must outlive the parser; AnalizarFiltro
    // finishes with it in one expression.
    const std::vector<Columna>& campos_;
    std::function<int(QStringView)> buscar_;
    QStringView t_;
    qsizetype i_ = 0;
};

} // namespace

Nodo AnalizarFiltro(const std::vector<Columna>& campos, std::function<int(QStringView)> buscar, QStringView texto)
{
    return Analizador(campos, std::move(buscar), texto).Analizar();
}

// True only for a single leaf that tests an integer column for equality with a whole number in
// 32-bit range; clave is set only then. A Y or O node gives false, even when one of its children
// would qualify.
bool Indexable(const Nodo& n, const std::vector<Columna>& campos, int32_t& clave)
{
    if (n.clase != Nodo::Hoja || n.op != Op::Igual || n.modo != Modo::Numero)
        return false;
    const TipoCampo t = campos[size_t(n.campo)].tipo;
    if (t != TipoCampo::Entero16 && t != TipoCampo::Entero32)
        return false;
    // The range comes before the cast, which would be undefined outside it, and the negated test
    // also turns NaN away. 3.5 fails on the trunc comparison.
    if (!(n.numero >= -2147483648.0 && n.numero <= 2147483647.0) || std::trunc(n.numero) != n.numero)
        return false;
    clave = static_cast<int32_t>(n.numero);
    return true;
}

} // namespace qor::recordset
