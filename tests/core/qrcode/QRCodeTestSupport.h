#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TemporaryFolder.h"

namespace tavrilune::testing {

// A PNG read back as 8-bit grey pixels.
struct GreyImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// Nothing when the bytes are not a readable PNG.
std::optional<GreyImage> decodePng(const std::vector<std::uint8_t>& png);

// What a reader finds in the image: the message bytes and the error-correction level.
struct ScannedQRCode {
    std::string bytes;
    std::string errorCorrectionLevel;
};

// Nothing when no QR code is found.
std::optional<ScannedQRCode> scanQRCode(const GreyImage& image);

// True when every `scale` x `scale` block of the image is of one colour.
bool isBlockUniform(const GreyImage& image, std::uint32_t scale);

} // namespace tavrilune::testing
