#include "core/model/HistoryQuery.h"

#include <algorithm>
#include <limits>

namespace tavrilune {

namespace {

constexpr std::array<std::string_view, 6> kKindRawValues = {
    "all", "text", "link", "image", "file", "textAndLink",
};

// Counts that cannot really reach 2^63 must still not wrap when summed.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

} // namespace

std::string_view rawValue(HistoryQuery::Kind kind) {
    return kKindRawValues[static_cast<std::size_t>(kind)];
}

template <>
std::optional<HistoryQuery::Kind> fromRawValue<HistoryQuery::Kind>(std::string_view raw) {
    for (HistoryQuery::Kind kind : allHistoryQueryKinds()) {
        if (rawValue(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

const std::array<HistoryQuery::Kind, 6>& allHistoryQueryKinds() {
    using Kind = HistoryQuery::Kind;
    static constexpr std::array<Kind, 6> kinds = {
        Kind::all, Kind::text, Kind::link, Kind::image, Kind::file, Kind::textAndLink,
    };
    return kinds;
}

bool selects(HistoryQuery::Kind kind, ClipboardKind recordKind) {
    switch (kind) {
    case HistoryQuery::Kind::all:
        return true;
    case HistoryQuery::Kind::text:
        return recordKind == ClipboardKind::text;
    case HistoryQuery::Kind::link:
        return recordKind == ClipboardKind::link;
    case HistoryQuery::Kind::image:
        return recordKind == ClipboardKind::image;
    case HistoryQuery::Kind::file:
        return recordKind == ClipboardKind::file;
    case HistoryQuery::Kind::textAndLink:
        return recordKind == ClipboardKind::text || recordKind == ClipboardKind::link;
    }
    return false;
}

HistoryCleanupPreview& HistoryCleanupPreview::operator+=(const HistoryCleanupPreview& other) {
    recordCount = saturatingAdd(recordCount, other.recordCount);
    textBytes = saturatingAdd(textBytes, other.textBytes);
    imageBytes = saturatingAdd(imageBytes, other.imageBytes);
    if (reason.empty()) {
        reason = other.reason;
    }
    revision = std::max(revision, other.revision);
    return *this;
}

HistoryCleanupError::HistoryCleanupError(Case errorCase)
    : std::runtime_error("历史数据在确认期间发生变化，请重新预估后再应用。"), case_(errorCase) {}

} // namespace tavrilune
