#include "core/support/PNGEncoder.h"

#include <csetjmp>
#include <limits>
#include <new>
#include <utility>

#include <png.h>

namespace tavrilune::PNGEncoder {

namespace {

struct Output {
    std::vector<std::uint8_t> bytes;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    bool outOfMemory = false;
    try {
        output->bytes.insert(output->bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    // Leaves through libpng's error jump, never with an exception through C frames.
    if (outOfMemory) {
        png_error(png, "out of memory");
    }
}

// Writes the image into `output` in one pass. No object with a destructor lives between
// the setjmp and libpng's jump back to it.
bool write(Output& output, const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, int colorType,
           std::size_t rowBytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &output, appendBytes, nullptr);
    // No colour chunk: the values are written as they are, untagged.
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Of the adaptive filters, "sub" and "up" serve screen images as well as all five do
    // at a fraction of the time a 4K screenshot takes to try them all.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) {
        // libpng only reads the row.
        png_write_row(png, const_cast<png_bytep>(pixels + y * rowBytes));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::optional<std::vector<std::uint8_t>> encode(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                std::uint32_t height, int colorType, std::uint32_t bytesPerPixel) {
    if (width == 0 || height == 0 || width > std::numeric_limits<std::int32_t>::max() / bytesPerPixel ||
        height > std::numeric_limits<std::int32_t>::max() ||
        pixels.size() != std::uint64_t{width} * height * bytesPerPixel) {
        return std::nullopt;
    }
    Output output;
    if (!write(output, pixels.data(), width, height, colorType, std::size_t{width} * bytesPerPixel)) {
        return std::nullopt;
    }
    return std::move(output.bytes);
}

} // namespace

std::optional<std::vector<std::uint8_t>> encodeRGBA(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                    std::uint32_t height) {
    return encode(pixels, width, height, PNG_COLOR_TYPE_RGB_ALPHA, 4);
}

std::optional<std::vector<std::uint8_t>> encodeGray(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                    std::uint32_t height) {
    return encode(pixels, width, height, PNG_COLOR_TYPE_GRAY, 1);
}

} // namespace tavrilune::PNGEncoder
