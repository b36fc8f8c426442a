#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The pasteboard type names the clipboard engine knows. The system's own identifiers
// and, for X11, the MIME types and selection targets that stand for them share one
// table, so that a rule about "the PNG type" or "commodity types" holds for both.
namespace tavrilune::PasteboardTypes {

// The system's identifiers for the types it names itself.
inline constexpr std::string_view string = "public.utf8-plain-text";
inline constexpr std::string_view png = "public.png";
inline constexpr std::string_view jpeg = "public.jpeg";
inline constexpr std::string_view tiff = "public.tiff";
inline constexpr std::string_view pdf = "com.adobe.pdf";
inline constexpr std::string_view fileURL = "public.file-url";

// UTF-8 plain text, in order of preference.
const std::vector<std::string_view>& textTypes();
const std::vector<std::string_view>& pdfTypes();
// The bytes of a text type as UTF-8: X11's STRING target is Latin-1 and is converted;
// every other type is UTF-8 already and comes back as it is, for the caller to check.
std::string textFromBytes(std::string_view type, std::span<const std::uint8_t> bytes);
// File lists (file URLs, URI lists).
const std::vector<std::string_view>& fileListTypes();

// Markers whose presence forbids capture, in the order they are tested; matched
// exactly.
const std::vector<std::string_view>& sensitiveTypes();

// An image representation the poll accepts, with the extension its payload gets.
struct ImageType {
    std::string_view type;
    std::string_view fileExtension;
    friend bool operator==(const ImageType&, const ImageType&) = default;
};
// PNG, then JPEG, then TIFF.
const std::vector<ImageType>& imageTypes();

// File promises, remote-clipboard and utility markers, and the X11 selection protocol's
// own targets: never captured, counted or restored. Compared in lower case, with the
// marker prefixes.
bool isEphemeral(std::string_view type);
// Common image, text, link and web types that say nothing about the source program.
// Compared in lower case.
bool isCommodity(std::string_view type);
// Rich text. Compared in lower case.
bool isRTF(std::string_view type);
// Exact comparisons.
bool isPDF(std::string_view type);
bool isText(std::string_view type);

// An image format the owner only produces on request by converting its one image
// (every image/* other than PNG, X11 pixmaps, toolkit image types). Such types say
// nothing about the copy, and storing them would make a large screenshot overrun the
// snapshot budget and the same image hash differently depending on its owner. The
// representation chosen as the preview is never one of them.
bool isConvertedImage(std::string_view type, std::optional<std::string_view> previewType);

} // namespace tavrilune::PasteboardTypes
