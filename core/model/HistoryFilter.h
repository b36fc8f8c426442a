#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/model/HistoryQuery.h"
#include "core/support/Json.h"
#include "core/support/RawValue.h"

namespace tavrilune {

// The history panel's current selection. Stored by its raw value.
enum class HistoryFilter { all, favorites, text, link, image, todos, qrCodes };

std::string_view rawValue(HistoryFilter filter);
template <>
std::optional<HistoryFilter> fromRawValue<HistoryFilter>(std::string_view raw);
const std::array<HistoryFilter, 7>& allHistoryFilters();
// The JSON form is the raw value; an unknown string throws JsonDecodingError.
JsonValue toJson(HistoryFilter filter);
template <>
HistoryFilter fromJson<HistoryFilter>(const JsonValue& value);

// The record kind a filter pages through. Todos and QR codes are not records, so their
// filters page the whole history.
HistoryQuery::Kind queryKind(HistoryFilter filter);
// Only the favourites filter narrows the history to favourites.
bool favoritesOnly(HistoryFilter filter);

} // namespace tavrilune
