/*
 * Puts a report engine behind a small fixed-size widget that a host places on a form. Most
 * properties keep nothing in the widget: they read and write the settings behind Ajustes(), and
 * the program folder lives in ServicioCarpetas, so those values outlast the control. What the
 * control itself holds is the report registry, the field list and the last report prepared.
 * NuevoRpt takes its report from the registry, while setRutaProg readies the export folders and
 * asks the user about each step that fails.
 */
#include "control/QorPrinterCOM.h"

#include "definitions/ItemsCampo.h"
#include "document/cDocumento.h"
#include "hostlib/ServicioCarpetas.h"
#include "runtime/AjustesHost.h"
#include "runtime/Error.h"
#include "runtime/Interaccion.h"
#include "runtime/Protegido.h"
#include "runtime/Recordset.h"
#include "viewer/Interaccion.h"
#include "viewer/frmVistaPrev.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace qor {

namespace {

bool TerminaEnSeparador(const QString& s)
{
    return s.endsWith(u'/') || s.endsWith(u'\\');
}

int Pixeles(int twips, int dpi)
{
    // There are 1440 twips to the inch, so 720 twips at 96 dpi give 48 pixels.
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

// One step of preparing the export folders: test, then create when missing.
void PrepararCarpeta(const QString& ruta)
{
    const auto& servicio = hostlib::ServicioCarpetas::Instancia();
    const QString tipo = QStringLiteral("FOLDER");
    // -1 is the answer for a folder that exists, so nothing is created then.
    if (servicio.ProbarCarpeta(ruta, 0, 0, tipo) == -1)
        return;
    int16_t resultado = 0;
    servicio.CrearCarpeta(ruta, resultado);
    // The folder service reports no error of its own: a folder still missing
    // after creating it is the path-access error.
    if (servicio.ProbarCarpeta(ruta, 0, 0, tipo) != -1)
        Lanzar(ErrRutaArchivo);
}

} // namespace

QorPrinterCOM::QorPrinterCOM(QWidget* parent)
    : QWidget(parent)
{
    // These settings are shared, so constructing another control switches both off for the
    // controls already alive.
    Ajustes().LogoOk = false;
    Ajustes().ModoDepuracion = false;
    cRpts = std::make_shared<qor::cReportes>();
    InstalarInteraccionVentanas();
    InstalarVentanaVistaPrevia();
    AjustarTamano();
}

QorPrinterCOM::~QorPrinterCOM() = default;

void QorPrinterCOM::NuevoRegistro()
{
    campos_ = std::make_shared<qor::Campos>();
}

void QorPrinterCOM::AddCmp(const QString&, float, float, float, const QString&, float, uint8_t, int16_t) { }

void QorPrinterCOM::Reset()
{
    try {
        // The assignment happens only once the new registry is built; if that throws, the old one
        // stays in place.
        cRpts = std::make_shared<qor::cReportes>();
    } catch (...) {
    }
}

std::shared_ptr<cReporte> QorPrinterCOM::NuevoRpt(const QString& KeyRpt, const QString& FolderTmp, bool Concatenar)
{
    // The other overload needs a QString it can bind by reference; whatever it writes there is
    // lost with this copy.
    QString carpeta = FolderTmp;
    return NuevoRpt(KeyRpt, carpeta, Concatenar);
}

std::shared_ptr<cReporte> QorPrinterCOM::NuevoRpt(const QString& KeyRpt, QString& FolderTmp, bool Concatenar)
{
    return Protegido(std::shared_ptr<cReporte>(), [&]() -> std::shared_ptr<cReporte> {
        if (!cRpts)
            Lanzar(ErrObjeto);
        // actual_ shares ownership, so the latest report lives on after the host drops its
        // pointer. When PrepararReporte throws, the earlier report stays here.
        actual_ = PrepararReporte(*cRpts, KeyRpt, FolderTmp, Concatenar);
        return actual_;
    });
}

QString QorPrinterCOM::FolderRpt() const
{
    return Ajustes().FolderRpt;
}

void QorPrinterCOM::setFolderRpt(const QString& v)
{
    Ajustes().FolderRpt = TerminaEnSeparador(v) ? v : v + u'/';
}

std::shared_ptr<Recordset> QorPrinterCOM::RsVariablesPrg() const
{
    return Ajustes().RsVariablesPrg;
}

void QorPrinterCOM::setRsVariablesPrg(std::shared_ptr<Recordset> v)
{
    // The new table is not moved to the row of IndexEmpresa, so the index has to be set after the
    // table.
    Ajustes().RsVariablesPrg = std::move(v);
}

uint8_t QorPrinterCOM::IndexEmpresa() const
{
    return Ajustes().IndexEmpresa;
}

void QorPrinterCOM::setIndexEmpresa(uint8_t v)
{
    Ajustes().IndexEmpresa = v;
    const auto& rs = Ajustes().RsVariablesPrg;
    if (!rs)
        return;
    const int cuenta = rs->RecordCount();
    // The index counts from 0 and table positions from 1: index 0 selects row 1. With two
    // companies, index 2 would need row 3, so the table stays where it is although the index is
    // already stored.
    if (cuenta > 0 && v + 1 <= cuenta)
        rs->setAbsolutePosition(v + 1);
}

bool QorPrinterCOM::LogoOk() const
{
    return Ajustes().LogoOk;
}

void QorPrinterCOM::setLogoOk(bool v)
{
    Ajustes().LogoOk = v;
}

bool QorPrinterCOM::ModoDepuracion() const
{
    return Ajustes().ModoDepuracion;
}

void QorPrinterCOM::setModoDepuracion(bool v)
{
    Ajustes().ModoDepuracion = v;
}

QDateTime QorPrinterCOM::FechaSesion() const
{
    return Ajustes().FechaSesion;
}

void QorPrinterCOM::setFechaSesion(const QDateTime& v)
{
    Ajustes().FechaSesion = v;
}

QString QorPrinterCOM::RutaProg() const
{
    return hostlib::ServicioCarpetas::Instancia().CarpetaPrograma();
}

void QorPrinterCOM::setRutaProg(const QString& v)
{
    auto& servicio = hostlib::ServicioCarpetas::Instancia();
    QString carpeta;
    QString sep;
    // Separate steps let a retry repeat just the one that failed. The second fills carpeta and sep
    // for the two after it, so the order matters.
    const std::function<void()> pasos[] = {
        [&] { servicio.setCarpetaPrograma(v); },
        [&] {
            carpeta = servicio.CarpetaPrograma();
            sep = TerminaEnSeparador(carpeta) ? QString() : QStringLiteral("/");
        },
        [&] { PrepararCarpeta(carpeta + sep + QStringLiteral("PDF")); },
        [&] { PrepararCarpeta(carpeta + sep + QStringLiteral("Excel")); },
    };
    // The trap is always on: Abort ends, Retry runs the failed step again,
    // Ignore goes on with the next one.
    for (std::size_t paso = 0; paso < std::size(pasos);) {
        Respuesta r = Respuesta::Ignorar;
        try {
            // A throw skips the increment, leaving paso on the failed step for a retry.
            pasos[paso]();
            ++paso;
            continue;
        } catch (const Error& e) {
            r = PreguntarError(e);
        } catch (const std::exception&) {
            r = PreguntarError(Error(ErrInterno, QStringLiteral("Error interno")));
        }
        if (r == Respuesta::Abortar)
            return;
        if (r != Respuesta::Reintentar)
            ++paso;
    }
}

QSize QorPrinterCOM::TamanoFijo() const
{
    return {Pixeles(AnchoTwips, logicalDpiX()), Pixeles(AltoTwips, logicalDpiY())};
}

void QorPrinterCOM::AjustarTamano()
{
    setFixedSize(TamanoFijo());
}

void QorPrinterCOM::resizeEvent(QResizeEvent* evento)
{
    // Correcting the size brings another resize event; the comparison below ends the cycle once
    // the size fits.
    QWidget::resizeEvent(evento);
    // A host that lifted the size limits still gets the fixed size back.
    if (evento->size() != TamanoFijo())
        AjustarTamano();
}

void QorPrinterCOM::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setRenderHint(QPainter::Antialiasing);

    // A small printer with a sheet coming out, drawn on a 50 × 46 grid.
    const qreal s = std::min(width() / 50.0, height() / 46.0);
    // The offset is in widget pixels, so it must precede the scaling. A 100 × 46 widget gives s =
    // 1 and shifts the drawing 25 to the right.
    p.translate((width() - 50 * s) / 2, (height() - 46 * s) / 2);
    p.scale(s, s);
    const QColor borde(60, 60, 70);
    p.setPen(QPen(borde, 1.2));

    // Painting order makes the overlaps: the body hides the foot of this sheet, and the lower
    // sheet then covers the body's bottom edge.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 5, 22, 16));
    p.setBrush(QColor(150, 155, 165));
    p.drawRoundedRect(QRectF(6, 18, 38, 16), 3, 3);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 30, 22, 12));
    p.setPen(QPen(QColor(40, 90, 170), 1.5));
    for (const qreal y : {34.0, 37.0, 40.0})
        p.drawLine(QPointF(17, y), QPointF(y == 40.0 ? 27 : 33, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 170, 80));
    p.drawEllipse(QPointF(39, 23), 1.6, 1.6);
}

} // namespace qor
