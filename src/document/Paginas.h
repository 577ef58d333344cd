#pragma once

#include "document/cPagina.h"
#include "runtime/Coleccion.h"
#include "runtime/Recordset.h"

#include <QVariant>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

namespace qor {

// Columns of the object tables, in order (0-based positions).
namespace col {
enum : int {
    ID,
    Pagina,
    Tipo,
    Dato,
    DatoSF,
    Alin,
    Font,
    Ancho,
    Alto,
    Formato,
    Size,
    X1,
    Y1,
    X2,
    Y2,
    DrawStyle,
    DrawWidth,
    Color,
    Radio,
    Variable,
    Angulo,
    Cuenta
};
} // namespace col

// A new, empty object table with the 21 columns every page-store table has.
std::shared_ptr<Recordset> CrearRS();

// Page numbers are 16-bit, as hosts hold them: a number beyond is the
// overflow error 6, never a page that wraps to a negative number.
int16_t NumeroPagina(int64_t numero);

// The pages of a document and the record operations that append one object
// row each. Recording always goes to the last page, whichever page is current.
class Paginas {
public:
    using Manejador = std::function<void(std::shared_ptr<cPagina>& cPag)>;

    // Raised with the current page, which a handler may replace.
    Manejador AntesDeNuevaPagina;
    Manejador DespuesDeNuevaPagina;
    // The document whose handlers these are, so that it lets go only of its own.
    const void* Oyente = nullptr;

    std::shared_ptr<Recordset> RsPaginas() const { return rsPaginas_; }
    void setRsPaginas(std::shared_ptr<Recordset> rs) { rsPaginas_ = std::move(rs); }
    std::shared_ptr<Recordset> RsObjetos() const { return rsObjetos_; }
    void setRsObjetos(std::shared_ptr<Recordset> rs) { rsObjetos_ = std::move(rs); }
    const std::shared_ptr<cPagina>& PaginaActual() const { return actual_; }
    void setPaginaActual(std::shared_ptr<cPagina> p) { actual_ = std::move(p); }

    // Returns the page it created, even when a handler replaced the current
    // one. A page past 32,767 is the overflow error, before anything happens.
    std::shared_ptr<cPagina> Add(const QString& sKey = {});
    std::shared_ptr<cPagina> Item(const QVariant& vntIndexKey) const;
    int32_t Count() const { return paginas_.Count(); }
    // The page's rows stay in the body table with their old page number.
    void Remove(const QVariant& vntIndexKey) { paginas_.Remove(vntIndexKey); }
    auto begin() const { return paginas_.begin(); }
    auto end() const { return paginas_.end(); }

    // An omitted RsObj (a null pointer, or a pointer to an empty reference)
    // records into the body table; the reference is then set to it.
    void AddDato(const QVariant& DATO, float X, float Y, const QString& Font, float Size, const QString& sKey = {},
                 std::shared_ptr<Recordset>* RsObj = nullptr, const QString& Variable = {}, int16_t Angulo = 0);
    void AddLinea(float X1, float Y1, float X2, float Y2, uint8_t DrawWidth = 1, uint8_t DrawStyle = 0,
                  int32_t Color = 0, uint8_t FillStyle = 1, uint8_t FillColor = 0,
                  std::shared_ptr<Recordset>* RsObj = nullptr);
    // Note the order: the height comes before the width.
    void AddImagen(float X1, float Y1, float Alto, float Ancho, const QString& sKey = {},
                   std::shared_ptr<Recordset>* RsObj = nullptr);
    // Start and end angles in radians, counter-clockwise from three o'clock.
    void AddCirculo(float X1, float Y1, float Radio, float Ini, float Fin, uint8_t DrawWidth = 1, uint8_t DrawStyle = 0,
                    int32_t Color = 0, uint8_t FillStyle = 1, uint8_t FillColor = 0,
                    std::shared_ptr<Recordset>* RsObj = nullptr);

private:
    // Column positions of a table, found by name once per table.
    struct Columnas {
        std::weak_ptr<Recordset> tabla;
        int pos[col::Cuenta];
    };
    const std::shared_ptr<Recordset>& Destino(std::shared_ptr<Recordset>* RsObj) const;
    const int* PosicionesDe(const std::shared_ptr<Recordset>& rs);
    // At most this many values besides Pagina, ID and Tipo.
    static constexpr int kMaxValores = 9;
    void Grabar(const std::shared_ptr<Recordset>& rs, const Recordset& cuentaId, QStringView tipo,
                std::initializer_list<std::pair<int, Recordset::ValorNuevo>> valores);

    Coleccion<cPagina> paginas_;
    std::shared_ptr<cPagina> actual_;
    std::shared_ptr<Recordset> rsObjetos_;
    std::shared_ptr<Recordset> rsPaginas_;
    Columnas columnas_[2]; // the body table and the last other one
};

} // namespace qor
