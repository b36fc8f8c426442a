#include "core/qrcode/QRCodeImageGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/qrcode/QRCodeError.h"
#include "core/support/PNGEncoder.h"
#include "core/support/ProgramModule.h"
#include "core/support/Text.h"

namespace tavrilune::QRCodeImageGenerator {

namespace {

// Far beyond the largest symbol at any sensible scale (177 + 8 modules at 12 pixels is
// 2220), yet small enough that a mistaken scale cannot ask for gigabytes.
constexpr double maximumSidePixels = 8192;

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

std::vector<std::uint8_t> greyPixels(const qrcode_module::Symbol& code, std::uint32_t side, int modules, double scale) {
    constexpr std::uint8_t dark = 0;
    constexpr std::uint8_t light = 255;
    const std::vector<int> indices = moduleIndices(side, modules, scale);
    const auto isDark = [&code](int column, int row) {
        const int x = column - quietZoneModules;
        const int y = row - quietZoneModules;
        if (x < 0 || y < 0 || x >= code.width || y >= code.width) {
            return false;
        }
        return static_cast<bool>(code.dark[static_cast<std::size_t>(y) * code.width + x]);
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

const qrcode_module::Module& loadQRCodeModule(const std::filesystem::path& path) {
    std::string error;
    const auto* module = loadProgramModuleTable<qrcode_module::Module>(path, qrcode_module::entryPoint,
                                                                       qrcode_module::interfaceVersion, error);
    if (!module) {
        throw QRCodeError::moduleMissing(error);
    }
    return *module;
}

const qrcode_module::Module& qrCodeModule() {
    static ProgramModuleOnce<qrcode_module::Module> loaded;
    return loaded.get([]() -> const qrcode_module::Module& {
        return loadQRCodeModule(programModulePath(qrcode_module::fileName, TAVRILUNE_MODULE_FOLDER));
    });
}

std::vector<std::uint8_t> pngData(std::string_view content, double scale) {
    const std::string message = Text::trimmed(content);
    if (message.empty()) {
        throw QRCodeError::emptyContent();
    }
    const std::optional<qrcode_module::Symbol> code = qrCodeModule().encode(message);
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
