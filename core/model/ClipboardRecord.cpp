#include "core/model/ClipboardRecord.h"

#include <utility>

namespace tavrilune {

namespace {

constexpr RawValueTable<ClipboardKind, 4> kKindRawValues{{
    {ClipboardKind::text, "text"},
    {ClipboardKind::link, "link"},
    {ClipboardKind::image, "image"},
    {ClipboardKind::file, "file"},
}};

} // namespace

std::string_view rawValue(ClipboardKind kind) { return rawValueIn(kKindRawValues, kind); }

template <>
std::optional<ClipboardKind> fromRawValue<ClipboardKind>(std::string_view raw) {
    return caseWithRawValue(kKindRawValues, raw);
}

const std::array<ClipboardKind, 4>& allClipboardKinds() {
    static constexpr std::array<ClipboardKind, 4> kinds = casesIn(kKindRawValues);
    return kinds;
}

JsonValue toJson(ClipboardKind kind) { return Json::rawValueJson(kind); }

template <>
ClipboardKind fromJson<ClipboardKind>(const JsonValue& value) {
    return Json::readRawValue<ClipboardKind>(value, "ClipboardKind");
}

ClipboardPayload ClipboardPayload::text(std::string text) { return ClipboardPayload{Text{std::move(text)}}; }

ClipboardPayload ClipboardPayload::image(std::vector<std::uint8_t> data, std::string fileExtension,
                                         std::optional<std::vector<std::uint8_t>> pasteboardData) {
    return ClipboardPayload{Image{std::move(data), std::move(fileExtension), std::move(pasteboardData)}};
}

ClipboardPayload ClipboardPayload::files(std::vector<std::string> paths) {
    return ClipboardPayload{Files{std::move(paths)}};
}

std::vector<std::string> ClipboardRecord::filePaths() const {
    std::vector<std::string> paths;
    if (kind != ClipboardKind::file || !text) {
        return paths;
    }
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view piece = rest.substr(0, end);
        if (!piece.empty()) {
            paths.emplace_back(piece);
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return paths;
}

} // namespace tavrilune
