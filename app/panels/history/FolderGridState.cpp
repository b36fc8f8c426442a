#include "app/panels/history/FolderGridState.h"

#include <algorithm>

#include <QPointer>

#include "app/panels/history/HistoryKeyCodes.h"
#include "app/state/AppState.h"

namespace tavrilune {

FolderGridState::FolderGridState(AppState& appState, const Clock& clock, QObject* parent)
    : QObject(parent), appState_(appState), clock_(clock) {}

void FolderGridState::setSelectedRecordID(std::optional<Uuid> id) {
    if (selectedRecordID_ == id) {
        return;
    }
    selectedRecordID_ = id;
    Q_EMIT changed();
}

std::optional<ClipboardGroupSummary> FolderGridState::summary() const {
    if (!openFolderID_) {
        return std::nullopt;
    }
    for (const ClipboardGroupSummary& summary : appState_.groups()) {
        if (summary.group.id == *openFolderID_) {
            return summary;
        }
    }
    return std::nullopt;
}

std::optional<ClipboardRecord> FolderGridState::selectedRecord() const {
    if (!selectedRecordID_) {
        return std::nullopt;
    }
    const auto found = std::find_if(members_.begin(), members_.end(),
                                    [&](const ClipboardRecord& record) { return record.id == *selectedRecordID_; });
    if (found == members_.end()) {
        return std::nullopt;
    }
    return *found;
}

void FolderGridState::open(const Uuid& folderID, Anchor anchor) {
    ++loadGeneration_;
    dismissal_.reset();
    anchor_ = std::move(anchor);
    openFolderID_ = folderID;
    members_.clear();
    selectedRecordID_.reset();
    isLoaded_ = false;
    Q_EMIT changed();
    reload();
}

void FolderGridState::close() {
    ++loadGeneration_;
    if (!openFolderID_) {
        return;
    }
    dismissal_ = Dismissal{*openFolderID_, clock_.monotonicSeconds()};
    clearOpenState();
    Q_EMIT changed();
}

void FolderGridState::clearOpenState() {
    openFolderID_.reset();
    anchor_.reset();
    members_.clear();
    selectedRecordID_.reset();
    isLoaded_ = false;
}

void FolderGridState::toggle(const Uuid& folderID, Anchor anchor) {
    if (openFolderID_ == folderID) {
        close();
        return;
    }
    open(folderID, std::move(anchor));
}

void FolderGridState::click(const Uuid& folderID, Anchor anchor) {
    if (openFolderID_ == folderID) {
        return;
    }
    if (dismissal_ && dismissal_->folderID == folderID &&
        clock_.monotonicSeconds() - dismissal_->monotonicSeconds < reopenGuardSeconds) {
        return;
    }
    open(folderID, std::move(anchor));
}

void FolderGridState::reload() {
    if (!openFolderID_) {
        return;
    }
    const Uuid folderID = *openFolderID_;
    const std::uint64_t generation = ++loadGeneration_;
    const QPointer<FolderGridState> self(this);
    appState_.databasePersistence().fetchGroupMembers(
        folderID, memberLimit, [self, generation, folderID](PersistenceResult<std::vector<ClipboardRecord>> result) {
            if (!self) {
                return;
            }
            // A failed fetch shows the folder as empty; there is nothing to retry with.
            self->applyLoad(generation, folderID,
                            result.succeeded() ? std::move(result).value() : std::vector<ClipboardRecord>{});
        });
}

void FolderGridState::applyLoad(std::uint64_t generation, Uuid folderID, std::vector<ClipboardRecord> members) {
    if (generation != loadGeneration_ || openFolderID_ != folderID) {
        return;
    }
    if (!appState_.group(folderID)) {
        close();
        return;
    }
    members_ = std::move(members);
    isLoaded_ = true;
    if (selectedRecordID_ && !selectedRecord()) {
        selectedRecordID_.reset();
    }
    if (!selectedRecordID_ && !members_.empty()) {
        selectedRecordID_ = members_.front().id;
    }
    Q_EMIT changed();
}

bool FolderGridState::isAnchor(const Anchor& value) const { return openFolderID_ && anchor_ && *anchor_ == value; }

bool FolderGridState::handleKey(const KeyEvent& event, int columns) {
    switch (event.keyCode) {
    case HistoryKeyCodes::escape: close(); return true;
    case HistoryKeyCodes::left: moveSelection(-1); return true;
    case HistoryKeyCodes::right: moveSelection(1); return true;
    case HistoryKeyCodes::down: moveSelection(columns); return true;
    case HistoryKeyCodes::up: moveSelection(-static_cast<std::int64_t>(columns)); return true;
    case HistoryKeyCodes::returnKey:
    case HistoryKeyCodes::keypadEnter: pasteSelected(); return true;
    default: break;
    }
    const HotKey favorite = appState_.settings().favoriteHotKey;
    if (event.keyCode > 0xFFFF || !favorite.matches(static_cast<std::uint16_t>(event.keyCode), event.modifierFlags)) {
        return false;
    }
    const std::optional<ClipboardRecord> record = selectedRecord();
    if (!record) {
        return false;
    }
    onToggleFavorite(*record);
    return true;
}

void FolderGridState::moveSelection(std::int64_t offset) {
    if (members_.empty()) {
        return;
    }
    const auto found = selectedRecordID_
                           ? std::find_if(members_.begin(), members_.end(),
                                          [&](const ClipboardRecord& r) { return r.id == *selectedRecordID_; })
                           : members_.end();
    if (found == members_.end()) {
        setSelectedRecordID(members_.front().id);
        return;
    }
    const std::int64_t last = static_cast<std::int64_t>(members_.size()) - 1;
    const std::int64_t target = std::clamp<std::int64_t>((found - members_.begin()) + offset, 0, last);
    setSelectedRecordID(members_[static_cast<std::size_t>(target)].id);
}

void FolderGridState::pasteSelected() {
    const std::optional<ClipboardRecord> record = selectedRecord();
    if (!record || !openFolderID_) {
        return;
    }
    const Uuid folderID = *openFolderID_;
    close();
    onPaste(folderID, *record);
}

} // namespace tavrilune
