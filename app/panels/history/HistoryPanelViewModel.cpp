#include "app/panels/history/HistoryPanelViewModel.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include <QVariantList>

#include "app/state/AppState.h"

namespace tavrilune {

namespace {

bool listsTodosOrQRCodes(HistoryFilter filter) {
    return filter == HistoryFilter::todos || filter == HistoryFilter::qrCodes;
}

// The banner as views read it; the model alone decides its look.
class HistoryBannerState final : public FeedbackBannerState {
public:
    using FeedbackBannerState::FeedbackBannerState;
    using FeedbackBannerState::setLook;
};

FeedbackBannerState* makeBannerState(QObject* parent) { return new HistoryBannerState(parent); }

FeedbackLook bannerLook(const std::optional<ClipboardIngestionFeedback>& capture,
                        const std::optional<HistoryFeedback>& feedback) {
    if (capture) {
        return FeedbackLook{QStringLiteral("capture"),
                            QString::fromStdString(capture->message),
                            QStringLiteral("exclamationmark.triangle.fill"),
                            QStringLiteral("warning"),
                            {}};
    }
    if (!feedback) {
        return {};
    }
    const bool offersTodos = feedback->feedbackCase == HistoryFeedback::Case::todoCreated;
    const std::string_view tint = rawValue(feedback->tint());
    return FeedbackLook{QStringLiteral("feedback"), QString::fromStdString(feedback->message()),
                        QString::fromStdString(feedback->systemImage()),
                        QString::fromLatin1(tint.data(), static_cast<qsizetype>(tint.size())),
                        offersTodos ? QStringLiteral("查看待办") : QString()};
}

} // namespace

HistoryPanelViewModel::HistoryPanelViewModel(AppState& appState, Services services, Callbacks callbacks,
                                             QObject* parent)
    : QObject(parent),
      appState_(appState),
      services_(std::move(services)),
      callbacks_(std::move(callbacks)),
      items_(new HistoryItemListModel(this)),
      folderGrid_(new FolderGridState(appState, *services_.clock, this)),
      banner_(makeBannerState(this)) {
    if (!callbacks_.onPasteDerived) {
        callbacks_.onPasteDerived = callbacks_.onPaste;
    }
    connect(folderGrid_, &FolderGridState::changed, this, &HistoryPanelViewModel::folderGridChanged);
    connect(this, &HistoryPanelViewModel::selectedItemIDChanged, this, &HistoryPanelViewModel::selectedRecordChanged);
    connect(this, &HistoryPanelViewModel::displayedItemsChanged, this, &HistoryPanelViewModel::selectedRecordChanged);
    connect(this, &HistoryPanelViewModel::selectedFilterChanged, this, &HistoryPanelViewModel::emptyStateChanged);
    connect(this, &HistoryPanelViewModel::searchTextChanged, this, &HistoryPanelViewModel::emptyStateChanged);
    connect(&appState_, &AppState::persistenceLoadStateChanged, this, &HistoryPanelViewModel::emptyStateChanged);
    installFolderGridCallbacks();
    items_->setCardTime(services_.clock, services_.calendar);
    items_->checkState = [this](const HistoryPanelItem& item) {
        return isMultiSelecting_ && item.record() ? QVariant(isChecked(item)) : QVariant();
    };
    items_->groupColors = [this](const HistoryPanelItem& item) {
        QVariantList indexes;
        if (const std::optional<Uuid> id = recordID(item)) {
            if (const auto found = displayedGroupColors_.find(*id); found != displayedGroupColors_.end()) {
                for (const std::int64_t index : found->second) {
                    indexes.append(static_cast<qint64>(index));
                }
            }
        }
        return indexes;
    };
    refreshBanner();
}

HistoryPanelViewModel::~HistoryPanelViewModel() = default;

// The grid is a child of the model and goes with it; the callbacks still check, since
// a caller may keep a copy of one.
void HistoryPanelViewModel::installFolderGridCallbacks() {
    const QPointer<HistoryPanelViewModel> self(this);
    folderGrid_->onPaste = [self](const Uuid& folderID, const ClipboardRecord& record) {
        if (self) {
            self->activate(HistoryPanelItem::member(folderID, record));
        }
    };
    folderGrid_->onToggleFavorite = [self](const ClipboardRecord& record) {
        if (self) {
            self->toggleFavorite(record);
        }
    };
    folderGrid_->menuEntries = [self](const Uuid& folderID, const ClipboardRecord& record) {
        return self ? self->menuEntries(HistoryPanelItem::member(folderID, record)) : std::vector<HistoryMenuEntry>{};
    };
    folderGrid_->onEdit = [self](const ClipboardGroup& folder) {
        if (self) {
            self->setSelectedItemID(HistoryPanelItemID::group(folder.id));
            self->beginEditGroup(folder);
        }
    };
    folderGrid_->onToggleCollecting = [self](const ClipboardGroup& folder) {
        if (self) {
            self->toggleCollecting(folder);
        }
    };
}

// ---- Published values

void HistoryPanelViewModel::setSelectedItemID(std::optional<HistoryPanelItemID> id) {
    if (selectedItemID_ == id) {
        return;
    }
    selectedItemID_ = std::move(id);
    Q_EMIT selectedItemIDChanged();
}

QString HistoryPanelViewModel::selectedKey() const { return selectedItemID_ ? itemKey(*selectedItemID_) : QString(); }

void HistoryPanelViewModel::selectKey(const QString& key) { setSelectedItemID(itemIDForKey(key)); }

void HistoryPanelViewModel::setSelectedFilter(HistoryFilter filter) {
    if (selectedFilter_ == filter) {
        return;
    }
    selectedFilter_ = filter;
    Q_EMIT selectedFilterChanged();
    Q_EMIT itemCountTextChanged();
}

void HistoryPanelViewModel::setSelectedFilterIndex(int index) {
    const auto& filters = allHistoryFilters();
    if (index >= 0 && static_cast<std::size_t>(index) < filters.size()) {
        setSelectedFilter(filters[static_cast<std::size_t>(index)]);
    }
}

void HistoryPanelViewModel::setSearchText(std::string text) {
    if (searchText_ == text) {
        return;
    }
    searchText_ = std::move(text);
    if (!searchText_.empty()) {
        appState_.prepareHistorySearch();
    }
    Q_EMIT searchTextChanged();
}

void HistoryPanelViewModel::setDebouncedSearchText(std::string text) {
    if (debouncedSearchText_ == text) {
        return;
    }
    debouncedSearchText_ = std::move(text);
    Q_EMIT debouncedSearchTextChanged();
}

void HistoryPanelViewModel::setSearchFocused(bool focused) {
    if (isSearchFocused_ == focused) {
        return;
    }
    isSearchFocused_ = focused;
    Q_EMIT isSearchFocusedChanged();
}

void HistoryPanelViewModel::requestSearchFocus() {
    ++searchFocusRequestID_;
    Q_EMIT searchFocusRequestIDChanged();
}

void HistoryPanelViewModel::bumpResultsRevision() {
    ++resultsRevision_;
    Q_EMIT resultsRevisionChanged();
}

// ---- Paging, search and filter

void HistoryPanelViewModel::rebuildDisplayedRecords() {
    if (isDismissingAfterPaste_) {
        return;
    }
    displayedFilter_ = selectedFilter_;
    HistoryPanelItems::Input input;
    input.filter = selectedFilter_;
    input.records = appState_.records();
    input.groups = appState_.groups();
    input.todos = appState_.todos();
    input.qrCodes = appState_.qrCodes();
    input.query = debouncedSearchText_;
    items_->apply(HistoryPanelItems::rebuilt(input, *services_.clock, services_.calendar, items_->items()));
    Q_EMIT displayedItemsChanged();
    Q_EMIT itemCountTextChanged();
    Q_EMIT windowLimitNoteChanged();
    rebuildGroupColors();
}

void HistoryPanelViewModel::localRefresh() {
    rebuildDisplayedRecords();
    bumpResultsRevision();
    selectFirstRecord();
}

HistoryQuery HistoryPanelViewModel::currentQuery() const {
    HistoryQuery query;
    query.query = debouncedSearchText_;
    query.kind = queryKind(selectedFilter_);
    query.favoritesOnly = favoritesOnly(selectedFilter_);
    query.excludingFolderMembers = selectedFilter_ == HistoryFilter::favorites && debouncedSearchText_.empty();
    query.offset = 0;
    query.limit = firstPageLimit;
    return query;
}

void HistoryPanelViewModel::requestDatabasePage() {
    if (listsTodosOrQRCodes(selectedFilter_)) {
        // Those lists come whole from the store's memory.
        if (!isDismissingAfterPaste_) {
            localRefresh();
        }
        return;
    }
    const HistoryQuery query = currentQuery();
    // The store holds this page already and will publish no new loaded query.
    if (query == appState_.loadedHistoryQuery() && listsTodosOrQRCodes(displayedFilter_) && !isDismissingAfterPaste_) {
        localRefresh();
    }
    appState_.requestHistoryPage(query);
}

void HistoryPanelViewModel::scheduleSearchDebounce() {
    searchDebounceTask_.reset();
    activatesFirstResult_ = false;
    if (searchText_.empty()) {
        if (!debouncedSearchText_.empty()) {
            setDebouncedSearchText("");
        } else {
            requestDatabasePage();
        }
        return;
    }
    const QPointer<HistoryPanelViewModel> self(this);
    searchDebounceTask_ = services_.scheduler->schedule(searchDebounceSeconds, [self, captured = searchText_] {
        if (!self) {
            return;
        }
        const std::string text = captured;
        self->searchDebounceTask_.reset();
        if (self->searchText_ == text) {
            self->setDebouncedSearchText(text);
        }
    });
}

void HistoryPanelViewModel::cancelSearchDebounce() { searchDebounceTask_.reset(); }

void HistoryPanelViewModel::clearSearch(bool immediate) {
    searchDebounceTask_.reset();
    activatesFirstResult_ = false;
    setSearchText("");
    if (!immediate) {
        return;
    }
    if (!debouncedSearchText_.empty()) {
        setDebouncedSearchText("");
    } else {
        requestDatabasePage();
    }
}

void HistoryPanelViewModel::submitSearch() {
    if (!searchDebounceTask_) {
        if (const std::optional<HistoryPanelItem> item = selectedItem()) {
            activate(*item);
        }
        return;
    }
    searchDebounceTask_.reset();
    activatesFirstResult_ = true;
    setDebouncedSearchText(searchText_);
    // A page the store held already is answered at once, without a new result list.
    if (!appState_.pendingHistoryQuery()) {
        searchResultsInstalled();
    }
}

void HistoryPanelViewModel::searchResultsInstalled() {
    if (!std::exchange(activatesFirstResult_, false) || appState_.loadedHistoryQuery() != currentQuery()) {
        return;
    }
    if (const std::optional<HistoryPanelItem> item = selectedItem()) {
        activate(*item);
    }
}

void HistoryPanelViewModel::cycleFilter() {
    const auto& filters = allHistoryFilters();
    const auto current = std::find(filters.begin(), filters.end(), selectedFilter_);
    const auto next = current == filters.end() || current + 1 == filters.end() ? filters.begin() : current + 1;
    setSelectedFilter(*next);
}

void HistoryPanelViewModel::sourceDataChanged() {
    if (!listsTodosOrQRCodes(selectedFilter_)) {
        return;
    }
    rebuildDisplayedRecords();
    ensureValidSelection();
}

void HistoryPanelViewModel::resetForPresentation() {
    isDismissingAfterPaste_ = false;
    clearSearch(true);
    setSelectedFilter(HistoryFilter::all);
    folderGrid_->close();
    detachedSelection_.reset();
    exitMultiSelect();
    setInspectorMode(std::nullopt);
    setFeedback(std::nullopt);
    setDeleteConfirmation(std::nullopt);
    rebuildDisplayedRecords();
    requestDatabasePage();
    selectFirstRecord();
    requestSearchFocus();
    // Cards made at an earlier showing tell their age, and a todo its due state, anew.
    items_->refreshTimedTexts();
}

void HistoryPanelViewModel::showNewest() {
    clearSearch(true);
    setSelectedFilter(HistoryFilter::all);
    selectFirstRecord();
}

std::string HistoryPanelViewModel::itemCountText() const {
    switch (selectedFilter_) {
    case HistoryFilter::todos: {
        const auto open = std::count_if(appState_.todos().begin(), appState_.todos().end(),
                                        [](const TodoItem& todo) { return !todo.isCompleted; });
        return fmt::format("{} 项未完成", open);
    }
    case HistoryFilter::qrCodes: return fmt::format("{} 个", appState_.qrCodes().size());
    case HistoryFilter::favorites:
        if (!appState_.groups().empty()) {
            return fmt::format("{} 个收藏夹 · {} 条", appState_.groups().size(), appState_.historyTotalCount());
        }
        [[fallthrough]];
    default: return fmt::format("{} 条", appState_.historyTotalCount());
    }
}

void HistoryPanelViewModel::loadMore() { (void)appState_.loadMoreHistoryPage(); }

void HistoryPanelViewModel::cardShown() { items_->refreshStaleTimedTexts(); }

// ---- Selection

void HistoryPanelViewModel::selectFirstRecord() {
    const auto& items = displayedItems();
    setSelectedItemID(items.empty() ? std::nullopt : std::optional(items.front().id()));
}

void HistoryPanelViewModel::ensureValidSelection() {
    if (detachedSelection_ && detachedSelection_->id() == selectedItemID_) {
        return;
    }
    if (!selectedItemID_) {
        selectFirstRecord();
        return;
    }
    const auto& items = displayedItems();
    if (std::any_of(items.begin(), items.end(),
                    [&](const HistoryPanelItem& item) { return item.id() == *selectedItemID_; })) {
        return;
    }
    selectFirstRecord();
}

void HistoryPanelViewModel::moveSelection(std::int64_t offset) {
    const auto& items = displayedItems();
    if (items.empty()) {
        return;
    }
    std::int64_t current = 0;
    if (selectedItemID_) {
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const HistoryPanelItem& item) { return item.id() == *selectedItemID_; });
        if (found != items.end()) {
            current = found - items.begin();
        }
    }
    const std::int64_t last = static_cast<std::int64_t>(items.size()) - 1;
    const std::int64_t target = std::min(last, std::max<std::int64_t>(0, current + offset));
    setSelectedItemID(items[static_cast<std::size_t>(target)].id());
}

