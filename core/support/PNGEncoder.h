#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavrilune::PNGEncoder {

// One PNG image of 8-bit RGBA pixels (straight alpha, rows top to bottom, no padding),
// written as given with no colour-space chunk.
// Nothing when the sizes disagree or the encoder fails.
std::optional<std::vector<std::uint8_t>> encodeRGBA(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                    std::uint32_t height);

// The same for 8-bit grey pixels, one byte each.
std::optional<std::vector<std::uint8_t>> encodeGray(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                    std::uint32_t height);

} // namespace tavrilune::PNGEncoder
