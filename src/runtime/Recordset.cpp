/*
 * Keeps an in-memory table that is filled by appending rows and read through a filtered cursor.
 * Rows, fields and indexes sit in datos_, which clones share, while vista_ holds one view's
 * filter, position and pending row. A table takes its fields first, then Open, and only then rows.
 * Values are converted to their column's type before Anexar stores them, either gathered by
 * AddNew, setValue and Update or handed over at once by AgregarFila. Moves and filter changes call
 * Update first, so a pending row is committed before the cursor leaves it.
 */
#include "runtime/Recordset.h"

#include "runtime/Conversiones.h"
#include "runtime/Error.h"
#include "runtime/recordset/Datos.h"
#include "runtime/recordset/Vista.h"

#include <QDate>
#include <QTime>

#include <cstdint>
#include <limits>
#include <optional>

namespace qor {

using namespace recordset;

namespace {

// --- pending row ----------------------------------------------------------------

// Raises before touching `destino`, so a rejected value leaves the previous one.
void Convertir(const Columna& col, const QVariant& v, Pendiente& destino)
{
    const int tipo = v.typeId();
    const bool comun = tipo == QMetaType::QString || tipo == QMetaType::Int || tipo == QMetaType::Double
        || tipo == QMetaType::Bool; // never null; spares the call
    // A null QString skips this test and is stored as empty text, not as a null field.
    if (!comun && (!v.isValid() || v.isNull())) {
        // The numeric members keep their old contents here, so readers must test nulo before using
        // them.
        destino.nulo = true;
        destino.texto = QString();
        return;
    }
    switch (col.tipo) {
    case TipoCampo::Texto: {
        QString s = tipo == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : CStr(v);
        if (col.tamano > 0 && s.size() > col.tamano)
            Lanzar(ErrDatoLargo);
        destino.texto = std::move(s);
        break;
    }
    case TipoCampo::Entero16: {
        int64_t x;
        // An int is range-checked here because the cell is wider than the column: 40000 raises
        // error 6 instead of being cut to 16 bits.
        if (tipo == QMetaType::Int) {
            x = *static_cast<const int*>(v.constData());
            if (x < std::numeric_limits<int16_t>::min() || x > std::numeric_limits<int16_t>::max())
                Lanzar(ErrDesbordamiento);
        } else {
            x = CInt(v);
        }
        destino.entero = x;
        break;
    }
    case TipoCampo::Entero32:
        destino.entero = tipo == QMetaType::Int ? *static_cast<const int*>(v.constData()) : CLng(v);
        break;
    case TipoCampo::Doble:
    case TipoCampo::Decimal:
        destino.real = tipo == QMetaType::Double ? *static_cast<const double*>(v.constData()) : CDbl(v);
        break;
    case TipoCampo::Booleano:
        destino.entero = (tipo == QMetaType::Bool ? *static_cast<const bool*>(v.constData()) : CBool(v)) ? 1 : 0;
        break;
    // Dates become one integer key. A QDate counts as midnight, an invalid date inside a valid
    // variant becomes a null field, and a type not handled below leaves the key empty, which
    // raises error 13.
    case TipoCampo::Fecha: {
        std::optional<int64_t> clave;
        if (tipo == QMetaType::QDateTime) {
            const QDateTime f = v.toDateTime();
            if (!f.isValid()) {
                destino.nulo = true;
                return;
            }
            clave = ClaveFecha(f.date(), f.time());
        } else if (tipo == QMetaType::QDate) {
            const QDate f = v.toDate();
            if (!f.isValid()) {
                destino.nulo = true;
                return;
            }
            clave = ClaveFecha(f, QTime(0, 0));
        } else if (tipo == QMetaType::QString) {
            clave = LeerFecha(*static_cast<const QString*>(v.constData()), false);
        }
        if (!clave)
            Lanzar(ErrTipos);
        destino.entero = *clave;
        break;
    }
    }
    destino.nulo = false;
}

// Gives a pending cell in the same variant types as a committed one, so callers of Value need not
// know which kind of row is current.
QVariant ValorPendiente(const Columna& col, const Pendiente& p)
{
    if (p.nulo)
        return {};
    switch (col.tipo) {
    case TipoCampo::Texto:
        return p.texto;
    case TipoCampo::Entero16:
    case TipoCampo::Entero32:
        return static_cast<int>(p.entero);
    case TipoCampo::Doble:
    case TipoCampo::Decimal:
        return p.real;
    case TipoCampo::Booleano:
        return p.entero != 0;
    case TipoCampo::Fecha:
        return FechaDeClave(p.entero);
    }
    return {};
}

} // namespace

// --- FilaRef ------------------------------------------------------------------------------

namespace {
// Tests the field before the row, so a bad field on a missing row raises 3265, not 3021. D is
// deduced because a free function cannot name the private Recordset::Datos. Returning d lets
// callers chain the read onto the check.
template <class D> const D& Comprobada(const D& d, int campo, qsizetype fila)
{
    if (campo < 0 || campo >= int(d.campos.size()))
        Lanzar(ErrCampo);
    if (fila < 0 || fila >= qsizetype(d.filas))
        Lanzar(ErrSinRegistro);
    return d;
}
} // namespace

QVariant FilaRef::Value(int campo) const
{
    return Comprobada(*rs_.datos_, campo, fila_).Valor(campo, static_cast<uint32_t>(fila_));
}

QStringView FilaRef::Texto(int campo) const
{
    const auto& d = Comprobada(*rs_.datos_, campo, fila_);
    const Columna& col = d.campos[size_t(campo)];
    if (col.tipo != TipoCampo::Texto)
        Lanzar(ErrTipos);
    uint32_t k;
    // Celda returns the segment and sets k, the place within it. A text cell holds a 32-bit
    // reference that textos.Ver turns into characters, and a missing segment gives the null view.
    const Segmento* s = col.Celda(static_cast<uint32_t>(fila_), k);
    return s ? d.textos.Ver(Leer<uint32_t>(*s, k)) : QStringView();
}

double FilaRef::Numero(int campo) const
{
    return Comprobada(*rs_.datos_, campo, fila_).Numero(campo, static_cast<uint32_t>(fila_));
}

QVariant FilaRef::Value(const QString& campo) const
{
    const int i = rs_.FieldIndex(campo);
    if (i < 0)
        Lanzar(ErrCampo);
    return Value(i);
}

// --- Recordset --------------------------------------------------------------------------

namespace {
// Raises error 5 for operations that need an open table.
void ExigirAbierto(bool abierto)
{
    if (!abierto)
        Lanzar(ErrArgumentoInvalido);
}
} // namespace

Recordset::Recordset()
    : datos_(std::make_shared<Datos>())
    , vista_(std::make_unique<Vista>())
{
}

// Defined here because unique_ptr needs the complete Vista to delete it, and the header only
// declares that type.
Recordset::~Recordset() = default;

void Recordset::AppendField(const QString& nombre, TipoCampo tipo, int tamano)
{
    auto& d = *datos_;
    const int ancho = AnchoDe(tipo);
    // The name search ignores letter case, so adding "CODIGO" after "Codigo" is refused as a
    // duplicate. The table is still unchanged when any of these tests raises.
    if (d.abierto || nombre.isEmpty() || tamano < 0 || ancho < 0 || d.Buscar(nombre) >= 0)
        Lanzar(ErrArgumentoInvalido);
    Columna c;
    c.nombre = nombre;
    c.tipo = tipo;
    c.tamano = tipo == TipoCampo::Texto ? tamano : 0;
    c.ancho = ancho;
    d.campos.push_back(std::move(c));
    d.RehacerNombres();
}

void Recordset::Open()
{
    auto& d = *datos_;
    if (d.abierto || d.campos.empty())
        Lanzar(ErrArgumentoInvalido);
    d.abierto = true;
    // The indexes and the pending cells get one entry per field, so a field number addresses both
    // directly. This holds because AppendField refuses new fields from now on.
    d.indices.resize(d.campos.size());
    vista_->celdas.assign(d.campos.size(), {});
    vista_->estado = Vista::Estado::Vacia;
}

bool Recordset::IsOpen() const
{
    return datos_->abierto;
}

int Recordset::FieldCount() const
{
    return int(datos_->campos.size());
}

QString Recordset::FieldName(int campo) const
{
    if (campo < 0 || campo >= FieldCount())
        Lanzar(ErrCampo);
    return datos_->campos[size_t(campo)].nombre;
}

TipoCampo Recordset::FieldType(int campo) const
{
    if (campo < 0 || campo >= FieldCount())
        Lanzar(ErrCampo);
    return datos_->campos[size_t(campo)].tipo;
}

int Recordset::FieldSize(int campo) const
{
    if (campo < 0 || campo >= FieldCount())
        Lanzar(ErrCampo);
    return datos_->campos[size_t(campo)].tamano;
}

int Recordset::FieldIndex(const QString& nombre) const
{
    return datos_->Buscar(nombre);
}

void Recordset::AddNew()
{
    ExigirAbierto(datos_->abierto);
    auto& v = *vista_;
    if (v.pendiente)
        Update();
    // Saved after the commit above, so CancelUpdate returns to where that commit left the cursor,
    // not to where it stood before.
    v.estadoPrevio = v.estado;
    v.posPrevia = v.pos;
    v.pendiente = true;
}

void Recordset::setValue(const QString& campo, const QVariant& valor)
{
    ExigirAbierto(datos_->abierto);
    const int i = datos_->BuscarRapido(campo);
    if (i < 0)
        Lanzar(ErrCampo);
    setValue(i, valor);
}

void Recordset::setValue(int campo, const QVariant& valor)
{
    auto& d = *datos_;
    ExigirAbierto(d.abierto);
    if (campo < 0 || campo >= int(d.campos.size()))
        Lanzar(ErrCampo);
    auto& v = *vista_;
    // Tells a committed row, which cannot be edited, from having no row at all.
    if (!v.pendiente)
        Lanzar(v.estado == Vista::Estado::Fila ? ErrArgumentoInvalido : ErrSinRegistro);
    Pendiente& p = v.celdas[size_t(campo)];
    // Converts before marking the field, so a refused value does not count as assigned. A field
    // assigned twice is listed once and keeps the later value.
    Convertir(d.campos[size_t(campo)], valor, p);
    if (!p.tocada) {
        p.tocada = true;
        v.tocadas.push_back(campo);
    }
}

void Recordset::Update()
{
    auto& d = *datos_;
    ExigirAbierto(d.abierto);
    auto& v = *vista_;
    if (!v.pendiente)
        return;
    // Only non-null cells go into the list: with fields 0 and 2 assigned and 2 set to null, Anexar
    // receives field 0 alone.
    v.lista.clear();
    for (int c : v.tocadas) {
        const Pendiente& p = v.celdas[size_t(c)];
        if (!p.nulo)
            v.lista.push_back({c, p.entero, p.real, p.texto.constData(), p.texto.size()});
    }
    // The list points at characters owned by the pending cells, so these may be cleared only after
    // Anexar returns. If it raises, the row stays pending.
    const uint32_t fila = d.Anexar(v.lista.data(), v.lista.size());
    v.LimpiarPendiente();
    v.IrANueva(d, *this, fila);
}

// The result points into v instead of copying it, so v must stay alive and unchanged until
// AgregarFila has returned.
Recordset::ValorNuevo Recordset::ValorNuevo::De(int campo, const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return DeTexto(campo, *static_cast<const QString*>(v.constData()));
    return ValorNuevo(campo, Clase::Variante).Con(&v);
}

void Recordset::AgregarFila(std::span<const ValorNuevo> valores)
{
    auto& d = *datos_;
    ExigirAbierto(d.abierto);
    auto& v = *vista_;
    if (v.pendiente)
        Update();
    // A row of the page store fits on the stack.
    ValorListo enPila[24];
    // Must come after the Update above, which clears and refills this same list. Up to 24 values
    // use the stack array, and a 25th moves the whole row to v.lista.
    if (valores.size() > std::size(enPila))
        v.lista.resize(valores.size());
    ValorListo* lista = valores.size() > std::size(enPila) ? v.lista.data() : enPila;
    // n counts the values to store and convertidas the conversion slots in use. They differ, since
    // direct values take no slot and nulls are not stored.
    size_t n = 0;
    size_t convertidas = 0;
    // Every value is checked before the first is stored.
    using C = ValorNuevo::Clase;
    const int campos = int(d.campos.size());
    for (const ValorNuevo& x : valores) {
        if (x.campo < 0 || x.campo >= campos)
            Lanzar(ErrCampo);
        const Columna& col = d.campos[size_t(x.campo)];
        const TipoCampo t = col.tipo;
        const bool real = t == TipoCampo::Doble || t == TipoCampo::Decimal;
        ValorListo& listo = lista[n];
        listo.campo = x.campo;
        // In this switch, continue means the value was placed directly, and break sends it to the
        // conversion below. An entry counts only once n advances, so a half-filled one is
        // overwritten. The integer 7 goes straight into a double field as 7.0, but for a 16-bit
        // field it is converted.
        switch (x.clase) {
        case C::Texto:
            if (t != TipoCampo::Texto)
                break;
            if (col.tamano > 0 && x.texto.size() > col.tamano)
                Lanzar(ErrDatoLargo);
            listo.texto = x.texto.data();
            listo.largo = x.texto.size();
            ++n;
            continue;
        case C::Real:
            if (!real)
                break;
            listo.real = x.real;
            ++n;
            continue;
        case C::Entero:
            if (real) {
                listo.real = double(x.entero);
                ++n;
                continue;
            }
            // An integer outside 32 bits is not cut here but left to the conversion, like one
            // meant for any other column type.
            if (t == TipoCampo::Entero32 && x.entero >= std::numeric_limits<int32_t>::min()
                && x.entero <= std::numeric_limits<int32_t>::max()) {
                listo.entero = x.entero;
                ++n;
                continue;
            }
            break;
        case C::Variante:
            break;
        }
        // Any other pairing goes through setValue's conversions.
        if (v.convertidas.size() <= convertidas)
            v.convertidas.resize(convertidas + 1);
        Pendiente& p = v.convertidas[convertidas++];
        if (x.clase == C::Variante)
            Convertir(col, *x.variante, p);
        else
            Convertir(col,
                      x.clase == C::Texto        ? QVariant(x.texto.toString())
                          : x.clase == C::Entero ? QVariant(qlonglong(x.entero))
                                                 : QVariant(x.real),
                      p);
        // The entry borrows the characters of p.texto. Growing v.convertidas for a later value
        // moves the QString objects but not their character data, so the pointer still holds.
        if (!p.nulo)
            lista[n++] = {x.campo, p.entero, p.real, p.texto.constData(), p.texto.size()};
    }
    // Drops the converted texts but keeps their slots for the next row. It may run only after
    // Anexar, which reads those texts.
    const auto soltar = [&] {
        for (size_t i = 0; i < convertidas; ++i)
            v.convertidas[i].texto = QString();
    };
    uint32_t fila;
    // The texts are released when Anexar raises too, and the error then goes on to the caller with
    // the cursor unmoved.
    try {
        fila = d.Anexar(lista, n);
    } catch (...) {
        soltar();
        throw;
    }
    soltar();
    v.IrANueva(d, *this, fila);
}

FilaRef Recordset::FilaActual() const
{
    ExigirAbierto(datos_->abierto);
    const auto& v = *vista_;
    // A pending row is not in storage yet, so no FilaRef can name it. Fila turns the position
    // among filtered rows into a row number of the table.
    if (v.pendiente || v.estado != Vista::Estado::Fila)
        Lanzar(ErrSinRegistro);
    return FilaRef(*this, v.Fila(v.pos));
}

void Recordset::CancelUpdate()
{
    auto& v = *vista_;
    // No check for an open table is needed, since only AddNew starts a pending row and it makes
    // that check itself.
    if (!v.pendiente)
        return;
    v.LimpiarPendiente();
    v.estado = v.estadoPrevio;
    v.pos = v.posPrevia;
}

bool Recordset::EditMode() const
{
    return vista_->pendiente;
}

QVariant Recordset::Value(const QString& campo) const
{
    ExigirAbierto(datos_->abierto);
    const int i = datos_->BuscarRapido(campo);
    if (i < 0)
        Lanzar(ErrCampo);
    return Value(i);
}

QVariant Recordset::Value(int campo) const
{
    const auto& d = *datos_;
    ExigirAbierto(d.abierto);
    if (campo < 0 || campo >= int(d.campos.size()))
        Lanzar(ErrCampo);
    const auto& v = *vista_;
    // Tested before the state, because AddNew leaves the state of the earlier position in place
    // while the new row is pending.
    if (v.pendiente)
        return ValorPendiente(d.campos[size_t(campo)], v.celdas[size_t(campo)]);
    if (v.estado != Vista::Estado::Fila)
        Lanzar(ErrSinRegistro);
    return d.Valor(campo, v.Fila(v.pos));
}

void Recordset::MoveFirst()
{
    ExigirAbierto(datos_->abierto);
    Update();
    auto& v = *vista_;
    v.IrAPrimera(*datos_, *this);
    if (v.estado == Vista::Estado::Vacia)
        Lanzar(ErrSinRegistro);
}

void Recordset::MoveLast()
{
    ExigirAbierto(datos_->abierto);
    Update();
    auto& v = *vista_;
    // Under a predicate filter, counting means that every row must have been tested, whereas
    // MoveNext asks only whether the next one exists.
    const uint32_t n = v.Contar(*datos_, *this);
    if (n == 0) {
        v.estado = Vista::Estado::Vacia;
        Lanzar(ErrSinRegistro);
    }
    v.estado = Vista::Estado::Fila;
    v.pos = n - 1;
}

void Recordset::MoveNext()
{
    ExigirAbierto(datos_->abierto);
    // Comes before the state is read, because committing a pending row moves the cursor and the
    // step must start from there.
    Update();
    auto& v = *vista_;
    using E = Vista::Estado;
    switch (v.estado) {
    // Lanzar does not return, so these cases cannot run on into the next one.
    case E::Despues:
    case E::Vacia:
        Lanzar(ErrSinRegistro);
    case E::Antes:
        if (v.Existe(*datos_, *this, 0)) {
            v.estado = E::Fila;
            v.pos = 0;
        } else {
            v.estado = E::Vacia;
        }
        return;
    case E::Fila:
        // Past the last row only the state changes. Asking again on each move lets rows appended
        // through another view be reached.
        if (v.Existe(*datos_, *this, v.pos + 1))
            ++v.pos;
        else
            v.estado = E::Despues;
        return;
    }
}

void Recordset::MovePrevious()
{
    ExigirAbierto(datos_->abierto);
    Update();
    auto& v = *vista_;
    using E = Vista::Estado;
    switch (v.estado) {
    case E::Antes:
    case E::Vacia:
        Lanzar(ErrSinRegistro);
    case E::Fila:
        if (v.pos > 0)
            --v.pos;
        else
            v.estado = E::Antes;
        return;
    case E::Despues: {
        // Counted afresh, so if another view has appended matching rows since the end was reached,
        // this lands on the newest of them and not on the row left before.
        const uint32_t n = v.Contar(*datos_, *this);
        if (n > 0) {
            v.estado = E::Fila;
            v.pos = n - 1;
        } else {
            v.estado = E::Vacia;
        }
        return;
    }
    }
}

bool Recordset::Eof() const
{
    ExigirAbierto(datos_->abierto);
    const auto& v = *vista_;
    // An empty view is at both ends at once, so Eof and Bof are both true there. While a row is
    // pending both are false.
    return !v.pendiente && (v.estado == Vista::Estado::Despues || v.estado == Vista::Estado::Vacia);
}

bool Recordset::Bof() const
{
    ExigirAbierto(datos_->abierto);
    const auto& v = *vista_;
    return !v.pendiente && (v.estado == Vista::Estado::Antes || v.estado == Vista::Estado::Vacia);
}

int Recordset::RecordCount() const
{
    ExigirAbierto(datos_->abierto);
    // Answered before counting, so no filter work is done. Only the reported number is affected,
    // as MoveLast still counts for itself.
    if (datos_->conteoDesconocido)
        return -1;
    const uint32_t n = vista_->Contar(*datos_, *this);
    return n > uint32_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(n);
}

int Recordset::AbsolutePosition() const
{
    ExigirAbierto(datos_->abierto);
    const auto& v = *vista_;
    if (v.pendiente)
        return -1;
    switch (v.estado) {
    case Vista::Estado::Antes:
        return -2;
    case Vista::Estado::Despues:
        return -3;
    case Vista::Estado::Vacia:
        return -1;
    case Vista::Estado::Fila:
        break;
    }
    // Positions are stored from 0 and reported from 1. Position 2147483646 gives 2147483647, and
    // anything higher stays at that limit, where adding 1 would overflow.
    return v.pos >= uint32_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(v.pos) + 1;
}

void Recordset::setAbsolutePosition(int posicion)
{
    ExigirAbierto(datos_->abierto);
    Update();
    auto& v = *vista_;
    // Values below 1 are refused first, because 0 - 1 would turn into a huge unsigned position. On
    // error 3001 the cursor stays where Update left it.
    if (posicion < 1 || !v.Existe(*datos_, *this, uint32_t(posicion - 1)))
        Lanzar(ErrFiltro);
    v.estado = Vista::Estado::Fila;
    v.pos = uint32_t(posicion - 1);
}

void Recordset::setConteoDesconocido(bool desconocido)
{
    datos_->conteoDesconocido = desconocido;
}

void Recordset::setFilter(const QString& expresion)
{
    auto& d = *datos_;
    ExigirAbierto(d.abierto);
    if (expresion.trimmed().isEmpty()) {
        ClearFilter();
        return;
    }
    // Parse first: a bad expression leaves the current filter and position alone.
    auto raiz = std::make_unique<Nodo>(AnalizarFiltro(
        d.campos, [&d](QStringView n) { return d.Buscar(n); }, expresion));
    // Commits a pending row while the old filter is still in place, before the view's filter is
    // replaced.
    Update();

    auto& v = *vista_;
    v.QuitarFiltro();
    v.texto = expresion;
    int32_t clave = 0;
    // A lone indexable comparison such as Id = 7, with Id an integer field, takes its rows
    // straight from the index bucket.
    if (Indexable(*raiz, d.campos, clave)) {
        v.origen = Vista::Origen::Cubeta;
        v.campoIndice = raiz->campo;
    } else {
        v.origen = Vista::Origen::Lista;
        // For an AND, the first indexable term supplies the index key, as in Id = 7 AND Nombre
        // LIKE 'A%', and the full expression is kept for the rest. An OR gets no key, since a row
        // that fails one term may pass another.
        if (raiz->clase == Nodo::Y)
            for (const Nodo& h : raiz->hijos)
                if (Indexable(h, d.campos, clave)) {
                    v.campoIndice = h.campo;
                    break;
                }
    }
    v.clave = clave;
    // Handed over last, because the steps above still read the tree through raiz.
    v.expr = std::move(raiz);
    v.IrAPrimera(d, *this);
}

void Recordset::setFilter(std::function<bool(const FilaRef&)> predicado)
{
    ExigirAbierto(datos_->abierto);
    if (!predicado) {
        ClearFilter();
        return;
    }
    Update();
    auto& v = *vista_;
    // Also removes the text of an earlier expression, so Filter() is empty under a predicate.
    v.QuitarFiltro();
    v.origen = Vista::Origen::Lista;
    v.predicado = std::move(predicado);
    v.IrAPrimera(*datos_, *this);
}

void Recordset::ClearFilter()
{
    ExigirAbierto(datos_->abierto);
    Update();
    vista_->QuitarFiltro();
    vista_->IrAPrimera(*datos_, *this);
}

QString Recordset::Filter() const
{
    return vista_->texto;
}

std::shared_ptr<Recordset> Recordset::Clone() const
{
    ExigirAbierto(datos_->abierto);
    auto copia = std::make_shared<Recordset>();
    // Replaces the empty table made by the constructor with the shared one. A row pending in this
    // view is neither copied nor committed, so the clone sees it only after Update.
    copia->datos_ = datos_;
    // The clone never goes through Open, so its pending cells are sized here. Without them,
    // setValue would index an empty list.
    copia->vista_->celdas.assign(datos_->campos.size(), {});
    copia->vista_->IrAPrimera(*datos_, *copia);
    return copia;
}

} // namespace qor
