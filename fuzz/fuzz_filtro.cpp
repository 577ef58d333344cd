// A filter expression from outside: it is accepted or refused with the
// bad-filter error (leaving the previous filter), and the view it leaves walks
// consistently. The rows an index answers must be the rows a scan finds.
#include "runtime/Error.h"
#include "runtime/Recordset.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kFilas = 50;

std::shared_ptr<qor::Recordset> Tabla()
{
    static const std::shared_ptr<qor::Recordset> rs = [] {
        auto t = std::make_shared<qor::Recordset>();
        t->AppendField(QStringLiteral("Nombre"), qor::TipoCampo::Texto, 20);
        t->AppendField(QStringLiteral("Cantidad"), qor::TipoCampo::Entero32);
        t->AppendField(QStringLiteral("Corto"), qor::TipoCampo::Entero16);
        t->AppendField(QStringLiteral("Precio"), qor::TipoCampo::Doble);
        t->AppendField(QStringLiteral("Activo"), qor::TipoCampo::Booleano);
        t->AppendField(QStringLiteral("Alta"), qor::TipoCampo::Fecha);
        t->AppendField(QStringLiteral("Nota Larga"), qor::TipoCampo::Texto);
        t->Open();
        const char* nombres[] = {"Ana", "abel", "O'Brien", "ÑANDÚ", "", "x%y", "10", "Bob*"};
        for (int i = 0; i < kFilas; ++i) {
            t->AddNew();
            // Every seventh row leaves its other fields null.
            if (i % 7 != 3) {
                t->setValue(0, QString::fromUtf8(nombres[i % 8]));
                t->setValue(1, i % 10 - 3);
                t->setValue(2, i % 4);
                t->setValue(3, i * 1.25 - 20);
                t->setValue(4, i % 3 == 0);
                t->setValue(5, QDateTime(QDate(2024, 1, 1).addDays(i * 9), QTime(i % 24, 0)));
            }
            t->setValue(6, QStringLiteral("nota %1").arg(i)); // names the row
            t->Update();
        }
        return t;
    }();
    return rs;
}

std::vector<qsizetype> Recorrer(qor::Recordset& rs, bool recienFiltrada)
{
    std::vector<qsizetype> filas;
    const int n = rs.RecordCount();
    if (n < 0 || n > kFilas)
        std::abort();
    if (n == 0) {
        if (!rs.Bof() || !rs.Eof() || rs.AbsolutePosition() != -1)
            std::abort();
        return filas;
    }
    if (recienFiltrada && rs.AbsolutePosition() != 1) // a new filter starts on its first row
        std::abort();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        filas.push_back(rs.Value(6).toString().mid(5).toLongLong());
        if (rs.AbsolutePosition() != int(filas.size()))
            std::abort();
        for (int c = 0; c < rs.FieldCount(); ++c)
            rs.Value(c);
    }
    if (int(filas.size()) != n || rs.AbsolutePosition() != -3)
        std::abort();
    rs.MovePrevious();
    if (rs.AbsolutePosition() != n)
        std::abort();
    return filas;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString expr = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto rs = Tabla();

    bool aceptada = true;
    try {
        rs->setFilter(expr);
    } catch (const qor::Error& e) {
        if (e.Number() != qor::ErrFiltro)
            std::abort();
        aceptada = false;
    }
    if (!aceptada && !rs->Filter().isEmpty())
        std::abort(); // the table had no filter and must still have none
    const auto filas = Recorrer(*rs, aceptada);

    if (aceptada && !expr.trimmed().isEmpty()) {
        // An OR at the top can use no index: the same rows, found by scanning.
        auto otra = rs->Clone();
        bool tambien = true;
        try {
            otra->setFilter(QStringLiteral("(") + expr + QStringLiteral(") OR Cantidad = -999"));
        } catch (const qor::Error& e) {
            if (e.Number() != qor::ErrFiltro)
                std::abort();
            tambien = false; // one level too deep, or the text closed a bracket early
        }
        if (tambien && Recorrer(*otra, true) != filas)
            std::abort();
    }

    rs->ClearFilter();
    if (rs->RecordCount() != kFilas || rs->AbsolutePosition() != 1)
        std::abort();
    return 0;
}
