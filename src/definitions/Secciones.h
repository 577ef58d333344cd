#pragma once

#include "definitions/ItemsCampo.h"
#include "definitions/ItemsEncabezado.h"
#include "runtime/Coleccion.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace qor {

class OrigenClaves;

// One body section of a report: layout and grouping settings for the host,
// its fields and subtotals. Lengths in twips.
class cSeccion {
public:
    uint8_t Estilo = 0;
    float AnchoG = 0;
    float AltoG = 0;
    uint8_t Columnas = 0;
    uint8_t Filas = 0;
    uint8_t Bordes = 0;
    uint8_t Encabezado = 0;
    uint8_t Etiquetas = 0;
    uint8_t IdxCantCU = 0;
    QString FuenteName;
    float FuenteSize = 0;
    QString NomCG;
    float PosicionX = 0;
    float PosicionY = 0;
    bool StOculto = false;
    uint8_t StEstilo = 0;
    bool StEtiquetas = false;
    float StAlto = 0;
    float StPosX = 0;
    float StPosY = 0;
    float EspRows = 0;
    float EspCols = 0;
    bool ImprimirResolucion = false;
    bool Multilinea = false;
    uint8_t MaxLineas = 0;
    bool SaltoPagina = false;
    int16_t IdxMarcador = 0;
    bool RepetirTP = false;
    QString Font;
    int16_t Size = 0;
    float Ancho = 0; // sum of the fields' widths
    // Grouping state and helpers kept by the host.
    int32_t IdxCG = 0;
    QString StdCG;
    QString ValorCG;
    uint8_t NumeroST = 0;
    QString UltimoMarcador;
    QString OrdenC;

    // The four lists are created empty the first time they are read.
    std::shared_ptr<qor::Campos> Campos();
    std::shared_ptr<qor::SubTotales> SubTotales();
    std::shared_ptr<qor::EncabezadoSec> EncabezadoSec();
    std::shared_ptr<qor::PieSec> PieSec();
    void setCampos(std::shared_ptr<qor::Campos> v) { campos_ = std::move(v); }
    void setSubTotales(std::shared_ptr<qor::SubTotales> v) { subtotales_ = std::move(v); }
    void setEncabezadoSec(std::shared_ptr<qor::EncabezadoSec> v) { encabezado_ = std::move(v); }
    void setPieSec(std::shared_ptr<qor::PieSec> v) { pie_ = std::move(v); }

private:
    std::shared_ptr<qor::Campos> campos_;
    std::shared_ptr<qor::SubTotales> subtotales_;
    std::shared_ptr<qor::EncabezadoSec> encabezado_;
    std::shared_ptr<qor::PieSec> pie_;
};

// The sections of a report, keyed by section name ("Seccion1", ...).
class Secciones {
public:
    QString FontPred = QStringLiteral("F1");
    float FontSizePred = 10;
    QString RutaIni; // the definition file Add reads from

    // Reads section `NombreSeccion` of RutaIni key by key (defaults where the
    // section is missing) and files it under that name; nothing for an empty name.
    std::shared_ptr<cSeccion> Add(const QString& NombreSeccion, const QString& VersionRpt = QStringLiteral("1.X"));

    // Builds a section from the text of one section; nothing for an empty text.
    std::shared_ptr<cSeccion> AddSeccion(const QString& StrSeccion);

    // Gives nothing for a missing section unless debug mode is on.
    std::shared_ptr<cSeccion> Item(const QVariant& vntIndexKey) const;
    int32_t Count() const { return secciones_.Count(); }
    void Remove(const QVariant& vntIndexKey) { secciones_.Remove(vntIndexKey); }
    QString Clave(int posicion) const { return secciones_.Clave(posicion); }

    auto begin() const { return secciones_.begin(); }
    auto end() const { return secciones_.end(); }

private:
    // The reading both routes share; `porVersion` picks the column-order
    // defaults by version and reads "OrdenS", else the old defaults serve
    // both lists and the loop ends with the fields.
    std::shared_ptr<cSeccion> Construir(const OrigenClaves& origen, const QString& version, bool rutaArchivo);

    Coleccion<cSeccion> secciones_;
};

// Column-order defaults of section fields and subtotals by definition version.
QString OrdenCamposPorDefecto(const QString& version);
QString OrdenSubtotalesPorDefecto(const QString& version);

} // namespace qor
