#include <algorithm>
#include <utility>

#include "app/panels/history/FavoriteFolderMenu.h"
#include "app/panels/history/HistoryPanelViewModel.h"
#include "app/state/AppState.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

constexpr std::int64_t kDraftNameLength = 16;

} // namespace

// ---- Draft values

void HistoryPanelViewModel::setGroupDraftName(std::string name) {
    groupDraftName_ = std::move(name);
    Q_EMIT groupDraftChanged();
}

void HistoryPanelViewModel::setGroupDraftColorIndex(std::int64_t index) {
    groupDraftColorIndex_ = index;
    Q_EMIT groupDraftChanged();
}

void HistoryPanelViewModel::setGroupDraftCollects(bool collects) {
    groupDraftCollects_ = collects;
    Q_EMIT groupDraftChanged();
}

// ---- Colours

void HistoryPanelViewModel::rebuildGroupColors() {
    GroupColors colors;
    if (!appState_.groupMembership().empty()) {
        for (const HistoryPanelItem& item : displayedItems()) {
            const std::optional<Uuid> id = recordID(item);
            if (!id || colors.contains(*id)) {
                continue;
            }
            std::vector<std::int64_t> indexes = appState_.groupColorIndexes(*id);
            if (!indexes.empty()) {
                colors.emplace(*id, std::move(indexes));
            }
        }
    }
    if (colors == displayedGroupColors_) {
        return;
    }
    GroupColors previous = std::exchange(displayedGroupColors_, std::move(colors));
    Q_EMIT displayedGroupColorsChanged();
    const auto colorsOf = [](const GroupColors& map, const Uuid& id) {
        const auto found = map.find(id);
        return found == map.end() ? std::vector<std::int64_t>{} : found->second;
    };
    items_->refreshRows(
        [&](const HistoryPanelItem& item) {
            const std::optional<Uuid> id = recordID(item);
            return id && colorsOf(previous, *id) != colorsOf(displayedGroupColors_, *id);
        },
        HistoryItemListModel::groupColorsRole);
}

// ---- Menus

std::vector<HistoryMenuEntry> HistoryPanelViewModel::groupMenuEntries(const ClipboardGroupSummary& summary) {
    const ClipboardGroup folder = summary.group;
    const bool collects = appState_.collectingGroupID() == folder.id;
    HistoryMenuEntry remove = HistoryMenuEntry::action(
        "删除收藏夹", std::string("trash"),
        whileAlive(this, [folder](HistoryPanelViewModel& model) { model.deleteGroup(folder); }));
    remove.isDestructive = true;
    return {
        HistoryMenuEntry::action(
            "打开", std::string("square.grid.2x2"),
            whileAlive(this, [id = folder.id](HistoryPanelViewModel& model) { model.openFolder(id); })),
        HistoryMenuEntry::action("重命名和颜色…", std::string("pencil"),
                                 whileAlive(this,
                                            [folder](HistoryPanelViewModel& model) {
                                                model.folderGrid().close();
                                                model.setSelectedItemID(HistoryPanelItemID::group(folder.id));
                                                model.beginEditGroup(folder);
                                            })),
        HistoryMenuEntry::action(
            collects ? "停止收集" : "开始收集", std::string(collects ? "stop.circle" : "tray.and.arrow.down"),
            whileAlive(this, [folder](HistoryPanelViewModel& model) { model.toggleCollecting(folder); })),
        HistoryMenuEntry::separator(),
        std::move(remove),
    };
}

std::vector<HistoryMenuEntry> HistoryPanelViewModel::openFolderEntries(const ClipboardRecord& record,
                                                                       const HistoryPanelItemID& itemID) {
    std::vector<ClipboardGroup> folders;
    const auto& membership = appState_.groupMembership();
    if (const auto found = membership.find(record.id); found != membership.end()) {
        for (const Uuid& id : found->second) {
            if (std::optional<ClipboardGroup> folder = appState_.group(id)) {
                folders.push_back(std::move(*folder));
            }
        }
    }
    const auto open = [this, itemID](const Uuid& folderID) {
        return whileAlive(this,
                          [folderID, itemID](HistoryPanelViewModel& model) { model.openFolder(folderID, itemID); });
    };
    if (folders.empty()) {
        return {};
    }
    if (folders.size() == 1) {
        return {HistoryMenuEntry::action("打开收藏夹「" + folders[0].name + "」", std::string("square.grid.2x2"),
                                         open(folders[0].id))};
    }
    std::vector<HistoryMenuEntry> entries;
    for (const ClipboardGroup& folder : folders) {
        entries.push_back(HistoryMenuEntry::action(folder.name, std::nullopt, open(folder.id)));
    }
    return {HistoryMenuEntry::submenu("打开收藏夹", std::string("square.grid.2x2"), std::move(entries))};
}

