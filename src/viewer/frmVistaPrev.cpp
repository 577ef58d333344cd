/*
 * Shows a report document one page at a time, also while it is still loading, with controls to
 * turn pages, zoom, search, print and export. The document drives it from outside: it sets the
 * printer canvas, announces the number of records, reports each one and asks for a page. Page
 * turns and zooms all lead to one function that draws the page into an off-screen image; painting
 * just copies that image, and scrolling moves the page widget inside the viewport. Sizes are
 * prepared once, on first use. Closing marks the load as cancelled and lets go of the document,
 * which holds the window in turn.
 */
#include "viewer/frmVistaPrev.h"

#include "document/Reproduccion.h"
#include "document/cDocumento.h"
#include "render/LienzoImagen.h"
#include "render/Reproductor.h"
#include "runtime/AjustesHost.h"
#include "runtime/Conversiones.h"
#include "runtime/Error.h"
#include "runtime/Interaccion.h"
#include "viewer/Iconos.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <functional>
#include <vector>

namespace qor {

namespace {

// Heights and widths of the window's areas, in screen twips.
constexpr double kAltoToolbar = 615;
constexpr double kAltoEstado = 375;
constexpr double kAnchoPanel = 2895;
constexpr double kGrosorBarra = 315;
constexpr double kPasoBarra = 500;
constexpr double kAnchoPanelEstado = 1440;
constexpr double kAnchoPanelInfo = 1965;
// Between two turns of the event loop while the host loads: often enough to
// feel immediate, rarely enough that a record costs next to nothing.
constexpr qint64 kIntervaloEventosMs = 40;

// An A4 width of 11906 twips gives 11906 / 567 = 20.998, shown as "21.0". QString::number writes a
// point whatever the locale.
QString TextoCm(double twips)
{
    // "###.0": centimetres with one decimal, 567 twips to the centimetre.
    return QString::number(twips / 567.0, 'f', 1);
}

} // namespace

// ---- page picture ------------------------------------------------------------------------

PaginaVista::PaginaVista(QWidget* parent)
    : QWidget(parent)
{
    // Promises Qt that each paint covers the whole widget, so no background is erased first and
    // the page does not flicker. paintEvent has to keep that promise: it fills with white when
    // there is no canvas, and fZoom gives the widget the size of the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

// The canvas is borrowed; the window owns it as picture_. Whoever replaces or drops that canvas
// must call this before the next paint, as fZoom does with the new one and closeEvent with null.
void PaginaVista::setLienzo(LienzoImagen* lienzo, double dpr)
{
    lienzo_ = lienzo;
    dpr_ = dpr;
    update();
}

// The rectangle is in the widget's own pixels, so it fits one rendering at one zoom; fZoom clears
// it with a null rectangle when the page is drawn again.
void PaginaVista::setResaltado(const QRect& r)
{
    resaltado_ = r;
    update();
}

void PaginaVista::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    if (!lienzo_) {
        p.fillRect(e->rect(), Qt::white);
        return;
    }
    // The image the last render left: painting never renders again.
    const QImage& imagen = lienzo_->Imagen();
    // The image has device pixels, the widget logical ones: at a ratio of 2 an image 1600 pixels
    // wide is drawn 800 wide and maps one to one onto the screen.
    const QRectF destino(QPointF(0, 0), QSizeF(imagen.size()) / dpr_);
    p.drawImage(destino, imagen);
    if (!resaltado_.isNull()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(230, 120, 0), 2));
        p.setBrush(QColor(255, 200, 0, 60));
        p.drawRoundedRect(QRectF(resaltado_).adjusted(-3, -2, 3, 2), 3, 3);
    }
}

// ---- window ------------------------------------------------------------------------------

