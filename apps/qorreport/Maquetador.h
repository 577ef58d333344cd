#pragma once

#include "document/cDocumento.h"

#include <QImage>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

namespace qor {

class Recordset;
class cReporte;

// Where the rows of a run come from, one at a time.
class FuenteFilas {
public:
    virtual ~FuenteFilas() = default;
    // Moves to the next row; false after the last one.
    virtual bool Siguiente() = 0;
    // A field of the current row, by name (without regard to case).
    virtual QVariant Valor(const QString& campo) const = 0;
    // The run's table, holding at least the current row: the report header
    // reads its fields ("{Campo}") when it is composed.
    virtual std::shared_ptr<Recordset> Tabla() const = 0;
    // Rows expected, 0 when unknown; for the progress only.
    virtual int32_t Total() const { return 0; }
};

// The rows of an in-memory table, in its order.
class FilasDeTabla : public FuenteFilas {
public:
    explicit FilasDeTabla(std::shared_ptr<Recordset> tabla);
    bool Siguiente() override;
    QVariant Valor(const QString& campo) const override;
    std::shared_ptr<Recordset> Tabla() const override { return tabla_; }
    int32_t Total() const override;

private:
    std::shared_ptr<Recordset> tabla_;
    bool empezada_ = false;
};

struct OpcionesMaquetado {
    QLocale locale = QLocale::system();
    // The company logo the header's "@LOGO" shows, when there is one.
    QImage logo;
    // After each record, for a host that watches the run.
    std::function<void(int32_t registro)> AlRegistro;
};

// Lays the rows out on the report's document (primed for the run), as the
// report's first section says:
// - its fields (`Campos`) are the columns of a row: a field's value, under its
//   format, at PosX from the left margin, within its width and alignment, in
//   its font and size; their titles head the body of every page, under a rule;
// - a row that does not fit above the bottom margin starts a new page;
// - `AgruparPor` names the field the rows are grouped by: a group starts with
//   its value as a heading and a bookmark, on a new page when `SaltoPagina`,
//   and ends with the section's subtotals (`SubTotales`) unless `StOculto`;
// - the fields marked with a subtotal ("S") are summed: the k-th subtotal of
//   the section and of the report (`SubTotal`, printed at the end) shows the
//   sum of the k-th marked field, at its own position, width and format.
// The standard report header is composed from the first row. StatusCarga is
// reported after each record, and a closed preview ends the run. Returns the
// records laid out.
int32_t Maquetar(cReporte& reporte, FuenteFilas& filas, const std::shared_ptr<Lienzo>& impresora, TipoDestino destino,
                 const OpcionesMaquetado& opciones = {});

} // namespace qor
