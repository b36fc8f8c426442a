#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/clipboard/Pasteboard.h"

// What the bytes of a selection conversion mean, apart from the connection that carries
// them: the reader's steps that another program's data decides, kept free of xcb so that
// hostile replies can be replayed without an X server.
namespace tavrilune::X11SelectionData {

// Hands the heap's freed pages back to the system, as after a large conversion whose
// data has gone.
void releaseFreedMemory();

// A TARGETS reply as its atoms, 32-bit items in the client's byte order; nothing when
// its length is not a whole number of items.
std::optional<std::vector<std::uint32_t>> targetAtoms(std::span<const std::uint8_t> bytes);

// The long length (32-bit units) of a GetProperty request that reads `bytes` bytes at
// most, rounded up to whole units and capped at the largest the request can carry.
std::uint32_t propertyLongLength(std::size_t bytes);

// A property's value as read, cut to `cap` bytes: the server may send a little more
// than asked, since it counts in whole units.
PasteboardBytes cappedValue(std::span<const std::uint8_t> value, std::size_t cap);

// The pieces of an incremental (INCR) transfer as they arrive, kept within `cap` bytes.
class IncrementalTransfer {
public:
    enum class Progress {
        // Delete the property and wait for the next piece.
        needsMore,
        // The owner sent its empty last piece: the transfer is whole.
        complete,
        // The cap is reached: the rest would be thrown away, so the owner is left waiting.
        full,
    };

    // `expected` is the owner's announced size (a lower bound, often exact): the buffer
    // takes it, up to the cap, at once rather than by doubling, so a large transfer
    // leaves no trail of outgrown buffers on the heap.
    explicit IncrementalTransfer(std::size_t cap, std::size_t expected = 0) : cap_(cap) {
        bytes_.reserve(std::min(cap, expected));
    }

    // How many more bytes the transfer takes: the most the next read asks for.
    std::size_t room() const { return cap_ - bytes_.size(); }
    Progress append(std::span<const std::uint8_t> piece);
    const PasteboardBytes& bytes() const { return bytes_; }
    PasteboardBytes takeBytes() { return std::move(bytes_); }

private:
    std::size_t cap_;
    PasteboardBytes bytes_;
};

} // namespace tavrilune::X11SelectionData
