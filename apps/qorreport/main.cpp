/*
 * Reads the order from the first argument, creates the lightest Qt application that can serve it
 * and passes the remaining arguments to that order's function, whose result is the exit code. An
 * unknown or missing order prints the usage.
 */
#include "Comprobar.h"
#include "Impresoras.h"
#include "Renderizar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstring>
#include <memory>

namespace {

// Printers and pages need the GUI layer; without a display it draws off screen.
std::unique_ptr<QCoreApplication> Aplicacion(int& argc, char** argv, bool grafica, bool ventanas)
{
    if (!grafica)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (ventanas)
        return std::make_unique<QApplication>(argc, argv);
    // The platform is chosen when the application object is built, so the variable must be set
    // before. A platform the user has set is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

int main(int argc, char* argv[])
{
    const QString orden = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    bool vista = false;
    // Looked for by hand, because the kind of application must be known before it exists and the
    // options are parsed only later.
    for (int i = 2; i < argc; ++i)
        vista |= std::strcmp(argv[i], "--preview") == 0;
    const bool render = orden == u"render" || orden == u"dump";
    const auto app = Aplicacion(argc, argv, orden == u"printers" || render, render && vista);
    QCoreApplication::setApplicationName(QStringLiteral("qorreport"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QOR_VERSION));

    QStringList args = QCoreApplication::arguments();
    if (orden == u"check") {
        args.removeAt(1);
        return qor::Comprobar(args);
    }
    if (render) {
        // Removes the order but keeps the program's name in front, which QCommandLineParser
        // expects and skips.
        args.removeAt(1);
        return qor::Renderizar(args, orden == u"dump");
    }
    if (orden == u"printers") {
        args.removeAt(1);
        return qor::ListarImpresoras(args);
    }
    QTextStream err(stderr);
    err << "Uso: qorreport ORDEN [opciones]\n"
           "Órdenes:\n"
           "  check ARCHIVO.ini   carga un archivo de definición y muestra el informe\n"
           "  render CLAVE        ejecuta un informe y lo envía a PDF, PNG, impresora o vista previa\n"
           "  dump CLAVE --rows   ejecuta un informe y escribe sus filas grabadas como CSV\n"
           "  printers            muestra las impresoras instaladas y la actual\n"
           "Use qorreport ORDEN --help para las opciones de cada orden.\n";
    // Asking for help is a success; any other way of getting here is wrong usage.
    return orden == u"--help" || orden == u"-h" ? 0 : 2;
}
