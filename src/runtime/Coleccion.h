#pragma once

#include "runtime/Conversiones.h"
#include "runtime/Error.h"
#include "runtime/Plegar.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <cmath>
#include <memory>
#include <vector>

namespace qor {

// Ordered, 1-based collection with optional unique keys compared without
// regard to letter case; a key lookup is a hash probe, not a walk.
// Slots may hold an empty pointer: a host can store "nothing" under a key.
template <class T> class Coleccion {
public:
    using Ptr = std::shared_ptr<T>;

private:
    // Declared before const_iterator, which names it: clang looks it up there.
    struct Elemento {
        Ptr item;
        QString clave;
    };

public:
    // Appends under `clave` (no key when empty). A key already present is
    // the duplicate-key error and nothing is added.
    void Add(Ptr item, const QString& clave = {})
    {
        if (!clave.isEmpty()) {
            const QString k = Plegar(clave);
            if (indice_.contains(k))
                Lanzar(ErrClaveDuplicada);
            indice_.insert(k, static_cast<qsizetype>(elementos_.size()));
        }
        elementos_.push_back({std::move(item), clave});
    }

    int Count() const { return static_cast<int>(elementos_.size()); }

    // By 1-based position: out of range is the subscript error.
    const Ptr& Item(int posicion) const
    {
        if (posicion < 1 || posicion > Count())
            Lanzar(ErrSubindice);
        return elementos_[static_cast<size_t>(posicion - 1)].item;
    }

    // By key: a missing key is the invalid-argument error.
    const Ptr& Item(const QString& clave) const
    {
        const qsizetype i = Posicion0(clave);
        if (i < 0)
            Lanzar(ErrArgumentoInvalido);
        return elementos_[static_cast<size_t>(i)].item;
    }

    // A number is a position, anything else a key, as automation callers pass them.
    const Ptr& Item(const QVariant& indiceOClave) const
    {
        if (EsPosicion(indiceOClave))
            return Item(PosicionDe(indiceOClave));
        return Item(indiceOClave.toString());
    }

    bool Existe(const QString& clave) const { return Posicion0(clave) >= 0; }

    bool Existe(const QVariant& indiceOClave) const
    {
        if (EsPosicion(indiceOClave)) {
            const int p = PosicionDe(indiceOClave);
            return p >= 1 && p <= Count();
        }
        return Existe(indiceOClave.toString());
    }

    void Remove(int posicion)
    {
        if (posicion < 1 || posicion > Count())
            Lanzar(ErrSubindice);
        Quitar(static_cast<size_t>(posicion - 1));
    }

    void Remove(const QString& clave)
    {
        const qsizetype i = Posicion0(clave);
        if (i < 0)
            Lanzar(ErrArgumentoInvalido);
        Quitar(static_cast<size_t>(i));
    }

    void Remove(const QVariant& indiceOClave)
    {
        if (EsPosicion(indiceOClave))
            Remove(PosicionDe(indiceOClave));
        else
            Remove(indiceOClave.toString());
    }

    void Clear()
    {
        elementos_.clear();
        indice_.clear();
    }

    // The key an item was added under (empty when none).
    const QString& Clave(int posicion) const
    {
        if (posicion < 1 || posicion > Count())
            Lanzar(ErrSubindice);
        return elementos_[static_cast<size_t>(posicion - 1)].clave;
    }

    class const_iterator {
    public:
        using Base = typename std::vector<typename Coleccion::Elemento>::const_iterator;
        explicit const_iterator(Base b)
            : b_(b)
        {
        }
        const Ptr& operator*() const { return b_->item; }
        const_iterator& operator++()
        {
            ++b_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return b_ == o.b_; }
        bool operator!=(const const_iterator& o) const { return b_ != o.b_; }

    private:
        Base b_;
    };
    const_iterator begin() const { return const_iterator(elementos_.begin()); }
    const_iterator end() const { return const_iterator(elementos_.end()); }

private:
    static QString Plegar(const QString& clave) { return qor::Plegar(clave); }

    static bool EsPosicion(const QVariant& v) { return EsTipoNumerico(v); }

    static int PosicionDe(const QVariant& v)
    {
        const double d = v.toDouble();
        if (!(d >= -2147483648.0 && d <= 2147483647.0))
            Lanzar(ErrSubindice);
        return static_cast<int>(std::nearbyint(d));
    }

    qsizetype Posicion0(const QString& clave) const
    {
        if (clave.isEmpty())
            return -1;
        return indice_.value(Plegar(clave), -1);
    }

    void Quitar(size_t i)
    {
        if (!elementos_[i].clave.isEmpty())
            indice_.remove(Plegar(elementos_[i].clave));
        elementos_.erase(elementos_.begin() + static_cast<std::ptrdiff_t>(i));
        for (size_t j = i; j < elementos_.size(); ++j)
            if (!elementos_[j].clave.isEmpty())
                indice_[Plegar(elementos_[j].clave)] = static_cast<qsizetype>(j);
    }

    std::vector<Elemento> elementos_;
    QHash<QString, qsizetype> indice_;
};

} // namespace qor