void HistoryPanelViewModel::selectDetached(HistoryPanelItem item) {
    HistoryPanelItemID id = item.id();
    detachedSelection_ = std::move(item);
    setSelectedItemID(std::move(id));
}

std::optional<HistoryPanelItem> HistoryPanelViewModel::selectedItem() const {
    if (!selectedItemID_) {
        return std::nullopt;
    }
    if (detachedSelection_ && detachedSelection_->id() == *selectedItemID_) {
        return detachedSelection_;
    }
    const auto& items = displayedItems();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const HistoryPanelItem& item) { return item.id() == *selectedItemID_; });
    if (found == items.end()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<ClipboardRecord> HistoryPanelViewModel::selectedRecord() const {
    const std::optional<HistoryPanelItem> item = selectedItem();
    return item ? item->record() : std::nullopt;
}

std::optional<HistoryPanelItemID> HistoryPanelViewModel::folderAnchorID() const {
    const auto& anchor = folderGrid_->anchor();
    if (!anchor) {
        return std::nullopt;
    }
    if (const auto* id = std::get_if<HistoryPanelItemID>(&*anchor)) {
        return *id;
    }
    return std::nullopt;
}

// ---- Banner

void HistoryPanelViewModel::refreshBanner() {
    static_cast<HistoryBannerState*>(banner_)->setLook(bannerLook(appState_.clipboardFeedback(), feedback_));
}

void HistoryPanelViewModel::dismissBanner() {
    if (const auto& capture = appState_.clipboardFeedback()) {
        appState_.dismissClipboardFeedback(capture->id);
        return;
    }
    setFeedback(std::nullopt);
}

void HistoryPanelViewModel::performBannerAction() {
    if (appState_.clipboardFeedback() || !feedback_ || feedback_->feedbackCase != HistoryFeedback::Case::todoCreated) {
        return;
    }
    if (callbacks_.onViewTodos) {
        callbacks_.onViewTodos();
    }
}

} // namespace tavrilune
