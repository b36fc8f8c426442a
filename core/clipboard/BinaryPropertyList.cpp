#include "core/clipboard/BinaryPropertyList.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "core/support/Text.h"

namespace tavrilune {

PropertyListError::PropertyListError(Case errorCase, const std::string& reason)
    : std::runtime_error(
          (errorCase == Case::encoding ? "property list encoding failed: " : "property list decoding failed: ") +
          reason),
      case_(errorCase) {}

namespace BinaryPropertyList {

namespace {

constexpr std::string_view kMagic = "bplist00";
constexpr std::size_t kTrailerSize = 32;

std::uint64_t readBigEndian(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = (value << 8) | bytes[offset + i];
    }
    return value;
}

bool isValidIntegerSize(std::uint64_t size) { return size == 1 || size == 2 || size == 4 || size == 8; }

// Walks the object graph as the reader would expand it, without recursion.
class BoundsCheck {
public:
    BoundsCheck(std::span<const std::uint8_t> bytes, const ReadingBounds& bounds) : bytes_(bytes), bounds_(bounds) {}

    bool run() {
        if (bytes_.size() < kMagic.size() + kTrailerSize || !std::equal(kMagic.begin(), kMagic.end(), bytes_.begin())) {
            return false;
        }
        const std::size_t trailer = bytes_.size() - kTrailerSize;
        offsetSize_ = bytes_[trailer + 6];
        referenceSize_ = bytes_[trailer + 7];
        objectCount_ = readBigEndian(bytes_, trailer + 8, 8);
        const std::uint64_t topObject = readBigEndian(bytes_, trailer + 16, 8);
        offsetTable_ = readBigEndian(bytes_, trailer + 24, 8);
        if (!isValidIntegerSize(offsetSize_) || !isValidIntegerSize(referenceSize_) || objectCount_ == 0 ||
            topObject >= objectCount_ || offsetTable_ < kMagic.size() || offsetTable_ > trailer ||
            objectCount_ > (trailer - offsetTable_) / offsetSize_) {
            return false;
        }
        stack_.push_back({topObject, 1});
        objects_ = 1;
        while (!stack_.empty()) {
            const Pending pending = stack_.back();
            stack_.pop_back();
            if (!visit(pending)) {
                return false;
            }
        }
        return true;
    }

private:
    struct Pending {
        std::uint64_t object;
        int depth;
    };

    // The end of the object area: objects lie between the header and the offset table.
    std::uint64_t objectsEnd() const { return offsetTable_; }

    bool fits(std::uint64_t position, std::uint64_t length) const {
        return position <= objectsEnd() && length <= objectsEnd() - position;
    }

    // The count of a data, string or container object; bigger counts follow as an
    // integer object.
    bool readCount(std::uint64_t& position, std::uint8_t info, std::uint64_t& count) const {
        if (info != 0x0F) {
            count = info;
            return true;
        }
        if (!fits(position, 1)) {
            return false;
        }
        const std::uint8_t marker = bytes_[position];
        const std::uint64_t size = std::uint64_t{1} << (marker & 0x0F);
        if ((marker & 0xF0) != 0x10 || size > 8 || !fits(position + 1, size)) {
            return false;
        }
        count = readBigEndian(bytes_, position + 1, size);
        position += 1 + size;
        return true;
    }

    bool addPayload(std::uint64_t bytes) {
        if (bytes > bounds_.maximumPayloadBytes - payloadBytes_) {
            return false;
        }
        payloadBytes_ += bytes;
        return true;
    }

    bool visit(const Pending& pending) {
        if (pending.depth > bounds_.maximumDepth) {
            return false;
        }
        const std::uint64_t offset = objectOffset(pending.object);
        if (offset < kMagic.size() || !fits(offset, 1)) {
            return false;
        }
        const std::uint8_t marker = bytes_[offset];
        const std::uint8_t type = marker >> 4;
        std::uint64_t position = offset + 1;
        std::uint64_t count = 0;
        switch (type) {
        case 0x4: // data
            return readCount(position, marker & 0x0F, count) && fits(position, count) && addPayload(count);
        case 0x5: // ASCII string
            return readCount(position, marker & 0x0F, count) && fits(position, count) && addPayload(count) &&
                   isASCIIText(position, count);
        case 0x7: // UTF-8 string
            return readCount(position, marker & 0x0F, count) && fits(position, count) && addPayload(count) &&
                   isUTF8Text(position, count);
        case 0x6: // UTF-16 string, up to three UTF-8 bytes per unit once read
            return readCount(position, marker & 0x0F, count) && count <= objectsEnd() / 2 &&
                   fits(position, count * 2) && addPayload(count * 3) && isUTF16Text(position, count);
        case 0xA: // array
        case 0xB: // ordered set
        case 0xC: // set
            return readCount(position, marker & 0x0F, count) && pushChildren(position, count, pending.depth);
        case 0xD: // dictionary: keys, then values
            return readCount(position, marker & 0x0F, count) &&
                   count <= std::numeric_limits<std::uint64_t>::max() / 2 &&
                   pushChildren(position, count * 2, pending.depth) && areStrings(position, count);
        default: return true;
        }
    }

