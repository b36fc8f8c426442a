#include "core/support/PNGEncoder.h"

#include <cstring>
#include <limits>

#include <png.h>

namespace tavrilune::PNGEncoder {

namespace {

std::optional<std::vector<std::uint8_t>> encode(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                std::uint32_t height, png_uint_32 format,
                                                std::uint32_t bytesPerPixel) {
    if (width == 0 || height == 0 || width > std::numeric_limits<std::int32_t>::max() / bytesPerPixel ||
        pixels.size() != std::uint64_t{width} * height * bytesPerPixel) {
        return std::nullopt;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    const auto rowStride = static_cast<png_int_32>(width * bytesPerPixel);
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

} // namespace

std::optional<std::vector<std::uint8_t>> encodeRGBA(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                    std::uint32_t height) {
    return encode(pixels, width, height, PNG_FORMAT_RGBA, 4);
}

std::optional<std::vector<std::uint8_t>> encodeGray(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                    std::uint32_t height) {
    return encode(pixels, width, height, PNG_FORMAT_GRAY, 1);
}

} // namespace tavrilune::PNGEncoder
