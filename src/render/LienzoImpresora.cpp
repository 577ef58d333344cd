#include "render/LienzoImpresora.h"

#include "runtime/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QRandomGenerator>
#include <cmath>
#include <filesystem>

namespace qor {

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
    if (salida == SalidaPdf::Archivo)
        archivoPdf_ = ruta;
    Preparar();
}

LienzoImpresora::~LienzoImpresora()
{
    TerminarPintor();
    BorrarTemporal();
}

void LienzoImpresora::Preparar()
{
    // Twip (0, 0) is the corner of the paper, not of the printable area.
    impresora_.setFullPage(true);
    impresora_.setPageMargins(QMarginsF(), QPageLayout::Point);
    impresora_.setDocName(QStringLiteral("Documento"));
    IniciarEscala();
}

QSizeF LienzoImpresora::AreaPixeles() const
{
    return impresora_.pageLayout().fullRect(QPageLayout::Point).size() * (impresora_.resolution() / 72.0);
}

double LienzoImpresora::Width() const
{
    return impresora_.pageLayout().fullRect(QPageLayout::Point).width() * 20;
}

double LienzoImpresora::Height() const
{
    return impresora_.pageLayout().fullRect(QPageLayout::Point).height() * 20;
}

void LienzoImpresora::setWidth(double ancho)
{
    CambiarPapel(ancho, Height());
}

void LienzoImpresora::setHeight(double alto)
{
    CambiarPapel(Width(), alto);
}

void LienzoImpresora::CambiarPapel(double ancho, double alto)
{
    if (!(ancho > 0) || !(alto > 0) || !std::isfinite(ancho) || !std::isfinite(alto))
        Lanzar(ErrArgumentoInvalido, QStringLiteral("El tamaño del papel debe ser positivo"));
    // A sheet wider than high is a portrait size turned, as printers expect;
    // a near-standard size snaps to its name (A4 rounded to whole twips).
    const bool apaisado = ancho > alto;
    const QSizeF puntos = apaisado ? QSizeF(alto / 20, ancho / 20) : QSizeF(ancho / 20, alto / 20);
    QPageLayout disposicion(QPageSize(puntos, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                            apaisado ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    disposicion.setMode(QPageLayout::FullPageMode);
    // A queue that knows no such paper keeps its own.
    impresora_.setPageLayout(disposicion);
    impresora_.setPageMargins(QMarginsF(), QPageLayout::Point);
}

double LienzoImpresora::TwipsPerPixelY() const
{
    return 1440.0 / impresora_.resolution();
}

int32_t LienzoImpresora::Copies() const
{
    return impresora_.copyCount();
}

void LienzoImpresora::setCopies(int32_t copias)
{
    if (copias < 1)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("El número de copias debe ser al menos 1"));
    impresora_.setCopyCount(copias);
}

void LienzoImpresora::AntesDeIniciar()
{
    if (!pdf_) {
        // Qt keeps the previous printer when a name is unknown: never print
        // on another queue than the one asked for.
        if (impresora_.outputFormat() != QPrinter::NativeFormat
            || impresora_.printerName().compare(nombreCola_, Qt::CaseInsensitive) != 0)
            NoSePudoIniciar();
        return;
    }
    // The job is written beside its file under a passing name, so a job that
    // fails leaves the file of the previous one as it was.
    const QString carpeta = salida_ == SalidaPdf::Carpeta ? rutaPdf_ : QFileInfo(rutaPdf_).absolutePath();
    const QString base = salida_ == SalidaPdf::Carpeta ? QStringLiteral("Documento") : QFileInfo(rutaPdf_).fileName();
    if (salida_ == SalidaPdf::Carpeta)
        QDir().mkpath(carpeta);
    inicioTrabajo_ = QDateTime::currentDateTime();
    for (int intento = 0; intento < 100 && temporal_.isEmpty(); ++intento) {
        const QString nombre = QStringLiteral("%1/.%2.%3.tmp")
                                   .arg(carpeta, base)
                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        QFile f(nombre);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            temporal_ = nombre;
        else if (!QFileInfo(carpeta).isDir())
            break;
    }
    if (temporal_.isEmpty())
        NoSePudoIniciar();
    impresora_.setOutputFileName(temporal_);
}

void LienzoImpresora::NoSePudoIniciar()
{
    BorrarTemporal();
    if (pdf_)
        Lanzar(ErrImpresora,
               QStringLiteral("No se pudo crear el archivo PDF «%1»").arg(QDir::toNativeSeparators(rutaPdf_)));
    Lanzar(ErrImpresora,
           QStringLiteral("No se pudo iniciar la impresión en la impresora «%1»: no está instalada o no "
                          "responde")
               .arg(nombreCola_));
}

void LienzoImpresora::BorrarTemporal()
{
    if (!temporal_.isEmpty()) {
        QFile::remove(temporal_);
        temporal_.clear();
    }
}

void LienzoImpresora::NewPage()
{
    Pintor(); // a page break before anything else still starts the job
    if (!impresora_.newPage())
        Lanzar(ErrImpresora,
               QStringLiteral("La impresora «%1» no pudo empezar una página nueva").arg(pdf_ ? rutaPdf_ : nombreCola_));
    PosicionEnOrigen();
}

void LienzoImpresora::EndDoc()
{
    if (!PintorActivo())
        return;
    const bool terminado = TerminarPintor();
    PosicionEnOrigen();
    if (!pdf_) {
        if (!terminado)
            Lanzar(ErrImpresora, QStringLiteral("La impresora «%1» no pudo terminar el trabajo").arg(nombreCola_));
        return;
    }
    const QString temporal = temporal_;
    temporal_.clear();
    if (!terminado || QFileInfo(temporal).size() == 0) {
        QFile::remove(temporal);
        Lanzar(ErrImpresora,
               QStringLiteral("No se pudo escribir el archivo PDF «%1»").arg(QDir::toNativeSeparators(rutaPdf_)));
    }
    if (salida_ == SalidaPdf::Archivo) {
        std::error_code ec;
        std::filesystem::rename(temporal.toStdString(), rutaPdf_.toStdString(), ec);
        if (ec) {
            QFile::remove(temporal);
            Lanzar(ErrImpresora,
                   QStringLiteral("No se pudo guardar el archivo PDF «%1»").arg(QDir::toNativeSeparators(rutaPdf_)));
        }
        archivoPdf_ = rutaPdf_;
        return;
    }
    // A folder gets a new file per job; rename() never replaces one that is there.
    const QString base = QDir(rutaPdf_).filePath(QStringLiteral("Documento ")
                                                 + inicioTrabajo_.toString(QStringLiteral("yyyyMMdd-hhmmss")));
    for (int n = 1; n < 10000; ++n) {
        const QString nombre = n == 1 ? base + QStringLiteral(".pdf") : QStringLiteral("%1 (%2).pdf").arg(base).arg(n);
        if (QFile::rename(temporal, nombre)) {
            archivoPdf_ = nombre;
            return;
        }
        if (!QFileInfo::exists(nombre))
            break;
    }
    QFile::remove(temporal);
    Lanzar(ErrImpresora,
           QStringLiteral("No se pudo guardar el archivo PDF en «%1»").arg(QDir::toNativeSeparators(rutaPdf_)));
}

} // namespace qor
