#pragma once

#include "definitions/Fuentes.h"
#include "definitions/ItemsEncabezado.h"
#include "document/Imagenes.h"
#include "document/Marcadores.h"
#include "document/Paginas.h"
#include "document/VentanaVistaPrevia.h"
#include "render/Lienzo.h"
#include "runtime/Recordset.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

namespace qor {

class cReporte;
class cReportes;

enum TipoDestino : uint8_t {
    VistaPrevia = 0, // record; the preview opens when page 2 starts
    DirectoImpresora = 1, // print at once, no preview
    ImpresoraForzarVP = 2, // record; the preview opens when loading is complete
};

// The document of one report run: where its output goes, its page store,
// the drawing primitives, the composed report header, pictures and bookmarks.
// Positions are twips. Documents exist only as shared objects, made by
// Crear: the preview window is handed the document itself.
class cDocumento : public std::enable_shared_from_this<cDocumento> {
public:
    static std::shared_ptr<cDocumento> Crear();
    ~cDocumento();
    cDocumento(const cDocumento&) = delete;
    cDocumento& operator=(const cDocumento&) = delete;

    // --- public state ---------------------------------------------------------
    float NewPosY = 0; // just below the last object drawn
    TipoDestino TipoOUT = VistaPrevia;
    int32_t TotalRegistros = 0;
    std::shared_ptr<void> ObjPrinter; // storage for the host
    QString Titulo;
    QString SubTitulo;
    float Ancho = 0;
    float Alto = 0;
    float MSup = 0;
    float MInf = 0;
    float MIzq = 0;
    float MDer = 0;
    uint8_t EstiloEncabezado = 0;
    bool FechaImpresion = false;
    bool HoraImpresion = false;
    bool Numeracion = false;
    QString Font;
    QString FuenteName;
    float FuenteSize = 0;
    bool VerEncab = false;
    bool VerPie = false;
    uint8_t NumeroST = 0;
    uint8_t EstiloST = 0;
    uint8_t EstiloFirmas = 0;
    uint8_t Destino = 0;
    std::shared_ptr<Recordset> RsEP;
    std::shared_ptr<Recordset> RsObjetos;
    std::shared_ptr<Recordset> RsPP;
    std::shared_ptr<qor::Fuentes> Fonts;
    std::shared_ptr<EncPie> EncP;
    std::shared_ptr<EncPie> PieP;
    std::shared_ptr<EncPie> EncR;
    std::shared_ptr<EncPie> PieR;

    // The document's own page events, raised after its handling of the page
    // collection's; a handler may replace the page.
    qor::Paginas::Manejador AntesDeNuevaPagina;
    qor::Paginas::Manejador DespuesDeNuevaPagina;

    // A new empty table with the page-store columns.
    std::shared_ptr<Recordset> CrearRS() const { return qor::CrearRS(); }

    // --- lazily created parts -------------------------------------------------
    std::shared_ptr<qor::Imagenes> Imagenes();
    void setImagenes(std::shared_ptr<qor::Imagenes> i) { imagenes_ = std::move(i); }
    std::shared_ptr<qor::Marcadores> Marcadores();
    void setMarcadores(std::shared_ptr<qor::Marcadores> m) { marcadores_ = std::move(m); }
    // References to what the document holds: each drawn object asks for
    // them, and a copy of a shared pointer costs two atomic operations.
    const std::shared_ptr<qor::Paginas>& Paginas();
    // The document listens to the new collection's events.
    void setPaginas(std::shared_ptr<qor::Paginas> p);

    // --- output -----------------------------------------------------------------
    // ObjPrinter must be a printer canvas (13 otherwise, 91 when missing),
    // checked before anything changes. The preview modes create the window.
    void PrepararSalida(std::shared_ptr<qor::Lienzo> ObjPrinter, TipoDestino TipoSalida = VistaPrevia,
                        int32_t TotalReg = 0);
    // Starts a page; Numero receives its number. Returns the canvas to go on
    // with: the cleared measuring picture, or the printer on a new page.
    std::shared_ptr<qor::Lienzo> AddPage(int16_t& Numero);
    void StatusCarga(int32_t RegistroAct, bool& Cancelado, bool CargaCompleta = false);

    // The printer when printing directly, the measuring picture otherwise.
    std::shared_ptr<qor::Lienzo> Lienzo() const;
    // A printer becomes the printer canvas; anything else is ignored.
    void setLienzo(std::shared_ptr<qor::Lienzo> lienzo);
    std::shared_ptr<qor::Lienzo> ContextoPrinter() const { return Lienzo(); }
    std::shared_ptr<qor::Lienzo> PrinterOut() const { return impresora_; }
    // Anything but a printer clears it.
    void setPrinterOut(std::shared_ptr<qor::Lienzo> impresora);
    std::shared_ptr<qor::Lienzo> PictureOUT() const { return medida_; }
    // Anything but a picture clears it.
    void setPictureOUT(std::shared_ptr<qor::Lienzo> picture);
    std::shared_ptr<VentanaVistaPrevia> Ventana() const { return ventana_; }

    float CurrentY() const { return NewPosY; }
    void setCurrentY(float y) { NewPosY = y; }

    // The run's data table. Setting it composes the report header (guarded:
    // with debug mode off an error leaves no table and no message).
    std::shared_ptr<Recordset> RsRpt() const;
    void setRsRpt(std::shared_ptr<Recordset> rs);

