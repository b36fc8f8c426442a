#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavrilune {
class ParallelPieces;
}

namespace tavrilune::PNGEncoder {

// One PNG image of 8-bit RGBA pixels (straight alpha, rows top to bottom, no padding),
// written as given with no colour-space chunk.
// Nothing when the sizes disagree or the encoder fails.
std::optional<std::vector<std::uint8_t>> encodeRGBA(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                    std::uint32_t height);

struct BandOptions {
    // zlib's level; low levels lose little on photographs and cost a fraction of the default.
    int level = 2;
    // About how many filtered bytes one band holds; the bands, not the threads, decide the
    // bytes, so the file is the same however many threads compress it.
    std::size_t bandBytes = 1 << 20;
    // Where the bands are filtered and compressed; none: on the calling thread.
    const ParallelPieces* pieces = nullptr;
};

// The same PNG for large images: bands of rows are filtered (the best of the five
// filters per row) and compressed apart, possibly on several threads, then joined into
// one zlib stream.
std::optional<std::vector<std::uint8_t>> encodeRGBAInBands(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                           std::uint32_t height, const BandOptions& options);

// The same for 8-bit grey pixels, one byte each.
std::optional<std::vector<std::uint8_t>> encodeGray(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                    std::uint32_t height);

} // namespace tavrilune::PNGEncoder
