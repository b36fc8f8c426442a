#include "core/clipboard/ClipboardRecordFactory.h"

#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "core/clipboard/ContentHasher.h"
#include "core/clipboard/URLDetector.h"
#include "core/support/ImageInfoReader.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

std::string describe(ClipboardRecordFactoryError::Case errorCase, std::optional<std::int64_t> maximumBytes,
                     std::optional<std::int64_t> maximumPixels) {
    using Case = ClipboardRecordFactoryError::Case;
    switch (errorCase) {
    case Case::textTooLarge: return fmt::format("textTooLarge(maximumBytes: {})", maximumBytes.value_or(0));
    case Case::imageTooLarge: return fmt::format("imageTooLarge(maximumBytes: {})", maximumBytes.value_or(0));
    case Case::imageTooManyPixels:
        return fmt::format("imageTooManyPixels(maximumPixels: {})", maximumPixels.value_or(0));
    case Case::emptyText: return "emptyText";
    case Case::emptyImage: return "emptyImage";
    case Case::invalidImage: return "invalidImage";
    case Case::emptyFiles: return "emptyFiles";
    }
    return "unknown";
}

std::string_view asChars(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

ClipboardRecord newRecord(UuidSource& ids, ClipboardKind kind, Date now) {
    ClipboardRecord record;
    record.id = ids.next();
    record.kind = kind;
    record.createdAt = now;
    return record;
}

ClipboardRecord textRecord(const ClipboardPayload::Text& payload, Date now, const ClipboardHistoryLimits& limits,
                           UuidSource& ids) {
    std::string text = Text::trimmed(payload.text);
    if (text.empty()) {
        throw ClipboardRecordFactoryError::emptyText();
    }
    if (static_cast<std::uint64_t>(text.size()) >
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, limits.maximumTextItemBytes))) {
        throw ClipboardRecordFactoryError::textTooLarge(limits.maximumTextItemBytes);
    }
    std::optional<std::string> url = URLDetector::firstURLString(text);
    ClipboardRecord record = newRecord(ids, url ? ClipboardKind::link : ClipboardKind::text, now);
    record.urlString = std::move(url);
    record.preview = Text::graphemePrefix(text, ClipboardRecordFactory::previewCharacterCount);
    record.contentHash = ContentHasher::hash(record.kind, text);
    record.text = std::move(text);
    return record;
}

// Width times height from the image header, or nothing when either is unreadable,
// not positive, or their product overflows.
std::optional<std::int64_t> imagePixelCount(const std::vector<std::uint8_t>& data) {
    const std::optional<ImagePixelSize> size = HeaderImageInfoReader::pixelSize(asChars(data));
    if (!size || size->width <= 0 || size->height <= 0) {
        return std::nullopt;
    }
    std::int64_t count = 0;
    if (__builtin_mul_overflow(size->width, size->height, &count)) {
        return std::nullopt;
    }
    return count;
}

std::string normalisedImageExtension(std::string_view fileExtension) {
    const std::string extension = Text::lowercased(Text::trimmed(fileExtension));
    constexpr std::array<std::string_view, 4> kKept = {"png", "jpg", "jpeg", "tiff"};
    for (std::string_view kept : kKept) {
        if (extension == kept) {
            return extension;
        }
    }
    return "tiff";
}

ClipboardRecord imageRecord(const ClipboardPayload::Image& payload, Date now, const ClipboardHistoryLimits& limits,
                            UuidSource& ids) {
    if (payload.data.empty()) {
        throw ClipboardRecordFactoryError::emptyImage();
    }
    const std::uint64_t snapshotBytes = payload.pasteboardData ? payload.pasteboardData->size() : 0;
    const std::uint64_t totalBytes = static_cast<std::uint64_t>(payload.data.size()) + snapshotBytes;
    if (limits.maximumImageBytes < 0 || totalBytes > static_cast<std::uint64_t>(limits.maximumImageBytes)) {
        throw ClipboardRecordFactoryError::imageTooLarge(limits.maximumImageBytes);
    }
    const std::optional<std::int64_t> pixels = imagePixelCount(payload.data);
    if (!pixels) {
        throw ClipboardRecordFactoryError::invalidImage();
    }
    if (*pixels > limits.maximumImagePixels) {
        throw ClipboardRecordFactoryError::imageTooManyPixels(limits.maximumImagePixels);
    }
    ClipboardRecord record = newRecord(ids, ClipboardKind::image, now);
    record.preview =
        "图片 " + ClipboardRecordFactory::fileStyleByteCount(static_cast<std::int64_t>(payload.data.size()));
    std::string digest;
    std::string marker;
    if (payload.pasteboardData) {
        const std::array<std::span<const std::uint8_t>, 2> parts = {std::span(*payload.pasteboardData),
                                                                    std::span(payload.data)};
        digest = ContentHasher::hash(ClipboardKind::image, parts);
        marker = ".source";
    } else {
        digest = ContentHasher::hash(ClipboardKind::image, std::span(payload.data));
    }
    record.contentHash = digest + marker + "." + normalisedImageExtension(payload.fileExtension);
    return record;
}

