/*
 * Asks which pages to print and then prints them. The dialog turns its radio buttons and range box
 * into a text, which the caller reads after closing and passes on to the printing function;
 * cancelling leaves that text empty. Ranges are expanded while the text is built, but whether a
 * page exists is checked only when printing, where the document is at hand. Each action on the
 * printer runs as a step of its own, and the number of its error decides whether the run stops or
 * goes on. The printer document is ended only if no step has stopped the run.
 */
#include "viewer/frmPrinter.h"

#include "document/Reproduccion.h"
#include "document/cDocumento.h"
#include "runtime/Conversiones.h"
#include "runtime/Error.h"
#include "runtime/Interaccion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace qor {

namespace {

constexpr int kAnchoTwips = 5835;
constexpr int kAltoTwips = 2700;
// Page numbers are 16-bit.
constexpr int32_t kPaginaMinima = -32768;
constexpr int32_t kPaginaMaxima = 32767;

// Twips are 1440 to the inch: at 96 dpi the dialog's 5835 by 2700 twips become 389 by 180 pixels.
int Pixeles(int twips, int dpi)
{
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

// The leading number of a piece, rounded half to even. A number too large
// for a double reads as infinity: it is above every page either way.
double NumeroDe(const QString& pieza)
{
    try {
        // Half to even means that "2.5" reads as 2 and "3.5" as 4.
        return RedondearPar(Val(pieza));
    } catch (const Error&) {
        return std::numeric_limits<double>::infinity();
    }
}

// Clamps before the conversion, because casting a double outside the range of int32_t is
// undefined. The infinity NumeroDe gives for an oversized number becomes 32767 here.
int32_t EnPaginas(double n)
{
    return static_cast<int32_t>(std::clamp(n, double(kPaginaMinima), double(kPaginaMaxima)));
}

// Split as the runtime splits: nothing at all in an empty text, every piece
// (empty ones too) otherwise.
QStringList Trozos(const QString& texto, QChar separador)
{
    return texto.isEmpty() ? QStringList() : texto.split(separador);
}

} // namespace

frmPrinter::frmPrinter(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Opciones"));
    setFixedSize(Pixeles(kAnchoTwips, logicalDpiX()), Pixeles(kAltoTwips, logicalDpiY()));

    auto* marco = new QGroupBox(QStringLiteral("Imprimir: "), this);
    marco->setObjectName(QStringLiteral("fraImprimir"));
    auto* opciones = new QVBoxLayout(marco);
    opciones->setSpacing(2);
    const std::array<QString, 3> textos {QStringLiteral("Todas las páginas"), QStringLiteral("Solo la página actual"),
                                         QStringLiteral("Rango de  páginas")};
    for (std::size_t i = 0; i < chkPaginas_.size(); ++i) {
        chkPaginas_[i] = new QRadioButton(textos[i], marco);
        chkPaginas_[i]->setObjectName(QStringLiteral("chkPaginas%1").arg(i));
        opciones->addWidget(chkPaginas_[i]);
    }
    // Radio buttons of one parent exclude each other, so with one checked from the start exactly
    // one stays checked. Imprimir relies on this when it takes its last branch to mean the range.
    chkPaginas_[0]->setChecked(true);

    txtPag_ = new QLineEdit(marco);
    txtPag_->setObjectName(QStringLiteral("txtPag"));
    // Whichever way the user reaches the box, typing in it means a range.
    txtPag_->installEventFilter(this);
    opciones->addWidget(txtPag_);
    auto* ejemplo = new QLabel(QStringLiteral("Ejemplo 1, 3, 5; 8-10"), marco);
    ejemplo->setObjectName(QStringLiteral("lblEjemplo"));
    ejemplo->setForegroundRole(QPalette::PlaceholderText);
    opciones->addWidget(ejemplo);
    opciones->addStretch();

    auto* franja = new QWidget(this);
    franja->setObjectName(QStringLiteral("picBotones"));
    franja->setBackgroundRole(QPalette::Mid);
    franja->setAutoFillBackground(true);
    auto* botones = new QVBoxLayout(franja);
    auto* imprimir = new QPushButton(QStringLiteral("Imprimir"), franja);
    imprimir->setObjectName(QStringLiteral("btnPreview0"));
    imprimir->setDefault(true);
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), franja);
    cerrar->setObjectName(QStringLiteral("cmdClose"));
    botones->addWidget(imprimir);
    botones->addWidget(cerrar);
    botones->addStretch();

    auto* todo = new QHBoxLayout(this);
    todo->setContentsMargins(0, 0, 0, 0);
    todo->setSpacing(0);
    auto* izquierda = new QVBoxLayout;
    izquierda->setContentsMargins(8, 6, 8, 8);
    izquierda->addWidget(marco);
    todo->addLayout(izquierda, 1);
    todo->addWidget(franja);

    connect(imprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(cerrar, &QPushButton::clicked, this, [this] { reject(); });
}

// "Cerrar" and Escape both come here. Clearing matters when the same dialog is shown again: the
// choice of an earlier accepted run must not be printed after a cancel.
void frmPrinter::reject()
{
    Paginas.clear();
    QDialog::reject();
}

bool frmPrinter::eventFilter(QObject* objeto, QEvent* evento)
{
    // The event is only observed; passing it on to the base class lets the box take the focus as
    // usual.
    if (objeto == txtPag_ && evento->type() == QEvent::FocusIn)
        chkPaginas_[2]->setChecked(true);
    return QDialog::eventFilter(objeto, evento);
}

