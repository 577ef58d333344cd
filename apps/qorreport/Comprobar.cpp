#include "Comprobar.h"

#include "ModeloJson.h"
#include "Sesion.h"
#include "TablaCsv.h"

#include "definitions/cReportes.h"
#include "runtime/AjustesHost.h"
#include "runtime/ArchivoPerfil.h"
#include "runtime/Error.h"
#include "runtime/Recordset.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>
#include <unistd.h>

namespace qor {

namespace {

const char* const kUso = "Uso: qorreport check ARCHIVO.ini [--json] [--loader cargar] [--date AAAA-MM-DD] "
                         "[--companies EMPRESAS.csv --company N]\n";

QTextStream& Salida()
{
    static QTextStream s(stdout);
    return s;
}

bool EsVacio(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString().isEmpty();
    case QJsonValue::Double:
        return v.toDouble() == 0.0;
    case QJsonValue::Bool:
        return !v.toBool();
    case QJsonValue::Array:
        return v.toArray().isEmpty();
    case QJsonValue::Null:
        return true;
    default:
        return false;
    }
}

QString Escalar(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return u'"' + v.toString() + u'"';
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("sí") : QStringLiteral("no");
    case QJsonValue::Double:
        return QString::number(v.toDouble(), 'g', 9);
    default:
        return QString::fromUtf8(QJsonDocument(QJsonArray {v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }
}

// One line per item: its key, then every member that holds something.
void Lista(const QString& titulo, const QJsonArray& items, const QString& sangria)
{
    Salida() << sangria << titulo << " (" << items.size() << "):\n";
    for (const QJsonValue& it : items) {
        const QJsonObject o = it.toObject();
        QString linea = sangria + QStringLiteral("  ")
            + (o.contains(u"Key") ? o.value(u"Key").toString() : o.value(u"ID").toString()) + u':';
        QStringList listas;
        for (auto m = o.begin(); m != o.end(); ++m) {
            if (m.key() == u"Key" || m.value().isArray())
                continue;
            if (!EsVacio(m.value()))
                linea += u' ' + m.key() + u'=' + Escalar(m.value());
        }
        Salida() << linea << '\n';
        for (auto m = o.begin(); m != o.end(); ++m)
            if (m.value().isArray() && !m.value().toArray().isEmpty())
                Lista(m.key(), m.value().toArray(), sangria + QStringLiteral("    "));
    }
}

void Legible(const QJsonObject& o, const QString& archivo)
{
    Salida() << "Informe " << archivo << '\n';
    const QStringList listas {QStringLiteral("Fuentes"),  QStringLiteral("EncabezadoPag"),
                              QStringLiteral("PiePag"),   QStringLiteral("EncabezadoRpt"),
                              QStringLiteral("PieRpt"),   QStringLiteral("SubTotal"),
                              QStringLiteral("Secciones")};
    for (auto m = o.begin(); m != o.end(); ++m) {
        if (listas.contains(m.key()))
            continue;
        if (m.value().isObject()) {
            Salida() << m.key() << ":\n";
            const QJsonObject sub = m.value().toObject();
            for (auto s = sub.begin(); s != sub.end(); ++s)
                Salida() << "  " << s.key() << " = " << Escalar(s.value()) << '\n';
        } else {
            Salida() << m.key() << " = " << Escalar(m.value()) << '\n';
        }
    }
    for (const QString& l : listas)
        Lista(l, o.value(l).toArray(), QString());
}

// check is asked about one file, so one it cannot read is an error here,
// although the loaders take a missing definition for their defaults.
void ComprobarPedido(const QFileInfo& info)
{
    const QString ruta = info.filePath();
    if (!info.exists()) {
        if (info.isSymLink())
            Lanzar(ErrArchivo,
                   QStringLiteral("%1: el enlace lleva a %2, que no existe")
                       .arg(DescripcionError(ErrArchivo), info.symLinkTarget()));
        Lanzar(ErrArchivo);
    }
    ComprobarArchivo(ruta);
    if (::access(QFile::encodeName(ruta).constData(), R_OK) != 0)
        Lanzar(ErrRutaArchivo,
               QStringLiteral("%1: no hay permiso para leer el archivo").arg(DescripcionError(ErrRutaArchivo)));
}

int Fallo(const Error& e, const QString& archivo)
{
    Errores() << "Error " << e.Number() << ": " << e.Description() << '\n';
    Errores() << "  archivo: " << (e.Archivo.isEmpty() ? archivo : e.Archivo) << '\n';
    if (e.TieneLugar())
        Errores() << "  sección: \"" << e.Seccion << "\", clave: \"" << e.Clave << "\"\n";
    Errores().flush();
    return 1;
}

} // namespace

int Comprobar(const QStringList& argumentos)
{
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Carga un archivo de definición de informe y muestra el informe cargado."));
    const QCommandLineOption ayuda = p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("archivo"), QStringLiteral("Archivo de definición (.ini)"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Muestra el informe como JSON."));
    const QCommandLineOption cargador(
        QStringLiteral("loader"),
        QStringLiteral("Cargador: cargarrpt (por defecto, por clave) o cargar (por secciones)."),
        QStringLiteral("cargador"), QStringLiteral("cargarrpt"));
    const OpcionesSesion sesion;
    const QCommandLineOption empresas(QStringLiteral("companies"), QStringLiteral("Tabla de empresas (CSV)."),
                                      QStringLiteral("csv"));
    p.addOptions({json, cargador, sesion.fecha, empresas, sesion.empresa});
    if (!p.parse(argumentos)) {
        // Qt's own texts are English.
        const QStringList desconocidas = p.unknownOptionNames();
        if (!desconocidas.isEmpty())
            Errores() << "Opción desconocida: " << desconocidas.join(QStringLiteral(", ")) << '\n';
        else
            Errores() << "Falta el valor de una opción\n";
        Errores() << kUso;
        return 2;
    }
    if (p.isSet(ayuda))
        p.showHelp();

    const QStringList pos = p.positionalArguments();
    if (pos.size() != 1) {
        Errores() << kUso;
        return 2;
    }
    const QString archivo = pos.front();
    const QString modo = p.value(cargador).toLower();
    if (modo != u"cargarrpt" && modo != u"cargar") {
        Errores() << "Cargador desconocido: " << modo << " (use cargarrpt o cargar)\n";
        return 2;
    }

    if (!AplicarSesion(p, sesion))
        return 2;
    AjustesHost& ajustes = Ajustes();

    const QFileInfo info(archivo);
    try {
        ComprobarPedido(info);
        // The key loader reads CLAVE.ini of a report key; any other name would
        // quietly load another file.
        if (modo == u"cargarrpt" && !info.fileName().endsWith(QStringLiteral(".ini"))) {
            Errores() << "El cargador cargarrpt lee archivos CLAVE.ini: " << archivo
                      << " no termina en .ini (use --loader cargar)\n";
            return 2;
        }
        return ComoError([&] {
            if (p.isSet(empresas)) {
                auto tabla = LeerTablaCsv(p.value(empresas));
                // As the control positions the company table when its index is set.
                const int indice = ajustes.IndexEmpresa;
                if (tabla->RecordCount() > 0 && indice + 1 <= tabla->RecordCount())
                    tabla->setAbsolutePosition(indice + 1);
                ajustes.RsVariablesPrg = tabla;
            }

            auto reporte = std::make_shared<cReporte>();
            cReportes registro;
            if (modo == u"cargar") {
                registro.Cargar(info.filePath(), *reporte);
            } else {
                // Through the registry, as hosts load reports: folder + key.
                ajustes.FolderRpt = info.path() + u'/';
                reporte = registro.Add(info.fileName().chopped(4));
            }

            const QJsonObject modelo = ReporteAJson(*reporte);
            if (p.isSet(json))
                Salida() << QString::fromUtf8(QJsonDocument(modelo).toJson(QJsonDocument::Indented));
            else
                Legible(modelo, archivo);
            Salida().flush();
            return 0;
        });
    } catch (const Error& e) {
        return Fallo(e, archivo);
    }
}

} // namespace qor
