#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/support/Date.h"
#include "core/support/Json.h"
#include "core/support/RawValue.h"
#include "core/support/SharedText.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// What a history entry holds. Stored by its raw value.
enum class ClipboardKind { text, link, image, file };

std::string_view rawValue(ClipboardKind kind);
template <>
std::optional<ClipboardKind> fromRawValue<ClipboardKind>(std::string_view raw);
// Every kind, in declaration order.
const std::array<ClipboardKind, 4>& allClipboardKinds();

// The JSON form is the raw value; an unknown string throws JsonDecodingError.
JsonValue toJson(ClipboardKind kind);
template <>
ClipboardKind fromJson<ClipboardKind>(const JsonValue& value);

// What one pasteboard capture hands over before it becomes a record.
struct ClipboardPayload {
    // The text as read from the pasteboard, untrimmed.
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    // Image bytes, the extension naming their format, and the serialised snapshot of
    // the whole pasteboard when one was taken.
    struct Image {
        std::vector<std::uint8_t> data;
        std::string fileExtension;
        std::optional<std::vector<std::uint8_t>> pasteboardData;
        friend bool operator==(const Image&, const Image&) = default;
    };
    // File paths in the order they were read.
    struct Files {
        std::vector<std::string> paths;
        friend bool operator==(const Files&, const Files&) = default;
    };

    std::variant<Text, Image, Files> value;

    static ClipboardPayload text(std::string text);
    static ClipboardPayload image(std::vector<std::uint8_t> data, std::string fileExtension,
                                  std::optional<std::vector<std::uint8_t>> pasteboardData = std::nullopt);
    static ClipboardPayload files(std::vector<std::string> paths);

    // The case's values, or nullptr when the payload is another case.
    const Text* asText() const { return std::get_if<Text>(&value); }
    const Image* asImage() const { return std::get_if<Image>(&value); }
    const Files* asFiles() const { return std::get_if<Files>(&value); }

    friend bool operator==(const ClipboardPayload&, const ClipboardPayload&) = default;
};

// One history entry. Its identity is `id`; equality covers every field, so the same
// entry before and after being used or favourited compares unequal.
struct ClipboardRecord {
    Uuid id;
    ClipboardKind kind = ClipboardKind::text;
    std::string preview;
    // Text and link entries: the full text; file entries: the paths joined by "\n".
    // Copies of a record share it.
    SharedText text;
    std::optional<std::string> urlString;
    std::optional<std::string> imagePath;
    std::optional<std::string> sourceApplicationName;
    std::optional<std::string> sourceApplicationBundleIdentifier;
    // Entries with equal hashes are the same item.
    std::string contentHash;
    Date createdAt;
    std::optional<Date> lastUsedAt;
    std::optional<Date> favoritedAt;

    bool isFavorite() const { return favoritedAt.has_value(); }

    // A file entry's paths: its text split at line feeds, empty pieces dropped. Empty
    // for other kinds and when there is no text.
    std::vector<std::string> filePaths() const;

    // A record for tests and previews. Without a hash, one is derived from the visible
    // fields: "<kind>:<preview>:<text>:<urlString>:<imagePath>", absent values empty.
    static ClipboardRecord fixture(Uuid id, ClipboardKind kind, std::string preview,
                                   std::optional<std::string> text = std::nullopt,
                                   std::optional<std::string> urlString = std::nullopt,
                                   std::optional<std::string> imagePath = std::nullopt,
                                   std::optional<std::string> sourceApplicationName = std::nullopt,
                                   std::optional<std::string> sourceApplicationBundleIdentifier = std::nullopt,
                                   std::optional<std::string> contentHash = std::nullopt, Date createdAt = Date{},
                                   std::optional<Date> lastUsedAt = std::nullopt,
                                   std::optional<Date> favoritedAt = std::nullopt);

    friend bool operator==(const ClipboardRecord&, const ClipboardRecord&) = default;
};

} // namespace tavrilune
