#pragma once

#include "hostlib/AnalizadorSeccion.h"

#include <QString>
#include <QVariant>
#include <cstdint>

namespace qor {

// Where the loaders take one section's keys from: the definition file through
// LeerIni, or a section text through the host library's parser. The typed
// readers convert the answer and, when it does not convert, mark the error
// with the file, section and key it came from.
class OrigenClaves {
public:
    OrigenClaves(QString archivo, QString seccion)
        : archivo_(std::move(archivo))
        , seccion_(std::move(seccion))
    {
    }
    virtual ~OrigenClaves() = default;

    // The key's value as text, or the default when it is absent.
    virtual QVariant Valor(const QString& clave, const QVariant& porDefecto) const = 0;

    QString Texto(const QString& clave, const QString& porDefecto = {}) const;
    uint8_t Byte(const QString& clave, int porDefecto) const;
    int16_t Entero16(const QString& clave, const QVariant& porDefecto) const;
    float Single(const QString& clave, float porDefecto) const;
    bool Booleano(const QString& clave, bool porDefecto) const;
    // A length in millimetres, returned in twips.
    float Milimetros(const QString& clave, float porDefecto) const;

    const QString& Archivo() const { return archivo_; }
    const QString& Seccion() const { return seccion_; }

    // Runs `leer`, marking any error with this section and `clave`.
    template <class F> auto EnClave(const QString& clave, F&& leer) const -> decltype(leer());

private:
    QString archivo_;
    QString seccion_;
};

// Keys read one by one from a definition file.
class OrigenPerfil : public OrigenClaves {
public:
    using OrigenClaves::OrigenClaves;
    QVariant Valor(const QString& clave, const QVariant& porDefecto) const override;
};

// Keys looked up in a section text.
class OrigenTexto : public OrigenClaves {
public:
    OrigenTexto(QString archivo, QString seccion, const QString& texto);
    QVariant Valor(const QString& clave, const QVariant& porDefecto) const override;

private:
    hostlib::AnalizadorSeccion analizador_;
};

} // namespace qor

#include "runtime/Error.h"

template <class F> auto qor::OrigenClaves::EnClave(const QString& clave, F&& leer) const -> decltype(leer())
{
    try {
        return leer();
    } catch (Error& e) {
        e.EnLugar(archivo_, seccion_, clave);
        throw;
    }
}
