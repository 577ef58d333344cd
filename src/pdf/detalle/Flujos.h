#pragma once

#include <QIODevice>
#include <cstdint>
#include <memory>
#include <string>

namespace qor::pdf::detalle {

// Deflate (zlib format, as FlateDecode reads it) with one libdeflate
// compressor for the whole document: page streams are compressed whole, and
// libdeflate does that about twice as fast as zlib at the same level.
class Compresor {
public:
    explicit Compresor(int nivel);
    ~Compresor();
    Compresor(const Compresor&) = delete;
    Compresor& operator=(const Compresor&) = delete;

    // The zlib stream of the bytes at the start of salida; returns its
    // length. salida keeps its room from stream to stream, past that length:
    // making it again would zero it every time.
    size_t Comprimir(const char* datos, size_t tamano, std::string& salida);

private:
    struct Estado;
    std::unique_ptr<Estado> z_;
};

// The file as it is written: bytes gathered in blocks before they reach the
// device, and the offset of the next byte for the cross-reference table.
class Salida {
public:
    explicit Salida(QIODevice& dispositivo);

    uint64_t Posicion() const { return escritos_ + bloque_.size(); }
    void Escribir(const char* datos, size_t tamano);
    void Escribir(const std::string& s) { Escribir(s.data(), s.size()); }
    // Hands every byte to the device, and a file's own buffer to the system.
    void Vaciar(bool hastaElSistema = false);

private:
    void Entregar(const char* datos, size_t tamano);

    QIODevice& dispositivo_;
    std::string bloque_;
    uint64_t escritos_ = 0;
};

} // namespace qor::pdf::detalle
