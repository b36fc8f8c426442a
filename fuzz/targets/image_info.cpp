// Image headers (PNG, JPEG, GIF, BMP, TIFF): any bytes give no size or a size of whole,
// non-negative sides, the same from a file as from its first mebibyte in memory; and a
// PNG our own encoder writes is read at the size it was written.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/ImageInfoReader.h"
#include "core/support/PNGEncoder.h"
#include "fuzz/support/FuzzFiles.h"
#include "fuzz/support/FuzzInput.h"

using namespace tavrilune;
using tavrilune::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<ImagePixelSize> pixels = HeaderImageInfoReader::pixelSize(bytes);
    if (pixels) {
        require(pixels->width >= 0 && pixels->height >= 0, "image sides are never negative");
    }
    const std::filesystem::path file = fuzz::scratchFolder() / "image";
    fuzz::writeFile(file, bytes);
    const HeaderImageInfoReader reader;
    require(reader.pixelSize(file) == HeaderImageInfoReader::pixelSize(bytes.substr(0, std::size_t{1} << 20)),
            "a file's size is read from its first mebibyte as from memory");

    // The first two bytes choose the sides of a picture the encoder writes.
    const std::uint32_t width = 1 + (size > 0 ? data[0] % 64 : 0);
    const std::uint32_t height = 1 + (size > 1 ? data[1] % 64 : 0);
    const std::vector<std::uint8_t> gray(std::size_t{width} * height, 0x80);
    const auto png = PNGEncoder::encodeGray(gray, width, height);
    require(png.has_value(), "the encoder writes a small picture");
    require(HeaderImageInfoReader::pixelSize(std::string_view(reinterpret_cast<const char*>(png->data()),
                                                              png->size())) == ImagePixelSize{width, height},
            "an encoded PNG is read at the size it was written");
    return 0;
}
