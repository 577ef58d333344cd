/*
 * Turns a report document into a PDF file, either from a modal dialog or as an attachment for the
 * desktop's mail composer. On its first show the dialog loads: it swaps the application's current
 * printer for the PDF queue when that is installed, and proposes a file name in the program's
 * folder. Its generate button and the mail path both end in the same free function, which replays
 * the document on a PDF canvas with the preview printer's paper size. The document and the preview
 * canvas must be set before loading, and the swapped printer is given back when the dialog closes
 * or is destroyed.
 */
#include "viewer/frmExportarPDF.h"

#include "document/Reproduccion.h"
#include "document/cDocumento.h"
#include "hostlib/ServicioCarpetas.h"
#include "render/LienzoImpresora.h"
#include "runtime/Error.h"
#include "runtime/Interaccion.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>
#include <array>

namespace qor {

namespace {

const QString kImpresoraPdf = QStringLiteral("PDFCreator");

QString CarpetaPrograma()
{
    // The library is linked into the program, so the folder of the library
    // file is the program's folder.
    QString carpeta = hostlib::ServicioCarpetas::Instancia().CarpetaPrograma();
    // CompletePath trims its argument in place, so the folder has to be a named variable. The
    // result ends in a separator, which lets callers append a name directly: "/opt/app" comes back
    // as "/opt/app/".
    return frmExportarPDF::CompletePath(carpeta);
}

// The time in the system's short notation, with seconds: a log wants them,
// and the long notation of many locales ends in a time-zone name.
QString HoraActual()
{
    const QLocale sistema = QLocale::system();
    QString formato = sistema.timeFormat(QLocale::ShortFormat);
    // "HH:mm" becomes "HH:mm:ss". The test keeps a format that already shows seconds from getting
    // them twice, and a format without "mm" stays as it is.
    if (!formato.contains(u's'))
        formato.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return sistema.toString(QTime::currentTime(), formato);
}

} // namespace

// Builds the form in code; the child widgets belong to the dialog through their parent. The window
// hints leave a title without a close button, so the user leaves by "Cerrar" or Escape, and both
// go through reject and done.
frmExportarPDF::frmExportarPDF(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Exportar PDF"));
    setModal(true);

    auto* etiqueta = new QLabel(QStringLiteral("Nombre de Archivo"), this);
    txtFilename_ = new QPlainTextEdit(this);
    txtFilename_->setObjectName(QStringLiteral("txtFilename"));
    // The name field is a multi-line editor, where Tab would otherwise type a tab character into
    // the file name.
    txtFilename_->setTabChangesFocus(true);
    etiqueta->setBuddy(txtFilename_);
    cmdExaminar_ = new QPushButton(QStringLiteral("Examinar..."), this);
    cmdExaminar_->setObjectName(QStringLiteral("cmdExaminar"));
    // Push buttons in a QDialog are auto-default, which lets Enter press one of them from another
    // control. It is turned off on all three so that Enter cannot start an export or close the
    // dialog by accident.
    cmdExaminar_->setAutoDefault(false);
    okButton_ = new QPushButton(QStringLiteral("Generar"), this);
    okButton_->setObjectName(QStringLiteral("OkButton"));
    okButton_->setAutoDefault(false);
    cancelButton_ = new QPushButton(QStringLiteral("Cerrar"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    cancelButton_->setAutoDefault(false);
    txtStatus_ = new QPlainTextEdit(this);
    txtStatus_->setObjectName(QStringLiteral("txtStatus"));
    txtStatus_->setReadOnly(true);
    txtStatus_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtStatus_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtStatus_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette amarillo = txtStatus_->palette();
    amarillo.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC0));
    txtStatus_->setPalette(amarillo);

    // Sizes are written in twips, 1440 to the inch, and converted with the screen's logical
    // resolution. At 96 dpi px(600) is 600 * 96 / 1440 = 40 pixels, and the fixed window size
    // below comes to 438 by 237.
    const auto px = [this](double twips) { return qRound(twips * logicalDpiY() / 1440.0); };
    const auto pxX = [this](double twips) { return qRound(twips * logicalDpiX() / 1440.0); };
    txtFilename_->setFixedHeight(px(600));

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(okButton_);
    botones->addWidget(cancelButton_);

    auto* rejilla = new QGridLayout(this);
    rejilla->setContentsMargins(px(120), px(90), px(120), px(120));
    rejilla->setVerticalSpacing(px(60));
    rejilla->addWidget(etiqueta, 0, 0, 1, 2);
    rejilla->addWidget(txtFilename_, 1, 0);
    rejilla->addWidget(cmdExaminar_, 1, 1, Qt::AlignTop);
    rejilla->addLayout(botones, 2, 0, 1, 2);
    rejilla->addWidget(txtStatus_, 3, 0, 1, 2);
    rejilla->setRowStretch(3, 1);
    rejilla->setColumnStretch(0, 1);
    setFixedSize(pxX(6570), px(3555));

    connect(cmdExaminar_, &QPushButton::clicked, this, &frmExportarPDF::Examinar);
    connect(okButton_, &QPushButton::clicked, this, &frmExportarPDF::Generar);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

frmExportarPDF::~frmExportarPDF()
{
    // Covers a dialog that was loaded but destroyed without being closed. After done has run the
    // flag is already clear and this does nothing.
    RestaurarImpresora();
}

void frmExportarPDF::Cargar()
{
    // Set before anything can fail: a load that throws is not repeated by the next show, and a
    // direct call made before showing keeps showEvent from loading a second time.
    cargado_ = true;
    if (!ObjDoc)
        Lanzar(ErrObjeto);
    // The list is read once, because the position found below is used as an index into this same
    // vector.
    const std::vector<InfoImpresora> impresoras = ListaImpresoras ? ListaImpresoras() : Printers();
    const int32_t i = BuscarImpresora(kImpresoraPdf, impresoras);
    if (i == -1) {
        InteraccionActual().Preguntar(
            Pregunta {QStringLiteral("No se la hallado la Impresora Virtual PDFCreator"), QString(), Botones::Aceptar});
        AgregarEstado(QStringLiteral("No se ha instalado la impresora Virtual PDFCreator"));
    } else {
        if (!ImpresoraVP)
            Lanzar(ErrObjeto);
        auto impresora = std::make_shared<LienzoImpresora>(impresoras[static_cast<std::size_t>(i)].DeviceName);
        impresora->setHeight(ImpresoraVP->Height());
        impresora->setWidth(ImpresoraVP->Width());
        // A second load must not save again: by then the current printer is the PDF queue itself,
        // and closing would put that back instead of the user's printer.
        if (!impresoraCambiada_) {
            // Printer() chooses one when none was chosen yet: that is the one
            // the application would have printed on.
            impresoraAnterior_ = Printer();
            impresoraCambiada_ = true;
        }
        setPrinter(std::move(impresora));
    }
    // Reached with or without the PDF queue, since generating the file does not depend on it. A
    // title "Ventas" gives "Ventas.pdf" in the program's folder.
    txtFilename_->setPlainText(CarpetaPrograma() + ObjDoc->Titulo + QStringLiteral(".pdf"));
}

int32_t frmExportarPDF::BuscarImpresora(const QString& nombre)
{
    // The list read here is gone on return, so the position fits another list only if that one has
    // the same order. Cargar passes its own list for this reason.
    return BuscarImpresora(nombre, Printers());
}

int32_t frmExportarPDF::BuscarImpresora(const QString& nombre, const std::vector<InfoImpresora>& impresoras)
{
    for (std::size_t i = 0; i < impresoras.size(); ++i)
        if (impresoras[i].DeviceName.compare(nombre, Qt::CaseInsensitive) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

QString frmExportarPDF::CompletePath(QString& ruta)
{
    // Trims spaces only, tabs stay. With "  /opt/app " the caller's variable becomes "/opt/app"
    // while the return value is "/opt/app/": the added separator is not written back. For a text
    // of spaces the two indexes meet and the variable ends up empty.
    qsizetype inicio = 0, fin = ruta.size();
    while (inicio < fin && ruta[inicio] == u' ')
        ++inicio;
    while (fin > inicio && ruta[fin - 1] == u' ')
        --fin;
    ruta = ruta.mid(inicio, fin - inicio);
    if (ruta.isEmpty())
        return QString();
    if (ruta.endsWith(u'/') || ruta.endsWith(u'\\'))
        return ruta;
    return ruta + u'/';
}

void frmExportarPDF::AgregarEstado(const QString& texto)
{
    // One paragraph a line: the box shows Qt's line breaks, not CR LF.
    txtStatus_->appendPlainText(HoraActual() + QStringLiteral(": ") + texto);
    txtStatus_->moveCursor(QTextCursor::End);
    txtStatus_->ensureCursorVisible();
}

// Accepting, rejecting and Escape all pass through done, which makes it the one place to give the
// printer back. It happens before the base class ends the modal loop, so the code after exec
// already sees the former printer.
void frmExportarPDF::done(int resultado)
{
    RestaurarImpresora();
    QDialog::done(resultado);
}

void frmExportarPDF::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    if (cargado_)
        return;
    // No error may leave an event handler.
    try {
        ComoError([this] { Cargar(); });
    } catch (const Error& e) {
        AgregarEstado(e.Mensaje());
    }
}

void frmExportarPDF::RestaurarImpresora()
{
    // The flag, not the pointer, says whether there is something to give back. It is cleared
    // first, so the calls from done and from the destructor add up to a single restore.
    if (!impresoraCambiada_)
        return;
    impresoraCambiada_ = false;
    setPrinter(std::move(impresoraAnterior_));
}

void frmExportarPDF::Examinar()
{
    QFileDialog dialogo(this);
    // Qt's own dialog: the same on every desktop, and one tests can answer.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setObjectName(QStringLiteral("Dialog"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setDefaultSuffix(QStringLiteral("pdf"));

    // Two steps, preparing the dialog and asking for the name, kept apart so that the loop below
    // can repeat or skip one of them alone.
    const std::array<std::function<void()>, 2> pasos = {
        [&] {
            if (!ObjDoc)
                Lanzar(ErrObjeto);
            const QString carpeta = CarpetaPrograma() + QStringLiteral("PDF/");
            dialogo.setWindowTitle(QStringLiteral("Exportando datos en formato PDF"));
            dialogo.setNameFilter(QStringLiteral("Adobe Reder (*.pdf)"));
            dialogo.setDirectory(carpeta);
            dialogo.selectFile(carpeta + ObjDoc->Titulo + QStringLiteral(".pdf"));
        },
        [&] {
            if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
                Lanzar(ErrCancelado);
            txtFilename_->setPlainText(QDir::toNativeSeparators(dialogo.selectedFiles().first()));
        },
    };
    // Retry leaves the index where it is and runs the same step again; ignore moves on; any other
    // answer gives up. Ignoring a failure of the first step still opens the dialog, just without
    // the proposed name. A cancelled dialog arrives as ErrCancelado and leaves quietly, with the
    // name field untouched.
    for (std::size_t paso = 0; paso < pasos.size();) {
        try {
            ComoError(pasos[paso]);
            ++paso;
        } catch (const Error& e) {
            if (e.Number() == ErrCancelado)
                return;
            Pregunta pregunta = PreguntaError(e);
            pregunta.Texto += QStringLiteral("\n¿Qué desea hacer?");
            switch (InteraccionActual().Preguntar(pregunta)) {
            case Respuesta::Reintentar:
                break;
            case Respuesta::Ignorar:
                ++paso;
                break;
            default:
                return;
            }
        }
    }
}

void frmExportarPDF::Generar()
{
    try {
        ComoError([this] {
            if (!ObjDoc || !ImpresoraVP)
                Lanzar(ErrObjeto);
            // Progress and errors both end in the log box, and the dialog stays open, so the user
            // can correct the name and generate again.
            ExportarPdf(*ObjDoc, *ImpresoraVP, txtFilename_->toPlainText().trimmed(),
                        [this](const QString& t) { AgregarEstado(t); });
        });
    } catch (const Error& e) {
        AgregarEstado(e.Mensaje());
    }
}

void ExportarPdf(cDocumento& documento, Lienzo& impresoraVP, const QString& archivo,
                 const std::function<void(const QString&)>& estado)
{
    // Calling an empty std::function throws, and the mail path passes none, hence the test.
    const auto decir = [&](const QString& t) {
        if (estado)
            estado(t);
    };
    // The name and the page count are checked before the PDF canvas exists, so a call refused here
    // has not touched the target file.
    if (archivo.isEmpty())
        Lanzar(ErrRutaArchivo, QStringLiteral("Falta el nombre del archivo PDF"));
    const int32_t paginas = documento.Paginas()->Count();
    if (paginas < 1)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("El documento no tiene páginas que exportar"));

    decir(QStringLiteral("Generando el archivo %1").arg(QDir::toNativeSeparators(archivo)));
    LienzoImpresora pdf(LienzoImpresora::SalidaPdf::Archivo, archivo);
    pdf.setHeight(impresoraVP.Height());
    pdf.setWidth(impresoraVP.Width());
    if (!documento.Titulo.isEmpty())
        pdf.setTitulo(documento.Titulo);
    decir(QStringLiteral("Páginas del documento: %1").arg(paginas));
    ImprimirDocumento(documento, pdf);
    decir(QStringLiteral("Archivo generado: %1").arg(QDir::toNativeSeparators(archivo)));
}

namespace {

// A name the file system takes, for the attachment the recipient sees.
QString NombreAdjunto(const QString& titulo)
{
    // The title becomes a single file name: a slash would point into a subfolder, so "Ventas A/B"
    // gives "Ventas A_B.pdf". A blank title, "." and ".." give "Documento.pdf".
    QString nombre = titulo.trimmed();
    nombre.replace(u'/', u'_');
    nombre.remove(QChar(0));
    if (nombre.isEmpty() || nombre == QStringLiteral(".") || nombre == QStringLiteral(".."))
        nombre = QStringLiteral("Documento");
    return nombre + QStringLiteral(".pdf");
}

} // namespace

bool EnviarPorCorreo(cDocumento& documento, Lienzo& impresoraVP)
{
    const QString correo = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (correo.isEmpty()) {
        InteraccionActual().Preguntar(
            Pregunta {QStringLiteral("No se encontró el programa que abre el correo (xdg-email). Instale el "
                                     "paquete xdg-utils para enviar el documento."),
                      QStringLiteral("Enviar PDF"), Botones::Aceptar, Icono::Exclamacion});
        return false;
    }

    // The composer reads the file after we return: it has to stay.
    QTemporaryDir carpeta(QDir::temp().filePath(QStringLiteral("qorreport-correo-XXXXXX")));
    // The folder name is unique for each call, so the file can carry the plain document title
    // without colliding with an earlier mailing of the same report.
    if (!carpeta.isValid()) {
        PreguntarError(Error(ErrRutaArchivo, QStringLiteral("No se pudo crear una carpeta temporal para el PDF")));
        return false;
    }
    const QString archivo = carpeta.filePath(NombreAdjunto(documento.Titulo));
    // Repeats the export for as long as the user answers retry. Any other answer returns, and the
    // folder's destructor removes whatever was written.
    for (;;) {
        try {
            ComoError([&] { ExportarPdf(documento, impresoraVP, archivo); });
            break;
        } catch (const Error& e) {
            if (PreguntarError(e) != Respuesta::Reintentar)
                return false;
        }
    }
    // The arguments go as a list, so a title with spaces needs no quoting. Success means that the
    // program started, not that a mail was sent.
    if (!QProcess::startDetached(correo, {QStringLiteral("--attach"), archivo})) {
        InteraccionActual().Preguntar(Pregunta {
            QStringLiteral("No se pudo abrir el programa de correo (%1).").arg(QDir::toNativeSeparators(correo)),
            QStringLiteral("Enviar PDF"), Botones::Aceptar, Icono::Exclamacion});
        return false;
    }
    // Turned off only now: on every earlier return the temporary folder is still deleted together
    // with its contents.
    carpeta.setAutoRemove(false);
    return true;
}

} // namespace qor