ClipboardRecord fileRecord(const ClipboardPayload::Files& payload, Date now, UuidSource& ids) {
    std::vector<std::string> paths;
    for (const std::string& candidate : payload.paths) {
        if (paths.size() == ClipboardRecordFactory::maximumFilesPerRecord) {
            break;
        }
        std::string path = Text::trimmed(candidate);
        if (path.starts_with('/')) {
            paths.push_back(std::move(path));
        }
    }
    if (paths.empty()) {
        throw ClipboardRecordFactoryError::emptyFiles();
    }
    std::string text;
    std::string names;
    for (const std::string& path : paths) {
        if (!text.empty()) {
            text += '\n';
            names += "、";
        }
        text += path;
        names += ClipboardRecordFactory::lastPathComponent(path);
    }
    ClipboardRecord record = newRecord(ids, ClipboardKind::file, now);
    record.preview = Text::graphemePrefix(names, ClipboardRecordFactory::previewCharacterCount);
    record.contentHash = ContentHasher::hash(ClipboardKind::file, text);
    record.text = std::move(text);
    return record;
}

} // namespace

ClipboardRecordFactoryError::ClipboardRecordFactoryError(Case errorCase, std::optional<std::int64_t> maximumBytes,
                                                         std::optional<std::int64_t> maximumPixels)
    : std::runtime_error(describe(errorCase, maximumBytes, maximumPixels)),
      case_(errorCase),
      maximumBytes_(maximumBytes),
      maximumPixels_(maximumPixels) {}

ClipboardRecordFactoryError ClipboardRecordFactoryError::textTooLarge(std::int64_t maximumBytes) {
    return ClipboardRecordFactoryError(Case::textTooLarge, maximumBytes);
}

ClipboardRecordFactoryError ClipboardRecordFactoryError::imageTooLarge(std::int64_t maximumBytes) {
    return ClipboardRecordFactoryError(Case::imageTooLarge, maximumBytes);
}

ClipboardRecordFactoryError ClipboardRecordFactoryError::imageTooManyPixels(std::int64_t maximumPixels) {
    return ClipboardRecordFactoryError(Case::imageTooManyPixels, std::nullopt, maximumPixels);
}

namespace ClipboardRecordFactory {

ClipboardRecord record(const ClipboardPayload& payload, Date now, const ClipboardHistoryLimits& limits,
                       UuidSource& ids) {
    if (const auto* text = payload.asText()) {
        return textRecord(*text, now, limits, ids);
    }
    if (const auto* image = payload.asImage()) {
        return imageRecord(*image, now, limits, ids);
    }
    return fileRecord(*payload.asFiles(), now, ids);
}

ClipboardRecord record(const ClipboardPayload& payload, Date now, const ClipboardHistoryLimits& limits) {
    RandomUuidSource ids;
    return record(payload, now, limits, ids);
}

std::string_view lastPathComponent(std::string_view path) {
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string_view::npos) {
        return path.empty() ? path : std::string_view("/");
    }
    const std::string_view trimmed = path.substr(0, end + 1);
    const std::size_t slash = trimmed.rfind('/');
    return slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string fileStyleByteCount(std::int64_t bytes) {
    if (bytes < 1000) {
        return fmt::format("{} 字节", bytes);
    }
    // Kilobytes whole, megabytes to one decimal, larger units to two, as file sizes
    // are usually shown; a value that rounds up to 1000 moves to the next unit.
    struct Unit {
        std::string_view name;
        int decimals;
    };
    constexpr std::array<Unit, 5> kUnits = {{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}}};
    double value = static_cast<double>(bytes);
    for (std::size_t index = 0; index < kUnits.size(); ++index) {
        value /= 1000.0;
        const Unit& unit = kUnits[index];
        const double scale = std::pow(10.0, unit.decimals);
        const double rounded = std::round(value * scale) / scale;
        if (rounded < 1000.0 || index + 1 == kUnits.size()) {
            std::string number = fmt::format("{:.{}f}", rounded, unit.decimals);
            if (number.find('.') != std::string::npos) {
                number.erase(number.find_last_not_of('0') + 1);
                if (number.back() == '.') {
                    number.pop_back();
                }
            }
            return fmt::format("{} {}", number, unit.name);
        }
    }
    return {};
}

} // namespace ClipboardRecordFactory

} // namespace tavrilune