void frmPrinter::Imprimir()
{
    if (chkPaginas_[0]->isChecked())
        Paginas = QStringLiteral("TODO");
    else if (chkPaginas_[1]->isChecked())
        Paginas = QStringLiteral("ACTUAL");
    else
        Paginas = ListaPaginas(txtPag_->text().trimmed());
    // Comes last, since accepting ends the modal loop and the caller then reads Paginas.
    accept();
}

QString ListaPaginas(const QString& texto)
{
    QStringList entradas;
    for (const QString& grupo : Trozos(texto, u';')) {
        for (const QString& item : Trozos(grupo, u',')) {
            if (!item.contains(u'-')) {
                entradas << item;
                continue;
            }
            // Only the first and the last piece count, so "2-5-9" runs from 2 to 9. A leading
            // minus leaves an empty first piece that reads as 0: "-3" gives 0, 1, 2, 3, and
            // printing later drops the 0.
            const QStringList piezas = item.split(u'-');
            const double inicio = NumeroDe(piezas.first());
            const double fin = NumeroDe(piezas.last());
            // A backwards range such as "9-4" adds nothing. The limits are tested before clamping,
            // because "40000-50000" would otherwise shrink to 32767 to 32767 and add an entry
            // nobody asked for.
            if (inicio > fin || inicio > kPaginaMaxima || fin < kPaginaMinima)
                continue;
            // The counter is wider than the 16-bit page numbers, so it can step past 32767 and end
            // the loop. "1-99999999" stops at entry 32767.
            for (int32_t n = EnPaginas(inicio), ultima = EnPaginas(fin); n <= ultima; ++n)
                entradas << QString::number(n);
        }
    }
    return entradas.join(QStringLiteral(", "));
}

namespace {

// One step of a printing run, its error answered by its number. Returns
// false when printing must stop.
bool Paso(const std::function<void()>& paso)
{
    try {
        ComoError(paso);
        return true;
    } catch (const Error& e) {
        // The result says whether to go on, not whether the step worked: after the default case
        // the caller continues, so a page that failed to draw is passed over and the next one is
        // tried.
        switch (e.Number()) {
        case ErrImpresora:
            InteraccionActual().Preguntar(
                Pregunta {QStringLiteral("Asegurese de tener una Impresora instalada.   ")
                              + QStringLiteral("Si ya la tiene instalada, Revise las propiedades  "),
                          QCoreApplication::applicationName(), Botones::Aceptar});
            return false;
        case ErrCancelado:
            return false;
        default:
            InteraccionActual().Preguntar(Pregunta {QString::number(e.Number()) + u' ' + e.Description(),
                                                    QStringLiteral("Preview - Printing"), Botones::Aceptar});
            return true;
        }
    }
}

void DibujarPagina(cDocumento& documento, Lienzo& impresora, int32_t pagina)
{
    double factor = 1;
    ImprimirPagina(documento, impresora, pagina, factor);
}

// Prints the pages in order, `copias` times, as one document.
bool ImprimirCopias(cDocumento& documento, Lienzo& impresora, const std::vector<int32_t>& paginas, int32_t copias)
{
    // A new page is started between two pages, not before the first, and the flag lives across
    // copies. Two copies of pages 1 and 2 are drawn as 1, 2, 1, 2 with three page breaks, so
    // copies come out collated.
    bool primera = true;
    for (int32_t copia = 1; copia <= copias; ++copia) {
        for (const int32_t pagina : paginas) {
            if (!primera && !Paso([&] { impresora.NewPage(); }))
                return false;
            primera = false;
            if (!Paso([&] { DibujarPagina(documento, impresora, pagina); }))
                return false;
        }
    }
    return true;
}

} // namespace

bool ImprimirSeleccion(cDocumento& documento, Lienzo& impresora, const QString& paginas, int32_t paginaActual,
                       int32_t copias)
{
    if (paginas.isEmpty())
        return false;
    const int32_t total = documento.Paginas()->Count();
    const auto terminar = [&] { return Paso([&] { impresora.EndDoc(); }); };

    if (paginas == u"TODO") {
        if (copias <= 0)
            return true;
        // A negative count would turn into a huge size when converted to size_t, hence the lower
        // bound of 0. The vector holds page numbers from 1, not indexes.
        std::vector<int32_t> todas(static_cast<std::size_t>(std::max(total, 0)));
        for (std::size_t i = 0; i < todas.size(); ++i)
            todas[i] = static_cast<int32_t>(i) + 1;
        // Stopped by an error, the preview stays open for another try.
        return ImprimirCopias(documento, impresora, todas, copias) && terminar();
    }

    // The current page is printed once and the result is false, so the preview stays open. The
    // document is not ended when the page's step stopped the run.
    if (paginas == u"ACTUAL") {
        if (Paso([&] { DibujarPagina(documento, impresora, paginaActual); }))
            terminar();
        return false;
    }

    // Entries that are no page of this document print nothing, and the rest
    // of the list still prints.
    std::vector<int32_t> lista;
    // The text is read again with the rules of NumeroDe: " 3" is page 3 and "0.5" rounds to 0 and
    // is dropped. The upper bound is tested while the value is still a double, so an infinite one
    // never reaches the cast.
    for (const QString& pieza : paginas.split(u',')) {
        const double n = NumeroDe(pieza);
        if (n >= 1 && n <= total)
            lista.push_back(static_cast<int32_t>(n));
    }
    // Duplicates in the list are printed as often as they appear. Copies of 0 or less draw
    // nothing, yet the document is still ended.
    if (ImprimirCopias(documento, impresora, lista, copias))
        terminar();
    return false;
}

} // namespace qor
