#pragma once

#include "definitions/Fuentes.h"
#include "definitions/ItemsCampo.h"
#include "definitions/ItemsEncabezado.h"
#include "definitions/Secciones.h"

#include <QString>
#include <memory>

namespace qor {

class cDocumento; // the document module builds on definitions, not the other way round

// Where a report's data come from; the host interprets it.
class rptSourceDat {
public:
    QString QUERY;
    QString TipoOrigen;
    QString CampoQuery;
    QString CampoCurrent;
    uint8_t IdxCampoCurrent = 0;
    QString CampoLlave;
    uint8_t IdxLlave = 0;
    QString Parametros;
    QString Ordenar;
};

// One loaded report definition. Lengths in twips, font sizes in points.
class cReporte {
public:
    cReporte();

    QString Version;
    bool ImprimirCopyRight = false;
    uint8_t EstiloEncabezado = 0;
    uint8_t SeccionEnc = 0;
    uint8_t TipoInforme = 0;
    uint8_t AlternarEmpresa = 0;
    QString Titulo;
    QString SubTitulo;
    int16_t Papel = 0;
    float AnchoP = 0;
    float AltoP = 0;
    QString Orientacion;
    bool Numeracion = false;
    bool FechaImpresion = false;
    bool HoraImpresion = false;
    uint8_t CantSecciones = 0;
    float MargenIzq = 0;
    float MargenDer = 0;
    float MargenSup = 0;
    float MargenInf = 0;
    QString Filtro;
    QString FuenteName;
    float FuenteSize = 0;
    bool VerEncab = false;
    bool VerPie = false;
    uint8_t NumeroST = 0;
    uint8_t EstiloST = 0;
    uint8_t EstiloFirmas = 0;
    QString Font;

    // Returned as it is, empty or not.
    std::shared_ptr<rptSourceDat> OrigenDatos() const { return origen_; }
    void setOrigenDatos(std::shared_ptr<rptSourceDat> v) { origen_ = std::move(v); }

    // Each of these slots, read while a host has emptied it, gets a new empty
    // collection of its class.
    std::shared_ptr<qor::Fuentes> Fuentes();
    std::shared_ptr<qor::EncPie> EncabezadoPag();
    std::shared_ptr<qor::EncPie> EncabezadoRpt();
    std::shared_ptr<qor::EncPie> PiePag();
    std::shared_ptr<qor::EncPie> PieRpt();
    std::shared_ptr<qor::SubTotal> SubTotal();
    std::shared_ptr<qor::Secciones> Secciones();
    void setFuentes(std::shared_ptr<qor::Fuentes> v) { fuentes_ = std::move(v); }
    void setEncabezadoPag(std::shared_ptr<qor::EncPie> v) { encabezadoPag_ = std::move(v); }
    void setEncabezadoRpt(std::shared_ptr<qor::EncPie> v) { encabezadoRpt_ = std::move(v); }
    void setPiePag(std::shared_ptr<qor::EncPie> v) { piePag_ = std::move(v); }
    void setPieRpt(std::shared_ptr<qor::EncPie> v) { pieRpt_ = std::move(v); }
    void setSubTotal(std::shared_ptr<qor::SubTotal> v) { subTotal_ = std::move(v); }
    void setSecciones(std::shared_ptr<qor::Secciones> v) { secciones_ = std::move(v); }

    // Empty until the first run starts a document.
    std::shared_ptr<qor::cDocumento> cDocumento() const { return documento_; }
    void setcDocumento(std::shared_ptr<qor::cDocumento> v) { documento_ = std::move(v); }

private:
    std::shared_ptr<rptSourceDat> origen_;
    std::shared_ptr<qor::Fuentes> fuentes_;
    std::shared_ptr<qor::EncPie> encabezadoPag_;
    std::shared_ptr<qor::EncPie> encabezadoRpt_;
    std::shared_ptr<qor::EncPie> piePag_;
    std::shared_ptr<qor::EncPie> pieRpt_;
    std::shared_ptr<qor::SubTotal> subTotal_;
    std::shared_ptr<qor::Secciones> secciones_;
    std::shared_ptr<qor::cDocumento> documento_;
};

} // namespace qor
