#include <algorithm>
#include <utility>

#include "app/panels/history/HistoryPanelViewModel.h"
#include "app/state/AppState.h"

namespace tavrilune {

void HistoryPanelViewModel::handleClick(const HistoryPanelItem& item, std::uint32_t modifiers) {
    const std::optional<ClipboardRecord> record = item.record();
    if (!isMultiSelecting_ && (modifiers & (commandFlag | shiftFlag)) != 0 && record &&
        allowsRecordSelection(selectedFilter_)) {
        enterMultiSelect();
    }
    if (isMultiSelecting_ && record) {
        if ((modifiers & shiftFlag) != 0 && selectionAnchor_) {
            checkRange(*selectionAnchor_, item.id());
        } else {
            toggleChecked(*record, item.id());
        }
        setSelectedItemID(item.id());
        return;
    }
    setSelectedItemID(item.id());
    if (const ClipboardGroupSummary* summary = item.asGroup(); summary && !isMultiSelecting_) {
        folderGrid_->click(summary->group.id, HistoryPanelItemID::group(summary->group.id));
    }
}

void HistoryPanelViewModel::enterMultiSelect() {
    if (!allowsRecordSelection(selectedFilter_)) {
        return;
    }
    setConfirmingMultiDelete(false);
    setInspectorMode(std::nullopt);
    if (!isMultiSelecting_) {
        isMultiSelecting_ = true;
        Q_EMIT isMultiSelectingChanged();
        refreshCheckStates(std::nullopt);
    }
    if (!multiSelection_.empty()) {
        return;
    }
    const std::optional<HistoryPanelItem> item = selectedItem();
    const std::optional<ClipboardRecord> record = item ? item->record() : std::nullopt;
    if (!record) {
        return;
    }
    check(*record);
    selectionAnchor_ = item->id();
}

void HistoryPanelViewModel::exitMultiSelect() {
    setConfirmingMultiDelete(false);
    const bool wasChecking = !multiSelection_.empty();
    multiSelection_.clear();
    multiSelectedRecords_.clear();
    selectionAnchor_.reset();
    if (isMultiSelecting_) {
        isMultiSelecting_ = false;
        Q_EMIT isMultiSelectingChanged();
        refreshCheckStates(std::nullopt);
    }
    if (wasChecking) {
        Q_EMIT multiSelectionChanged();
    }
}

std::optional<Uuid> HistoryPanelViewModel::recordID(const HistoryPanelItem& item) {
    if (const ClipboardRecord* record = item.asRecord()) {
        return record->id;
    }
    if (const HistoryPanelItem::Member* member = item.asMember()) {
        return member->record.id;
    }
    return std::nullopt;
}

// Only the rows whose mark changed: all record cards when the mode turns on or off, else
// the cards of one record.
void HistoryPanelViewModel::refreshCheckStates(const std::optional<Uuid>& onlyRecord) {
    items_->refreshRows(
        [&](const HistoryPanelItem& item) {
            const std::optional<Uuid> id = recordID(item);
            return id && (!onlyRecord || *id == *onlyRecord);
        },
        HistoryItemListModel::checkStateRole);
}

void HistoryPanelViewModel::setConfirmingMultiDelete(bool armed) {
    if (isConfirmingMultiDelete_ == armed) {
        return;
    }
    isConfirmingMultiDelete_ = armed;
    Q_EMIT isConfirmingMultiDeleteChanged();
}

void HistoryPanelViewModel::check(const ClipboardRecord& record) {
    if (!multiSelectedRecords_.emplace(record.id, record).second) {
        return;
    }
    multiSelection_.push_back(record.id);
    Q_EMIT multiSelectionChanged();
    if (isMultiSelecting_) {
        refreshCheckStates(record.id);
    }
}

void HistoryPanelViewModel::toggleChecked(const ClipboardRecord& record, const HistoryPanelItemID& itemID) {
    setConfirmingMultiDelete(false);
    if (multiSelectedRecords_.erase(record.id) > 0) {
        std::erase(multiSelection_, record.id);
        Q_EMIT multiSelectionChanged();
        refreshCheckStates(record.id);
    } else {
        check(record);
    }
    selectionAnchor_ = itemID;
}

// Checks in displayed order from the lower end to the higher, whichever end the anchor
// is; it never unchecks and never moves the anchor, so Shift-clicks only add.
void HistoryPanelViewModel::checkRange(const HistoryPanelItemID& from, const HistoryPanelItemID& to) {
    const auto& items = displayedItems();
    const auto position = [&](const HistoryPanelItemID& id) {
        return std::find_if(items.begin(), items.end(), [&](const HistoryPanelItem& item) { return item.id() == id; });
    };
    const auto anchor = position(from);
    const auto target = position(to);
    if (target == items.end()) {
        return;
    }
    if (anchor == items.end()) {
        if (const std::optional<ClipboardRecord> record = target->record()) {
            check(*record);
        }
        return;
    }
    setConfirmingMultiDelete(false);
    const auto [first, last] = std::minmax(anchor, target);
    for (auto it = first; it <= last; ++it) {
        if (const std::optional<ClipboardRecord> record = it->record()) {
            check(*record);
        }
    }
}

bool HistoryPanelViewModel::isChecked(const HistoryPanelItem& item) const {
    const std::optional<Uuid> id = recordID(item);
    return id && multiSelectedRecords_.contains(*id);
}

bool HistoryPanelViewModel::multiSelectionFavoritesAll() const {
    return std::any_of(multiSelection_.begin(), multiSelection_.end(), [&](const Uuid& id) {
        const auto found = multiSelectedRecords_.find(id);
        return found == multiSelectedRecords_.end() || !found->second.isFavorite();
    });
}

std::vector<ClipboardRecord> HistoryPanelViewModel::checkedRecords() const {
    std::vector<ClipboardRecord> records;
    for (const Uuid& id : multiSelection_) {
        if (const auto found = multiSelectedRecords_.find(id); found != multiSelectedRecords_.end()) {
            records.push_back(found->second);
        }
    }
    return records;
}

void HistoryPanelViewModel::favoriteMultiSelection() {
    std::vector<ClipboardRecord> records = checkedRecords();
    if (records.empty()) {
        return;
    }
    (void)runFavoriteMultiSelection(QPointer<HistoryPanelViewModel>(this), std::move(records),
                                    multiSelectionFavoritesAll());
}

QCoro::Task<> HistoryPanelViewModel::runFavoriteMultiSelection(QPointer<HistoryPanelViewModel> self,
                                                               std::vector<ClipboardRecord> records, bool favorite) {
    const auto count = static_cast<std::int64_t>(records.size());
    const bool stored = co_await self->appState_.setFavorite(std::move(records), favorite);
    if (!self) {
        co_return;
    }
    if (!stored) {
        self->showFeedback(HistoryFeedback::of(HistoryFeedback::Case::persistenceFailed));
        co_return;
    }
    self->showFeedback(favorite ? HistoryFeedback::favoritedRecords(count)
                                : HistoryFeedback::unfavoritedRecords(count));
    self->exitMultiSelect();
}

void HistoryPanelViewModel::deleteMultiSelection() {
    if (multiSelection_.empty()) {
        return;
    }
    if (!isConfirmingMultiDelete_) {
        setConfirmingMultiDelete(true);
        return;
    }
    (void)runDeleteMultiSelection(QPointer<HistoryPanelViewModel>(this), checkedRecords());
}

QCoro::Task<> HistoryPanelViewModel::runDeleteMultiSelection(QPointer<HistoryPanelViewModel> self,
                                                             std::vector<ClipboardRecord> records) {
    const std::optional<std::int64_t> count = co_await self->appState_.deleteRecords(std::move(records));
    if (!self) {
        co_return;
    }
    if (!count) {
        self->showFeedback(HistoryFeedback::of(HistoryFeedback::Case::persistenceFailed));
        co_return;
    }
    self->exitMultiSelect();
    self->ensureValidSelection();
    self->showFeedback(HistoryFeedback::historyDeleted(*count));
}

} // namespace tavrilune
