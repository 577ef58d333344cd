/*
 * Steers a report run from its definition to its output. The run starts by copying the report's
 * settings into a document and opening a page; PrepararSalida then picks the printer and, for the
 * preview modes, a window whose picture serves to measure text. Page starts arrive as events from
 * the page collection, which is how the preview opens while loading goes on. The header lines must
 * be copied in before the data table is set, because setting the table is what composes the
 * header.
 */
#include "document/cDocumento.h"

#include "definitions/Secciones.h"
#include "definitions/cReporte.h"
#include "definitions/cReportes.h"
#include "document/Reproduccion.h"
#include "runtime/Conversiones.h"
#include "runtime/Error.h"
#include "runtime/Protegido.h"

namespace qor {

std::shared_ptr<cDocumento> cDocumento::Crear()
{
    // The constructor is private, so make_shared could not reach it. The shared owner must exist
    // before any page event, since the handlers call shared_from_this.
    return std::shared_ptr<cDocumento>(new cDocumento);
}

cDocumento::cDocumento()
{
    marcadores_ = std::make_shared<qor::Marcadores>();
    RsEP = CrearRS();
    RsObjetos = CrearRS();
    RsPP = CrearRS();
    paginas_ = std::make_shared<qor::Paginas>();
    Escuchar();
    paginas_->setRsPaginas(nullptr);
    // The document and its page collection work on the same body table.
    paginas_->setRsObjetos(RsObjetos);
}

cDocumento::~cDocumento() = default;

void cDocumento::Escuchar()
{
    // The collection may outlive us in a host's hands, or pass to another
    // document: the handlers hold no reference and go quiet once we are gone.
    std::weak_ptr<char> vivo = vivo_;
    // Marks the collection as ours, so that setPaginas later detaches only handlers this document
    // installed.
    paginas_->Oyente = this;
    // The handler captures a bare this, so the check on vivo has to come before any member is
    // touched; vivo expires when the document's vivo_ is destroyed.
    paginas_->AntesDeNuevaPagina = [this, vivo](std::shared_ptr<cPagina>& cPag) {
        if (vivo.expired())
            return;
        if (TipoOUT == VistaPrevia && ventana_) {
            // The new page is not counted yet: a count of 1 means page 2 is about to start, so
            // page 1 is complete and can be rendered. With 2 or more pages the window is only
            // shown again.
            if (paginas_->Count() == 1)
                ventana_->PreviewPagina(shared_from_this(), 1, 0);
            ventana_->Show();
        }
        if (ventana_)
            ventana_->AntesDeNuevaPagina();
        if (AntesDeNuevaPagina)
            AntesDeNuevaPagina(cPag);
    };
    paginas_->DespuesDeNuevaPagina = [this, vivo](std::shared_ptr<cPagina>& cPag) {
        if (vivo.expired())
            return;
        if (DespuesDeNuevaPagina)
            DespuesDeNuevaPagina(cPag);
    };
}

std::shared_ptr<qor::Imagenes> cDocumento::Imagenes()
{
    if (!imagenes_)
        imagenes_ = std::make_shared<qor::Imagenes>();
    return imagenes_;
}

std::shared_ptr<qor::Marcadores> cDocumento::Marcadores()
{
    if (!marcadores_)
        marcadores_ = std::make_shared<qor::Marcadores>();
    return marcadores_;
}

const std::shared_ptr<qor::Paginas>& cDocumento::Paginas()
{
    if (!paginas_) {
        paginas_ = std::make_shared<qor::Paginas>();
        Escuchar();
    }
    return paginas_;
}

void cDocumento::setPaginas(std::shared_ptr<qor::Paginas> p)
{
    // The old collection may already listen to another document.
    if (paginas_ && paginas_ != p && paginas_->Oyente == this) {
        paginas_->AntesDeNuevaPagina = nullptr;
        paginas_->DespuesDeNuevaPagina = nullptr;
        paginas_->Oyente = nullptr;
    }
    paginas_ = std::move(p);
    if (paginas_)
        Escuchar();
}

void cDocumento::PrepararSalida(std::shared_ptr<qor::Lienzo> ObjPrinter, TipoDestino TipoSalida, int32_t TotalReg)
{
    if (!ObjPrinter)
        Lanzar(ErrObjeto);
    if (!ObjPrinter->EsImpresora())
        Lanzar(ErrTipos);
    impresora_ = std::move(ObjPrinter);
    TipoOUT = TipoSalida;
    TotalRegistros = TotalReg;
    // Printing directly needs neither a window nor a measuring picture, so the setup ends here.
    if (TipoOUT != VistaPrevia && TipoOUT != ImpresoraForzarVP)
        return;
    ventana_ = NuevaVentanaVistaPrevia();
    ventana_->setImpresoraVP(impresora_);
    auto picture = ventana_->PictureBox();
    if (picture) {
        // The picture takes the printer's page size, so that text is measured against the page it
        // will be printed on.
        picture->setWidth(impresora_->Width());
        picture->setHeight(impresora_->Height());
    }
    // May be null if the window offers no picture; Medida then raises the object error when the
    // picture is first needed.
    medida_ = picture;
    ventana_->SizePreview(RedondearPar(impresora_->Width()), RedondearPar(impresora_->Height()));
    ventana_->PrepararPrgresoCarga(TotalRegistros);
}

std::shared_ptr<qor::Lienzo> cDocumento::AddPage(int16_t& Numero)
{
    Paginas()->Add();
    Numero = NumeroPagina(paginas_->Count());
    // When recording, one measuring picture serves all pages: it is wiped and its cursor goes back
    // to the corner, while the drawn objects stay in the tables.
    if (TipoOUT != DirectoImpresora) {
        auto m = Medida();
        m->Cls();
        m->setCurrentX(0);
        m->setCurrentY(0);
        return m;
    }
    auto p = Impresora();
    p->NewPage();
    NewPosY = 0;
    // A direct print has no later replay, so the composed header in RsEP is drawn at once on the
    // fresh page, at factor 1.
    ImprimirObjetos(*this, RsEP.get(), *p, 1.0, Numero, true);
    return p;
}

void cDocumento::StatusCarga(int32_t RegistroAct, bool& Cancelado, bool CargaCompleta)
{
    if (!ventana_) {
        // Without a window, only a finished load in VistaPrevia mode goes on: a one-page report
        // never reached the page 2 event, so its preview opens here. In the other cases the call
        // returns and Cancelado keeps the caller's value.
        if (!(CargaCompleta && TipoOUT == VistaPrevia))
            return;
        ventana_ = NuevaVentanaVistaPrevia();
        ventana_->setImpresoraVP(impresora_);
        // No printer may have been set, and then there is no page size to pass on.
        if (impresora_)
            ventana_->SizePreview(RedondearPar(impresora_->Width()), RedondearPar(impresora_->Height()));
        ventana_->PreviewPagina(shared_from_this(), 1, 0);
        ventana_->PrepararPrgresoCarga(TotalRegistros);
        ventana_->Show();
        ventana_->StatusCarga(RegistroAct, Cancelado, CargaCompleta);
        return;
    }
    if (CargaCompleta) {
        ventana_->Show();
        ventana_->PreviewPagina(shared_from_this(), 1, 0);
    }
    ventana_->StatusCarga(RegistroAct, Cancelado, CargaCompleta);
}

std::shared_ptr<qor::Lienzo> cDocumento::Lienzo() const
{
    // May return an empty pointer, unlike Impresora and Medida, which raise the object error
    // instead.
    return TipoOUT == DirectoImpresora ? impresora_ : medida_;
}

void cDocumento::setLienzo(std::shared_ptr<qor::Lienzo> lienzo)
{
    if (lienzo && lienzo->EsImpresora())
        impresora_ = std::move(lienzo);
}

void cDocumento::setPrinterOut(std::shared_ptr<qor::Lienzo> impresora)
{
    if (impresora && impresora->EsImpresora())
        impresora_ = std::move(impresora);
    else
        impresora_.reset();
}

void cDocumento::setPictureOUT(std::shared_ptr<qor::Lienzo> picture)
{
    if (picture && !picture->EsImpresora())
        medida_ = std::move(picture);
    else
        medida_.reset();
}

const std::shared_ptr<qor::Lienzo>& cDocumento::Impresora() const
{
    if (!impresora_)
        Lanzar(ErrObjeto);
    return impresora_;
}

const std::shared_ptr<qor::Lienzo>& cDocumento::Medida() const
{
    if (!medida_)
        Lanzar(ErrObjeto);
    return medida_;
}

std::shared_ptr<Recordset> cDocumento::RsRpt() const
{
    return Protegido(std::shared_ptr<Recordset>(), [&] { return rsRpt_; });
}

void cDocumento::setRsRpt(std::shared_ptr<Recordset> rs)
{
    rsRpt_ = std::move(rs);
    // With no page header lines there is nothing to compose, and the table is simply kept.
    if (!EncP)
        return;
    const bool ok = Protegido(false, [&] {
        ConfigurarEncabezado();
        // PrepararReporte opens page 1 through the collection and not through AddPage, so its
        // header is printed here; AddPage does it for the pages it starts.
        if (TipoOUT == DirectoImpresora)
            ImprimirObjetos(*this, RsEP.get(), *Impresora(), 1.0, 1, true);
        return true;
    });
    // The guard returned its fallback false, meaning composition failed, so the table is dropped.
    if (!ok)
        rsRpt_.reset();
}

std::shared_ptr<cReporte> PrepararReporte(cReportes& registro, const QString& KeyRpt, QString& FolderTmp,
                                          bool Concatenar)
{
    auto reporte = registro.Add(KeyRpt, FolderTmp);
    if (!reporte)
        return nullptr;
    // Only read: a report without a first section fails here.
    const auto primera = reporte->Secciones()->Item(1);
    if (!primera)
        Lanzar(ErrObjeto);
    (void)primera->Campos()->Count();
    // When concatenating, the report's present document is kept and the run adds to it: after 3
    // pages the next one opened is page 4. CopiarDefinicion raises the object error if there is
    // none.
    if (!Concatenar)
        NuevoDocumento(*reporte);
    CopiarDefinicion(*reporte);
    // Opened after the settings are copied, so page handlers already see the run's titles and
    // margins.
    reporte->cDocumento()->Paginas()->Add(QString());
    return reporte;
}

void NuevoDocumento(cReporte& reporte)
{
    reporte.setcDocumento(cDocumento::Crear());
}

void CopiarDefinicion(cReporte& reporte)
{
    const auto doc = reporte.cDocumento();
    if (!doc)
        Lanzar(ErrObjeto);
    // Fonts and header and footer lines stay shared with the report, so later changes to those
    // objects show in the document; the plain values below are fixed at this point.
    doc->Fonts = reporte.Fuentes();
    doc->EncP = reporte.EncabezadoPag();
    doc->PieP = reporte.PiePag();
    doc->Titulo = reporte.Titulo;
    doc->SubTitulo = reporte.SubTitulo;
    doc->MIzq = reporte.MargenIzq;
    doc->MDer = reporte.MargenDer;
    doc->MSup = reporte.MargenSup;
    doc->MInf = reporte.MargenInf;
    doc->VerEncab = reporte.VerEncab;
    doc->VerPie = reporte.VerPie;
    doc->Numeracion = reporte.Numeracion;
    doc->FechaImpresion = reporte.FechaImpresion;
    doc->HoraImpresion = reporte.HoraImpresion;
    doc->EstiloEncabezado = reporte.EstiloEncabezado;
    doc->Font = reporte.Font;
    doc->FuenteName = reporte.FuenteName;
    doc->FuenteSize = reporte.FuenteSize;
}

} // namespace qor