std::vector<HistoryMenuEntry> HistoryPanelViewModel::addToGroupEntries(const std::vector<Uuid>& recordIDs) {
    const QPointer<HistoryPanelViewModel> self(this);
    return FavoriteFolderMenu::addEntries(
        appState_, recordIDs,
        [self, recordIDs](const Uuid& folderID, bool isMember) {
            if (self) {
                self->setMembership(recordIDs, folderID, isMember);
            }
        },
        [self, recordIDs] {
            if (self) {
                self->beginNewGroup(recordIDs);
            }
        });
}

// ---- Collecting and deletion

void HistoryPanelViewModel::toggleCollecting(const ClipboardGroup& folder) {
    if (appState_.collectingGroupID() == folder.id) {
        appState_.setCollectingGroupID(std::nullopt);
        showFeedback(HistoryFeedback::groupCollectingStopped(folder.name));
        return;
    }
    appState_.setCollectingGroupID(folder.id);
    showFeedback(HistoryFeedback::groupCollecting(folder.name));
}

void HistoryPanelViewModel::deleteGroup(const ClipboardGroup& folder) {
    (void)runDeleteGroup(QPointer<HistoryPanelViewModel>(this), folder.id, folder.name);
}

QCoro::Task<> HistoryPanelViewModel::runDeleteGroup(QPointer<HistoryPanelViewModel> self, Uuid id, std::string name) {
    const bool deleted = co_await self->appState_.deleteGroup(id);
    if (!self) {
        co_return;
    }
    if (!deleted) {
        self->showFeedback(HistoryFeedback::of(HistoryFeedback::Case::persistenceFailed));
        co_return;
    }
    if (self->folderGrid_->openFolderID() == id) {
        self->folderGrid_->close();
    }
    self->showFeedback(HistoryFeedback::groupDeleted(name));
}

// ---- Drafts

void HistoryPanelViewModel::beginNewGroupFromSelection() {
    if (isMultiSelecting_) {
        if (!multiSelection_.empty()) {
            beginNewGroup(multiSelection_);
        }
        return;
    }
    if (const std::optional<ClipboardRecord> record = selectedRecord()) {
        beginNewGroup({record->id});
    }
}

std::optional<ClipboardRecord> HistoryPanelViewModel::knownRecord(const Uuid& id) const {
    if (const auto checked = multiSelectedRecords_.find(id); checked != multiSelectedRecords_.end()) {
        return checked->second;
    }
    for (const HistoryPanelItem& item : displayedItems()) {
        if (std::optional<ClipboardRecord> record = item.record(); record && record->id == id) {
            return record;
        }
    }
    const auto& records = appState_.records();
    const auto found =
        std::find_if(records.begin(), records.end(), [&](const ClipboardRecord& record) { return record.id == id; });
    return found == records.end() ? std::nullopt : std::optional(*found);
}

void HistoryPanelViewModel::beginNewGroup(std::vector<Uuid> recordIDs) {
    if (recordIDs.empty()) {
        if (const std::optional<ClipboardRecord> record = selectedRecord()) {
            recordIDs.push_back(record->id);
        }
    }
    groupDraftRecordIDs_ = std::move(recordIDs);
    const std::optional<ClipboardRecord> sample =
        groupDraftRecordIDs_.empty() ? std::nullopt : knownRecord(groupDraftRecordIDs_.front());
    groupDraftName_ = ClipboardGroupPalette::defaultName(sample, kDraftNameLength);
    groupDraftColorIndex_ = appState_.nextGroupColorIndex();
    groupDraftCollects_ = false;
    Q_EMIT groupDraftChanged();
    setInspectorMode(HistoryInspectorMode::newGroup());
}

