#include "app/panels/history/FavoriteFolderMenu.h"

#include <algorithm>

#include "app/state/AppState.h"
#include "core/support/Text.h"

namespace tavrilune::FavoriteFolderMenu {

namespace {

bool holdsAll(const AppState& appState, const ClipboardGroup& folder, const std::vector<Uuid>& recordIDs) {
    if (recordIDs.empty()) {
        return false;
    }
    const auto& membership = appState.groupMembership();
    return std::all_of(recordIDs.begin(), recordIDs.end(), [&](const Uuid& id) {
        const auto found = membership.find(id);
        return found != membership.end() &&
               std::find(found->second.begin(), found->second.end(), folder.id) != found->second.end();
    });
}

HistoryMenuEntry folderEntry(const AppState& appState, const ClipboardGroup& folder, const std::vector<Uuid>& recordIDs,
                             const std::function<void(const Uuid&, bool)>& setMembership) {
    const bool checked = holdsAll(appState, folder, recordIDs);
    HistoryMenuEntry entry = HistoryMenuEntry::action(
        folder.name, std::nullopt, [setMembership, id = folder.id, checked] { setMembership(id, !checked); });
    entry.isChecked = checked;
    return entry;
}

} // namespace

std::vector<HistoryMenuEntry> addEntries(const AppState& appState, const std::vector<Uuid>& recordIDs,
                                         std::function<void(const Uuid& folderID, bool isMember)> setMembership,
                                         std::function<void()> newFolder) {
    std::vector<HistoryMenuEntry> entries;
    const std::vector<ClipboardGroup> recent = appState.recentGroups(recentCount);
    for (const ClipboardGroup& folder : recent) {
        entries.push_back(folderEntry(appState, folder, recordIDs, setMembership));
    }
    std::vector<ClipboardGroup> more;
    const auto& groups = appState.groups();
    for (std::size_t i = recent.size(); i < groups.size(); ++i) {
        more.push_back(groups[i].group);
    }
    std::stable_sort(more.begin(), more.end(), [](const ClipboardGroup& a, const ClipboardGroup& b) {
        return Text::localizedStandardCompare(a.name, b.name) < 0;
    });
    if (!more.empty()) {
        std::vector<HistoryMenuEntry> submenu;
        for (const ClipboardGroup& folder : more) {
            submenu.push_back(folderEntry(appState, folder, recordIDs, setMembership));
        }
        entries.push_back(HistoryMenuEntry::submenu("更多收藏夹", std::nullopt, std::move(submenu)));
    }
    if (!entries.empty()) {
        entries.push_back(HistoryMenuEntry::separator());
    }
    entries.push_back(HistoryMenuEntry::action("新建收藏夹…", std::string("folder.badge.plus"), std::move(newFolder)));
    return entries;
}

} // namespace tavrilune::FavoriteFolderMenu
