// What the preview's side panel and toolbar lead to: the search, the
// bookmarks, printing and the export.
#include "document/Paginas.h"
#include "document/cDocumento.h"
#include "render/Impresoras.h"
#include "render/LienzoImagen.h"
#include "render/LienzoImpresora.h"
#include "runtime/Conversiones.h"
#include "runtime/Error.h"
#include "runtime/Interaccion.h"
#include "viewer/Busqueda.h"
#include "viewer/frmExportarPDF.h"
#include "viewer/frmPrinter.h"
#include "viewer/frmVistaPrev.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <cmath>

namespace qor {

// Three outcomes are possible: a match replaces both resultados_ and the list, an empty box lists
// the kept results again, and a text without matches leaves everything as it was.
void frmVistaPrev::Buscar()
{
    if (!doc_)
        return;
    const QString texto = c_.TxtBusqueda->text();
    if (auto r = BuscarTexto(doc_->Paginas()->RsObjetos(), texto)) {
        // Stored before the list is filled, because the list is built from the member that
        // ClicEnResultado later uses to find a page.
        resultados_ = std::move(r);
        LlenarResultados(*c_.tvBusqueda, *resultados_);
    } else if (texto.trimmed().isEmpty() && resultados_) {
        LlenarResultados(*c_.tvBusqueda, *resultados_); // the previous results again
    } else {
        return; // no match: what is listed keeps leading to its pages
    }
    c_.tvBusqueda->show();
}

void frmVistaPrev::ClicEnResultado(QTreeWidgetItem* nodo)
{
    if (!nodo || !resultados_ || !doc_)
        return;
    if (const auto pagina = PaginaDeResultado(*c_.tvBusqueda, *nodo, *resultados_)) {
        PreviewPagina(doc_, *pagina, zoom_);
        // Has to follow PreviewPagina: the rectangle is scaled with picture_ and the widget's
        // size, which must be those of the page now on display.
        MarcarEncontrado();
    }
}

void frmVistaPrev::CargarMarcadores()
{
    if (doc_)
        qor::CargarMarcadores(*c_.tvMarcadores, *doc_->Marcadores());
    // The panel is switched even when there is no document to fill the tree from.
    MostrarOpcion(1);
}

void frmVistaPrev::ClicEnMarcador(QTreeWidgetItem* nodo)
{
    if (!nodo || !doc_)
        return;
    if (const auto pagina = PaginaDeMarcador(*nodo, *doc_->Marcadores()))
        PreviewPagina(doc_, *pagina, zoom_);
}

// Turns the current result's position, held in the picture's scale units, into widget pixels. With
// 400 pixels over a ScaleWidth of 200, sx is 2 and an X1 of 15 lands at pixel 30.
void frmVistaPrev::MarcarEncontrado()
{
    // At Eof or Bof there is no current record whose fields could be read.
    if (!picture_ || !resultados_ || resultados_->Eof() || resultados_->Bof() || !doc_ || !doc_->Fonts)
        return;
    const Recordset& r = *resultados_;
    const auto numero = [&](const char* campo) {
        const QVariant v = r.Value(QString::fromLatin1(campo));
        return v.isNull() ? 0.0 : Val(CStr(v));
    };
    const QString tipo = CStr(r.Value(QStringLiteral("Tipo")));
    const QString dato = CStr(r.Value(QStringLiteral("Dato")));
    double ancho = 0, alto = 0;
    if (tipo == u"Texto") {
        const auto fuente = doc_->Fonts->Item(CStr(r.Value(QStringLiteral("Font"))));
        if (!fuente)
            return;
        picture_->setFontName(fuente->Nombre);
        picture_->setFontBold(fuente->FontBold);
        picture_->setFontItalic(fuente->FontItalic);
        // Name, style and size must all be set before TextWidth and TextHeight measure. A size of
        // 10 with a factor_ of 1.5 is measured at 15.
        picture_->setFontSize(numero("Size") * factor_);
        ancho = picture_->TextWidth(dato);
        alto = picture_->TextHeight(dato);
    } else {
        ancho = numero("Ancho");
        alto = numero("Alto");
    }
    const QSize pixeles = c_.picPreview->size();
    const double sx = pixeles.width() / picture_->ScaleWidth();
    const double sy = pixeles.height() / picture_->ScaleHeight();
    // A side under half a pixel rounds to 0, so max keeps the mark at least one pixel wide and
    // high.
    c_.picPreview->setResaltado(QRect(static_cast<int>(std::lround(numero("X1") * sx)),
                                      static_cast<int>(std::lround(numero("Y1") * sy)),
                                      std::max(1L, std::lround(ancho * sx)), std::max(1L, std::lround(alto * sy))));
}

void frmVistaPrev::ImprimirSeleccion()
{
    if (!doc_ || !impresoraVP_)
        return;
    QString paginas;
    {
        frmPrinter dialogo(this);
        dialogo.exec();
        // Copied out because the dialog is destroyed at the end of this block, before any printing
        // starts.
        paginas = dialogo.Paginas;
    }
    if (paginas.isEmpty())
        return;
    const int32_t copias = Printer()->Copies();
    // The copies are printed page by page here: a queue must not repeat
    // the job as well.
    auto* cola = dynamic_cast<LienzoImpresora*>(impresoraVP_.get());
    const int32_t copiasCola = cola ? cola->Copies() : 1;
    // With 3 copies asked for, a queue also left at 3 would put out 9.
    if (cola)
        cola->setCopies(1);
    const bool cerrar = qor::ImprimirSeleccion(*doc_, *impresoraVP_, paginas, paginaActual_, copias);
    // Put back before a possible close(), since the export and the mail use the same impresoraVP_.
    if (cola)
        cola->setCopies(copiasCola);
    if (cerrar)
        close();
}
void frmVistaPrev::ExportarPdf()
{
    if (!doc_ || !impresoraVP_)
        return;
    frmExportarPDF dialogo(this);
    dialogo.ObjDoc = doc_;
    dialogo.ImpresoraVP = impresoraVP_;
    try {
        // Needs ObjDoc and ImpresoraVP from the lines above. An Error is shown to the user and the
        // dialog is not opened.
        dialogo.Cargar();
    } catch (const Error& e) {
        PreguntarError(e);
        return;
    }
    dialogo.exec();
}

void frmVistaPrev::EnviarPdf()
{
    if (doc_ && impresoraVP_)
        EnviarPorCorreo(*doc_, *impresoraVP_);
}

} // namespace qor
