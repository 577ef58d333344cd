#pragma once

#include <memory>

namespace qor {

// The object slots that a host may empty and that give a new empty object
// when read again.
template <class T> std::shared_ptr<T> Rellenar(std::shared_ptr<T>& slot)
{
    if (!slot)
        slot = std::make_shared<T>();
    return slot;
}

} // namespace qor
