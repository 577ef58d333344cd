/*
 * Packs texts one after another into chunks and hands back a reference that Ver later turns into a
 * view. Guardar picks the place, writes the length ahead of the characters and copies them;
 * NuevoTrozo adds the chunk and counts its bytes. Equal texts are not looked for here, so each
 * non-empty call takes new room.
 */
#include "runtime/recordset/ArenaTextos.h"

#include "runtime/Error.h"

#include <algorithm>
#include <cstring>

namespace qor::recordset {

uint32_t ArenaTextos::Guardar(QStringView s)
{
    const qsizetype n = s.size();
    if (n == 0)
        return kVacio;
    if (n > 0x7FFFFFFF)
        Lanzar(ErrDesbordamiento);
    const qsizetype prefijo = n < 0x8000 ? 1 : 2;
    const qsizetype total = n + prefijo;
    char16_t* p;
    uint32_t ref;
    // A large text leaves actual_ and usado_ alone, so later small ones go on filling the shared
    // chunk.
    if (total > kGrande) {
        const uint32_t t = NuevoTrozo(static_cast<size_t>(total));
        p = trozos_[t].get();
        ref = t << kBitsTrozo;
    } else {
        if (trozos_.empty() || usado_ + total > tamActual_) {
            // Chunks double from a small first one, so small tables stay small.
            const uint32_t tam = std::min<uint32_t>(
                kTamTrozo, std::max<uint32_t>(tamActual_ ? tamActual_ * 2 : 1024, static_cast<uint32_t>(total)));
            actual_ = NuevoTrozo(tam);
            tamActual_ = tam;
            usado_ = 0;
        }
        p = trozos_[actual_].get() + usado_;
        ref = (actual_ << kBitsTrozo) | usado_;
        usado_ += static_cast<uint32_t>(total);
    }
    if (prefijo == 1) {
        p[0] = static_cast<char16_t>(n);
    } else {
        // 70000 units (0x11170) give 0x8001 then 0x1170; the top bit tells Ver to read two units.
        p[0] = static_cast<char16_t>(0x8000 | (n >> 16));
        p[1] = static_cast<char16_t>(n & 0xFFFF);
    }
    std::memcpy(p + prefijo, s.utf16(), static_cast<size_t>(n) * sizeof(char16_t));
    return ref;
}

uint32_t ArenaTextos::NuevoTrozo(size_t unidades)
{
    if (trozos_.size() >= kMaxTrozos)
        Lanzar(ErrDesbordamiento);
    trozos_.push_back(std::make_unique_for_overwrite<char16_t[]>(unidades));
    bytes_ += unidades * sizeof(char16_t);
    return static_cast<uint32_t>(trozos_.size() - 1);
}

} // namespace qor::recordset