namespace {

// The margin frame: a dotted rectangle over the page, letting clicks through.
class MarcoMargen : public QFrame {
public:
    explicit MarcoMargen(QWidget* parent)
        : QFrame(parent)
    {
        // The frame is a child lying over the page. Without this attribute it would take the
        // clicks inside the margins, and the zoom modes, which watch the page widget, would miss
        // them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QPen pluma(QColor(0x00, 0x00, 0x40)); // &H00400000&, blue-green-red
        pluma.setStyle(Qt::DotLine);
        p.setPen(pluma);
        // drawRect puts the right and bottom lines one pixel beyond the given size, where the
        // widget would clip them.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

frmVistaPrev::frmVistaPrev(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    // The window's lifetime belongs to its shared pointer. If Qt also deleted it on close, the
    // remaining holders would be left with a dead object.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Construir();
    // StatusCarga measures its pauses between event loop turns with this clock, so it has to run
    // before the first record arrives.
    reloj_.start();
}

frmVistaPrev::~frmVistaPrev() = default;

std::shared_ptr<frmVistaPrev> frmVistaPrev::Crear()
{
    // The last holder may let go while one of the window's own handlers is still running, so
    // deletion waits for the event loop. Without an application, or when it is closing down, no
    // loop would carry that out and the window is deleted at once.
    return std::shared_ptr<frmVistaPrev>(new frmVistaPrev, [](frmVistaPrev* v) {
        if (QCoreApplication::instance() && !QCoreApplication::closingDown())
            v->deleteLater();
        else
            delete v;
    });
}

// Gives logical pixels, rounded to the nearest. The screen's pixel ratio is left to fZoom, which
// applies it to the image alone.
int frmVistaPrev::Px(double twips) const
{
    return static_cast<int>(std::lround(twips / kTwipsPorPixel));
}

// Creates the controls and wires them up. Widths inside the side panel are final here, while most
// heights are provisional: Disponer and MostrarOpcion set them once the window's size is known.
void frmVistaPrev::Construir()
{
    // Top strip.
    c_.picToolbar = new QWidget(this);
    c_.picToolbar->setObjectName(QStringLiteral("picToolbar"));
    c_.picToolbar->setAutoFillBackground(true);
    auto* fila = new QHBoxLayout(c_.picToolbar);
    // The close button is not in this layout; Disponer places it at the right edge. The right
    // margin keeps its place free: 84 pixels of button, 6 to spare and the Px(100) gap beside it.
    fila->setContentsMargins(4, 2, Px(100) + 90, 2);
    fila->setSpacing(6);

    c_.CmdFijar = new QToolButton(c_.picToolbar);
    c_.CmdFijar->setObjectName(QStringLiteral("CmdFijar"));
    c_.CmdFijar->setIcon(IconoDe(Dibujo::Panel));
    c_.CmdFijar->setToolTip(QStringLiteral("Panel"));
    c_.CmdFijar->setAutoRaise(true);
    fila->addWidget(c_.CmdFijar);

    c_.Toolbar3 = new QToolBar(c_.picToolbar);
    c_.Toolbar3->setObjectName(QStringLiteral("Toolbar3"));
    c_.Toolbar3->setIconSize(QSize(24, 24));
    c_.Imprimir = c_.Toolbar3->addAction(IconoDe(Dibujo::Imprimir), QStringLiteral("Imprimir"));
    c_.Toolbar3->addSeparator();
    c_.DesactivarZoom = c_.Toolbar3->addAction(IconoDe(Dibujo::Flecha), QStringLiteral("Desactivar Zoom"));
    c_.Acercar = c_.Toolbar3->addAction(IconoDe(Dibujo::Acercar), QStringLiteral("Acercar"));
    c_.Alejar = c_.Toolbar3->addAction(IconoDe(Dibujo::Alejar), QStringLiteral("Alejar"));
    c_.Toolbar3->addSeparator();
    for (QAction* a : {c_.DesactivarZoom, c_.Acercar, c_.Alejar})
        a->setCheckable(true);
    c_.DesactivarZoom->setChecked(true);
    fila->addWidget(c_.Toolbar3);

    c_.cboPercent = new QComboBox(c_.picToolbar);
    c_.cboPercent->setObjectName(QStringLiteral("cboPercent"));
    c_.cboPercent->setEditable(false);
    QFont f12 = c_.cboPercent->font();
    f12.setPointSizeF(12);
    c_.cboPercent->setFont(f12);
    c_.cboPercent->setMinimumContentsLength(5);
    fila->addWidget(c_.cboPercent);

    c_.Toolbar2 = new QToolBar(c_.picToolbar);
    c_.Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    c_.Toolbar2->setIconSize(QSize(24, 24));
    c_.Primera = c_.Toolbar2->addAction(IconoDe(Dibujo::Primera), QStringLiteral("Primera Pagina"));
    c_.Toolbar2->addSeparator();
    c_.Anterior = c_.Toolbar2->addAction(IconoDe(Dibujo::Anterior), QStringLiteral("Retrocede una Pagina"));
    c_.TxtPag = new QLineEdit(QStringLiteral("1"), c_.Toolbar2);
    c_.TxtPag->setObjectName(QStringLiteral("TxtPag"));
    c_.TxtPag->setAlignment(Qt::AlignCenter);
    QFont f135 = c_.TxtPag->font();
    f135.setPointSizeF(13.5);
    c_.TxtPag->setFont(f135);
    c_.TxtPag->setFixedWidth(70);
    c_.Toolbar2->addWidget(c_.TxtPag);
    c_.Siguiente = c_.Toolbar2->addAction(IconoDe(Dibujo::Siguiente), QStringLiteral("Avanza una Pagina"));
    c_.Toolbar2->addSeparator();
    c_.Ultima = c_.Toolbar2->addAction(IconoDe(Dibujo::Ultima), QStringLiteral("Ultima Pagina"));
    fila->addWidget(c_.Toolbar2);
    fila->addStretch(1);

    c_.cmdClose = new QPushButton(QStringLiteral("Cerrar"), c_.picToolbar);
    c_.cmdClose->setObjectName(QStringLiteral("cmdClose"));
    c_.cmdClose->setFixedWidth(84);

    // Side panel with its three option panels and the menu at its foot.
    c_.PanelIzq = new QWidget(this);
    c_.PanelIzq->setObjectName(QStringLiteral("PanelIzq"));
    c_.PanelIzq->setAutoFillBackground(true);
    c_.PanelIzq->resize(Px(kAnchoPanel), 100);
    const QStringList titulos
        = {QStringLiteral("Busqueda"), QStringLiteral("Marcadores "), QStringLiteral("Exportar ")};
    for (int i = 0; i < 3; ++i) {
        c_.FraOpciones[i] = new QGroupBox(titulos[i], c_.PanelIzq);
        c_.FraOpciones[i]->setObjectName(QStringLiteral("FraOpciones%1").arg(i));
        // The controls inside each group are placed from its width, so the group has to be sized
        // before they are created.
        c_.FraOpciones[i]->setGeometry(4, 4, Px(kAnchoPanel) - 8, 100);
        c_.FraOpciones[i]->hide();
    }
    c_.TxtBusqueda = new QLineEdit(c_.FraOpciones[0]);
    c_.TxtBusqueda->setObjectName(QStringLiteral("TxtBusqueda"));
    c_.TxtBusqueda->setPlaceholderText(QStringLiteral("Texto a buscar"));
    c_.TxtBusqueda->setGeometry(8, 24, c_.FraOpciones[0]->width() - 16, 24);
    c_.CmdBuscar = new QPushButton(QStringLiteral("Buscar..."), c_.FraOpciones[0]);
    c_.CmdBuscar->setObjectName(QStringLiteral("CmdBuscar"));
    c_.CmdBuscar->setGeometry(c_.FraOpciones[0]->width() - 98, 54, 90, 26);
    c_.tvBusqueda = new QTreeWidget(c_.FraOpciones[0]);
    c_.tvBusqueda->setObjectName(QStringLiteral("tvBusqueda"));
    c_.tvBusqueda->setHeaderHidden(true);
    c_.tvBusqueda->setGeometry(8, 88, c_.FraOpciones[0]->width() - 16, 100);
    c_.tvBusqueda->hide();
    c_.tvMarcadores = new QTreeWidget(c_.FraOpciones[1]);
    c_.tvMarcadores->setObjectName(QStringLiteral("tvMarcadores"));
    c_.tvMarcadores->setHeaderHidden(true);
    c_.tvMarcadores->setGeometry(8, 24, c_.FraOpciones[1]->width() - 16, 100);
    c_.CmdOp[0] = new QPushButton(QStringLiteral("Exportar..."), c_.FraOpciones[2]);
    c_.CmdOp[0]->setObjectName(QStringLiteral("CmdOp0"));
    c_.CmdOp[0]->setGeometry(8, 28, c_.FraOpciones[2]->width() - 16, 28);
    c_.CmdOp[1] = new QPushButton(QStringLiteral("Enviar..."), c_.FraOpciones[2]);
    c_.CmdOp[1]->setObjectName(QStringLiteral("CmdOp1"));
    c_.CmdOp[1]->setGeometry(8, 62, c_.FraOpciones[2]->width() - 16, 28);

    c_.FraMenu = new QWidget(c_.PanelIzq);
    c_.FraMenu->setObjectName(QStringLiteral("FraMenu"));
    auto* menu = new QVBoxLayout(c_.FraMenu);
    menu->setContentsMargins(4, 4, 4, 4);
    menu->setSpacing(2);
    const QStringList menus = {QStringLiteral("Busqueda"), QStringLiteral("Marcadores"), QStringLiteral("Exportar")};
    for (int i = 0; i < 3; ++i) {
        c_.ToolbarMenu[i] = new QToolButton(c_.FraMenu);
        c_.ToolbarMenu[i]->setText(menus[i]);
        c_.ToolbarMenu[i]->setObjectName(QStringLiteral("ToolbarMenu%1").arg(i));
        c_.ToolbarMenu[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        c_.ToolbarMenu[i]->setMinimumHeight(28);
        menu->addWidget(c_.ToolbarMenu[i]);
    }
    // Three buttons at their minimum height of 28, two gaps of 2 and margins of 4 above and below
    // take 3 * 28 + 4 + 8 = 96 pixels, which fits in the 98 given here.
    c_.FraMenu->setGeometry(0, 0, Px(kAnchoPanel), 3 * 30 + 8);

    // Bottom strip: status bar and progress bar.
    c_.Picture2 = new QWidget(this);
    c_.Picture2->setObjectName(QStringLiteral("Picture2"));
    c_.Picture2->setAutoFillBackground(true);
    const QStringList consejos = {QStringLiteral("Papel"), QStringLiteral("Paginación"), QStringLiteral("Información"),
                                  QString(), QStringLiteral("Fecha Sistema")};
    for (int i = 0; i < 5; ++i) {
        c_.BarraEstado[i] = new QLabel(c_.Picture2);
        c_.BarraEstado[i]->setObjectName(QStringLiteral("BarraEstado%1").arg(i + 1));
        c_.BarraEstado[i]->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        c_.BarraEstado[i]->setToolTip(consejos[i]);
        c_.BarraEstado[i]->setIndent(4);
    }
    c_.BarraProgreso = new QProgressBar(c_.Picture2);
    c_.BarraProgreso->setObjectName(QStringLiteral("BarraProgreso"));
    c_.BarraProgreso->setTextVisible(false);
    c_.BarraProgreso->hide();
    auto* hora = new QTimer(this);
    const auto reloj = [this] {
        const QDateTime ahora = QDateTime::currentDateTime();
        c_.BarraEstado[3]->setText(QLocale::system().toString(ahora.time(), QLocale::ShortFormat));
        c_.BarraEstado[4]->setText(QLocale::system().toString(ahora.date(), QLocale::ShortFormat));
    };
    connect(hora, &QTimer::timeout, this, reloj);
    hora->start(1000);
    // Fills in time and date at once; the timer would leave both labels empty for the first
    // second.
    reloj();

    // Viewport with the page picture, the margin frame and the scroll bars.
    c_.picParent = new QWidget(this);
    c_.picParent->setObjectName(QStringLiteral("picParent"));
    c_.picParent->setAutoFillBackground(true);
    QPalette fondo = c_.picParent->palette();
    // The viewport uses the theme's text colour as its background, which sets it apart from the
    // surrounding panels.
    fondo.setColor(QPalette::Window, palette().color(QPalette::WindowText));
    c_.picParent->setPalette(fondo);
    c_.picPreview = new PaginaVista(c_.picParent);
    c_.picPreview->setObjectName(QStringLiteral("picPreview"));
    c_.picPreview->hide();
    c_.Shape1 = new MarcoMargen(c_.picPreview);
    c_.Shape1->setObjectName(QStringLiteral("Shape1"));
    c_.hscPreview = new QScrollBar(Qt::Horizontal, c_.picParent);
    c_.hscPreview->setObjectName(QStringLiteral("hscPreview"));
    c_.vscPreview = new QScrollBar(Qt::Vertical, c_.picParent);
    c_.vscPreview->setObjectName(QStringLiteral("vscPreview"));
    for (QScrollBar* b : {c_.hscPreview, c_.vscPreview}) {
        b->setSingleStep(Px(kPasoBarra));
        b->hide();
        connect(b, &QScrollBar::valueChanged, this, [this] { Desplazar(); });
    }
    c_.imgCorner = new QWidget(c_.picParent);
    c_.imgCorner->setObjectName(QStringLiteral("imgCorner"));
    c_.imgCorner->setAutoFillBackground(true);
    c_.imgCorner->hide();
    // The window watches clicks and the wheel on these two widgets in eventFilter, so neither
    // needs handlers of its own for them.
    for (QWidget* w : {static_cast<QWidget*>(c_.picParent), static_cast<QWidget*>(c_.picPreview)})
        w->installEventFilter(this);

    // What the controls do.
    connect(c_.CmdFijar, &QToolButton::clicked, this, [this] {
        c_.PanelIzq->setVisible(!c_.PanelIzq->isVisible());
        Disponer();
    });
    connect(c_.Imprimir, &QAction::triggered, this, [this] { ImprimirSeleccion(); });
    connect(c_.DesactivarZoom, &QAction::triggered, this, [this] { setModo(ModoZoom::Desactivado); });
    connect(c_.Acercar, &QAction::triggered, this, [this] { setModo(ModoZoom::Acercar); });
    connect(c_.Alejar, &QAction::triggered, this, [this] { setModo(ModoZoom::Alejar); });
    // The activated signal comes from the user's choice, not from setCurrentIndex. PasoZoom can
    // therefore move the list without a second rendering, and has to call ElegirZoom itself.
    connect(c_.cboPercent, qOverload<int>(&QComboBox::activated), this, [this](int i) { ElegirZoom(i); });
    connect(c_.Primera, &QAction::triggered, this, [this] { PrimeraPagina(); });
    connect(c_.Anterior, &QAction::triggered, this, [this] { PaginaAnterior(); });
    connect(c_.Siguiente, &QAction::triggered, this, [this] { PaginaSiguiente(); });
    connect(c_.Ultima, &QAction::triggered, this, [this] { UltimaPagina(); });
    connect(c_.TxtPag, &QLineEdit::returnPressed, this, [this] { ValidarTxtPag(); });
    // This signal is also sent on Enter, which returnPressed already handles. The focus test
    // leaves the case where the user moved to another control.
    connect(c_.TxtPag, &QLineEdit::editingFinished, this, [this] {
        if (!c_.TxtPag->hasFocus())
            ValidarTxtPag(); // the box lost the focus
    });
    connect(c_.cmdClose, &QPushButton::clicked, this, [this] { close(); });
    for (int i = 0; i < 3; ++i)
        connect(c_.ToolbarMenu[i], &QToolButton::clicked, this, [this, i] { MostrarOpcion(i); });
    connect(c_.CmdBuscar, &QPushButton::clicked, this, [this] { Buscar(); });
    connect(c_.TxtBusqueda, &QLineEdit::returnPressed, this, [this] { Buscar(); });
    connect(c_.tvBusqueda, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { ClicEnResultado(n); });
    connect(c_.tvMarcadores, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { ClicEnMarcador(n); });
    connect(c_.CmdOp[0], &QPushButton::clicked, this, [this] { ExportarPdf(); });
    connect(c_.CmdOp[1], &QPushButton::clicked, this, [this] { EnviarPdf(); });

    // What users of a preview expect of the keyboard.
    const auto atajo = [this](const QKeySequence& k, std::function<void()> f) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, std::move(f));
    };
    // The panel must be shown and laid out before the focus is set, because a hidden box cannot
    // take the focus.
    atajo(QKeySequence::Find, [this] {
        c_.PanelIzq->show();
        Disponer();
        MostrarOpcion(0);
        c_.TxtBusqueda->setFocus();
        c_.TxtBusqueda->selectAll();
    });
    atajo(QKeySequence::Print, [this] { ImprimirSeleccion(); });
    atajo(QKeySequence(Qt::Key_Escape), [this] { setModo(ModoZoom::Desactivado); });
    // The zoom list runs from 200% down to 30%, so a step of -1 enlarges the page and +1 reduces
    // it.
    atajo(QKeySequence(Qt::Key_Plus), [this] { PasoZoom(-1); });
    atajo(QKeySequence(Qt::Key_Minus), [this] { PasoZoom(1); });
    atajo(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { PasoZoom(-1); });
    atajo(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { PasoZoom(1); });
}

void frmVistaPrev::Cargar()
{
    if (cargada_)
        return;
    // The calls from the document that need sizes all come through here, and the first one does
    // the work. Later calls return above, so they don't undo a zoom or a window size the user has
    // chosen.
    cargada_ = true;
    // The restored size: as wide as the page and then some, full height.
    const QRect pantalla = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    // Without a printer the width of an A4 sheet, 11906 twips or 21 cm, is assumed. setImpresoraVP
    // stores the printer before loading so that the real width is used.
    const double anchoPagina = impresoraVP_ ? impresoraVP_->Width() : 11906;
    const int ancho = std::min(pantalla.width(), Px(anchoPagina + 2000));
    setGeometry(pantalla.left() + (pantalla.width() - ancho) / 2, pantalla.top(), ancho,
                std::max(200, pantalla.height() - Px(600)));
    {
        const QSignalBlocker bloqueo(c_.cboPercent);
        c_.cboPercent->clear();
        // Gives 18 entries, with "100%" at index 10. ElegirZoom reads the number back from the
        // text and cuts off its last character, so each entry must end in a single sign.
        for (int z = 200; z >= 30; z -= 10)
            c_.cboPercent->addItem(QStringLiteral("%1%").arg(z));
        c_.cboPercent->setCurrentIndex(c_.cboPercent->findText(QStringLiteral("100%")));
    }
    ElegirZoom(c_.cboPercent->currentIndex()); // nothing yet: no document
    zoom_ = 100;
    Disponer();
    MostrarOpcion(0);
}

// ---- what the document calls -------------------------------------------------------------------

void frmVistaPrev::setImpresoraVP(std::shared_ptr<Lienzo> impresora)
{
    impresoraVP_ = std::move(impresora);
    Cargar();
}

void frmVistaPrev::SizePreview(double ancho, double alto)
{
    Cargar();
    // At least one pixel each way, so a tiny or zero size still leaves a valid widget. The size
    // holds until fZoom fits the widget to a rendered page.
    c_.picPreview->setGeometry(0, 0, std::max(1, Px(ancho)), std::max(1, Px(alto)));
    CentrarPagina();
}

void frmVistaPrev::PreviewPagina(const std::shared_ptr<cDocumento>& documento, int16_t pagina, int16_t zoom)
{
    PreviewPagina(documento, static_cast<int32_t>(pagina), static_cast<double>(zoom));
}

void frmVistaPrev::PreviewPagina(const std::shared_ptr<cDocumento>& documento, int32_t pagina, double zoom)
{
    Cargar();
    // From here on the window shares ownership of the document, until closeEvent lets go of it.
    // MostrarPagina passes doc_ itself, for which this assignment changes nothing.
    doc_ = documento;
    suscrita_ = true;
    // Set before rendering, because the status text and a later zoom change both work from this
    // number.
    paginaActual_ = pagina;
    c_.TxtPag->setText(QString::number(pagina));
    fZoom(pagina, zoom);
    EstadoPagina();
}

void frmVistaPrev::EstadoPagina()
{
    if (impresoraVP_)
        c_.BarraEstado[0]->setText(TextoCm(impresoraVP_->Width()) + QStringLiteral(" x ")
                                   + TextoCm(impresoraVP_->Height()));
    const int32_t cuenta = doc_ ? doc_->Paginas()->Count() : 0;
    c_.BarraEstado[1]->setText(QStringLiteral("Pag. %1 de %2").arg(paginaActual_).arg(cuenta));
}

// Renders one page at a zoom in percent and fits the frame, the page widget and the scroll bars to
// it. Without a document or printer it does nothing, which is what allows Cargar to pass through
// here early. The zoom is a reference: a 0 is replaced by 100 in the caller's variable too.
void frmVistaPrev::fZoom(int32_t pagina, double& zoom)
{
    if (!doc_ || !impresoraVP_)
        return;
    if (zoom == 0)
        zoom = 100;
    // The canvas has 96 * dpr dots to the inch, so one of its pixels is 15 / dpr twips. Multiplied
    // by dpr that is compared with the logical value, and the canvas is rebuilt when the window
    // has moved to a screen with another ratio.
    const double dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1;
    // Rendered at the screen's pixel ratio, so text stays sharp.
    if (!picture_ || std::abs(picture_->TwipsPerPixelY() * dpr - kTwipsPorPixel) > 1e-9)
        picture_ = std::make_unique<LienzoImagen>(1, 1, 96 * dpr);
    impresoraVP_->setScaleMode(vbTwips);
    picture_->setScaleMode(vbTwips);
    // The picture shrinks or grows with the zoom: a page 11906 twips wide at 50% needs a picture
    // of 5953.
    picture_->setHeight(impresoraVP_->Height() * zoom / 100);
    picture_->setWidth(impresoraVP_->Width() * zoom / 100);
    factor_ = AjustarLienzo(*picture_, *impresoraVP_);

    // The picture's coordinates are the printer page now; the frame is placed in them.
    const QSize pixeles = (QSizeF(picture_->Imagen().size()) / dpr).toSize();
    // Logical pixels for each unit of the page. If 11906 units span 794 pixels, a left margin of
    // 1440 puts the frame 1440 * 794 / 11906 = 96 pixels from the edge. The size has been divided
    // by dpr already, since child widgets are placed in logical pixels.
    const double sx = pixeles.width() / picture_->ScaleWidth();
    const double sy = pixeles.height() / picture_->ScaleHeight();
    // Hidden while the page is drawn and resized, and shown again at the end. Margins larger than
    // the page would give a negative size, which the bounds below turn into 0.
    c_.Shape1->hide();
    c_.Shape1->setGeometry(static_cast<int>(std::lround(doc_->MIzq * sx)),
                           static_cast<int>(std::lround(doc_->MSup * sy)),
                           std::max(0L, std::lround((picture_->ScaleWidth() - doc_->MIzq - doc_->MDer) * sx)),
                           std::max(0L, std::lround((picture_->ScaleHeight() - doc_->MSup - doc_->MInf) * sy)));
    // A copy is handed over, so factor_ keeps the value that AjustarLienzo returned.
    double factor = factor_;
    ImprimirPagina(*doc_, *picture_, pagina, factor);
    // The old highlight belongs to the previous picture. Code that wants one on the new page must
    // set it after this function has run.
    c_.picPreview->setResaltado({});
    c_.picPreview->resize(pixeles);
    c_.picPreview->setLienzo(picture_.get(), dpr);
    c_.picPreview->show();
    c_.Shape1->show();
    // The order counts: centring places the page in both directions, then PictureShow overrides
    // the direction that has a scroll bar with the bar's position.
    CentrarPagina();
    // Also after a zoom: the bars must reach every part of the new size.
    PictureShow();
}

void frmVistaPrev::PrepararPrgresoCarga(int32_t totalRegistros)
{
    Cargar();
    MostrarOpcion(OpcionInicial);
    c_.BarraProgreso->show();
    c_.BarraProgreso->raise();
    // With an unknown total the bar gets a scale of 100, and StatusCarga starts it over each time
    // the records pass that mark.
    maximoProgreso_ = totalRegistros > 0 ? totalRegistros : 100;
    c_.BarraProgreso->setRange(0, static_cast<int>(maximoProgreso_));
    c_.BarraProgreso->setValue(0);
}

void frmVistaPrev::StatusCarga(int32_t RegistroAct, bool& CanceladoSalida, bool CargaCompleta)
{
    // closeEvent sets the flag, and this is how the loading code learns of it. A close handled by
    // the event loop turn at the end of this function is therefore reported at the next record.
    CanceladoSalida = Cancelado;
    if (CargaCompleta) {
        c_.BarraProgreso->hide();
        c_.BarraEstado[2]->setText(QStringLiteral("Carga completa, el documento esta listo para imprimirse"));
        CargarMarcadores();
        QCoreApplication::processEvents();
        return;
    }
    if (RegistroAct >= 0) {
        // Past the maximum the value wraps instead of staying full: with a scale of 100, record
        // 250 shows as 50, so the bar keeps moving. A negative record number leaves the bar alone.
        const int valor = RegistroAct <= maximoProgreso_
            ? RegistroAct
            : static_cast<int>(RegistroAct % std::max<int64_t>(1, std::llround(RedondearPar(maximoProgreso_))));
        // A step the bar can show: a thousandth of it at the finest.
        const int mostrado = c_.BarraProgreso->value();
        // With 50000 records the bar moves every 50, about a thousand updates in all. A smaller
        // value than the one shown means that the bar has wrapped, and it is drawn at once.
        const int paso = std::max(1, static_cast<int>(maximoProgreso_ / 1000));
        if (valor < mostrado || valor - mostrado >= paso)
            c_.BarraProgreso->setValue(valor);
    }
    // The user may page, zoom or close between two records, but a million
    // records must not pay for a million turns of the event loop.
    const qint64 ahora = reloj_.elapsed();
    if (ahora - ultimoEventos_ < kIntervaloEventosMs)
        return;
    // The time is noted before the events are handled, so their own duration counts towards the
    // next pause.
    ultimoEventos_ = ahora;
    QCoreApplication::processEvents();
}

void frmVistaPrev::Show()
{
    Cargar();
    // A window already on screen keeps the size and state the user gave it.
    if (!isVisible())
        showMaximized();
}

std::shared_ptr<Lienzo> frmVistaPrev::PictureBox()
{
    // Created on first use and then shared. It is a different canvas from picture_, so drawing or
    // measuring on it leaves the page on screen untouched.
    if (!pb_)
        pb_ = std::make_shared<LienzoImagen>();
    return pb_;
}

void frmVistaPrev::AntesDeNuevaPagina()
{
    if (!suscrita_ || !doc_)
        return;
    // The document grows while it loads, so the total is read anew; the page on screen stays the
    // same. Nothing is written until PreviewPagina has been called once.
    c_.BarraEstado[1]->setText(QStringLiteral("Pag. %1 de %2").arg(paginaActual_).arg(doc_->Paginas()->Count()));
}

// ---- zoom ----------------------------------------------------------------------------------------

void frmVistaPrev::ElegirZoom(int indice)
{
    // An empty list has the current index -1. Otherwise "150%" loses its last character and is
    // stored as 150, the zoom that later page turns use.
    if (indice < 0)
        return;
    const QString texto = c_.cboPercent->itemText(indice);
    zoom_ = texto.left(texto.size() - 1).toDouble();
    fZoom(paginaActual_, zoom_);
}

void frmVistaPrev::PasoZoom(int paso)
{
    // From "100%" at index 10 a step of -1 leads to index 9, "110%". At either end the index stays
    // where it is. The list must have been filled by Cargar, since the upper bound is its count
    // less one.
    const int i = std::clamp(c_.cboPercent->currentIndex() + paso, 0, c_.cboPercent->count() - 1);
    c_.cboPercent->setCurrentIndex(i);
    ElegirZoom(i);
}

void frmVistaPrev::setModo(ModoZoom modo)
{
    modo_ = modo;
    // Clicking a checkable action toggles it, so choosing the active mode again would leave it
    // unchecked. Setting all three here keeps exactly one of them checked.
    c_.DesactivarZoom->setChecked(modo == ModoZoom::Desactivado);
    c_.Acercar->setChecked(modo == ModoZoom::Acercar);
    c_.Alejar->setChecked(modo == ModoZoom::Alejar);
    switch (modo) {
    case ModoZoom::Desactivado:
        c_.picPreview->unsetCursor();
        break;
    case ModoZoom::Acercar:
        c_.picPreview->setCursor(CursorDe(Dibujo::Acercar));
        break;
    case ModoZoom::Alejar:
        c_.picPreview->setCursor(CursorDe(Dibujo::Alejar));
        break;
    }
}

void frmVistaPrev::ClicEnPagina()
{
    if (modo_ == ModoZoom::Desactivado)
        return;
    // Rendered again even when the list is at its end already.
    PasoZoom(modo_ == ModoZoom::Acercar ? -1 : 1);
}

// ---- placing the page -----------------------------------------------------------------------

void frmVistaPrev::CentrarPagina()
{
    const QSize v = c_.picParent->size();
    const QSize p = c_.picPreview->size();
    // A page 800 wide in a viewport of 1000 gets 100 on each side. A larger page gives a negative
    // offset and starts at a small fixed gap instead, until the scroll bars place it.
    int izq = (v.width() - p.width()) / 2;
    int arriba = (v.height() - p.height()) / 2;
    if (izq < 0)
        izq = Px(100);
    if (arriba < 0)
        arriba = Px(100);
    c_.picPreview->move(izq, arriba);
}

void frmVistaPrev::PictureShow()
{
    // What the bars leave of the viewport; every part of the page must be
    // reachable, however large it is.
    const QSize v = c_.picParent->size();
    const QSize p = c_.picPreview->size();
    const int grosor = Px(kGrosorBarra);
    // Each bar takes room from the other direction. With bars 20 thick, a page of 790 by 900 in a
    // viewport of 800 by 600 needs the vertical bar; that leaves 780 of width, so the horizontal
    // one is needed as well.
    bool vertical = p.height() > v.height();
    bool horizontal = p.width() > v.width();
    if (vertical && !horizontal)
        horizontal = p.width() > v.width() - grosor;
    if (horizontal && !vertical)
        vertical = p.height() > v.height() - grosor;
    const int altoVisible = v.height() - (horizontal ? grosor : 0);
    const int anchoVisible = v.width() - (vertical ? grosor : 0);
    // Changing ranges and values would call Desplazar while just one bar is up to date. The
    // signals are held back and the page is moved once at the end.
    const QSignalBlocker b1(c_.vscPreview), b2(c_.hscPreview);
    if (vertical) {
        // The range is the part of the page that does not fit: 900 high with 580 visible scrolls
        // from 0 to 320. A bar keeps its position as far as the new range allows.
        c_.vscPreview->setRange(0, std::max(0, p.height() - altoVisible));
        c_.vscPreview->setPageStep(std::max(1, altoVisible));
        c_.vscPreview->show();
        c_.vscPreview->raise();
    } else {
        c_.vscPreview->setValue(0);
        c_.vscPreview->hide();
    }
    if (horizontal) {
        c_.hscPreview->setRange(0, std::max(0, p.width() - anchoVisible));
        c_.hscPreview->setPageStep(std::max(1, anchoVisible));
        c_.hscPreview->show();
        c_.hscPreview->raise();
    } else {
        c_.hscPreview->setValue(0);
        c_.hscPreview->hide();
    }
    c_.imgCorner->setVisible(vertical || horizontal);
    c_.imgCorner->raise();
    if (vertical || horizontal)
        Desplazar();
}

void frmVistaPrev::Desplazar()
{
    // Only a direction with a visible bar is moved, the other keeps its centred position. Children
    // of a hidden window do not count as visible, so before the first show the page stays where
    // CentrarPagina put it.
    QPoint pos = c_.picPreview->pos();
    if (c_.vscPreview->isVisible())
        pos.setY(-c_.vscPreview->value());
    if (c_.hscPreview->isVisible())
        pos.setX(-c_.hscPreview->value());
    c_.picPreview->move(pos);
}

// ---- side panel and layout --------------------------------------------------------------------------

void frmVistaPrev::MostrarOpcion(int32_t indice)
{
    // An index outside 0 to 2 hides all three panels and leaves opcionActual_ unchanged, so the
    // next layout brings the last panel back.
    for (int i = 0; i < 3; ++i)
        if (i != indice)
            c_.FraOpciones[i]->hide();
    if (indice < 0 || indice > 2)
        return;
    QGroupBox* panel = c_.FraOpciones[indice];
    opcionActual_ = indice;
    // The panel reaches down to the menu at the foot, so FraMenu must be in place first. The lower
    // bounds here and for the tree keep both usable in a very low window.
    panel->setGeometry(panel->x(), Px(60), panel->width(), std::max(40, c_.FraMenu->y() - Px(60)));
    panel->show();
    QTreeWidget* arbol = indice == 0 ? c_.tvBusqueda : indice == 1 ? c_.tvMarcadores : nullptr;
    if (arbol) {
        arbol->resize(arbol->width(), std::max(20, panel->height() - arbol->y() - Px(100)));
        arbol->show();
    }
}

void frmVistaPrev::Disponer()
{
    // Each step on its own: one that fails is skipped, unless the host
    // debugs, when the first failure stops the layout and is shown.
    const int alto = height(), ancho = width();
    const int altoToolbar = Px(kAltoToolbar), altoEstado = Px(kAltoEstado);
    int lado = 0;
    // A step that returns false ends the layout.
    const std::vector<std::function<bool()>> pasos = {
        [&] {
            // isVisibleTo asks whether the panel would show if the window did. The plain isVisible
            // is false before the window is shown, and the viewport would then be laid out over
            // the panel.
            lado = c_.PanelIzq->isVisibleTo(this) ? c_.PanelIzq->width() : 0;
            c_.picPreview->setVisible(picture_ != nullptr);
            return true;
        },
        [&] { return !isMinimized(); }, // nothing moves
        [&] {
            c_.picToolbar->setGeometry(0, 0, ancho, altoToolbar);
            return true;
        },
        [&] {
            // The viewport takes the width the side panel leaves, which is why lado is computed in
            // the first step. Sizes are held at 1 or more so that a small window gives no negative
            // geometry.
            c_.picParent->setGeometry(lado, altoToolbar, std::max(1, ancho - lado),
                                      std::max(1, alto - altoToolbar - altoEstado - Px(60)));
            c_.PanelIzq->setGeometry(0, altoToolbar, c_.PanelIzq->width(),
                                     std::max(1, alto - altoToolbar - altoEstado));
            DisponerVisor();
            return true;
        },
        [&] {
            CentrarPagina();
            return true;
        },
        [&] {
            c_.cmdClose->move(ancho - c_.cmdClose->width() - Px(100), (altoToolbar - c_.cmdClose->height()) / 2);
            return true;
        },
        [&] {
            c_.Picture2->setGeometry(0, alto - altoEstado, ancho, altoEstado);
            const int fijo = Px(kAnchoPanelEstado);
            // The third label takes what the four fixed ones leave, but not less than its minimum.
            // In a narrow window the last labels then run past the right edge instead of squeezing
            // the message.
            const int info = std::max(Px(kAnchoPanelInfo), ancho - 4 * fijo);
            int x = 0;
            for (int i = 0; i < 5; ++i) {
                const int w = i == 2 ? info : fijo;
                c_.BarraEstado[i]->setGeometry(x, 0, w, altoEstado);
                x += w;
            }
            const QRect tercero = c_.BarraEstado[2]->geometry();
            // The progress bar lies over the third label, slightly inset. PrepararPrgresoCarga
            // raises it, and hiding it uncovers the message below.
            c_.BarraProgreso->setGeometry(tercero.left() + 2, 3, tercero.width() - 4, altoEstado - 6);
            return true;
        },
        [&] {
            c_.FraMenu->move(0, std::max(0, alto - c_.FraMenu->height() - altoEstado - altoToolbar - Px(180)));
            return true;
        },
        [&] {
            // Placed last because the panel's height depends on the menu position set in the step
            // before.
            MostrarOpcion(opcionActual_);
            return true;
        },
    };
    for (const auto& paso : pasos) {
        try {
            if (!paso())
                break;
        } catch (const Error& e) {
            if (Ajustes().ModoDepuracion) {
                PreguntarError(e);
                break;
            }
        } catch (const std::exception& e) {
            if (Ajustes().ModoDepuracion) {
                PreguntarError(Error(ErrInterno, QString::fromLocal8Bit(e.what())));
                break;
            }
        }
    }
}

void frmVistaPrev::DisponerVisor()
{
    const QSize v = c_.picParent->size();
    const int g = Px(kGrosorBarra);
    // Both bars stop one thickness short of the corner, which imgCorner fills. They are placed
    // even while hidden, so PictureShow has only to show them.
    c_.vscPreview->setGeometry(v.width() - g, 0, g, std::max(1, v.height() - g));
    c_.hscPreview->setGeometry(0, v.height() - g, std::max(1, v.width() - g), g);
    c_.imgCorner->setGeometry(v.width() - g, v.height() - g, g, g);
    PictureShow();
}

void frmVistaPrev::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Disponer();
}

void frmVistaPrev::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        PictureShow();
}

