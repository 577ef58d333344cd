#include "pdf/detalle/Flujos.h"

#include "runtime/Error.h"

#include <QFileDevice>
#include <algorithm>
#include <zlib.h>

namespace qor::pdf::detalle {

namespace {

constexpr size_t kBloque = 256 * 1024;

} // namespace

struct Compresor::Estado {
    z_stream z {};
};

Compresor::Compresor(int nivel)
    : z_(std::make_unique<Estado>())
{
    // A page's stream is a few kilobytes: a hash table of 4096 entries finds
    // its repeats as well as the default 32768, and clearing it for every
    // page costs an eighth.
    if (deflateInit2(&z_->z, nivel, Z_DEFLATED, 15, 5, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Error(ErrMemoria);
}

Compresor::~Compresor()
{
    deflateEnd(&z_->z);
}

size_t Compresor::Comprimir(const char* datos, size_t tamano, std::string& salida)
{
    constexpr size_t kMaxZlib = size_t(1) << 30; // zlib counts in uInt
    z_stream& z = z_->z;
    deflateReset(&z);
    const size_t cota = deflateBound(&z, uLong(std::min(tamano, kMaxZlib))) + 64;
    if (salida.size() < cota)
        salida.resize(cota);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(datos));
    z.avail_in = 0;
    size_t porDar = tamano;
    size_t hecho = 0;
    int r;
    do {
        if (z.avail_in == 0 && porDar > 0) {
            z.avail_in = uInt(std::min(porDar, kMaxZlib));
            porDar -= z.avail_in;
        }
        if (salida.size() == hecho)
            salida.resize(salida.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(salida.data() + hecho);
        z.avail_out = uInt(std::min(salida.size() - hecho, kMaxZlib));
        const uInt libre = z.avail_out;
        r = deflate(&z, porDar == 0 ? Z_FINISH : Z_NO_FLUSH);
        hecho += libre - z.avail_out;
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
            throw Error(ErrInterno, QStringLiteral("No se pudo comprimir un flujo del PDF"));
    } while (r != Z_STREAM_END);
    return hecho;
}

Salida::Salida(QIODevice& dispositivo)
    : dispositivo_(dispositivo)
{
    bloque_.reserve(kBloque);
}

void Salida::Escribir(const char* datos, size_t tamano)
{
    if (bloque_.size() + tamano <= kBloque) {
        bloque_.append(datos, tamano);
        return;
    }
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
