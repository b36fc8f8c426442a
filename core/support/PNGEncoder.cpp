#include "core/clipboard/PNGEncoder.h"

#include <cstring>
#include <limits>

#include <png.h>

namespace tavrilune::PNGEncoder {

std::optional<std::vector<std::uint8_t>> encodeRGBA(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                    std::uint32_t height) {
    if (width == 0 || height == 0 || width > std::numeric_limits<std::int32_t>::max() / 4 ||
        pixels.size() != std::uint64_t{width} * height * 4) {
        return std::nullopt;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    const auto rowStride = static_cast<png_int_32>(width * 4);
    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), rowStride, nullptr) || size == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    std::vector<std::uint8_t> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.data(), rowStride, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    encoded.resize(size);
    return encoded;
}

} // namespace tavrilune::PNGEncoder
