/*
 * Creates pages and turns each text, line, picture or circle into one row of an object table. The
 * Add operations choose a table through Destino, pair values with schema columns and hand them to
 * Grabar, which adds page, identifier and kind and appends the row. Column positions are looked up
 * by name and cached per table, so tables with another column order work too. Rows take the page
 * count as their page number, so a page must be added before its rows are recorded.
 */
#include "document/Paginas.h"

#include "runtime/Error.h"

#include <algorithm>

namespace qor {

namespace {

// The col enumerators index the schema built from these, so an entry's place must match its
// enumerator; otherwise values land in another field.
struct Columna {
    const char16_t* nombre;
    TipoCampo tipo;
    int tamano;
};

// Font keys are kept whole: a table may hold any ID, "F10" included.
constexpr Columna kEsquema[col::Cuenta] = {
    {u"ID", TipoCampo::Texto, 10},          {u"Pagina", TipoCampo::Entero32, 0},    {u"Tipo", TipoCampo::Texto, 20},
    {u"Dato", TipoCampo::Texto, 1000},      {u"DatoSF", TipoCampo::Texto, 1000},    {u"Alin", TipoCampo::Entero16, 0},
    {u"Font", TipoCampo::Texto, 0},         {u"Ancho", TipoCampo::Doble, 0},        {u"Alto", TipoCampo::Doble, 0},
    {u"Formato", TipoCampo::Texto, 40},     {u"Size", TipoCampo::Decimal, 0},       {u"X1", TipoCampo::Doble, 0},
    {u"Y1", TipoCampo::Doble, 0},           {u"X2", TipoCampo::Doble, 0},           {u"Y2", TipoCampo::Doble, 0},
    {u"DrawStyle", TipoCampo::Entero32, 0}, {u"DrawWidth", TipoCampo::Entero32, 0}, {u"Color", TipoCampo::Entero32, 0},
    {u"Radio", TipoCampo::Doble, 0},        {u"Variable", TipoCampo::Texto, 40},    {u"Angulo", TipoCampo::Entero32, 0},
};

} // namespace

std::shared_ptr<Recordset> CrearRS()
{
    auto rs = std::make_shared<Recordset>();
    for (const auto& c : kEsquema)
        rs->AppendField(QString::fromUtf16(c.nombre), c.tipo, c.tamano);
    rs->Open();
    return rs;
}

// Both ends are checked before narrowing: 32767 passes, 32768 throws. Negative numbers down to
// -32768 pass as well.
int16_t NumeroPagina(int64_t numero)
{
    if (numero < INT16_MIN || numero > INT16_MAX)
        Lanzar(ErrDesbordamiento,
               QStringLiteral("Desbordamiento: la página %1 no cabe en un número de página (hasta 32767)").arg(numero));
    return static_cast<int16_t>(numero);
}

std::shared_ptr<cPagina> Paginas::Add(const QString& sKey)
{
    // Widened to 64 bits before adding 1, so the sum cannot overflow. With 32767 pages it throws
    // here, before a handler runs.
    NumeroPagina(int64_t {Count()} + 1);
    // The first page has no predecessor, so this handler is skipped. It runs while Count() is
    // still the old number, so rows it records, such as a footer, belong to the page being closed.
    if (actual_ && AntesDeNuevaPagina)
        AntesDeNuevaPagina(actual_);
    auto pagina = std::make_shared<cPagina>();
    paginas_.Add(pagina, sKey);
    actual_ = pagina;
    // Runs once the new page is counted, so rows recorded here, such as a heading, fall on it.
    if (DespuesDeNuevaPagina)
        DespuesDeNuevaPagina(actual_);
    return pagina;
}

std::shared_ptr<cPagina> Paginas::Item(const QVariant& vntIndexKey) const
{
    return paginas_.Item(vntIndexKey);
}

// The result refers either to the caller's own pointer or to the member, so no reference count is
// touched; it must not outlive them.
const std::shared_ptr<Recordset>& Paginas::Destino(std::shared_ptr<Recordset>* RsObj) const
{
    if (RsObj && *RsObj)
        return *RsObj;
    if (!rsObjetos_)
        Lanzar(ErrObjeto);
    // The caller's variable now holds the body table, so passing it again records there even if
    // setRsObjetos has since installed another.
    if (RsObj)
        *RsObj = rsObjetos_;
    return rsObjetos_;
}

const int* Paginas::PosicionesDe(const std::shared_ptr<Recordset>& rs)
{
    // Compares ownership rather than addresses, so a new table allocated where a destroyed one
    // stood is not taken for it. The expired() test also rules out slots not yet filled.
    const auto mismo = [&](const Columnas& c) {
        return !c.tabla.expired() && !c.tabla.owner_before(rs) && !rs.owner_before(c.tabla);
    };
    for (const auto& c : columnas_)
        if (mismo(c))
            return c.pos;
    // The body table has a slot of its own, so alternating between it and one other table does not
    // repeat the name lookups; a third table replaces the second slot.
    Columnas& c = rs == rsObjetos_ ? columnas_[0] : columnas_[1];
    for (int i = 0; i < col::Cuenta; ++i) {
        const int p = rs->FieldIndex(QString::fromUtf16(kEsquema[i].nombre));
        if (p < 0)
            Lanzar(ErrCampo);
        c.pos[i] = p;
    }
    c.tabla = rs;
    return c.pos;
}

// Appends the row with what every kind has (Pagina, ID, Tipo) and the
// kind's own values, each given as its column and value. The identifier
// counts the rows of `cuentaId` through whatever filter it has, once a row
// the host left pending is committed. A value the table refuses records
// nothing.
void Paginas::Grabar(const std::shared_ptr<Recordset>& rs, const Recordset& cuentaId, QStringView tipo,
                     std::initializer_list<std::pair<int, Recordset::ValorNuevo>> valores)
{
    using V = Recordset::ValorNuevo;
    const int* c = PosicionesDe(rs);
    rs->Update();
    char16_t id[12];
    int largo = 0;
    // A table that cannot count (-1) gives "0".
    uint32_t n = uint32_t(int64_t {std::max(cuentaId.RecordCount(), -1)} + 1);
    // Digits come out last first and are then reversed: 12 rows give n = 13, stored as '3', '1'
    // and turned into "13". The do loop still writes one digit for 0, and a 32-bit number needs at
    // most ten.
    do
        id[largo++] = char16_t(u'0' + n % 10);
    while (n /= 10);
    std::reverse(id, id + largo);

    V fila[3 + kMaxValores];
    fila[0] = V::DeEntero(c[col::Pagina], Count());
    fila[1] = V::DeTexto(c[col::ID], QStringView(id, largo));
    fila[2] = V::DeTexto(c[col::Tipo], tipo);
    size_t cuantos = 3;
    // The helpers below leave the field as -1; the real position is filled in here from the schema
    // column. The array has room for three fixed values plus kMaxValores, so a kind with more
    // values needs that constant raised.
    for (const auto& [columna, valor] : valores) {
        fila[cuantos] = valor;
        fila[cuantos++].campo = c[columna];
    }
    rs->AgregarFila({fila, cuantos});
}

namespace {

using V = Recordset::ValorNuevo;

std::pair<int, V> Real(int columna, float v)
{
    return {columna, V::DeReal(-1, static_cast<double>(v))};
}

std::pair<int, V> Entero(int columna, int32_t v)
{
    return {columna, V::DeEntero(-1, v)};
}

std::pair<int, V> Texto(int columna, QStringView v)
{
    return {columna, V::DeTexto(-1, v)};
}

} // namespace

void Paginas::AddDato(const QVariant& DATO, float X, float Y, const QString& Font, float Size, const QString& sKey,
                      std::shared_ptr<Recordset>* RsObj, const QString& Variable, int16_t Angulo)
{
    Q_UNUSED(sKey);
    const auto& rs = Destino(RsObj);
    // Needed even when the caller supplies a table, because the identifier is counted from the
    // body table: with 12 rows there, a text recorded elsewhere gets "13".
    if (!rsObjetos_)
        Lanzar(ErrObjeto);
    const V dato = V::De(-1, DATO);
    Grabar(rs, *rsObjetos_, u"Texto",
           {{col::Dato, dato},
            {col::DatoSF, dato},
            Texto(col::Font, QStringView(Font).trimmed()),
            Real(col::Size, Size),
            Real(col::X1, X),
            Real(col::Y1, Y),
            Texto(col::Variable, Variable),
            Entero(col::Angulo, Angulo)});
}

// Unlike the other kinds, a line takes its identifier from the table it goes into, so it needs no
// body table when the caller supplies one.
void Paginas::AddLinea(float X1, float Y1, float X2, float Y2, uint8_t DrawWidth, uint8_t DrawStyle, int32_t Color,
                       uint8_t FillStyle, uint8_t FillColor, std::shared_ptr<Recordset>* RsObj)
{
    Q_UNUSED(FillStyle);
    Q_UNUSED(FillColor);
    const auto& rs = Destino(RsObj);
    Grabar(rs, *rs, u"Line",
           {Real(col::X1, X1), Real(col::Y1, Y1), Real(col::X2, X2), Real(col::Y2, Y2),
            Entero(col::DrawWidth, DrawWidth), Entero(col::DrawStyle, DrawStyle), Entero(col::Color, Color)});
}

void Paginas::AddImagen(float X1, float Y1, float Alto, float Ancho, const QString& sKey,
                        std::shared_ptr<Recordset>* RsObj)
{
    const auto& rs = Destino(RsObj);
    if (!rsObjetos_)
        Lanzar(ErrObjeto);
    // X2 and Y2 hold the width and height here, not the opposite corner.
    Grabar(rs, *rsObjetos_, u"Imagen",
           {Texto(col::Dato, sKey), Real(col::X1, X1), Real(col::Y1, Y1), Real(col::X2, Ancho), Real(col::Y2, Alto)});
}

void Paginas::AddCirculo(float X1, float Y1, float Radio, float Ini, float Fin, uint8_t DrawWidth, uint8_t DrawStyle,
                         int32_t Color, uint8_t FillStyle, uint8_t FillColor, std::shared_ptr<Recordset>* RsObj)
{
    Q_UNUSED(DrawWidth);
    Q_UNUSED(DrawStyle);
    Q_UNUSED(Color);
    Q_UNUSED(FillStyle);
    Q_UNUSED(FillColor);
    const auto& rs = Destino(RsObj);
    if (!rsObjetos_)
        Lanzar(ErrObjeto);
    // X2 and Y2 hold the start and end angles; X1 and Y1 are the centre.
    Grabar(rs, *rsObjetos_, u"Circle",
           {Real(col::X1, X1), Real(col::Y1, Y1), Real(col::X2, Ini), Real(col::Y2, Fin), Real(col::Radio, Radio)});
}

} // namespace qor
