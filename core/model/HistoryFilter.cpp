#include "core/model/HistoryFilter.h"

#include <string>

namespace tavrilune {

namespace {

constexpr RawValueTable<HistoryFilter, 7> kFilterRawValues{{
    {HistoryFilter::all, "all"},
    {HistoryFilter::favorites, "favorites"},
    {HistoryFilter::text, "text"},
    {HistoryFilter::link, "link"},
    {HistoryFilter::image, "image"},
    {HistoryFilter::todos, "todos"},
    {HistoryFilter::qrCodes, "qrCodes"},
}};

} // namespace

std::string_view rawValue(HistoryFilter filter) { return rawValueIn(kFilterRawValues, filter); }

template <>
std::optional<HistoryFilter> fromRawValue<HistoryFilter>(std::string_view raw) {
    return caseWithRawValue(kFilterRawValues, raw);
}

const std::array<HistoryFilter, 7>& allHistoryFilters() {
    static constexpr std::array<HistoryFilter, 7> filters = casesIn(kFilterRawValues);
    return filters;
}

JsonValue toJson(HistoryFilter filter) { return Json::rawValueJson(filter); }

template <>
HistoryFilter fromJson<HistoryFilter>(const JsonValue& value) {
    return Json::readRawValue<HistoryFilter>(value, "HistoryFilter");
}

HistoryQuery::Kind queryKind(HistoryFilter filter) {
    switch (filter) {
    case HistoryFilter::text: return HistoryQuery::Kind::text;
    case HistoryFilter::link: return HistoryQuery::Kind::link;
    case HistoryFilter::image: return HistoryQuery::Kind::image;
    case HistoryFilter::all:
    case HistoryFilter::favorites:
    case HistoryFilter::todos:
    case HistoryFilter::qrCodes: return HistoryQuery::Kind::all;
    }
    return HistoryQuery::Kind::all;
}

bool favoritesOnly(HistoryFilter filter) { return filter == HistoryFilter::favorites; }

} // namespace tavrilune