    // --- drawing primitives ---------------------------------------------------
    // An omitted RsObj (null pointer or empty reference) is the body table;
    // the caller's reference is set to it. Configuracion records even when
    // printing directly.
    void ImprimirTexto(QVariant& DATO, float PosX, float Posy, const QString& Font, float Size,
                       std::shared_ptr<Recordset>* RsObj = nullptr, const QVariant& Variable = QString(),
                       const QVariant& Configuracion = false, int16_t Angulo = 0);
    void ImprimirTexto(const QVariant& DATO, float PosX, float Posy, const QString& Font, float Size,
                       std::shared_ptr<Recordset>* RsObj = nullptr, const QVariant& Variable = QString(),
                       const QVariant& Configuracion = false, int16_t Angulo = 0);
    void ImprimirLinea(float X1, float Y1, float X2, float Y2, uint8_t DrawWidth = 1, uint8_t DrawStyle = 0,
                       int32_t Color = 0, uint8_t FillStyle = 1, uint8_t FillColor = 0,
                       std::shared_ptr<Recordset>* RsObj = nullptr, bool Configuracion = false);
    void ImprimirImagen(const QString& Key, float X1, float Y1, float Alto, float Ancho, int32_t Color = 0,
                        float Grosor = 1, uint8_t DrawStyle = 0, std::shared_ptr<Recordset>* RsObj = nullptr,
                        bool Configuracion = false);
    // PorcEsquina of 1 or more is a percentage and is rewritten as a fraction.
    void Marco(float Ancho, float Alto, float& PorcEsquina, float PosX = 0, float Posy = 0, uint8_t DrawWidth = 1,
               uint8_t DrawStyle = 0, int32_t Color = 0, uint8_t FillStyle = 1, uint8_t FillColor = 0,
               std::shared_ptr<Recordset>* RsObj = nullptr, bool Configuracion = false);
    void Marco(float Ancho, float Alto, const float& PorcEsquina = 0, float PosX = 0, float Posy = 0,
               uint8_t DrawWidth = 1, uint8_t DrawStyle = 0, int32_t Color = 0, uint8_t FillStyle = 1,
               uint8_t FillColor = 0, std::shared_ptr<Recordset>* RsObj = nullptr, bool Configuracion = false);

    // --- report header and footer ---------------------------------------------
    void ConfigurarEncabezado();
    void ConfigurarPieRpt();

    // --- pictures ---------------------------------------------------------------
    // Registers the picture under Name (the first registered under a name
    // stays). A value that is not a picture is the type error.
    void CargarImagen(const QVariant& Image, const QString& Name, bool GrayScale = false, bool Zipped = false,
                      bool UseClipboard = true);
    // Accepted and without effect.
    void WImage(float Top, float Left, float Height, float Width, const QString& ImageName, double Rotation = 0);

    // --- bookmarks ------------------------------------------------------------------
    // Page -1 is the page being drawn; the caller's variable receives it.
    void AddOutline(const QString& Name, const QString& Text, const QString& Parent, int16_t& Page, float Posy = 0,
                    float PosX = 0, int16_t PercentZoom = 0);
    void AddOutline(const QString& Name, const QString& Text, const QString& Parent = QStringLiteral("0"));

private:
    friend struct PruebaTextoAjustado; // tests reach the fitted text directly

    cDocumento();

    bool ImprimeDirecto(bool Configuracion) const { return TipoOUT == DirectoImpresora && !Configuracion; }
    // The current page, or the last one, or a new one.
    void AsegurarPagina();
    const std::shared_ptr<qor::Lienzo>& Impresora() const;
    const std::shared_ptr<qor::Lienzo>& Medida() const;
    void Escuchar();
    // ImprimirTexto of both kinds: `numerado`, when given, gets the text a
    // direct print numbered.
    void ImprimirTextoDe(const QVariant& DATO, QVariant* numerado, float PosX, float Posy, const QString& Font,
                         float Size, std::shared_ptr<Recordset>* RsObj, const QVariant& Variable,
                         const QVariant& Configuracion, int16_t Angulo);

    // Fits a text into a box and records each line (header composition).
    void ImprimirTextoAjustado(float PosX, float PosY, const QString& Texto, qor::Lienzo& lienzo, int32_t Alin,
                               float Ancho, bool Multilinea, int32_t Corte, QString& Font, int16_t Size,
                               std::shared_ptr<Recordset>* RsObj, const QString& Variable, bool Configuracion);
    void LineasPersonalizadas(const std::shared_ptr<EncPie>& lineas, bool encabezado, qor::Lienzo& lienzo,
                              float& maximo);

    std::shared_ptr<qor::Lienzo> impresora_;
    std::shared_ptr<qor::Lienzo> medida_;
    std::shared_ptr<VentanaVistaPrevia> ventana_;
    std::shared_ptr<qor::Paginas> paginas_;
    std::shared_ptr<Recordset> rsRpt_;
    std::shared_ptr<qor::Marcadores> marcadores_;
    std::shared_ptr<qor::Imagenes> imagenes_;
    std::shared_ptr<char> vivo_ = std::make_shared<char>(); // see Escuchar
};

// Gives the report a new, empty document (the start of a run that does not
// concatenate). Lives here because definitions know nothing of documents.
void NuevoDocumento(cReporte& reporte);

// The report of KeyRpt from the registry, primed for a run: loaded once per
// key, its first section read (a report without one fails here), a new
// document unless Concatenar, its settings copied in and page 1 opened.
// What a host without widgets calls; the control's NuevoRpt guards it.
// FolderTmp is trimmed in place; nothing when the registry has no report.
std::shared_ptr<cReporte> PrepararReporte(cReportes& registro, const QString& KeyRpt, QString& FolderTmp,
                                          bool Concatenar = false);

// Copies what a run takes from its report into the report's document, in
// this order: fonts and the page header and footer lines (shared, not
// copied), titles, margins, header options and default font. 91 without a
// document.
void CopiarDefinicion(cReporte& reporte);

} // namespace qor