// ---- navigation -------------------------------------------------------------------------------------

void frmVistaPrev::MostrarPagina(int32_t pagina)
{
    // Keeps the chosen zoom. PreviewPagina updates the page number, the page box and the status,
    // so the callers need not do so before.
    PreviewPagina(doc_, pagina, zoom_);
}

void frmVistaPrev::PrimeraPagina()
{
    if (!doc_)
        return;
    paginaActual_ = 1;
    MostrarPagina(1);
    EstadoPagina();
}

void frmVistaPrev::PaginaAnterior()
{
    if (!doc_)
        return;
    if (paginaActual_ < 2)
        paginaActual_ = 1;
    else
        MostrarPagina(paginaActual_ - 1);
    // Written even when the page did not change, which replaces a number typed halfway in the box.
    c_.TxtPag->setText(QString::number(paginaActual_));
    EstadoPagina();
}

void frmVistaPrev::PaginaSiguiente()
{
    if (!doc_)
        return;
    if (paginaActual_ < doc_->Paginas()->Count())
        MostrarPagina(paginaActual_ + 1);
    c_.TxtPag->setText(QString::number(paginaActual_));
    EstadoPagina();
}

void frmVistaPrev::UltimaPagina()
{
    if (!doc_)
        return;
    // The count is read at the moment of the call, so during loading this is the last page made so
    // far.
    MostrarPagina(doc_->Paginas()->Count());
    c_.TxtPag->setText(QString::number(paginaActual_));
    EstadoPagina();
}

