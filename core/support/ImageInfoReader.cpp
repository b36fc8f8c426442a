#include "core/support/ImageInfoReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>

#include "core/support/FileDescriptor.h"

namespace tavrilune {

namespace {

// JPEG frame headers may follow large APPn segments (EXIF thumbnails, ICC profiles);
// anything further in is not looked for.
constexpr size_t kMaximumHeaderBytes = size_t{1} << 20;

// Bounds-checked big- and little-endian reads over the header bytes.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    size_t size() const { return bytes_.size(); }
    bool has(size_t offset, size_t length) const { return offset <= bytes_.size() && length <= bytes_.size() - offset; }
    bool startsWith(std::string_view prefix) const { return bytes_.substr(0, prefix.size()) == prefix; }
    std::uint8_t u8(size_t offset) const { return static_cast<std::uint8_t>(bytes_[offset]); }

    // Callers check has(offset, n) first.
    std::uint32_t unsignedValue(size_t offset, size_t length, bool bigEndian) const {
        std::uint32_t value = 0;
        for (size_t i = 0; i < length; ++i) {
            const std::uint32_t byte = u8(bigEndian ? offset + i : offset + length - 1 - i);
            value = (value << 8) | byte;
        }
        return value;
    }
    std::uint32_t be16(size_t offset) const { return unsignedValue(offset, 2, true); }
    std::uint32_t be32(size_t offset) const { return unsignedValue(offset, 4, true); }
    std::uint32_t le16(size_t offset) const { return unsignedValue(offset, 2, false); }
    std::uint32_t le32(size_t offset) const { return unsignedValue(offset, 4, false); }

