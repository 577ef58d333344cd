#pragma once

#include "ArchivosPrueba.h"
#include "runtime/AjustesHost.h"
#include "runtime/Error.h"
#include "runtime/Recordset.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace qor::prueba {

// The error number a call raises, 0 when it raises none.
inline int NumeroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.Number();
    }
    return 0;
}

// A company table with the twelve fields; each row lists the values in that order.
inline std::shared_ptr<Recordset> TablaEmpresas(const QList<QStringList>& filas)
{
    static const QStringList campos {
        "Nit", "Empresa", "Establecimiento", "RepLegal", "Regimen", "Direccion", "Ciudad", "Pais", "Tel1", "Tel2",
        "Fax", "Email"};
    auto rs = std::make_shared<Recordset>();
    for (const auto& c : campos)
        rs->AppendField(c, TipoCampo::Texto, 100);
    rs->Open();
    for (const auto& f : filas) {
        rs->AddNew();
        for (int i = 0; i < f.size(); ++i)
            rs->setValue(i, f[i]);
        rs->Update();
    }
    return rs;
}

// Every test starts from the thread's settings as a new host has them.
class ConAjustes : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ajustes() = AjustesHost();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { Ajustes() = AjustesHost(); }
};

// The value of a field in row `fila` (1-based) of a table.
inline QVariant Celda(Recordset& rs, int fila, const char* campo)
{
    rs.setAbsolutePosition(fila);
    return rs.Value(QString::fromLatin1(campo));
}

// Debug mode on for one scope: guarded operations let their errors through.
class ConDepuracion {
public:
    ConDepuracion()
        : anterior_(Ajustes().ModoDepuracion)
    {
        Ajustes().ModoDepuracion = true;
    }
    ~ConDepuracion() { Ajustes().ModoDepuracion = anterior_; }

private:
    bool anterior_;
};

} // namespace qor::prueba
