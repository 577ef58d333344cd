/*
 * Runs a report against its database and delivers the result as a PDF, PNG pages, a print job, a
 * preview window or CSV rows. The command line is checked in full before the database is opened.
 * After that, a Cursor walks the query, a FilasDeConsulta hands its rows one by one to Maquetar,
 * and the recorded document goes to the chosen output. With --split, several FilasDeConsulta take
 * turns on one Cursor, each stopping where the next value starts. A qor::Error thrown while
 * running is written to standard error and becomes exit code 1.
 */
#include "Renderizar.h"

#include "Datos.h"
#include "Maquetador.h"
#include "Sesion.h"
#include "definitions/cReportes.h"
#include "document/Imagenes.h"
#include "document/Reproduccion.h"
#include "render/Impresoras.h"
#include "render/LienzoImagen.h"
#include "render/LienzoImpresora.h"
#include "render/Reproductor.h"
#include "runtime/AjustesHost.h"
#include "runtime/Error.h"
#include "runtime/Recordset.h"
#include "viewer/frmVistaPrev.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace qor {

namespace {

const char* const kUso = "Uso: qorreport render CLAVE [--reports CARPETA] [--db URL] [--param NOMBRE=VALOR]...\n"
                         "                        [--company N] [--date AAAA-MM-DD] [--logo IMAGEN] [--locale es_CO]\n"
                         "                        [--split CAMPO [--shard I/N]]\n"
                         "                        (--pdf ARCHIVO | --png CARPETA | --print [IMPRESORA] | --preview)\n";

const char* const kUsoVolcado = "Uso: qorreport dump CLAVE [--reports CARPETA] [--db URL] [--param NOMBRE=VALOR]...\n"
                                "                      [--company N] [--date AAAA-MM-DD] --rows\n";

// Records and pages on standard error while a terminal watches.
class Progreso {
public:
    Progreso()
    {
        // The counter is drawn by rewriting one line, which only makes sense on a terminal; with
        // standard error sent to a file or a pipe, Registro and Fin write nothing.
        activo_ = ::isatty(STDERR_FILENO) != 0;
        reloj_.start();
    }
    void Registro(int32_t n, int32_t paginas)
    {
        // At most one update every 100 ms, so a fast query does not spend its time writing to the
        // terminal.
        if (!activo_ || reloj_.elapsed() - ultimo_ < 100)
            return;
        ultimo_ = reloj_.elapsed();
        // The floor of one millisecond keeps the division below from dividing by zero on a very
        // early record. With 500 records after 2000 ms, s is 2.0 and the rate shown is 250.
        const double s = std::max(0.001, reloj_.elapsed() / 1000.0);
        // The carriage return goes back to the start of the same line, and the trailing blanks
        // cover what a longer earlier text may have left there.
        std::fprintf(stderr, "\r%d registros, %d páginas (%.0f registros/s)   ", n, paginas, n / s);
        std::fflush(stderr);
    }
    void Fin()
    {
        // Registro leaves the terminal's cursor on the counter's line; the line break keeps later
        // messages from being written over it.
        if (activo_)
            std::fprintf(stderr, "\n");
    }

private:
    bool activo_ = false;
    QElapsedTimer reloj_;
    // Starts 1000 ms in the past, so that the first record passes the 100 ms test and shows at
    // once.
    qint64 ultimo_ = -1000;
};

// Gives the canvas the document's paper size. Unless both measures are positive the canvas keeps
// its own size; one of them alone is not applied. It is called before Maquetar, which measures on
// that canvas.
void Papel(Lienzo& impresora, const cDocumento& doc)
{
    if (doc.Alto > 0 && doc.Ancho > 0) {
        impresora.setHeight(doc.Alto);
        impresora.setWidth(doc.Ancho);
    }
}

QString Csv(QString v)
{
    // Only a value holding a comma, a quote or a line break is quoted, with its inner quotes
    // doubled: 5" x 3 becomes "5"" x 3". The others go out as they are.
    if (v.contains(u',') || v.contains(u'"') || v.contains(u'\n') || v.contains(u'\r'))
        v = u'"' + v.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return v;
}

// The three page-store tables, each row with its table's name and its columns.
void EscribirFilas(QTextStream& salida, cDocumento& doc)
{
    const std::pair<const char*, Recordset*> tablas[]
        = {{"Encabezado", doc.RsEP.get()}, {"Cuerpo", doc.Paginas()->RsObjetos().get()}, {"Pie", doc.RsPP.get()}};
    // The column names are written once, from the first table that exists, even if it has no rows.
    // The rows of the later tables go under that same heading, so the tables must share their
    // columns and their order.
    bool cabecera = false;
    for (const auto& [nombre, tabla] : tablas) {
        if (!tabla)
            continue;
        if (!cabecera) {
            salida << "Tabla";
            for (int i = 0; i < tabla->FieldCount(); ++i)
                salida << ',' << Csv(tabla->FieldName(i));
            salida << '\n';
            cabecera = true;
        }
        // An empty filter, so that the rows written are not narrowed by one still set on the table
        // from before.
        tabla->setFilter(QString());
        if (tabla->RecordCount() == 0)
            continue;
        for (tabla->MoveFirst(); !tabla->Eof(); tabla->MoveNext()) {
            salida << nombre;
            for (int i = 0; i < tabla->FieldCount(); ++i) {
                const QVariant v = tabla->Value(i);
                // A null is written as an empty field, which in the CSV looks the same as an empty
                // text.
                salida << ',' << Csv(v.isNull() ? QString() : v.toString());
            }
            salida << '\n';
        }
    }
}

// The report's query, read forward only: each row is copied into the run's
// table as it is read, so the rows are held once.
struct Cursor {
    QSqlQuery q;
    bool hayFila = false; // the query stands on a row no run has taken
    explicit Cursor(QSqlQuery consulta)
        : q(std::move(consulta))
    {
        // The first row is read at once, so hayFila already tells whether the query gave rows, and
        // the --split loop can look at the first value before any run begins.
        hayFila = q.next();
    }
};

// The rows of the cursor: all of them, or with `campo` the run of rows that
// hold `valor` there; the first row of the next value stays in the cursor.
class FilasDeConsulta : public FuenteFilas {
public:
    explicit FilasDeConsulta(Cursor& c, QString campo = {}, QString valor = {})
        : c_(c)
        , campo_(std::move(campo))
        , valor_(std::move(valor))
        , tabla_(TablaParaConsulta(c.q.record()))
    {
    }
    // The first call takes the row the cursor already stands on; later calls advance first. With
    // the rows A, A, B and the value A, two calls give true, the third reads B, leaves hayFila
    // true and gives false, and the next run starts at B without reading again. Once it has given
    // false it stays so and no longer touches the cursor, which by then belongs to the next run.
    bool Siguiente() override
    {
        if (terminada_)
            return false; // the row of the next value stays where it is
        if (empezada_)
            c_.hayFila = c_.q.next();
        empezada_ = true;
        // Values are compared as text, so a null and an empty text fall in the same run.
        if (!c_.hayFila || (!campo_.isEmpty() && c_.q.value(campo_).toString() != valor_)) {
            terminada_ = true;
            return false;
        }
        CopiarFila(c_.q, *tabla_);
        // Valor reads from the table's current row, so the table has to stand on the row just
        // copied.
        tabla_->MoveLast();
        // The row is now in the table. Clearing the flag marks it as taken, so that no later run
        // takes it a second time.
        c_.hayFila = false;
        return true;
    }
    QVariant Valor(const QString& campo) const override { return tabla_->Value(campo); }
    std::shared_ptr<Recordset> Tabla() const override { return tabla_; }

private:
    // Held by reference, because consecutive runs share the cursor; it must outlive this source.
    Cursor& c_;
    QString campo_, valor_;
    // Built with the columns of the query's record and filled with this run's rows only. It is
    // shared, so whoever got it from Tabla() can keep it after the source is gone.
    std::shared_ptr<Recordset> tabla_;
    bool empezada_ = false;
    bool terminada_ = false;
};

// A stable number of a value (FNV-1a), the same in every process: it picks the shard.
uint32_t Huella(const QString& valor)
{
    uint32_t h = 2166136261u;
    for (const char c : valor.toUtf8()) {
        // Through uint8_t because char may be signed: a byte above 127, as in any accented letter
        // in UTF-8, would otherwise be sign-extended and change the upper bits on some platforms.
        // The multiplication wraps at 32 bits, which is well defined for unsigned numbers.
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// A file name made of a value from the database: letters, digits, "-", "_"
// and "." kept, anything else (separators, "..", controls) replaced; a name
// that had to change gets the value's number, so two values never meet.
QString NombreDeParte(const QString& clave, const QString& valor)
{
    QString limpio;
    // A dot is replaced like the separators: a.b and a/b both turn into a_b, and only the number
    // added below tells them apart.
    for (const QChar c : valor)
        limpio += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : u'_';
    // Keeps long values within the usual limits for file names. A cut name no longer equals the
    // value, so it gets the number too.
    limpio = limpio.left(80);
    // The number is Huella's, as eight hexadecimal digits padded with zeros. It depends on the
    // value alone, so a repeated run gives the same file name.
    if (limpio.isEmpty() || limpio != valor)
        limpio += QStringLiteral("-%1").arg(Huella(valor), 8, 16, QLatin1Char('0'));
    return clave + u'-' + limpio + QStringLiteral(".pdf");
}

void Explicar(const Error& e)
{
    Errores() << "error " << e.Number() << ": " << e.Description() << '\n';
    // The place of the error is optional: each line is written only if whoever threw the error
    // filled that field.
    if (!e.Archivo.isEmpty())
        Errores() << "  archivo: " << e.Archivo << '\n';
    if (!e.Seccion.isEmpty())
        Errores() << "  sección: " << e.Seccion << '\n';
    if (!e.Clave.isEmpty())
        Errores() << "  clave: " << e.Clave << '\n';
}

} // namespace

// Gives 0 when the work or the help was done, 1 when the run failed, and 2 when the command line
// was wrong.
int Renderizar(const QStringList& argumentos, bool volcar)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Ejecuta un informe sobre su base de datos y envía el documento a un "
                                               "PDF, a imágenes PNG, a una impresora o a la vista previa."));
    const QCommandLineOption ayuda = p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("clave"), QStringLiteral("Clave del informe (su archivo CLAVE.ini)"));
    const QCommandLineOption informes(QStringLiteral("reports"), QStringLiteral("Carpeta de los informes."),
                                      QStringLiteral("carpeta"), QStringLiteral("."));
    const QCommandLineOption base(
        QStringLiteral("db"),
        QStringLiteral("Base de datos: sqlite:RUTA o postgresql://usuario@servidor:puerto/base "
                       "(por defecto, la base de demostración)."),
        QStringLiteral("url"), QStringLiteral("sqlite:" QOR_DEMO_DB));
    const QCommandLineOption parametro(QStringLiteral("param"), QStringLiteral("Valor de un parámetro, NOMBRE=VALOR."),
                                       QStringLiteral("nombre=valor"));
    const OpcionesSesion sesion;
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("Escribe el documento en un PDF."),
                                 QStringLiteral("archivo"));
    const QCommandLineOption png(QStringLiteral("png"), QStringLiteral("Escribe cada página como PNG en una carpeta."),
                                 QStringLiteral("carpeta"));
    // A flag without a value, since an option declared with one would always demand it. The
    // printer's name, if given, arrives as a second positional argument.
    const QCommandLineOption imprimir(QStringLiteral("print"),
                                      QStringLiteral("Imprime en la impresora actual, o en la indicada."));
    const QCommandLineOption vista(QStringLiteral("preview"), QStringLiteral("Abre la vista previa."));
    const QCommandLineOption partir(QStringLiteral("split"),
                                    QStringLiteral("Un PDF por cada valor del campo, en la carpeta de --pdf."),
                                    QStringLiteral("campo"));
    const QCommandLineOption parte(QStringLiteral("shard"),
                                   QStringLiteral("Solo la parte I de N de los valores de --split (I desde 1)."),
                                   QStringLiteral("I/N"));
    const QCommandLineOption logo(QStringLiteral("logo"),
                                  QStringLiteral("Logotipo de la empresa, para el «@LOGO» del encabezado."),
                                  QStringLiteral("imagen"));
    const QCommandLineOption idioma(QStringLiteral("locale"),
                                    QStringLiteral("Convenciones de números, monedas y fechas (por defecto, las del "
                                                   "sistema), p. ej. es_CO."),
                                    QStringLiteral("idioma"));
    const QCommandLineOption filasOpcion(QStringLiteral("rows"),
                                         QStringLiteral("Escribe las filas grabadas de las páginas como CSV."));
    p.addOptions({informes, base, parametro, sesion.fecha, sesion.empresa, logo, idioma});
    // Only the options of the order in hand are registered, so dump rejects --pdf and render
    // rejects --rows as unknown. That is why the tests on the output options further down look at
    // volcar first.
    if (volcar) {
        p.setApplicationDescription(QStringLiteral("Ejecuta un informe y escribe en la salida estándar, como CSV, las "
                                                   "filas que grabó: encabezado, cuerpo y pie, con sus 21 columnas."));
        p.addOption(filasOpcion);
    } else {
        p.addOptions({pdf, png, imprimir, vista, partir, parte});
    }
    // parse(), unlike process(), neither prints nor ends the program, so errors and --help are
    // answered here with this function's own return codes.
    if (!p.parse(argumentos)) {
        Errores() << p.errorText() << '\n' << (volcar ? kUsoVolcado : kUso);
        return 2;
    }
    if (p.isSet(ayuda)) {
        QTextStream(stdout) << p.helpText();
        return 0;
    }
    const QStringList posicionales = p.positionalArguments();
    // Counts the destinations asked for; exactly one is required. For dump the only one is --rows.
    const int destinos = volcar ? int(p.isSet(filasOpcion))
                                : int(p.isSet(pdf)) + int(p.isSet(png)) + int(p.isSet(imprimir)) + int(p.isSet(vista));
    // A second positional argument is accepted only as the printer of --print.
    if (posicionales.isEmpty() || destinos != 1 || (posicionales.size() > 2)
        || (posicionales.size() == 2 && (volcar || !p.isSet(imprimir)))) {
        Errores() << (volcar ? kUsoVolcado : kUso);
        return 2;
    }
    QMap<QString, QString> parametros;
    for (const QString& par : p.values(parametro)) {
        const qsizetype igual = par.indexOf(u'=');
        // Rejects a missing "=" (-1) and an empty name (0). Only the first "=" separates, so A=b=c
        // gives A the value b=c; a name given again replaces its earlier value.
        if (igual <= 0) {
            Errores() << "El parámetro «" << par << "» debe ser NOMBRE=VALOR\n" << kUso;
            return 2;
        }
        parametros.insert(par.left(igual).trimmed(), par.mid(igual + 1));
    }
    if (!AplicarSesion(p, sesion))
        return 2;
    OpcionesMaquetado o;
    if (p.isSet(idioma)) {
        o.locale = QLocale(p.value(idioma));
        // QLocale does not fail on a name it does not know but falls back to the C locale, so
        // getting C without having asked for it means the name was not recognised.
        if (o.locale.language() == QLocale::C && p.value(idioma) != u"C") {
            Errores() << "No se conoce el idioma «" << p.value(idioma) << "» de --locale\n";
            return 2;
        }
    }
    // The default of 1/1 takes every value: any number modulo 1 is 0, which equals parteI - 1.
    uint32_t parteI = 1, parteN = 1;
    if (!volcar && (p.isSet(partir) || p.isSet(parte))) {
        // For 2/4 this gives parteI 2 and parteN 4. With a missing half, value() gives an empty
        // text, whose conversion fails and clears its flag.
        const QStringList in = p.value(parte).split(u'/');
        bool okI = true, okN = true;
        if (p.isSet(parte)) {
            parteI = in.value(0).toUInt(&okI);
            parteN = in.value(1).toUInt(&okN);
        }
        if (!p.isSet(partir) || !p.isSet(pdf)
            || (p.isSet(parte) && (in.size() != 2 || !okI || !okN || parteN == 0 || parteI < 1 || parteI > parteN))) {
            Errores() << "--split CAMPO va con --pdf CARPETA, y --shard I/N (1 <= I <= N) con --split\n" << kUso;
            return 2;
        }
    }
    if (!volcar && p.isSet(vista) && QGuiApplication::platformName() == u"offscreen") {
        Errores() << "La vista previa necesita una pantalla: no hay ninguna (DISPLAY o WAYLAND_DISPLAY)\n";
        return 1;
    }

    if (!volcar && p.isSet(vista))
        InstalarVentanaVistaPrevia();
    try {
        auto bd = AbrirBaseDatos(p.value(base));
        auto& a = Ajustes();
        a.RsVariablesPrg = TablaEmpresas(*bd);
        // The final slash is needed because file names are appended to the folder as plain text,
        // as happens just below.
        a.FolderRpt = QDir(p.value(informes)).absolutePath() + u'/';
        if (p.isSet(logo)) {
            o.logo = CargarImagenArchivo(p.value(logo));
            a.LogoOk = true;
        }
        // A checker and a renderer are asked about a file: a missing one is
        // not run with the loader's defaults.
        const QString archivo = a.FolderRpt + posicionales[0] + QStringLiteral(".ini");
        if (!QFileInfo(archivo).isFile()) {
            Error e(ErrArchivo, QStringLiteral("No se encontró el informe «%1»").arg(posicionales[0]));
            e.Archivo = QDir::toNativeSeparators(archivo);
            throw e;
        }
        cReportes registro;
        QString carpeta;
        const auto rpt = PrepararReporte(registro, posicionales[0], carpeta);
        if (!rpt)
            Lanzar(ErrArchivo, QStringLiteral("No se encontró el informe «%1»").arg(posicionales[0]));
        auto doc = rpt->cDocumento();
        if (!volcar && p.isSet(partir)) {
            const QString campo = p.value(partir).trimmed();
            const QString carpetaPdf = p.value(pdf);
            QDir().mkpath(carpetaPdf);
            Cursor c(ConsultaDeReporte(*bd, *rpt, parametros, campo));
            // Checked before the loop because a query answers an unknown field name with an
            // invalid value: every row would read as an empty text and all would end up in one
            // file.
            if (c.q.record().indexOf(campo) < 0)
                Lanzar(ErrArgumentoInvalido,
                       QStringLiteral("La consulta no tiene el campo «%1» de --split").arg(campo));
            int archivos = 0;
            // On entry the cursor stands on the first row of a value. Maquetar has to read its
            // source until Siguiente gives false, as that call is what brings the cursor to the
            // next value. Rows of one value must come together: if it came back later, its second
            // run would write to the same file name.
            while (c.hayFila) {
                const QString valor = c.q.value(campo).toString();
                // With --shard 3/4, only values whose number leaves a remainder of 2 are taken.
                // The number is the same in every process, so the shards 1 to N together cover
                // each value once.
                if (Huella(valor) % parteN != parteI - 1) {
                    // Another shard's value: its rows are passed over.
                    while ((c.hayFila = c.q.next()) && c.q.value(campo).toString() == valor) { }
                    continue;
                }
                QString sinCarpeta;
                // The report is prepared again for each value, so each file is laid out from its
                // own report and document; the one prepared above serves here to build the query.
                const auto parteRpt = PrepararReporte(registro, posicionales[0], sinCarpeta);
                auto parteDoc = parteRpt->cDocumento();
                FilasDeConsulta filas(c, campo, valor);
                auto salida = std::make_shared<LienzoImpresora>(
                    LienzoImpresora::SalidaPdf::Archivo,
                    QDir(carpetaPdf).filePath(NombreDeParte(posicionales[0], valor)));
                Papel(*salida, *parteDoc);
                // Laid out and recorded first, drawn to the PDF afterwards, when the number of
                // pages is known.
                Maquetar(*parteRpt, filas, salida, ImpresoraForzarVP, o);
                ImprimirDocumento(*parteDoc, *salida);
                ++archivos;
            }
            QTextStream(stdout) << carpetaPdf << ": " << archivos << " archivos\n";
            return 0;
        }
        Cursor cursor(ConsultaDeReporte(*bd, *rpt, parametros));
        FilasDeConsulta filas(cursor);

        Progreso progreso;
        // The callback holds progreso and doc by reference while o lives outside the try block, so
        // it may only be called during the layout here.
        o.AlRegistro = [&](int32_t n) { progreso.Registro(n, doc->Paginas()->Count()); };

        if (!volcar && p.isSet(vista)) {
            auto impresora = Printer();
            Papel(*impresora, *doc);
            Maquetar(*rpt, filas, impresora, VistaPrevia, o);
            progreso.Fin();
            // Until the user closes the window; closed during the load, it is gone already.
            if (auto* ventana = dynamic_cast<QWidget*>(doc->Ventana().get()); ventana && ventana->isVisible())
                QApplication::exec();
            return 0;
        }

        // Recorded first, so that every page knows the page count. A recorded
        // run only measures on its printer: for pictures and rows, one that
        // writes nothing will do.
        std::shared_ptr<LienzoImpresora> salida;
        // salida stays null for --png and for dump, and the rest of the function uses that to tell
        // a real output from a printer used just for measuring.
        if (!volcar && p.isSet(pdf))
            salida = std::make_shared<LienzoImpresora>(LienzoImpresora::SalidaPdf::Archivo, p.value(pdf));
        else if (!volcar && p.isSet(imprimir))
            salida = posicionales.size() == 2 ? std::make_shared<LienzoImpresora>(posicionales[1]) : Printer();
        const auto impresora
            = salida ? salida : std::make_shared<LienzoImpresora>(LienzoImpresora::SalidaPdf::Archivo, QString());
        Papel(*impresora, *doc);
        Maquetar(*rpt, filas, impresora, ImpresoraForzarVP, o);
        progreso.Fin();
        const int paginas = doc->Paginas()->Count();
        if (volcar) {
            QTextStream salidaCsv(stdout);
            EscribirFilas(salidaCsv, *doc);
            return 0;
        }
        if (salida) {
            ImprimirDocumento(*doc, *salida);
            QTextStream(stdout) << (p.isSet(pdf) ? p.value(pdf) : salida->DeviceName()) << ": " << paginas
                                << " páginas\n";
            return 0;
        }
        const QString carpetaPng = p.value(png);
        // The pages go to a hidden folder inside the destination and move in
        // when all are written: a failed run leaves no page behind.
        QDir().mkpath(carpetaPng);
        // Inside the destination so that both are on the same file system, which rename needs to
        // move a file. The folder and whatever remains in it are removed when temporal goes out of
        // scope, also when an error is thrown.
        QTemporaryDir temporal(QDir(carpetaPng).filePath(QStringLiteral(".qorreport-XXXXXX")));
        if (!temporal.isValid())
            Lanzar(ErrRutaArchivo,
                   QStringLiteral("No se pudo escribir en la carpeta «%1»: %2")
                       .arg(QDir::toNativeSeparators(carpetaPng), temporal.errorString()));
        // Padded to three digits so that names sort in page order: pagina-007.png. Longer numbers
        // are not cut: page 1000 gives pagina-1000.png.
        const auto nombre = [](int n) { return QStringLiteral("pagina-%1.png").arg(n, 3, 10, QLatin1Char('0')); };
        // Pages at 150 dpi: readable, and small enough for a page a second.
        LienzoImagen picture(1, 1, 150);
        // The picture takes its sheet from the printer the pages were laid out on, and the size
        // must be set before AjustarLienzo relates the two canvases.
        picture.setHeight(impresora->Height());
        picture.setWidth(impresora->Width());
        double factor = AjustarLienzo(picture, *impresora);
        // One picture serves for all pages, so each is saved before the next is drawn.
        for (int n = 1; n <= paginas; ++n) {
            ImprimirPagina(*doc, picture, n, factor);
            picture.GuardarPng(temporal.filePath(nombre(n)));
        }
        for (int n = 1; n <= paginas; ++n)
            if (std::rename(QFile::encodeName(temporal.filePath(nombre(n))).constData(),
                            QFile::encodeName(QDir(carpetaPng).filePath(nombre(n))).constData())
                != 0)
                Lanzar(ErrES,
                       QStringLiteral("No se pudo poner «%1» en la carpeta «%2»: %3")
                           .arg(nombre(n), QDir::toNativeSeparators(carpetaPng),
                                QString::fromLocal8Bit(std::strerror(errno))));
        QTextStream(stdout) << carpetaPng << ": " << paginas << " páginas\n";
        return 0;
    } catch (const Error& e) {
        Explicar(e);
        return 1;
    }
}

} // namespace qor
