#include "core/model/HistoryQuery.h"

#include <algorithm>

#include "core/support/SaturatingMath.h"

namespace tavrilune {

namespace {

constexpr RawValueTable<HistoryQuery::Kind, 6> kKindRawValues{{
    {HistoryQuery::Kind::all, "all"},
    {HistoryQuery::Kind::text, "text"},
    {HistoryQuery::Kind::link, "link"},
    {HistoryQuery::Kind::image, "image"},
    {HistoryQuery::Kind::file, "file"},
    {HistoryQuery::Kind::textAndLink, "textAndLink"},
}};

} // namespace

std::string_view rawValue(HistoryQuery::Kind kind) { return rawValueIn(kKindRawValues, kind); }

template <>
std::optional<HistoryQuery::Kind> fromRawValue<HistoryQuery::Kind>(std::string_view raw) {
    return caseWithRawValue(kKindRawValues, raw);
}

const std::array<HistoryQuery::Kind, 6>& allHistoryQueryKinds() {
    static constexpr std::array<HistoryQuery::Kind, 6> kinds = casesIn(kKindRawValues);
    return kinds;
}

bool selects(HistoryQuery::Kind kind, ClipboardKind recordKind) {
    switch (kind) {
    case HistoryQuery::Kind::all: return true;
    case HistoryQuery::Kind::text: return recordKind == ClipboardKind::text;
    case HistoryQuery::Kind::link: return recordKind == ClipboardKind::link;
    case HistoryQuery::Kind::image: return recordKind == ClipboardKind::image;
    case HistoryQuery::Kind::file: return recordKind == ClipboardKind::file;
    case HistoryQuery::Kind::textAndLink: return recordKind == ClipboardKind::text || recordKind == ClipboardKind::link;
    }
    return false;
}

// Counts that cannot really reach 2^63 must still not wrap when summed.
HistoryCleanupPreview& HistoryCleanupPreview::operator+=(const HistoryCleanupPreview& other) {
    recordCount = SaturatingMath::add(recordCount, other.recordCount);
    textBytes = SaturatingMath::add(textBytes, other.textBytes);
    imageBytes = SaturatingMath::add(imageBytes, other.imageBytes);
    if (reason.empty()) {
        reason = other.reason;
    }
    revision = std::max(revision, other.revision);
    return *this;
}

HistoryCleanupError::HistoryCleanupError(Case errorCase)
    : std::runtime_error("历史数据在确认期间发生变化，请重新预估后再应用。"), case_(errorCase) {}

} // namespace tavrilune
