#include "app/platform/linux/X11SelectionData.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tavrilune::X11SelectionData {

void releaseFreedMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

std::optional<std::vector<std::uint32_t>> targetAtoms(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % sizeof(std::uint32_t) != 0) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> atoms(bytes.size() / sizeof(std::uint32_t));
    if (!bytes.empty()) {
        std::memcpy(atoms.data(), bytes.data(), bytes.size());
    }
    return atoms;
}

std::uint32_t propertyLongLength(std::size_t bytes) {
    // Rounded up without overflowing at the top of the range.
    const std::size_t units = bytes / 4 + (bytes % 4 != 0 ? 1 : 0);
    return static_cast<std::uint32_t>(std::min<std::size_t>(units, std::numeric_limits<std::uint32_t>::max()));
}

PasteboardBytes cappedValue(std::span<const std::uint8_t> value, std::size_t cap) {
    return PasteboardBytes(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(std::min(value.size(), cap)));
}

IncrementalTransfer::Progress IncrementalTransfer::append(std::span<const std::uint8_t> piece) {
    if (piece.empty()) {
        return Progress::complete;
    }
    const std::size_t taken = std::min(piece.size(), room());
    bytes_.insert(bytes_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(taken));
    return bytes_.size() >= cap_ ? Progress::full : Progress::needsMore;
}

} // namespace tavrilune::X11SelectionData
