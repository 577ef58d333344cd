#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace qor {

// What a print job asks of the queue besides its pages.
struct OpcionesTrabajo {
    QString titulo;
    int copias = 1;
    bool dobleCara = false;
    bool dobleCaraCorto = false; // turned on the short edge
    bool escalaDeGrises = false;
};

// Sends one PDF document to a CUPS queue as one job. `datos` hands the
// document over in pieces, calling its argument for each one. Every answer of
// the spooler is checked: a queue that is gone, stopped taking jobs or does
// not answer is the printer error 482 with the spooler's own message, and a
// job left half-sent is cancelled.
void EnviarPdfACola(const QString& cola, const OpcionesTrabajo& opciones,
                    const std::function<void(const std::function<bool(const char*, qint64)>&)>& datos);

} // namespace qor
