#pragma once

#include "document/VentanaVistaPrevia.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;

namespace qor {

class LienzoImagen;
class Recordset;
class cDocumento;

// The page picture: paints the image its canvas keeps, so scrolling,
// resizing and repainting never render the page again.
class PaginaVista : public QWidget {
public:
    explicit PaginaVista(QWidget* parent);
    void setLienzo(LienzoImagen* lienzo, double dpr);
    // Outlines a found text (pixels of the widget); empty rectangle: none.
    void setResaltado(const QRect& r);
    QRect Resaltado() const { return resaltado_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LienzoImagen* lienzo_ = nullptr;
    double dpr_ = 1;
    QRect resaltado_;
};

// The print-preview window of a document. The document creates it through
// the window factory and drives it while the host loads; the user then
// zooms, pages, searches, follows bookmarks, prints and exports from it.
//
// Lengths of the layout are twips of the screen (15 a pixel). The window
// holds its document while it is open and lets go of it when it closes.
class frmVistaPrev : public QWidget, public VentanaVistaPrevia {
public:
    explicit frmVistaPrev(QWidget* parent = nullptr);
    ~frmVistaPrev() override;

    // The window as documents create it: shared, deleted by the event loop
    // (it may be let go from inside one of its own handlers).
    static std::shared_ptr<frmVistaPrev> Crear();

    // --- what the document calls ------------------------------------------------
    void setImpresoraVP(std::shared_ptr<Lienzo> impresora) override;
    std::shared_ptr<Lienzo> ImpresoraVP() const { return impresoraVP_; }
    void SizePreview(double ancho, double alto) override;
    void PreviewPagina(const std::shared_ptr<cDocumento>& documento, int16_t pagina, int16_t zoom) override;
    void PrepararPrgresoCarga(int32_t totalRegistros) override;
    void StatusCarga(int32_t RegistroAct, bool& Cancelado, bool CargaCompleta) override;
    void Show() override;
    std::shared_ptr<Lienzo> PictureBox() override;
    void AntesDeNuevaPagina() override;

    // --- the window's own operations --------------------------------------------
    void PreviewPagina(const std::shared_ptr<cDocumento>& documento, int32_t pagina, double zoom);
    // Renders the page at the zoom; a zoom of 0 becomes 100 in the caller's variable.
    void fZoom(int32_t pagina, double& zoom);
    void CentrarPagina();
    // Recomputes the scroll bars.
    void PictureShow();
    void MostrarOpcion(int32_t indice);
    void ValidarTxtPag();
    void CargarMarcadores();
    void ImprimirSeleccion();
    // Navigation buttons.
    void PrimeraPagina();
    void PaginaAnterior();
    void PaginaSiguiente();
    void UltimaPagina();
    void Buscar();

    double Zoom() const { return zoom_; }
    void setZoom(double zoom) { zoom_ = zoom; }
    int32_t PaginaActual() const { return paginaActual_; }
    std::shared_ptr<cDocumento> ObjDoc() const { return doc_; }

    enum class ModoZoom { Desactivado, Acercar, Alejar };
    ModoZoom Modo() const { return modo_; }
    void setModo(ModoZoom modo);

    bool Cancelado = false;
    int32_t OpcionInicial = 0;

    // The window's parts, for the layout and for tests.
    struct Partes {
        QWidget* picToolbar = nullptr;
        QToolButton* CmdFijar = nullptr;
        QToolBar* Toolbar3 = nullptr;
        QAction* Imprimir = nullptr;
        QAction* DesactivarZoom = nullptr;
        QAction* Acercar = nullptr;
        QAction* Alejar = nullptr;
        QComboBox* cboPercent = nullptr;
        QToolBar* Toolbar2 = nullptr;
        QAction* Primera = nullptr;
        QAction* Anterior = nullptr;
        QAction* Siguiente = nullptr;
        QAction* Ultima = nullptr;
        QLineEdit* TxtPag = nullptr;
        QPushButton* cmdClose = nullptr;
        QWidget* PanelIzq = nullptr;
        std::array<QGroupBox*, 3> FraOpciones {};
        QWidget* FraMenu = nullptr;
        std::array<QToolButton*, 3> ToolbarMenu {};
        QLineEdit* TxtBusqueda = nullptr;
        QPushButton* CmdBuscar = nullptr;
        QTreeWidget* tvBusqueda = nullptr;
        QTreeWidget* tvMarcadores = nullptr;
        std::array<QPushButton*, 2> CmdOp {};
        QWidget* Picture2 = nullptr;
        std::array<QLabel*, 5> BarraEstado {};
        QProgressBar* BarraProgreso = nullptr;
        QWidget* picParent = nullptr;
        PaginaVista* picPreview = nullptr;
        QFrame* Shape1 = nullptr;
        QScrollBar* hscPreview = nullptr;
        QScrollBar* vscPreview = nullptr;
        QWidget* imgCorner = nullptr;
    };
    const Partes& Controles() const { return c_; }

    // Twips of the screen in a logical pixel.
    static constexpr double kTwipsPorPixel = 15;

protected:
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void Construir();
    void Cargar();
    void Disponer();
    void DisponerVisor();
    void ElegirZoom(int indice);
    void PasoZoom(int paso);
    void ClicEnPagina();
    void Desplazar();
    void MostrarPagina(int32_t pagina);
    void EstadoPagina();
    void ClicEnResultado(QTreeWidgetItem* nodo);
    void ClicEnMarcador(QTreeWidgetItem* nodo);
    // Outlines the result row the result table is on.
    void MarcarEncontrado();
    void RuedaEnPagina(QWheelEvent* evento);
    // Scrolls the page by `pixeles` (up when negative); at its edge, turns the page.
    void DesplazarOPasar(int pixeles);
    void ExportarPdf();
    void EnviarPdf();
    int Px(double twips) const;

    Partes c_;
    std::shared_ptr<Lienzo> impresoraVP_;
    std::shared_ptr<cDocumento> doc_;
    std::unique_ptr<LienzoImagen> picture_; // the page picture
    std::shared_ptr<LienzoImagen> pb_; // the measuring picture
    std::shared_ptr<Recordset> resultados_;
    double zoom_ = 100;
    double factor_ = 1; // render factor of the last render
    int32_t paginaActual_ = 0;
    ModoZoom modo_ = ModoZoom::Desactivado;
    int32_t opcionActual_ = 0;
    bool cargada_ = false;
    bool suscrita_ = false;
    double maximoProgreso_ = 100;
    QElapsedTimer reloj_; // for throttling event processing while loading
    qint64 ultimoEventos_ = 0;
};

// Makes documents of this thread open the real preview window, when a
// widgets application with a screen runs and no other window factory is
// set; true when the real window is used now.
bool InstalarVentanaVistaPrevia();

} // namespace qor
