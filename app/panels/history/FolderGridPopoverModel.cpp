#include "app/panels/history/FolderGridPopoverModel.h"

#include <algorithm>
#include <cmath>

#include "app/panels/design/PanelDesign.h"
#include "app/state/AppState.h"
#include "core/history/ClipboardGroupColors.h"

namespace tavrilune {

FolderGridPopoverModel::FolderGridPopoverModel(FolderGridState& grid, AppState& appState, ClipboardGroupSummary summary,
                                               QObject* parent)
    : QObject(parent),
      grid_(&grid),
      appState_(appState),
      summary_(std::move(summary)),
      members_(new HistoryItemListModel(this)) {
    connect(&grid, &FolderGridState::changed, this, &FolderGridPopoverModel::gridChanged);
    connect(&appState, &AppState::groupsChanged, this, &FolderGridPopoverModel::folderChanged);
    connect(&appState, &AppState::collectingGroupIDChanged, this, &FolderGridPopoverModel::folderChanged);
    shownSelection_ = grid.selectedRecordID();
    gridChanged();
}

ClipboardGroup FolderGridPopoverModel::displayedFolder() const {
    return appState_.group(summary_.group.id).value_or(summary_.group);
}

QString FolderGridPopoverModel::name() const { return QString::fromStdString(displayedFolder().name); }

QColor FolderGridPopoverModel::tint() const {
    return PanelDesign::toQColor(ClipboardGroupColors::color(displayedFolder().colorIndex));
}

bool FolderGridPopoverModel::isCollecting() const { return appState_.collectingGroupID() == displayedFolder().id; }

bool FolderGridPopoverModel::isLoaded() const { return grid_ && grid_->isLoaded(); }

int FolderGridPopoverModel::memberCount() const {
    if (isLoaded()) {
        return static_cast<int>(grid_->members().size());
    }
    return static_cast<int>(std::clamp<std::int64_t>(summary_.memberCount, 0, 1'000'000));
}

QString FolderGridPopoverModel::countText() const { return QStringLiteral("%1 条").arg(memberCount()); }

int FolderGridPopoverModel::columns() const { return std::clamp(memberCount(), 3, 5); }

int FolderGridPopoverModel::rows() const {
    const int needed = (std::max(memberCount(), 1) + columns() - 1) / columns();
    return std::clamp(needed, 1, maximumVisibleRows);
}

double FolderGridPopoverModel::gridWidth() const { return columns() * tileWidth + (columns() - 1) * tileSpacing; }

double FolderGridPopoverModel::gridHeight() const { return rows() * tileHeight + (rows() - 1) * tileSpacing; }

QString FolderGridPopoverModel::selectedKey() const {
    if (!grid_ || !grid_->selectedRecordID()) {
        return {};
    }
    return itemKey(HistoryPanelItemID::member(summary_.group.id, *grid_->selectedRecordID()));
}

void FolderGridPopoverModel::setCardTime(std::shared_ptr<const Clock> clock, Calendar calendar) {
    members_->setCardTime(std::move(clock), std::move(calendar));
}

void FolderGridPopoverModel::gridChanged() {
    if (!grid_) {
        return;
    }
    const bool membersChanged = grid_->members() != shownMembers_ || grid_->isLoaded() != wasLoaded_;
    if (grid_->members() != shownMembers_) {
        shownMembers_ = grid_->members();
        std::vector<HistoryPanelItems::RebuiltItem> rebuilt;
        rebuilt.reserve(shownMembers_.size());
        for (const ClipboardRecord& record : shownMembers_) {
            HistoryPanelItem item = HistoryPanelItem::member(summary_.group.id, record);
            rebuilt.push_back({item.id(), std::move(item)});
        }
        members_->apply(std::move(rebuilt));
    }
    wasLoaded_ = grid_->isLoaded();
    if (membersChanged) {
        Q_EMIT layoutChanged();
    }
    const std::optional<Uuid>& selection = grid_->selectedRecordID();
    if (selection == shownSelection_) {
        return;
    }
    shownSelection_ = selection;
    Q_EMIT selectionChanged();
    if (!selection) {
        return;
    }
    const auto found = std::find_if(shownMembers_.begin(), shownMembers_.end(),
                                    [&](const ClipboardRecord& record) { return record.id == *selection; });
    if (found != shownMembers_.end()) {
        Q_EMIT scrollToTileRequested(static_cast<int>(found - shownMembers_.begin()));
    }
}

bool FolderGridPopoverModel::handleKey(const KeyEvent& event) { return grid_ && grid_->handleKey(event, columns()); }

void FolderGridPopoverModel::toggleCollecting() {
    if (grid_) {
        grid_->onToggleCollecting(displayedFolder());
    }
}

// The host may take the popover down as the grid closes: nothing of this model is
// touched after close().
void FolderGridPopoverModel::edit() {
    const QPointer<FolderGridState> grid = grid_;
    if (!grid) {
        return;
    }
    const ClipboardGroup folder = displayedFolder();
    grid->close();
    if (grid) {
        grid->onEdit(folder);
    }
}

void FolderGridPopoverModel::close() {
    if (grid_) {
        grid_->close();
    }
}

std::optional<ClipboardRecord> FolderGridPopoverModel::member(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= shownMembers_.size()) {
        return std::nullopt;
    }
    return shownMembers_[static_cast<std::size_t>(index)];
}

std::optional<ClipboardRecord> FolderGridPopoverModel::memberWithKey(const QString& key) const {
    const auto id = itemIDForKey(key);
    for (const ClipboardRecord& record : shownMembers_) {
        if (id && *id == HistoryPanelItemID::member(summary_.group.id, record.id)) {
            return record;
        }
    }
    return std::nullopt;
}

void FolderGridPopoverModel::select(int index) {
    const std::optional<ClipboardRecord> record = member(index);
    if (grid_ && record) {
        grid_->setSelectedRecordID(record->id);
    }
}

void FolderGridPopoverModel::doubleTap(int index) {
    const QPointer<FolderGridState> grid = grid_;
    const std::optional<ClipboardRecord> record = member(index);
    if (!grid || !record || !grid->openFolderID()) {
        return;
    }
    // Read before close(), which forgets it.
    const Uuid folderID = *grid->openFolderID();
    grid->close();
    if (grid) {
        grid->onPaste(folderID, *record);
    }
}

std::vector<HistoryMenuEntry> FolderGridPopoverModel::contextMenuItems(const QString& key) {
    const std::optional<ClipboardRecord> record = memberWithKey(key);
    if (!grid_ || !record) {
        return {};
    }
    return grid_->menuEntries(displayedFolder().id, *record);
}

void FolderGridPopoverModel::dragMayStart(const QString& key) {
    const std::optional<ClipboardRecord> record = memberWithKey(key);
    if (record && tileDrag_.mayStart) {
        tileDrag_.mayStart(HistoryPanelItem::member(summary_.group.id, *record));
    }
}

void FolderGridPopoverModel::dragItem(const QString& key, QPointF position, double surfaceHeight) {
    const std::optional<ClipboardRecord> record = memberWithKey(key);
    if (!record || !tileDrag_.drag) {
        return;
    }
    // The drag runs the event loop, in which this popover may close and go: the call
    // keeps its own copy of the handler and nothing here is touched afterwards.
    const auto drag = tileDrag_.drag;
    drag(HistoryPanelItem::member(summary_.group.id, *record), position, surfaceHeight);
}

} // namespace tavrilune
