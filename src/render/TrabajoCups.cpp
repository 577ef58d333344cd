/*
 * Submits a PDF to a CUPS queue as a single job over one connection: connect, look up the queue,
 * create the job, open the document, stream the pieces, finish. Each step uses what the earlier
 * ones obtained, and a refused step throws ErrImpresora. Once the job exists a failure also
 * cancels it, so no partial job stays in the queue. The handles live in one local object whose
 * destructor frees them on return and on throw alike.
 */
#include "render/TrabajoCups.h"

#include "runtime/Error.h"

#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <memory>

namespace qor {

namespace {

// Falls back to errno when libcups has no text, so it must run before another library call
// overwrites either one.
QString MensajeCups()
{
    const char* m = cupsLastErrorString();
    if (m && *m)
        return QString::fromUtf8(m);
    return QString::fromLocal8Bit(std::strerror(errno));
}

[[noreturn]] void Rechazo(const QString& cola, const QString& que)
{
    Lanzar(ErrImpresora, QStringLiteral("La impresora «%1» %2: %3").arg(cola, que, MensajeCups()));
}

struct Destino {
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    http_t* http = nullptr;
    cups_option_t* opciones = nullptr;
    int numOpciones = 0;
    // Also runs when Rechazo throws half-way through the setup, with the later members still null.
    ~Destino()
    {
        cupsFreeOptions(numOpciones, opciones);
        if (info)
            cupsFreeDestInfo(info);
        if (http)
            httpClose(http);
        if (dest)
            cupsFreeDests(1, dest);
    }
};

} // namespace

void EnviarPdfACola(const QString& cola, const OpcionesTrabajo& o,
                    const std::function<void(const std::function<bool(const char*, qint64)>&)>& datos)
{
    const QByteArray nombre = cola.toUtf8();
    const QByteArray titulo = (o.titulo.isEmpty() ? QStringLiteral("Documento") : o.titulo).toUtf8();
    Destino d;
    // The server libcups is set to (CUPS_SERVER, client.conf), as for the
    // printer list: a queue's own address may not be reachable from here.
    d.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!d.http)
        Rechazo(cola, QStringLiteral("no responde"));
    d.dest = cupsGetNamedDest(d.http, nombre.constData(), nullptr);
    if (!d.dest)
        Rechazo(cola, QStringLiteral("no está instalada"));
    d.info = cupsCopyDestInfo(d.http, d.dest);
    if (!d.info)
        Rechazo(cola, QStringLiteral("no responde"));

    // A count below 1 is sent as 1. cupsAddOption may move the array, so the count and the pointer
    // are both updated at each call.
    d.numOpciones = cupsAddOption(CUPS_COPIES, QByteArray::number(o.copias < 1 ? 1 : o.copias).constData(),
                                  d.numOpciones, &d.opciones);
    if (o.dobleCara)
        d.numOpciones = cupsAddOption(CUPS_SIDES,
                                      o.dobleCaraCorto ? CUPS_SIDES_TWO_SIDED_LANDSCAPE : CUPS_SIDES_TWO_SIDED_PORTRAIT,
                                      d.numOpciones, &d.opciones);
    if (o.escalaDeGrises)
        d.numOpciones
            = cupsAddOption(CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_MONOCHROME, d.numOpciones, &d.opciones);

    int trabajo = 0;
    // The IPP success codes end at this status, so a greater one is a refusal.
    if (cupsCreateDestJob(d.http, d.dest, d.info, &trabajo, titulo.constData(), d.numOpciones, d.opciones)
            > IPP_STATUS_OK_EVENTS_COMPLETE
        || trabajo <= 0)
        Rechazo(cola, QStringLiteral("no aceptó el trabajo"));

    bool enviando = true;
    const auto cancelar = [&](const QString& que) {
        // Taken first, because the finish and cancel calls below can replace the spooler's last
        // error.
        const QString mensaje = MensajeCups();
        if (enviando)
            cupsFinishDestDocument(d.http, d.dest, d.info);
        cupsCancelDestJob(d.http, d.dest, trabajo);
        Lanzar(ErrImpresora, QStringLiteral("La impresora «%1» %2: %3").arg(cola, que, mensaje));
    };
    if (cupsStartDestDocument(d.http, d.dest, d.info, trabajo, titulo.constData(), CUPS_FORMAT_PDF, 0, nullptr, 1)
        != HTTP_STATUS_CONTINUE) {
        // No document was opened, so cancelar must cancel the job without finishing one.
        enviando = false;
        cancelar(QStringLiteral("no aceptó el documento"));
    }
    bool cortado = false;
    try {
        datos([&](const char* p, qint64 n) {
            if (cupsWriteRequestData(d.http, p, static_cast<size_t>(n)) != HTTP_STATUS_CONTINUE)
                cortado = true;
            // False asks the producer to stop; cortado keeps the failure for the check after the
            // call.
            return !cortado;
        });
    } catch (...) {
        cupsFinishDestDocument(d.http, d.dest, d.info);
        cupsCancelDestJob(d.http, d.dest, trabajo);
        throw;
    }
    if (cortado)
        cancelar(QStringLiteral("dejó de recibir el trabajo"));
    // Cleared before the call, so that a failed finish is not followed by a second one in
    // cancelar.
    enviando = false;
    if (cupsFinishDestDocument(d.http, d.dest, d.info) > IPP_STATUS_OK_EVENTS_COMPLETE)
        cancelar(QStringLiteral("no aceptó el trabajo"));
}

} // namespace qor
