#pragma once

#include <cstdint>

#include "core/support/Uuid.h"

namespace tavrilune::testing {

// An identifier whose last byte is `n`, so a test can read the number back from it.
inline Uuid uuid(int n) {
    Uuid id;
    id.bytes[15] = static_cast<std::uint8_t>(n);
    return id;
}

} // namespace tavrilune::testing
