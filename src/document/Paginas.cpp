#include "document/Paginas.h"

#include "runtime/Error.h"

namespace qor {

namespace {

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

int16_t NumeroPagina(int64_t numero)
{
    if (numero < INT16_MIN || numero > INT16_MAX)
        Lanzar(ErrDesbordamiento,
               QStringLiteral("Desbordamiento: la página %1 no cabe en un número de página (hasta 32767)").arg(numero));
    return static_cast<int16_t>(numero);
}

std::shared_ptr<cPagina> Paginas::Add(const QString& sKey)
{
    NumeroPagina(int64_t {Count()} + 1);
    if (actual_ && AntesDeNuevaPagina)
        AntesDeNuevaPagina(actual_);
    auto pagina = std::make_shared<cPagina>();
    paginas_.Add(pagina, sKey);
    actual_ = pagina;
    if (DespuesDeNuevaPagina)
        DespuesDeNuevaPagina(actual_);
    return pagina;
}

std::shared_ptr<cPagina> Paginas::Item(const QVariant& vntIndexKey) const
{
    return paginas_.Item(vntIndexKey);
}

const std::shared_ptr<Recordset>& Paginas::Destino(std::shared_ptr<Recordset>* RsObj) const
{
    if (RsObj && *RsObj)
        return *RsObj;
    if (!rsObjetos_)
        Lanzar(ErrObjeto);
    if (RsObj)
        *RsObj = rsObjetos_;
    return rsObjetos_;
}

const int* Paginas::PosicionesDe(const std::shared_ptr<Recordset>& rs)
{
    const auto mismo = [&](const Columnas& c) {
        return !c.tabla.expired() && !c.tabla.owner_before(rs) && !rs.owner_before(c.tabla);
    };
    for (const auto& c : columnas_)
        if (mismo(c))
            return c.pos;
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

// Appends the row, fills what every kind has (Pagina, ID, Tipo) and lets
// `llenar` set the rest. The identifier is read after the append and before
// the commit, through whatever filter `cuentaId` has. A value the table
// refuses records nothing.
void Paginas::Grabar(const std::shared_ptr<Recordset>& rs, const Recordset& cuentaId, const QString& tipo,
                     const std::function<void(Recordset&, const int*)>& llenar)
{
    const int* c = PosicionesDe(rs);
    rs->AddNew();
    try {
        rs->setValue(c[col::Pagina], Count());
        rs->setValue(c[col::ID], QString::number(cuentaId.RecordCount() + 1));
        rs->setValue(c[col::Tipo], tipo);
        llenar(*rs, c);
    } catch (...) {
        rs->CancelUpdate();
        throw;
    }
    rs->Update();
}

void Paginas::AddDato(const QVariant& DATO, float X, float Y, const QString& Font, float Size, const QString& sKey,
                      std::shared_ptr<Recordset>* RsObj, const QString& Variable, int16_t Angulo)
{
    Q_UNUSED(sKey);
    const auto& rs = Destino(RsObj);
    if (!rsObjetos_)
        Lanzar(ErrObjeto);
    Grabar(rs, *rsObjetos_, QStringLiteral("Texto"), [&](Recordset& t, const int* c) {
        t.setValue(c[col::Dato], DATO);
        t.setValue(c[col::DatoSF], DATO);
        t.setValue(c[col::Font], Font.trimmed());
        t.setValue(c[col::Size], static_cast<double>(Size));
        t.setValue(c[col::X1], static_cast<double>(X));
        t.setValue(c[col::Y1], static_cast<double>(Y));
        t.setValue(c[col::Variable], Variable);
        t.setValue(c[col::Angulo], static_cast<int32_t>(Angulo));
    });
}

void Paginas::AddLinea(float X1, float Y1, float X2, float Y2, uint8_t DrawWidth, uint8_t DrawStyle, int32_t Color,
                       uint8_t FillStyle, uint8_t FillColor, std::shared_ptr<Recordset>* RsObj)
{
    Q_UNUSED(FillStyle);
    Q_UNUSED(FillColor);
    const auto& rs = Destino(RsObj);
    Grabar(rs, *rs, QStringLiteral("Line"), [&](Recordset& t, const int* c) {
        t.setValue(c[col::X1], static_cast<double>(X1));
        t.setValue(c[col::Y1], static_cast<double>(Y1));
        t.setValue(c[col::X2], static_cast<double>(X2));
        t.setValue(c[col::Y2], static_cast<double>(Y2));
        t.setValue(c[col::DrawWidth], static_cast<int32_t>(DrawWidth));
        t.setValue(c[col::DrawStyle], static_cast<int32_t>(DrawStyle));
        t.setValue(c[col::Color], Color);
    });
}

void Paginas::AddImagen(float X1, float Y1, float Alto, float Ancho, const QString& sKey,
                        std::shared_ptr<Recordset>* RsObj)
{
    const auto& rs = Destino(RsObj);
    if (!rsObjetos_)
        Lanzar(ErrObjeto);
    Grabar(rs, *rsObjetos_, QStringLiteral("Imagen"), [&](Recordset& t, const int* c) {
        t.setValue(c[col::Dato], sKey);
        t.setValue(c[col::X1], static_cast<double>(X1));
        t.setValue(c[col::Y1], static_cast<double>(Y1));
        t.setValue(c[col::X2], static_cast<double>(Ancho));
        t.setValue(c[col::Y2], static_cast<double>(Alto));
    });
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
    Grabar(rs, *rsObjetos_, QStringLiteral("Circle"), [&](Recordset& t, const int* c) {
        t.setValue(c[col::X1], static_cast<double>(X1));
        t.setValue(c[col::Y1], static_cast<double>(Y1));
        t.setValue(c[col::X2], static_cast<double>(Ini));
        t.setValue(c[col::Y2], static_cast<double>(Fin));
        t.setValue(c[col::Radio], static_cast<double>(Radio));
    });
}

} // namespace qor
