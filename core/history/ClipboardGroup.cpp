#include "core/history/ClipboardGroup.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "core/support/Text.h"

namespace tavrilune {

ClipboardGroup::ClipboardGroup(Uuid id, std::string name, std::int64_t colorIndex, Date createdAt,
                               std::optional<Date> updatedAt)
    : id(id),
      name(std::move(name)),
      colorIndex(colorIndex),
      createdAt(createdAt),
      updatedAt(updatedAt.value_or(createdAt)) {}

bool operator==(const ClipboardGroup& a, const ClipboardGroup& b) {
    if (a.id != b.id || a.colorIndex != b.colorIndex || a.createdAt != b.createdAt || a.updatedAt != b.updatedAt) {
        return false;
    }
    return a.name == b.name || Text::nfc(a.name) == Text::nfc(b.name);
}

namespace ClipboardGroupPalette {

namespace {

// The line-break code points; a CR LF pair yields an empty piece between its halves,
// which is dropped like every other empty piece.
bool isLineBreak(char32_t codePoint) {
    return (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85 || codePoint == 0x2028 || codePoint == 0x2029;
}

std::u32string firstNonEmptyLine(std::u32string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isLineBreak(text[end])) {
            ++end;
        }
        if (end > start) {
            return std::u32string(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return {};
}

} // namespace

std::int64_t normalized(std::int64_t index) { return index & (count - 1); }

std::int64_t nextColorIndex(const std::vector<ClipboardGroup>& groups) {
    if (groups.empty()) {
        return 0;
    }
    const ClipboardGroup* latest = &groups.front();
    for (const ClipboardGroup& group : groups) {
        if (group.createdAt > latest->createdAt) {
            latest = &group;
        }
    }
    // Unsigned so that a damaged index at the top of the range wraps instead of overflowing.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(latest->colorIndex) + 1) & (count - 1));
}

std::string defaultName(const std::optional<ClipboardRecord>& record, std::int64_t maximumLength) {
    const std::string source = record ? record->preview : std::string();
    const std::string line = Text::trimmed(Text::toUtf8(firstNonEmptyLine(Text::toUtf32(source))));
    if (line.empty()) {
        return "新收藏夹";
    }
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(maximumLength, 0));
    if (Text::graphemeCount(line) <= limit) {
        return line;
    }
    return Text::graphemePrefix(line, limit);
}

} // namespace ClipboardGroupPalette

} // namespace tavrilune