    std::string_view slice(size_t offset, size_t length) const { return bytes_.substr(offset, length); }

private:
    std::string_view bytes_;
};

std::optional<ImagePixelSize> sizeOf(std::int64_t width, std::int64_t height) { return ImagePixelSize{width, height}; }

// The first chunk must be a whole IHDR with a matching checksum.
std::optional<ImagePixelSize> pngSize(const ByteReader& data) {
    constexpr size_t chunkStart = 8;
    constexpr size_t ihdrLength = 13;
    if (!data.has(chunkStart, 4 + 4 + ihdrLength + 4)) {
        return std::nullopt;
    }
    if (data.be32(chunkStart) != ihdrLength || data.slice(chunkStart + 4, 4) != "IHDR") {
        return std::nullopt;
    }
    const size_t crcOffset = chunkStart + 8 + ihdrLength;
    if (HeaderImageInfoReader::pngChunkChecksum(data.slice(chunkStart + 4, 4 + ihdrLength)) != data.be32(crcOffset)) {
        return std::nullopt;
    }
    const std::uint32_t width = data.be32(chunkStart + 8);
    const std::uint32_t height = data.be32(chunkStart + 12);
    constexpr std::uint32_t largest = std::numeric_limits<std::int32_t>::max();
    if (width > largest || height > largest) {
        return std::nullopt;
    }
    return sizeOf(width, height);
}

std::optional<ImagePixelSize> gifSize(const ByteReader& data) {
    // Signature and the whole 7-byte logical screen descriptor.
    if (!data.has(0, 13)) {
        return std::nullopt;
    }
    return sizeOf(data.le16(6), data.le16(8));
}

bool isJpegFrameMarker(std::uint8_t marker) {
    // C4 (huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isJpegStandaloneMarker(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

std::optional<ImagePixelSize> jpegSize(const ByteReader& data) {
    size_t position = 2; // after SOI
    for (;;) {
        if (!data.has(position, 1) || data.u8(position) != 0xFF) {
            return std::nullopt;
        }
        while (data.has(position, 1) && data.u8(position) == 0xFF) {
            ++position; // fill bytes
        }
        if (!data.has(position, 1)) {
            return std::nullopt;
        }
        const std::uint8_t marker = data.u8(position++);
        if (isJpegStandaloneMarker(marker)) {
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) {
            return std::nullopt; // a second SOI, the end, or image data before any frame
        }
        if (!data.has(position, 2)) {
            return std::nullopt;
        }
        const size_t length = data.be16(position);
        if (length < 2 || !data.has(position, length)) {
            return std::nullopt;
        }
        if (isJpegFrameMarker(marker)) {
            // length, precision, height, width, component count, 3 bytes per component
            if (length < 8) {
                return std::nullopt;
            }
            const size_t components = data.u8(position + 7);
            if (components == 0 || 8 + 3 * components > length) {
                return std::nullopt;
            }
            return sizeOf(data.be16(position + 5), data.be16(position + 3));
        }
        position += length;
    }
}

std::optional<ImagePixelSize> bmpSize(const ByteReader& data) {
    constexpr size_t infoStart = 14;
    if (!data.has(infoStart, 4)) {
        return std::nullopt;
    }
    const std::uint32_t headerSize = data.le32(infoStart);
    if (headerSize == 12) {
        if (!data.has(infoStart, headerSize)) {
            return std::nullopt;
        }
        return sizeOf(data.le16(infoStart + 4), data.le16(infoStart + 6));
    }
    const bool knownInfoHeader = headerSize == 16 || headerSize == 40 || headerSize == 52 || headerSize == 56 ||
                                 headerSize == 64 || headerSize == 108 || headerSize == 124;
    if (!knownInfoHeader || !data.has(infoStart, headerSize)) {
        return std::nullopt;
    }
    const auto width = static_cast<std::int32_t>(data.le32(infoStart + 4));
    const auto height = static_cast<std::int32_t>(data.le32(infoStart + 8));
    // A negative height means rows run top-down; the most negative value has no magnitude.
    if (width < 0 || height == std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    return sizeOf(width, height < 0 ? -static_cast<std::int64_t>(height) : height);
}

std::optional<ImagePixelSize> tiffSize(const ByteReader& data, bool bigEndian) {
    if (!data.has(0, 8)) {
        return std::nullopt;
    }
    const size_t ifd = data.unsignedValue(4, 4, bigEndian);
    if (ifd < 8 || !data.has(ifd, 2)) {
        return std::nullopt;
    }
    constexpr size_t entrySize = 12;
    const size_t entryCount = data.unsignedValue(ifd, 2, bigEndian);
    // The entries and the offset of the next directory must all be present.
    if (entryCount == 0 || !data.has(ifd + 2, entryCount * entrySize + 4)) {
        return std::nullopt;
    }
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    for (size_t i = 0; i < entryCount; ++i) {
        const size_t entry = ifd + 2 + i * entrySize;
        const std::uint32_t tag = data.unsignedValue(entry, 2, bigEndian);
        if (tag != 256 && tag != 257) {
            continue;
        }
        constexpr std::uint32_t typeShort = 3;
        constexpr std::uint32_t typeLong = 4;
        const std::uint32_t type = data.unsignedValue(entry + 2, 2, bigEndian);
        const std::uint32_t count = data.unsignedValue(entry + 4, 4, bigEndian);
        if (count != 1 || (type != typeShort && type != typeLong)) {
            return std::nullopt;
        }
        // A single value sits left-justified in the 4-byte value field.
        const std::int64_t value = data.unsignedValue(entry + 8, type == typeShort ? 2 : 4, bigEndian);
        (tag == 256 ? width : height) = value;
    }
    if (!width || !height) {
        return std::nullopt;
    }
    return sizeOf(*width, *height);
}

bool pngIsCutShort(const ByteReader& data) {
    size_t offset = 8;
    while (data.has(offset, 12)) {
        const size_t next = offset + 12 + data.be32(offset);
        if (next > data.size()) {
            return true;
        }
        if (data.slice(offset + 4, 4) == "IEND") {
            return false;
        }
        offset = next;
    }
    return true;
}

// The segments before the first scan carry their lengths; inside the scan a 0xFF byte
// is always followed by 0x00 or a restart marker, so the next end-of-image marker is the
// image's own.
bool jpegIsCutShort(const ByteReader& data) {
    size_t offset = 2;
    while (data.has(offset, 2)) {
        if (data.u8(offset) != 0xFF) {
            return false;
        }
        const std::uint8_t marker = data.u8(offset + 1);
        if (marker == 0xFF) {
            ++offset;
            continue;
        }
        if (marker == 0xD9) {
            return false;
        }
        if (marker == 0xDA) {
            const std::string_view rest = data.slice(offset, data.size() - offset);
            return rest.find("\xFF\xD9") == std::string_view::npos;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            offset += 2;
            continue;
        }
        if (!data.has(offset + 2, 2)) {
            return true;
        }
        offset += 2 + data.be16(offset + 2);
    }
    return true;
}

} // namespace

bool HeaderImageInfoReader::isCutShort(std::string_view bytes) {
    const ByteReader data(bytes);
    if (data.startsWith("\x89PNG\r\n\x1a\n")) {
        return pngIsCutShort(data);
    }
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a")) {
        return bytes.back() != ';';
    }
    if (data.startsWith("\xFF\xD8")) {
        return jpegIsCutShort(data);
    }
    return false;
}

std::optional<ImagePixelSize> HeaderImageInfoReader::pixelSize(std::string_view bytes) {
    const ByteReader data(bytes);
    if (data.startsWith("\x89PNG\r\n\x1a\n")) {
        return pngSize(data);
    }
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a")) {
        return gifSize(data);
    }
    if (data.startsWith("\xFF\xD8")) {
        return jpegSize(data);
    }
    if (data.startsWith("BM")) {
        return bmpSize(data);
    }
    if (data.startsWith(std::string_view("II*\0", 4))) {
        return tiffSize(data, false);
    }
    if (data.startsWith(std::string_view("MM\0*", 4))) {
        return tiffSize(data, true);
    }
    return std::nullopt;
}

std::optional<ImagePixelSize> HeaderImageInfoReader::pixelSize(const std::filesystem::path& file) const {
    // Non-blocking so that a FIFO at the path cannot hang the caller; only regular files
    // are read.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::string bytes(kMaximumHeaderBytes, '\0');
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        filled += static_cast<size_t>(count);
    }
    bytes.resize(filled);
    return pixelSize(std::string_view(bytes));
}

std::uint32_t HeaderImageInfoReader::pngChunkChecksum(std::string_view typeAndData) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : typeAndData) {
        crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

} // namespace tavrilune
