#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QTextStream>

namespace qor {

// Where the commands write their errors: standard error.
QTextStream& Errores();

// The options of the session a command runs a report in: its date
// (`--date AAAA-MM-DD`) and the company's row (`--company N`).
struct OpcionesSesion {
    QCommandLineOption fecha;
    QCommandLineOption empresa;
    OpcionesSesion();
};

// Puts the session's date and company into the host settings. A value that
// does not read is written to Errores() and gives false (bad usage).
bool AplicarSesion(const QCommandLineParser& p, const OpcionesSesion& o);

} // namespace qor
