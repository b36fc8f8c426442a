#pragma once

#include <string>
#include <string_view>

#include "core/model/HistoryFilter.h"
#include "core/theme/ThemePaletteRole.h"

namespace tavrilune {

// What an empty history list shows.
struct HistoryEmptyState {
    std::string symbol;
    std::string title;
    std::string detail;

    friend bool operator==(const HistoryEmptyState&, const HistoryEmptyState&) = default;
};

// The empty list of a filter, with and without a search in force.
HistoryEmptyState emptyState(HistoryFilter filter, bool isSearching);
// The same while storage refuses every copy, `refusal` saying why: a list that would
// promise that new copies show up says that instead. An empty `refusal` changes nothing.
HistoryEmptyState emptyState(HistoryFilter filter, bool isSearching, std::string_view refusal);
// The filter chip's title and colour.
std::string_view title(HistoryFilter filter);
ThemePaletteRole tint(HistoryFilter filter);

} // namespace tavrilune
