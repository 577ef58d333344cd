/*
 * Prints the installed printers, marking the default one, then the current printer, and turns the
 * outcome into an exit code.
 */
#include "Impresoras.h"

#include "render/Impresoras.h"
#include "runtime/Error.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

namespace qor {

// The first element of argumentos is skipped as the program name. Returns 0 on success, even with
// no printers installed, 1 on an Error and 2 on bad usage.
int ListarImpresoras(const QStringList& argumentos)
{
    QTextStream salida(stdout);
    QTextStream errores(stderr);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Muestra las impresoras instaladas y la impresora actual."));
    const QCommandLineOption ayuda = p.addHelpOption();
    // parse() reports failure here, where process() would end the program itself. Stray words are
    // rejected before help is looked at, so "--help x" returns 2.
    if (!p.parse(argumentos) || !p.positionalArguments().isEmpty()) {
        errores << "Uso: qorreport printers\n";
        return 2;
    }
    if (p.isSet(ayuda)) {
        salida << p.helpText();
        return 0;
    }
    try {
        // Both queries run before anything is written, so an Error from either leaves standard
        // output empty.
        const auto instaladas = Printers();
        const auto actual = Printer();
        if (instaladas.empty())
            salida << "No hay impresoras instaladas.\n";
        for (const InfoImpresora& i : instaladas) {
            salida << i.DeviceName;
            if (i.Predeterminada)
                salida << "  (predeterminada)";
            salida << '\n';
        }
        if (actual->EsPdf())
            salida << "Impresora actual: PDF en " << QDir::toNativeSeparators(actual->DestinoPdf()) << '\n';
        else
            salida << "Impresora actual: " << actual->DeviceName() << '\n';
        return 0;
    } catch (const Error& e) {
        errores << "error " << e.Number() << ": " << e.Description() << '\n';
        return 1;
    }
}

} // namespace qor
