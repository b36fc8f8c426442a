#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/model/ClipboardHistoryLimits.h"
#include "core/model/ClipboardRecord.h"
#include "core/support/Date.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// Why a payload could not become a record. Carries no user-facing text; what() is the
// case's textual form for diagnostics, e.g. "imageTooLarge(maximumBytes: 10485760)".
class ClipboardRecordFactoryError : public std::runtime_error {
public:
    enum class Case {
        textTooLarge,
        imageTooLarge,
        imageTooManyPixels,
        emptyText,
        emptyImage,
        invalidImage,
        emptyFiles
    };

    static ClipboardRecordFactoryError textTooLarge(std::int64_t maximumBytes);
    static ClipboardRecordFactoryError imageTooLarge(std::int64_t maximumBytes);
    static ClipboardRecordFactoryError imageTooManyPixels(std::int64_t maximumPixels);
    static ClipboardRecordFactoryError emptyText() { return ClipboardRecordFactoryError(Case::emptyText); }
    static ClipboardRecordFactoryError emptyImage() { return ClipboardRecordFactoryError(Case::emptyImage); }
    static ClipboardRecordFactoryError invalidImage() { return ClipboardRecordFactoryError(Case::invalidImage); }
    static ClipboardRecordFactoryError emptyFiles() { return ClipboardRecordFactoryError(Case::emptyFiles); }

    Case errorCase() const { return case_; }
    // The limit that was exceeded: bytes for textTooLarge and imageTooLarge.
    std::optional<std::int64_t> maximumBytes() const { return maximumBytes_; }
    // The limit that was exceeded for imageTooManyPixels.
    std::optional<std::int64_t> maximumPixels() const { return maximumPixels_; }

    friend bool operator==(const ClipboardRecordFactoryError& a, const ClipboardRecordFactoryError& b) {
        return a.case_ == b.case_ && a.maximumBytes_ == b.maximumBytes_ && a.maximumPixels_ == b.maximumPixels_;
    }

private:
    explicit ClipboardRecordFactoryError(Case errorCase, std::optional<std::int64_t> maximumBytes = std::nullopt,
                                         std::optional<std::int64_t> maximumPixels = std::nullopt);

    Case case_;
    std::optional<std::int64_t> maximumBytes_;
    std::optional<std::int64_t> maximumPixels_;
};

// Turns a captured payload into a history record: checks it against the history
// limits, normalises it, builds its preview and computes its content hash.
namespace ClipboardRecordFactory {

// A file record keeps at most this many paths.
inline constexpr std::size_t maximumFilesPerRecord = 200;
// Previews hold at most this many user-perceived characters.
inline constexpr std::size_t previewCharacterCount = 240;

// Throws ClipboardRecordFactoryError. Reads only maximumTextItemBytes, maximumImageBytes
// and maximumImagePixels of the limits. The record's id comes from `ids`.
ClipboardRecord record(const ClipboardPayload& payload, Date now, const ClipboardHistoryLimits& limits,
                       UuidSource& ids);
// The same with a new random id.
ClipboardRecord record(const ClipboardPayload& payload, Date now, const ClipboardHistoryLimits& limits);

// The last component of a path, as a file browser names it: trailing slashes are
// ignored, and the root stays "/".
std::string_view lastPathComponent(std::string_view path);

// A byte count in decimal units as file sizes are shown: "999 字节", "245 KB", "1.5 MB",
// "2.25 GB".
std::string fileStyleByteCount(std::int64_t bytes);

} // namespace ClipboardRecordFactory

} // namespace tavrilune
