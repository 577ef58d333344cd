#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qor::recordset {

// All texts of a table live in fixed chunks of UTF-16 units, each prefixed by
// its length, and are named by a 32-bit reference (chunk << 18 | offset).
// Chunks never move, so views into them stay valid for the table's life.
class ArenaTextos {
public:
    static constexpr int kBitsTrozo = 18;
    static constexpr uint32_t kTamTrozo = 1u << kBitsTrozo;
    static constexpr uint32_t kMaxTrozos = 1u << (32 - kBitsTrozo);
    // A text this long gets a chunk of its own rather than wasting the tail of one.
    static constexpr qsizetype kGrande = kTamTrozo / 8;
    // Empty texts take no room. No stored text can start at this reference:
    // it is the last unit of the last chunk, too small for a length and a character.
    static constexpr uint32_t kVacio = 0xFFFFFFFFu;

    uint32_t Guardar(QStringView s);

    QStringView Ver(uint32_t ref) const
    {
        if (ref == kVacio)
            return QStringView(u"", 0);
        const char16_t* p = trozos_[ref >> kBitsTrozo].get() + (ref & (kTamTrozo - 1));
        if (p[0] & 0x8000) {
            const qsizetype n = (qsizetype(p[0] & 0x7FFF) << 16) | p[1];
            return QStringView(p + 2, n);
        }
        return QStringView(p + 1, p[0]);
    }

    size_t Bytes() const { return bytes_; }

private:
    uint32_t NuevoTrozo(size_t unidades);

    std::vector<std::unique_ptr<char16_t[]>> trozos_;
    uint32_t actual_ = 0;
    uint32_t tamActual_ = 0;
    uint32_t usado_ = 0;
    size_t bytes_ = 0;
};

} // namespace qor::recordset
