#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tavrilune {

struct ImagePixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const ImagePixelSize&, const ImagePixelSize&) = default;
};

// Reads an image's pixel size from its header (PNG, JPEG, GIF, BMP, TIFF) without
// decoding it. Truncated, damaged or unknown data gives no value; it never crashes.
class ImageInfoReader {
public:
    virtual ~ImageInfoReader() = default;
    virtual std::optional<ImagePixelSize> pixelSize(const std::filesystem::path& file) const = 0;
};

class HeaderImageInfoReader final : public ImageInfoReader {
public:
    std::optional<ImagePixelSize> pixelSize(const std::filesystem::path& file) const override;
    // The same for bytes in memory (the start of a file is enough).
    static std::optional<ImagePixelSize> pixelSize(std::string_view bytes);
    // Whether the bytes stop before the image their header starts is complete: a PNG
    // whose chunks run past the end or never reach IEND, a JPEG without the end-of-image
    // marker after its scan, a GIF without its trailer. Such a picture's size reads while
    // the picture does not. Other formats are taken as whole.
    static bool isCutShort(std::string_view bytes);
    // The CRC-32 a PNG chunk carries over its type and data.
    static std::uint32_t pngChunkChecksum(std::string_view typeAndData);
};

} // namespace tavrilune