void frmVistaPrev::ValidarTxtPag()
{
    if (!doc_)
        return;
    bool ok = false;
    const QString texto = c_.TxtPag->text().trimmed();
    double valor = 0;
    try {
        // Val reads a leading number and would take "12a" as 12, so the whole text has to be
        // numeric first.
        ok = IsNumeric(QVariant(texto));
        if (ok)
            valor = Val(texto);
    } catch (const Error&) {
        ok = false;
    }
    if (!ok)
        return; // left as typed
    // "3.5" goes to page 4, half to even. A negative number puts the current page back in the box,
    // and 99 in a document of 12 pages becomes 12.
    const double redondeado = RedondearPar(valor);
    if (redondeado < 0) {
        c_.TxtPag->setText(QString::number(paginaActual_));
        return;
    }
    const int32_t m = doc_->Paginas()->Count();
    // The comparison is made on the double, so a number too large for int32_t is replaced by the
    // page count and not cast.
    int32_t n = redondeado > m ? m : static_cast<int32_t>(redondeado);
    if (redondeado > m)
        c_.TxtPag->setText(QString::number(m));
    // Leaving the box without a new number ends here, which saves rendering the same page again.
    if (n == paginaActual_)
        return;
    MostrarPagina(n);
}

// ---- mouse and keyboard --------------------------------------------------------------------------------