    // The reader keeps a string's bytes as the file has them (a UTF-16 U+0000 becomes a
    // zero byte), but the writer takes every string for UTF-8 text ending at its first
    // zero byte, and every key for a string: anything else would be written back as
    // something other than what was read, or stop the library on an assertion.
    bool isASCIIText(std::uint64_t position, std::uint64_t count) const {
        return std::all_of(bytes_.begin() + position, bytes_.begin() + position + count,
                           [](std::uint8_t byte) { return byte != 0 && byte < 0x80; });
    }

    bool isUTF8Text(std::uint64_t position, std::uint64_t count) const {
        const std::string_view text(reinterpret_cast<const char*>(bytes_.data() + position), count);
        return text.find('\0') == std::string_view::npos && Text::isValidUtf8(text);
    }

    bool isUTF16Text(std::uint64_t position, std::uint64_t count) const {
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t unit = readBigEndian(bytes_, position + 2 * i, 2);
            const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
            const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
            if (unit == 0 || isLow) {
                return false;
            }
            if (isHigh) {
                if (i + 1 == count) {
                    return false;
                }
                const std::uint64_t next = readBigEndian(bytes_, position + 2 * (i + 1), 2);
                if (next < 0xDC00 || next > 0xDFFF) {
                    return false;
                }
                ++i;
            }
        }
        return true;
    }

    // The first `count` references at `position` (a dictionary's keys) name strings.
    bool areStrings(std::uint64_t position, std::uint64_t count) const {
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t key = readBigEndian(bytes_, position + i * referenceSize_, referenceSize_);
            const std::uint64_t offset = objectOffset(key);
            if (offset < kMagic.size() || !fits(offset, 1)) {
                return false;
            }
            const std::uint8_t type = bytes_[offset] >> 4;
            if (type != 0x5 && type != 0x6 && type != 0x7) {
                return false;
            }
        }
        return true;
    }

    std::uint64_t objectOffset(std::uint64_t object) const {
        return readBigEndian(bytes_, offsetTable_ + object * offsetSize_, offsetSize_);
    }

    bool pushChildren(std::uint64_t position, std::uint64_t count, int depth) {
        if (count > objectsEnd() / referenceSize_ || !fits(position, count * referenceSize_)) {
            return false;
        }
        if (count > bounds_.maximumObjects - objects_) {
            return false;
        }
        objects_ += count;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t child = readBigEndian(bytes_, position + i * referenceSize_, referenceSize_);
            if (child >= objectCount_) {
                return false;
            }
            stack_.push_back({child, depth + 1});
        }
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    const ReadingBounds& bounds_;
    std::uint64_t offsetSize_ = 0;
    std::uint64_t referenceSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t offsetTable_ = 0;
    std::uint64_t objects_ = 0;
    std::uint64_t payloadBytes_ = 0;
    std::vector<Pending> stack_;
};

} // namespace

std::vector<std::uint8_t> write(plist_t root) {
    char* buffer = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &buffer, &length);
    if (buffer == nullptr) {
        throw PropertyListError(PropertyListError::Case::encoding, "the writer produced nothing");
    }
    std::unique_ptr<char, void (*)(char*)> owned(buffer, plist_to_bin_free);
    return std::vector<std::uint8_t>(buffer, buffer + length);
}

PropertyListNode read(std::span<const std::uint8_t> bytes, const ReadingBounds& bounds) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw PropertyListError(PropertyListError::Case::decoding, "too large");
    }
    if (!isWithinBounds(bytes, bounds)) {
        throw PropertyListError(PropertyListError::Case::decoding, "not a binary property list within bounds");
    }
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()), &root);
    if (root == nullptr) {
        throw PropertyListError(PropertyListError::Case::decoding, "unreadable binary property list");
    }
    return PropertyListNode(root);
}

bool isWithinBounds(std::span<const std::uint8_t> bytes, const ReadingBounds& bounds) {
    return BoundsCheck(bytes, bounds).run();
}

} // namespace BinaryPropertyList

} // namespace tavrilune
