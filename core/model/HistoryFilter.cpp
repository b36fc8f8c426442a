#include "core/model/HistoryFilter.h"

#include <string>

namespace tavrilune {

std::string_view rawValue(HistoryFilter filter) {
    switch (filter) {
    case HistoryFilter::all: return "all";
    case HistoryFilter::favorites: return "favorites";
    case HistoryFilter::text: return "text";
    case HistoryFilter::link: return "link";
    case HistoryFilter::image: return "image";
    case HistoryFilter::todos: return "todos";
    case HistoryFilter::qrCodes: return "qrCodes";
    }
    return "all";
}

template <>
std::optional<HistoryFilter> fromRawValue<HistoryFilter>(std::string_view raw) {
    for (HistoryFilter filter : allHistoryFilters()) {
        if (rawValue(filter) == raw) return filter;
    }
    return std::nullopt;
}

const std::array<HistoryFilter, 7>& allHistoryFilters() {
    static constexpr std::array<HistoryFilter, 7> filters{
        HistoryFilter::all,   HistoryFilter::favorites, HistoryFilter::text,   HistoryFilter::link,
        HistoryFilter::image, HistoryFilter::todos,     HistoryFilter::qrCodes};
    return filters;
}

JsonValue toJson(HistoryFilter filter) { return JsonValue(std::string(rawValue(filter))); }

template <>
HistoryFilter fromJson<HistoryFilter>(const JsonValue& value) {
    const std::string raw = Json::readString(value, "HistoryFilter");
    if (auto filter = fromRawValue<HistoryFilter>(raw)) return *filter;
    throw JsonDecodingError("HistoryFilter: unknown raw value \"" + raw + "\"");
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