bool frmVistaPrev::eventFilter(QObject* objeto, QEvent* evento)
{
    // Any button pressed on the page is consumed, but only the left one zooms.
    if (objeto == c_.picPreview && evento->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton)
            ClicEnPagina();
        return true;
    }
    if ((objeto == c_.picPreview || objeto == c_.picParent) && evento->type() == QEvent::Wheel) {
        // Reported as handled, otherwise a wheel turn over the page would travel on to the
        // viewport, which is watched too, and count twice.
        RuedaEnPagina(static_cast<QWheelEvent*>(evento));
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

void frmVistaPrev::RuedaEnPagina(QWheelEvent* e)
{
    // A wheel notch counts 120, positive when turned away from the user. A delta of 240 is two
    // steps and scrolls up by two single steps; with Ctrl held it enlarges by one zoom step,
    // however many notches came together.
    const int pasos = e->angleDelta().y() / 120;
    if (pasos == 0)
        return;
    if (e->modifiers() & Qt::ControlModifier) {
        PasoZoom(pasos > 0 ? -1 : 1);
        return;
    }
    DesplazarOPasar(-pasos * c_.vscPreview->singleStep());
}

void frmVistaPrev::DesplazarOPasar(int pixeles)
{
    // Positive pixels move down the document. The bar limits the value, so a move too long stops
    // at the edge, and only the next one turns the page: at 300 of 320 a step of 40 ends at 320,
    // and another goes to the next page. A page without a bar turns at once.
    QScrollBar* v = c_.vscPreview;
    if (v->isVisible() && ((pixeles > 0 && v->value() < v->maximum()) || (pixeles < 0 && v->value() > v->minimum()))) {
        v->setValue(v->value() + pixeles);
        return;
    }
    // At the edge of the page: the previous page from its bottom, the next from its top.
    if (!doc_)
        return;
    if (pixeles < 0 && paginaActual_ > 1) {
        // The page is rendered and the bar's range recomputed before this returns, so the maximum
        // read next is that of the new page.
        PaginaAnterior();
        if (v->isVisible())
            v->setValue(v->maximum());
    } else if (pixeles > 0 && paginaActual_ < doc_->Paginas()->Count()) {
        PaginaSiguiente();
        if (v->isVisible())
            v->setValue(0);
    }
}

void frmVistaPrev::keyPressEvent(QKeyEvent* e)
{
    QScrollBar* v = c_.vscPreview;
    QScrollBar* h = c_.hscPreview;
    switch (e->key()) {
    case Qt::Key_PageDown:
        DesplazarOPasar(v->pageStep());
        return;
    case Qt::Key_PageUp:
        DesplazarOPasar(-v->pageStep());
        return;
    // Up and Down scroll within the page and do not turn it, unlike PageUp and PageDown, which go
    // through DesplazarOPasar.
    case Qt::Key_Down:
        if (v->isVisible())
            v->setValue(v->value() + v->singleStep());
        return;
    case Qt::Key_Up:
        if (v->isVisible())
            v->setValue(v->value() - v->singleStep());
        return;
    case Qt::Key_Right:
        // Left and Right scroll when the page is wider than the viewport and turn pages otherwise.
        if (h->isVisible())
            h->setValue(h->value() + h->singleStep());
        else
            PaginaSiguiente();
        return;
    case Qt::Key_Left:
        if (h->isVisible())
            h->setValue(h->value() - h->singleStep());
        else
            PaginaAnterior();
        return;
    case Qt::Key_Home:
        PrimeraPagina();
        return;
    case Qt::Key_End:
        UltimaPagina();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// ---- closing ---------------------------------------------------------------------------------------

void frmVistaPrev::closeEvent(QCloseEvent* e)
{
    // Stops a load in progress: StatusCarga passes the flag on to the loading code.
    Cancelado = true;
    QWidget::closeEvent(e);
    // The document holds this window; the window lets go of the document so
    // that neither keeps the other alive once it is closed.
    if (e->isAccepted()) {
        // After the move doc_ is empty, so page turns and zooms that still arrive return at their
        // null checks. The page widget gives up its borrowed canvas and paints white.
        auto doc = std::move(doc_);
        resultados_.reset();
        c_.picPreview->setLienzo(nullptr, 1);
        // Released when this event is over: the document may be the last
        // holder of this window, and of the call that is under way.
        QTimer::singleShot(0, this, [doc] {});
    }
}

// ---- registration ------------------------------------------------------------------------------------

bool InstalarVentanaVistaPrevia()
{
    // Widgets need a QApplication; a console or plain GUI application gets no window factory.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString plataforma = QGuiApplication::platformName();
    // These platforms show nothing on a screen, so a preview window would wait for a user who
    // cannot see it.
    if (plataforma == u"offscreen" || plataforma == u"minimal")
        return false;
    // A factory set earlier by the host stays in place, and the false result says that this one
    // was not installed.
    if (HayFabricaVentana())
        return false;
    setFabricaVentana([]() -> std::shared_ptr<VentanaVistaPrevia> { return frmVistaPrev::Crear(); });
    return true;
}

} // namespace qor
