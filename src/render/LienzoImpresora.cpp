/*
 * Draws pages by writing them as PDF into a file of its own, which EndDoc then sends to a print
 * queue, puts in place of a given file or links under a new name in a folder. QPrinter only
 * supplies settings such as paper, resolution, copies and queue name; it paints nothing here. The
 * first drawing call or NewPage opens the job through Escritor, and a set escritor_ marks a job as
 * open. Writes go through Escribir, which turns a failed file into an error and drops the job.
 * Without EndDoc the pages are not delivered.
 */
#include "render/LienzoImpresora.h"

#include "pdf/CaraFuente.h"
#include "pdf/EscritorPdf.h"
#include "render/TrabajoCups.h"
#include "runtime/ArchivoAtomico.h"
#include "runtime/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <cmath>
#include <numbers>

namespace qor {

// An unknown queue name raises no error here. nombreCola_ keeps the name asked for, and
// AntesDeIniciar compares it with the printer Qt really selected.
LienzoImpresora::LienzoImpresora(const QString& nombreCola)
    : impresora_(QPrinter::HighResolution)
    , nombreCola_(nombreCola)
{
    impresora_.setOutputFormat(QPrinter::NativeFormat);
    impresora_.setPrinterName(nombreCola);
    Preparar();
}

LienzoImpresora::LienzoImpresora(SalidaPdf salida, const QString& ruta)
    : impresora_(QPrinter::HighResolution)
    , pdf_(true)
    , salida_(salida)
    , rutaPdf_(ruta)
{
    impresora_.setOutputFormat(QPrinter::PdfFormat);
    impresora_.setPageSize(QPageSize(QPageSize::A4));
    // With a folder the final name is not known yet; EndDoc chooses it and sets archivoPdf_ then.
    if (salida == SalidaPdf::Archivo)
        archivoPdf_ = ruta;
    Preparar();
}

LienzoImpresora::~LienzoImpresora()
{
    Descartar();
}

void LienzoImpresora::Preparar()
{
    // Read before the scale is set up, because AreaPixeles and TwipsPerPixelY both depend on it.
    resolucion_ = impresora_.resolution();
    // Twip (0, 0) is the corner of the paper, not of the printable area.
    impresora_.setFullPage(true);
    // Full-page mode has to be on by now: in standard mode QPageLayout refuses margins smaller
    // than the printer's minimum.
    impresora_.setPageMargins(QMarginsF(), QPageLayout::Point);
    impresora_.setDocName(QStringLiteral("Documento"));
    IniciarEscala();
}

QSizeF LienzoImpresora::AreaPixeles() const
{
    // Points are 1/72 inch, so a side of 72 points at 600 dpi is 600 pixels. The result may be
    // fractional.
    return impresora_.pageLayout().fullRect(QPageLayout::Point).size() * (resolucion_ / 72.0);
}

double LienzoImpresora::Width() const
{
    return impresora_.pageLayout().fullRect(QPageLayout::Point).width() * 20;
}

double LienzoImpresora::Height() const
{
    return impresora_.pageLayout().fullRect(QPageLayout::Point).height() * 20;
}

// The other side keeps its present length, and both are checked again. Turning a sheet with
// setWidth and then setHeight therefore passes through an intermediate paper, which must be
// acceptable too.
void LienzoImpresora::setWidth(double ancho)
{
    CambiarPapel(ancho, Height());
}

void LienzoImpresora::setHeight(double alto)
{
    CambiarPapel(Width(), alto);
}

// Sets the paper for pages begun from now on: EmpezarPagina reads the layout when a page starts,
// so a page already open was begun with the old size.
void LienzoImpresora::CambiarPapel(double ancho, double alto)
{
    // What a PDF page can be: anything else would be another paper, or a
    // page that viewers refuse to open.
    constexpr double kMinimo = 3 * 20, kMaximo = 14400 * 20;
    // The small tolerance accepts a limit value that floating-point arithmetic has pushed just
    // outside the range; isfinite keeps out infinities and NaN.
    const auto valido = [](double t) { return std::isfinite(t) && t >= kMinimo - 1e-9 && t <= kMaximo + 1e-9; };
    if (!valido(ancho) || !valido(alto))
        Lanzar(ErrArgumentoInvalido,
               QStringLiteral("El papel de %1 x %2 twips no se puede usar: cada lado debe "
                              "medir entre 60 y 288000 twips (3 a 14400 puntos)")
                   .arg(ancho)
                   .arg(alto));
    // A sheet wider than high is a portrait size turned, as printers expect;
    // a near-standard size snaps to its name (A4 rounded to whole twips).
    const bool apaisado = ancho > alto;
    // For 16838 x 11906 twips the sheet is landscape, and the sides are swapped to 595.3 x 841.9
    // points, close enough to A4 to match it.
    const QSizeF puntos = apaisado ? QSizeF(alto / 20, ancho / 20) : QSizeF(ancho / 20, alto / 20);
    QPageLayout disposicion(QPageSize(puntos, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                            apaisado ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    // A new QPageLayout starts in standard mode and replaces the printer's whole layout, so the
    // full-page mode chosen in Preparar has to be set again.
    disposicion.setMode(QPageLayout::FullPageMode);
    if (!disposicion.isValid() || !impresora_.setPageLayout(disposicion))
        Lanzar(ErrArgumentoInvalido,
               QStringLiteral("La impresora no admite el papel de %1 x %2 twips").arg(ancho).arg(alto));
    impresora_.setPageMargins(QMarginsF(), QPageLayout::Point);
}

double LienzoImpresora::TwipsPerPixelY() const
{
    return 1440.0 / resolucion_;
}

int32_t LienzoImpresora::Copies() const
{
    return impresora_.copyCount();
}

void LienzoImpresora::setCopies(int32_t copias)
{
    if (copias < 1)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("El número de copias debe ser al menos 1"));
    // EndDoc reads the count when it sends the job, so it can still change while pages are being
    // drawn. It goes to the queue as an option and does not affect PDF output.
    impresora_.setCopyCount(copias);
}

// Opens the file and the writer of a new job, dropping any remains of an earlier one. It starts no
// page; Escritor does that next.
void LienzoImpresora::AntesDeIniciar()
{
    Descartar();
    archivo_ = std::make_unique<ArchivoAtomico>();
    if (!pdf_) {
        // Qt keeps the previous printer when a name is unknown: never print
        // on another queue than the one asked for.
        if (impresora_.outputFormat() != QPrinter::NativeFormat
            || impresora_.printerName().compare(nombreCola_, Qt::CaseInsensitive) != 0
            || !archivo_->Crear(QDir::tempPath(), QStringLiteral("qorreport-trabajo")))
            NoSePudoIniciar();
    } else {
        // The job is written beside its file, unnamed until it is complete, so
        // a job that fails leaves the file of the previous one as it was.
        const QString carpeta = salida_ == SalidaPdf::Carpeta ? rutaPdf_ : QFileInfo(rutaPdf_).absolutePath();
        // In folder mode this is only the base for the unfinished file; EndDoc builds the final
        // name from the start time.
        const QString base
            = salida_ == SalidaPdf::Carpeta ? QStringLiteral("Documento") : QFileInfo(rutaPdf_).fileName();
        // The result needs no check here: if the folder is still missing, Crear fails and the
        // error is raised there.
        if (salida_ == SalidaPdf::Carpeta)
            QDir().mkpath(carpeta);
        inicioTrabajo_ = QDateTime::currentDateTime();
        ArchivoAtomico::BorrarTemporalesHuerfanos(carpeta, base);
        if (!archivo_->Crear(carpeta, base))
            NoSePudoIniciar();
    }
    // Comes last because the writer is bound to the file, which must already have been created.
    escritor_ = std::make_unique<pdf::EscritorPdf>(*archivo_);
}

// Opens the job and its first page on first use. Fetch the writer anew in each drawing call
// instead of keeping the reference: a write failure or the end of the job destroys it.
pdf::EscritorPdf& LienzoImpresora::Escritor()
{
    if (!escritor_) {
        AntesDeIniciar();
        EmpezarPagina();
    }
    return *escritor_;
}

void LienzoImpresora::EmpezarPagina()
{
    const QSizeF puntos = impresora_.pageLayout().fullRect(QPageLayout::Point).size();
    Escribir([&] { escritor_->EmpezarPagina(puntos.width(), puntos.height()); });
}

// Runs one writing step and then asks the file whether it failed, since a failed write may leave
// only a flag behind. After a file failure the job is gone and escritor_ is null.
template <class F> void LienzoImpresora::Escribir(F&& f)
{
    try {
        f();
    } catch (const Error&) {
        // A failed file is the real cause, so it is reported in place of the error that f raised;
        // other errors pass on and leave the job open.
        if (archivo_ && archivo_->Fallo())
            FalloDeEscritura();
        throw;
    }
    if (archivo_ && archivo_->Fallo())
        FalloDeEscritura();
}

void LienzoImpresora::PintarTexto(const QFont& fuente, double ascenso, QStringView linea, QPointF origen, double dy,
                                  double grados, const QColor& color)
{
    auto& escritor = Escritor();
    const auto& cara = Cara(fuente);
    // The baseline lies ascenso + dy twips down the block, turned with it.
    const double abajo = (dy + ascenso) / 20;
    double x = Puntos(origen.x()), y = Puntos(origen.y()) + abajo;
    if (grados != 0) {
        // Turning the downward offset counter-clockwise, with y pointing down, gives (sin, cos).
        // With ascenso 180 and dy 20 the offset is 10 points; at 90 degrees the baseline starts 10
        // points to the right of the origin, at the same height.
        const double rad = grados * std::numbers::pi / 180;
        x += abajo * std::sin(rad);
        y = Puntos(origen.y()) + abajo * std::cos(rad);
    }
    Escribir([&] {
        // The font's pixel size counts twips, so 200 becomes 10 points. The angle goes over in
        // whole tenths of a degree.
        escritor.Texto(cara, fuente.pixelSize() / 20.0, x, y, linea, color.rgb(), int(std::lround(grados * 10)));
    });
}

namespace {

// Dash lengths arrive in device pixels, not in multiples of the pen width. An empty pattern stays
// empty.
std::vector<double> EnPuntos(const QList<qreal>& patron, double puntosPorPixel)
{
    std::vector<double> r;
    r.reserve(patron.size());
    for (qreal v : patron)
        r.push_back(v * puntosPorPixel);
    return r;
}

} // namespace

void LienzoImpresora::PintarLinea(QPointF a, QPointF b, const Trazo& trazo)
{
    // Called outside Escribir because opening a job reports its own failures; the same holds for
    // the other drawing methods.
    auto& escritor = Escritor();
    Escribir([&] {
        escritor.Linea(Puntos(a.x()), Puntos(a.y()), Puntos(b.x()), Puntos(b.y()), Puntos(trazo.ancho),
                       EnPuntos(trazo.patron, Puntos(1)), trazo.color.rgb());
    });
}

void LienzoImpresora::PintarElipse(const QRectF& caja, const Trazo& trazo)
{
    PintarArco(caja, 0, 360, trazo);
}

// The radius is half the width of the box and its height is not used, so the box has to be square.
void LienzoImpresora::PintarArco(const QRectF& caja, double inicioGrados, double barridoGrados, const Trazo& trazo)
{
    auto& escritor = Escritor();
    const double aRad = std::numbers::pi / 180;
    // Equal angles are the whole circle to the writer.
    const double fin = barridoGrados >= 360 ? inicioGrados : inicioGrados + barridoGrados;
    Escribir([&] {
        escritor.Arco(Puntos(caja.center().x()), Puntos(caja.center().y()), Puntos(caja.width() / 2),
                      inicioGrados * aRad, fin * aRad, Puntos(trazo.ancho), trazo.color.rgb(),
                      EnPuntos(trazo.patron, Puntos(1)));
    });
}

void LienzoImpresora::PintarImagen(const QImage& imagen, const QRectF& destino, bool espejoX, bool espejoY)
{
    auto& escritor = Escritor();
    Escribir([&] {
        // The image is copied only when it has to be mirrored.
        escritor.Imagen(espejoX || espejoY ? imagen.mirrored(espejoX, espejoY) : imagen, Puntos(destino.x()),
                        Puntos(destino.y()), Puntos(destino.width()), Puntos(destino.height()));
    });
}

// Unlike the drawing methods this does not open a job: with none open it returns 0 and the title
// is not kept.
int LienzoImpresora::Marcador(const QString& titulo, int pagina, int padre)
{
    if (!escritor_)
        return 0;
    int n = 0;
    Escribir([&] { n = escritor_->Marcador(titulo, pagina, padre); });
    return n;
}

void LienzoImpresora::NoSePudoIniciar()
{
    // Leaves no half-opened job behind, so the next drawing call tries to start from the
    // beginning.
    Descartar();
    if (pdf_)
        Lanzar(ErrImpresora,
               QStringLiteral("No se pudo crear el archivo PDF «%1»").arg(QDir::toNativeSeparators(rutaPdf_)));
    Lanzar(ErrImpresora,
           QStringLiteral("No se pudo iniciar la impresión en la impresora «%1»: no está instalada o no "
                          "responde")
               .arg(nombreCola_));
}

void LienzoImpresora::Descartar()
{
    escritor_.reset(); // before the file it writes
    archivo_.reset();
}

// Begins with a lower-case article because it is inserted into the middle of error messages.
QString LienzoImpresora::QueSeEscribe() const
{
    return pdf_ ? QStringLiteral("el archivo PDF «%1»").arg(QDir::toNativeSeparators(rutaPdf_))
                : QStringLiteral("el trabajo de la impresora «%1»").arg(nombreCola_);
}

// Requires archivo_ to be set, which Escribir checks before calling.
void LienzoImpresora::FalloDeEscritura()
{
    // The job is lost: end it, drop it, and tell what happened.
    PosicionEnOrigen();
    escritor_.reset();
    // Moving the file out leaves this object without a job before the exception is thrown, while
    // the local still holds the file that LanzarFallo reports on.
    const std::unique_ptr<ArchivoAtomico> archivo = std::move(archivo_);
    archivo->LanzarFallo(QueSeEscribe());
}

void LienzoImpresora::NewPage()
{
    // A page break before anything else still starts the job.
    auto& escritor = Escritor();
    // The writer puts the finished page out now: a full disk shows here.
    Escribir([&] { escritor.TerminarPagina(); });
    // Takes the paper in force now, so a size set while the last page was open applies from here.
    EmpezarPagina();
    PosicionEnOrigen();
}

void LienzoImpresora::EndDoc()
{
    // Nothing was drawn since the last job, so nothing is sent; a second EndDoc in a row has no
    // effect.
    if (!escritor_)
        return;
    PosicionEnOrigen();
    try {
        Escribir([&] {
            escritor_->Info(impresora_.docName());
            escritor_->Terminar();
        });
    } catch (...) {
        // After a file failure both pointers are already null and this does nothing; for other
        // errors it is what closes the job.
        Descartar(); // whatever failed, this job is over
        throw;
    }
    // Released while the file still exists, since the writer refers to it.
    escritor_.reset();
    // Whatever happens next, this job is over.
    const std::unique_ptr<ArchivoAtomico> archivo = std::move(archivo_);
    if (!pdf_) {
        OpcionesTrabajo o;
        o.titulo = impresora_.docName();
        o.copias = impresora_.copyCount();
        // DuplexAuto counts as double-sided too, and only DuplexShortSide also sets
        // dobleCaraCorto.
        o.dobleCara = impresora_.duplex() != QPrinter::DuplexNone;
        o.dobleCaraCorto = impresora_.duplex() == QPrinter::DuplexShortSide;
        o.escalaDeGrises = impresora_.colorMode() == QPrinter::GrayScale;
        const QString que = QueSeEscribe();
        // The sender gets a callback that reads the finished file back in pieces, so the file must
        // stay alive until this call returns.
        EnviarPdfACola(nombreCola_, o,
                       [&](const std::function<bool(const char*, qint64)>& pieza) { archivo->Releer(pieza, que); });
        return;
    }
    if (salida_ == SalidaPdf::Archivo) {
        archivo->Reemplazar(rutaPdf_, QueSeEscribe());
        archivoPdf_ = rutaPdf_;
        return;
    }
    // A folder gets a new file per job, never over one that is there.
    const QString base = QDir(rutaPdf_).filePath(QStringLiteral("Documento ")
                                                 + inicioTrabajo_.toString(QStringLiteral("yyyyMMdd-hhmmss")));
    // A false result moves on to the next name: first the plain one, then "(2)", "(3)" and so on
    // up to "(9999)". This separates jobs started within the same second.
    for (int n = 1; n < 10000; ++n) {
        const QString nombre = n == 1 ? base + QStringLiteral(".pdf") : QStringLiteral("%1 (%2).pdf").arg(base).arg(n);
        if (archivo->EnlazarNuevo(nombre, QueSeEscribe())) {
            archivoPdf_ = nombre;
            return;
        }
    }
    Lanzar(ErrImpresora,
           QStringLiteral("No se pudo guardar el archivo PDF en «%1»").arg(QDir::toNativeSeparators(rutaPdf_)));
}

} // namespace qor
