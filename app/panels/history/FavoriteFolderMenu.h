#pragma once

#include <functional>
#include <vector>

#include "app/panels/history/HistoryMenuEntry.h"
#include "core/support/Uuid.h"

namespace tavrilune {

class AppState;

// The shared "收藏到" folder list of every history surface.
namespace FavoriteFolderMenu {

inline constexpr std::int64_t recentCount = 5;

// The five most recently changed folders, the others under "更多收藏夹" sorted by name,
// a separator and "新建收藏夹…". A folder is checked when it holds every one of
// `recordIDs`; choosing it calls `setMembership(folder id, !checked)` with the check
// state of this build; choosing the last entry calls `newFolder`.
std::vector<HistoryMenuEntry> addEntries(const AppState& appState, const std::vector<Uuid>& recordIDs,
                                         std::function<void(const Uuid& folderID, bool isMember)> setMembership,
                                         std::function<void()> newFolder);

} // namespace FavoriteFolderMenu

} // namespace tavrilune
