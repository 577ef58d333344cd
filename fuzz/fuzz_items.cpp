// One line-item definition and its column order, from outside, through each
// of the six collections, first without and then with a company table so
// that the placeholder replacement runs. Input: the column order up to the
// first newline or NUL, the definition after it.
#include "definitions/ItemsCampo.h"
#include "definitions/ItemsEncabezado.h"
#include "runtime/AjustesHost.h"
#include "runtime/ArchivoPerfil.h"
#include "runtime/Error.h"
#include "runtime/Recordset.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const QString kClave = QStringLiteral("Fila1");

// Two companies; the first one's values carry placeholders further down the
// list, and its fax is null, which leaves "@FAX" in place.
std::shared_ptr<qor::Recordset> TablaEmpresas()
{
    static const char* const kCampos[]
        = {"Nit", "Empresa", "Establecimiento", "RepLegal", "Regimen", "Direccion", "Ciudad", "Pais", "Tel1", "Tel2",
           "Fax", "Email"};
    static const char* const kFilas[2][12] = {
        {"900.123.456-7", "Comercial @CIUDAD Ltda.", "Sede | Norte", "Ana Pérez", "Común", "Calle 10 # 20-30",
         "Medellín @PAIS", "Colombia", "604 444 1234", "", nullptr, "ventas@ejemplo.co"},
        {"800.000.001-1", "Segunda S.A.", "Principal", "Luis Gómez", "Simplificado", "Carrera 7", "Bogotá", "Colombia",
         "601 123 4567", "601 765 4321", "601 000 0000", "info@segunda.co"},
    };
    auto rs = std::make_shared<qor::Recordset>();
    for (const char* c : kCampos)
        rs->AppendField(QString::fromLatin1(c), qor::TipoCampo::Texto, 50);
    rs->Open();
    for (const auto& fila : kFilas) {
        rs->AddNew();
        for (int i = 0; i < 12; ++i)
            if (fila[i])
                rs->setValue(i, QString::fromUtf8(fila[i]));
        rs->Update();
    }
    return rs;
}

// A key that Add accepted must find its item; the same key again is the
// duplicate-key error and adds nothing.
template <class Lista, class Agregar> void Probar(Lista& lista, Agregar agregar)
{
    decltype(agregar(lista, kClave)) item;
    try {
        item = agregar(lista, kClave);
    } catch (const qor::Error&) {
        if (lista.Count() != 0)
            std::abort();
        return;
    }
    if (!item || lista.Count() != 1 || lista.Item(QVariant(QStringLiteral("fila1"))) != item)
        std::abort();
    try {
        agregar(lista, kClave);
        std::abort();
    } catch (const qor::Error& e) {
        if (e.Number() != qor::ErrClaveDuplicada || lista.Count() != 1)
            std::abort();
    }
    if (agregar(lista, QString()) || lista.Count() != 1)
        std::abort();
}

void Pasada(const QString& orden, const QString& definicion)
{
    const auto cmp = [&](auto& lista, const QString& clave) {
        QString o = orden; // upper-cased in place by Add
        return lista.Add(definicion, clave, o);
    };
    const auto campo = [&](auto& lista, const QString& clave) { return lista.Add(definicion, clave, orden); };

    qor::EncPie encPie;
    qor::EncabezadoSec encabezadoSec;
    qor::PieSec pieSec;
    qor::Campos campos;
    qor::SubTotales subTotales;
    qor::SubTotal subTotal;
    Probar(encPie, cmp);
    Probar(encabezadoSec, cmp);
    Probar(pieSec, cmp);
    Probar(campos, campo);
    Probar(subTotales, campo);
    Probar(subTotal, campo);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    static const std::shared_ptr<qor::Recordset> empresas = TablaEmpresas();

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qsizetype corte = 0;
    while (corte < bytes.size() && bytes[corte] != '\n' && bytes[corte] != '\0')
        ++corte;
    const QString orden = qor::DecodificarTexto(bytes.left(corte));
    const QString definicion = qor::DecodificarTexto(bytes.mid(corte + 1));

    auto& ajustes = qor::Ajustes();
    ajustes.ModoDepuracion = false;
    ajustes.RsVariablesPrg.reset();
    Pasada(orden, definicion);

    // Off the rows, so that every run moves the table to its company again.
    empresas->MoveLast();
    empresas->MoveNext();
    ajustes.RsVariablesPrg = empresas;
    Pasada(orden, definicion);
    ajustes.RsVariablesPrg.reset();
    return 0;
}
