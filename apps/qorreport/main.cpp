#include "Comprobar.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qorreport"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QOR_VERSION));

    QStringList args = QCoreApplication::arguments();
    const QString orden = args.size() > 1 ? args[1] : QString();
    if (orden == u"check") {
        args.removeAt(1);
        return qor::Comprobar(args);
    }
    QTextStream err(stderr);
    err << "Uso: qorreport ORDEN [opciones]\n"
           "Órdenes:\n"
           "  check ARCHIVO.ini   carga un archivo de definición y muestra el informe\n"
           "Use qorreport ORDEN --help para las opciones de cada orden.\n";
    return orden == u"--help" || orden == u"-h" ? 0 : 2;
}
