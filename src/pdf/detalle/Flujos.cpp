/*
 * Compresses PDF streams whole and passes the file's bytes to the device in blocks. Escribir
 * gathers small writes in bloque_, Vaciar hands the block to Entregar, and Entregar counts in
 * escritos_ what the device took. Offsets are the sum of both, so they hold only while all output
 * goes through Escribir. Vaciar has to come last, since destruction does not empty the block.
 */
#include "pdf/detalle/Flujos.h"

#include "runtime/Error.h"

#include <QFileDevice>
#include <algorithm>
#include <libdeflate.h>

namespace qor::pdf::detalle {

namespace {

constexpr size_t kBloque = 256 * 1024;

} // namespace

struct Compresor::Estado {
    libdeflate_compressor* c = nullptr;
};

Compresor::Compresor(int nivel)
    : z_(std::make_unique<Estado>())
{
    z_->c = libdeflate_alloc_compressor(nivel);
    if (!z_->c)
        throw Error(ErrMemoria);
}

Compresor::~Compresor()
{
    libdeflate_free_compressor(z_->c);
}

size_t Compresor::Comprimir(const char* datos, size_t tamano, std::string& salida)
{
    // Up to the bound the output always fits: a 0 there is a failure.
    const size_t cota = libdeflate_zlib_compress_bound(z_->c, tamano);
    if (salida.size() < cota)
        salida.resize(cota);
    const size_t hecho = libdeflate_zlib_compress(z_->c, datos, tamano, salida.data(), cota);
    if (hecho == 0)
        throw Error(ErrInterno, QStringLiteral("No se pudo comprimir un flujo del PDF"));
    return hecho;
}

Salida::Salida(QIODevice& dispositivo)
    : dispositivo_(dispositivo)
{
    bloque_.reserve(kBloque);
}

void Salida::Escribir(const char* datos, size_t tamano)
{
    // A block may fill exactly: 200000 bytes held plus 62144 make 262144 and stay in memory, while
    // one byte more empties the block first.
    if (bloque_.size() + tamano <= kBloque) {
        bloque_.append(datos, tamano);
        return;
    }
    // The older bytes go out first, which keeps the order when a large write skips the block.
    Vaciar();
    if (tamano >= kBloque)
        Entregar(datos, tamano);
    else
        bloque_.append(datos, tamano);
}

void Salida::Vaciar(bool hastaElSistema)
{
    if (!bloque_.empty()) {
        Entregar(bloque_.data(), bloque_.size());
        bloque_.clear();
    }
    if (hastaElSistema) {
        // QFile keeps a buffer of its own: a full disk shows only when it is flushed.
        if (auto* archivo = qobject_cast<QFileDevice*>(&dispositivo_); archivo && !archivo->flush())
            Lanzar(ErrES, QStringLiteral("No se pudo escribir el PDF: %1").arg(archivo->errorString()));
    }
}

void Salida::Entregar(const char* datos, size_t tamano)
{
    while (tamano > 0) {
        const qint64 n = dispositivo_.write(datos, qint64(tamano));
        // A device may take only part of the bytes, so the loop goes on from there; zero counts as
        // failure, or it would never end.
        if (n <= 0) {
            const QString causa = dispositivo_.errorString();
            Lanzar(ErrES,
                   causa.isEmpty() || causa == QStringLiteral("Unknown error")
                       ? QStringLiteral("No se pudo escribir el PDF")
                       : QStringLiteral("No se pudo escribir el PDF: %1").arg(causa));
        }
        datos += n;
        tamano -= size_t(n);
        escritos_ += uint64_t(n);
    }
}

} // namespace qor::pdf::detalle
