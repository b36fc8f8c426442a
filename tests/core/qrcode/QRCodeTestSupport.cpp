#include "tests/core/qrcode/QRCodeTestSupport.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <png.h>

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

namespace tavrilune::testing {

std::optional<GreyImage> decodePng(const std::vector<std::uint8_t>& png) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_GRAY;
    GreyImage result{.width = image.width, .height = image.height, .pixels = {}};
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

std::optional<ScannedQRCode> scanQRCode(const GreyImage& image) {
    const ZXing::ImageView view(image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                                ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        return std::nullopt;
    }
    const ZXing::ByteArray& bytes = result.bytes();
    return ScannedQRCode{.bytes = std::string(bytes.begin(), bytes.end()), .errorCorrectionLevel = result.ecLevel()};
}

bool isBlockUniform(const GreyImage& image, std::uint32_t scale) {
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t corner = image.pixels[std::size_t{y - y % scale} * image.width + (x - x % scale)];
            if (image.pixels[std::size_t{y} * image.width + x] != corner) {
                return false;
            }
        }
    }
    return true;
}

} // namespace tavrilune::testing