void HistoryPanelViewModel::beginEditGroup(const ClipboardGroup& folder) {
    groupDraftName_ = folder.name;
    groupDraftColorIndex_ = folder.colorIndex;
    groupDraftCollects_ = appState_.collectingGroupID() == folder.id;
    groupDraftRecordIDs_.clear();
    Q_EMIT groupDraftChanged();
    setInspectorMode(HistoryInspectorMode::editGroup(folder.id));
}

bool HistoryPanelViewModel::canConfirmGroupDraft() const { return !Text::trimmed(groupDraftName_).empty(); }

void HistoryPanelViewModel::confirmGroupDraft() {
    if (!canConfirmGroupDraft() || !inspectorMode_) {
        return;
    }
    const HistoryInspectorMode mode = *inspectorMode_;
    if (mode.modeCase != HistoryInspectorMode::Case::newGroup &&
        mode.modeCase != HistoryInspectorMode::Case::editGroup) {
        return;
    }
    (void)runConfirmGroupDraft(QPointer<HistoryPanelViewModel>(this), mode, groupDraftName_, groupDraftColorIndex_,
                               groupDraftCollects_, groupDraftRecordIDs_);
}

QCoro::Task<> HistoryPanelViewModel::runConfirmGroupDraft(QPointer<HistoryPanelViewModel> self,
                                                          HistoryInspectorMode mode, std::string name,
                                                          std::int64_t colorIndex, bool collects,
                                                          std::vector<Uuid> recordIDs) {
    AppState& appState = self->appState_;
    if (mode.modeCase == HistoryInspectorMode::Case::newGroup) {
        const auto count = static_cast<std::int64_t>(recordIDs.size());
        const std::optional<ClipboardGroup> created =
            co_await appState.createGroup(std::move(name), colorIndex, std::move(recordIDs), collects);
        if (!self) {
            co_return;
        }
        if (!created) {
            self->showFeedback(HistoryFeedback::of(HistoryFeedback::Case::persistenceFailed));
            co_return;
        }
        self->setInspectorMode(std::nullopt);
        self->exitMultiSelect();
        self->showFeedback(collects ? HistoryFeedback::groupCollecting(created->name)
                                    : HistoryFeedback::groupCreated(count));
        co_return;
    }
    const bool updated = co_await appState.updateGroup(mode.groupID, std::move(name), colorIndex);
    if (!self) {
        co_return;
    }
    if (!updated) {
        self->showFeedback(HistoryFeedback::of(HistoryFeedback::Case::persistenceFailed));
        co_return;
    }
    if (collects) {
        appState.setCollectingGroupID(mode.groupID);
    } else if (appState.collectingGroupID() == mode.groupID) {
        appState.setCollectingGroupID(std::nullopt);
    }
    self->setInspectorMode(std::nullopt);
}

// ---- Membership

void HistoryPanelViewModel::setMembership(std::vector<Uuid> recordIDs, const Uuid& groupID, bool isMember) {
    if (recordIDs.empty()) {
        return;
    }
    (void)runSetMembership(QPointer<HistoryPanelViewModel>(this), std::move(recordIDs), groupID, isMember);
}

QCoro::Task<> HistoryPanelViewModel::runSetMembership(QPointer<HistoryPanelViewModel> self, std::vector<Uuid> recordIDs,
                                                      Uuid groupID, bool isMember) {
    AppState& appState = self->appState_;
    const auto count = static_cast<std::int64_t>(recordIDs.size());
    const bool stored = co_await appState.setGroupMembership(std::move(recordIDs), groupID, isMember);
    if (!self) {
        co_return;
    }
    if (!stored) {
        self->showFeedback(HistoryFeedback::of(HistoryFeedback::Case::persistenceFailed));
        co_return;
    }
    const std::optional<ClipboardGroup> folder = appState.group(groupID);
    const std::string name = folder ? folder->name : std::string("收藏夹");
    self->showFeedback(isMember ? HistoryFeedback::addedToGroup(name, count) : HistoryFeedback::removedFromGroup(name));
    if (isMember && self->isMultiSelecting_) {
        self->exitMultiSelect();
    }
    self->folderGrid_->reload();
}

} // namespace tavrilune
