#include "core/qrcode/QRCodeImageGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <qrencode.h>

#include "core/qrcode/QRCodeError.h"
#include "core/support/PNGEncoder.h"
#include "core/support/Text.h"

namespace tavrilune::QRCodeImageGenerator {

namespace {

// Far beyond the largest symbol at any sensible scale (177 + 8 modules at 12 pixels is
// 2220), yet small enough that a mistaken scale cannot ask for gigabytes.
constexpr double maximumSidePixels = 8192;

struct QRcodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};
using QRcodePointer = std::unique_ptr<QRcode, QRcodeDeleter>;

// 8-bit mode keeps the message byte for byte; the automatic mode choice could pick
// Kanji mode, which reinterprets the bytes as Shift-JIS.
QRcodePointer encode(const std::string& message) {
    if (message.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return nullptr;
    }
    return QRcodePointer(QRcode_encodeData(static_cast<int>(message.size()),
                                           reinterpret_cast<const unsigned char*>(message.data()), 0, QR_ECLEVEL_M));
}

std::optional<std::uint32_t> sideInPixels(int modules, double scale) {
    if (!std::isfinite(scale) || scale <= 0) {
        return std::nullopt;
    }
    const double side = std::ceil(modules * scale);
    if (side < 1 || side > maximumSidePixels) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(side);
}

// Module index (quiet zone included) under each pixel column or row.
std::vector<int> moduleIndices(std::uint32_t side, int modules, double scale) {
    std::vector<int> indices(side);
    for (std::uint32_t pixel = 0; pixel < side; ++pixel) {
        indices[pixel] = std::min(static_cast<int>(pixel / scale), modules - 1);
    }
    return indices;
}

std::vector<std::uint8_t> greyPixels(const QRcode& code, std::uint32_t side, int modules, double scale) {
    constexpr std::uint8_t dark = 0;
    constexpr std::uint8_t light = 255;
    const std::vector<int> indices = moduleIndices(side, modules, scale);
    const auto isDark = [&code](int column, int row) {
        const int x = column - quietZoneModules;
        const int y = row - quietZoneModules;
        if (x < 0 || y < 0 || x >= code.width || y >= code.width) {
            return false;
        }
        // Bit 0 of each module byte is its colour; the others describe its role.
        return (code.data[static_cast<std::size_t>(y) * code.width + x] & 1) != 0;
    };
    std::vector<std::uint8_t> pixels(std::size_t{side} * side);
    for (std::uint32_t y = 0; y < side; ++y) {
        std::uint8_t* row = pixels.data() + std::size_t{y} * side;
        for (std::uint32_t x = 0; x < side; ++x) {
            row[x] = isDark(indices[x], indices[y]) ? dark : light;
        }
    }
    return pixels;
}

} // namespace

std::vector<std::uint8_t> pngData(std::string_view content, double scale) {
    const std::string message = Text::trimmed(content);
    if (message.empty()) {
        throw QRCodeError::emptyContent();
    }
    const QRcodePointer code = encode(message);
    if (!code || code->width <= 0) {
        throw QRCodeError::generationFailed();
    }
    const int modules = code->width + 2 * quietZoneModules;
    const std::optional<std::uint32_t> side = sideInPixels(modules, scale);
    if (!side) {
        throw QRCodeError::generationFailed();
    }
    std::optional<std::vector<std::uint8_t>> png =
        PNGEncoder::encodeGray(greyPixels(*code, *side, modules, scale), *side, *side);
    if (!png) {
        throw QRCodeError::pngEncodingFailed();
    }
    return std::move(*png);
}

} // namespace tavrilune::QRCodeImageGenerator
