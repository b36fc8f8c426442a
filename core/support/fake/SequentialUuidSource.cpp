#include "core/support/fake/SequentialUuidSource.h"

#include <cstddef>

namespace tavrilune {

Uuid SequentialUuidSource::next() {
    Uuid uuid;
    const std::uint64_t value = nextValue_++;
    for (std::size_t i = 0; i < 8; ++i) {
        uuid.bytes[15 - i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return uuid;
}

} // namespace tavrilune
