#include "app/panels/dropdown/MenuBarDropdownModel.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "app/panels/dropdown/MenuBarDropdownSession.h"
#include "app/panels/history/FolderGridState.h"
#include "app/panels/history/HistoryCardValues.h"
#include "app/panels/history/HistoryDeleteDialogModel.h"
#include "app/panels/history/HistoryPanelViewModel.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/CancellationCheck.h"
#include "app/state/PersistenceAwait.h"
#include "core/history/FuzzySearch.h"

namespace tavrilune {

namespace {

constexpr std::string_view readFailedPrefix = "读取失败：";

std::optional<MenuBarDropdownTab> tabFromIndex(int index) {
    const auto& tabs = allMenuBarDropdownTabs();
    if (index < 0 || index >= static_cast<int>(tabs.size())) {
        return std::nullopt;
    }
    return tabs[static_cast<std::size_t>(index)];
}

std::optional<PagedTab> pagedTab(MenuBarDropdownTab tab) {
    switch (tab) {
    case MenuBarDropdownTab::favorites: return PagedTab::favorites;
    case MenuBarDropdownTab::text: return PagedTab::text;
    case MenuBarDropdownTab::images: return PagedTab::images;
    case MenuBarDropdownTab::todos:
    case MenuBarDropdownTab::qrCodes: return std::nullopt;
    }
    return std::nullopt;
}

template <typename Item>
std::vector<Uuid> idsOf(const std::vector<Item>& items) {
    std::vector<Uuid> ids;
    ids.reserve(items.size());
    for (const Item& item : items) {
        ids.push_back(item.id);
    }
    return ids;
}

// Keeps the items whose text, folded, holds the folded search in order.
template <typename Item, typename TextOf>
std::vector<Item> fuzzyFiltered(const std::vector<Item>& items, const std::string& appliedQuery, TextOf textOf) {
    const std::string needle = FuzzySearch::normalize(appliedQuery);
    if (needle.empty()) {
        return items;
    }
    std::vector<Item> kept;
    for (const Item& item : items) {
        if (FuzzySearch::matches(needle, FuzzySearch::normalize(textOf(item)))) {
            kept.push_back(item);
        }
    }
    return kept;
}

FeedbackLook feedbackLook(MenuBarDropdownModel::Feedback feedback) {
    switch (feedback) {
    case MenuBarDropdownModel::Feedback::qrModuleMissing:
        return {"qrModuleMissing", "当前构建无法生成二维码。", "exclamationmark.triangle.fill", "danger", ""};
    }
    return {};
}

} // namespace

MenuBarDropdownModel::MenuBarDropdownModel(Dependencies dependencies, MenuBarDropdownCallbacks callbacks,
                                           QObject* parent)
    : QObject(parent),
      appState_(dependencies.appState),
      session_(dependencies.session),
      scheduler_(std::move(dependencies.scheduler)),
      clock_(std::move(dependencies.clock)),
      fetchPage_(std::move(dependencies.fetchPage)),
      clipboard_(dependencies.clipboard),
      fileSystem_(std::move(dependencies.fileSystem)),
      callbacks_(std::move(callbacks)),
      folderGrid_(new FolderGridState(appState_, *clock_, this)),
      favoriteRows_(new DropdownRowsModel(this)),
      deleteDialog_(new HistoryDeleteDialogModel(this)),
      todoRows_(new DropdownRowsModel(this)),
      qrRows_(new DropdownRowsModel(this)),
      pinning_(std::move(dependencies.pinning)),
      urlOpener_(std::move(dependencies.urlOpener)),
      createQRCode_(std::move(dependencies.createQRCode)),
      feedback_(scheduler_, &feedbackLook) {
    if (!createQRCode_) {
        createQRCode_ = [state = &appState_](const ClipboardRecord& record, const std::string& content) {
            return state->createQRCode(record, content);
        };
    }
    if (!fetchPage_) {
        fetchPage_ = [state = &appState_](HistoryQuery query, std::stop_token stop,
                                          PersistenceCompletion<HistoryPage> done) {
            state->databasePersistence().fetchHistoryPage(std::move(query), std::move(stop), std::move(done));
        };
    }
    for (const PagedTab tab : allPagedTabs()) {
        pageModels_[tab] = new DropdownPageModel(
            tab, [state = &appState_](const Uuid& id) { return state->groupColorIndexes(id); }, this);
    }
    connect(&appState_, &AppState::historyRevisionChanged, this, &MenuBarDropdownModel::restartReloadIfKeyChanged);
    const auto refreshDots = [this] {
        for (const auto& [tab, model] : pageModels_) {
            model->refreshFolderColors();
        }
    };
    connect(&appState_, &AppState::groupMembershipChanged, this, refreshDots);
    connect(&appState_, &AppState::groupsChanged, this, refreshDots);
    connect(&appState_, &AppState::groupsChanged, this, &MenuBarDropdownModel::collectingFolderChanged);
    connect(&appState_, &AppState::groupsChanged, this, &MenuBarDropdownModel::rebuildFavoriteRows);
    connect(&appState_, &AppState::collectingGroupIDChanged, this, &MenuBarDropdownModel::rebuildFavoriteRows);
    connect(folderGrid_, &FolderGridState::changed, this, &MenuBarDropdownModel::rebuildFavoriteRows);
    connect(folderGrid_, &FolderGridState::changed, this, &MenuBarDropdownModel::flyoutAnchorChanged);
    connect(&appState_, &AppState::collectingGroupIDChanged, this, &MenuBarDropdownModel::collectingFolderChanged);
    connect(&appState_, &AppState::todosChanged, this, &MenuBarDropdownModel::rebuildTodoAndQRRows);
    connect(&appState_, &AppState::qrCodesChanged, this, &MenuBarDropdownModel::rebuildTodoAndQRRows);
    connect(&session_, &MenuBarDropdownSession::openRequestChanged, this, [this] {
        if (session_.openRequest()) {
            beginOpening(session_.openRequest()->viaKeyboard);
        }
    });
    const QPointer<MenuBarDropdownModel> self(this);
    deleteDialog_->configure(
        HistoryDeleteDialogModel::Hooks{[self] { return self ? self->deleteConfirmation_ : std::nullopt; },
                                        [self](HistoryDeleteConfirmation confirmation) {
                                            if (self) {
                                                self->setDeleteConfirmation(std::move(confirmation));
                                            }
                                        },
                                        HistoryDeleteDialogModel::countingWith(appState_.databasePersistence()),
                                        [self] {
                                            if (self) {
                                                self->cancelDeleteConfirmation();
                                            }
                                        },
                                        [self](HistoryDeletion deletion) {
                                            if (self) {
                                                self->confirmDelete(deletion);
                                            }
                                        }});
    connect(this, &MenuBarDropdownModel::deleteConfirmationChanged, deleteDialog_, &HistoryDeleteDialogModel::refresh);
    configureFolderGrid();
    rebuildFavoriteRows();
    rebuildTodoAndQRRows();
}

MenuBarDropdownModel::~MenuBarDropdownModel() { reloadStop_.request_stop(); }

// MARK: State

void MenuBarDropdownModel::clickTab(int tab) {
    const auto chosen = tabFromIndex(tab);
    if (!chosen) {
        return;
    }
    setSelectedTab(*chosen);
    if (*chosen == MenuBarDropdownTab::todos) {
        requestQuickTodoFocus();
    }
}

void MenuBarDropdownModel::setSelectedTab(MenuBarDropdownTab tab) {
    if (selectedTab_ == tab) {
        return;
    }
    selectedTab_ = tab;
    Q_EMIT selectedTabChanged();
    setSelectedIndex(0);
    announceSelection();
    folderGrid_->close();
}

void MenuBarDropdownModel::setSearchText(std::string text) {
    if (searchText_ == text) {
        return;
    }
    searchText_ = std::move(text);
    Q_EMIT searchTextChanged();
    if (!searchText_.empty()) {
        setShowsKeyboardSelection(true);
        appState_.prepareHistorySearch();
    }
    // Each keystroke replaces the pending application; clearing applies at once.
    searchDebounce_.reset();
    activatesAfterReload_ = false;
    if (searchText_.empty()) {
        setAppliedQuery({});
        return;
    }
    searchDebounce_ = scheduler_->schedule(searchDebounceSeconds, [this] {
        searchDebounce_.reset();
        setAppliedQuery(searchText_);
    });
}

void MenuBarDropdownModel::clearSearch() {
    searchDebounce_.reset();
    activatesAfterReload_ = false;
    setSearchText({});
    setAppliedQuery({});
}

void MenuBarDropdownModel::setAppliedQuery(std::string query) {
    if (appliedQuery_ == query) {
        return;
    }
    appliedQuery_ = std::move(query);
    Q_EMIT appliedQueryChanged();
    rebuildFavoriteRows();
    rebuildTodoAndQRRows();
    setSelectedIndex(0);
    announceSelection();
    restartReloadIfKeyChanged();
}

void MenuBarDropdownModel::setSelectedIndex(int index) {
    if (selectedIndex_ == index) {
        return;
    }
    selectedIndex_ = index;
    announceSelection();
    Q_EMIT selectedIndexMoved();
}

void MenuBarDropdownModel::setShowsKeyboardSelection(bool shows) {
    if (showsKeyboardSelection_ == shows) {
        return;
    }
    showsKeyboardSelection_ = shows;
    announceSelection();
}

void MenuBarDropdownModel::setFocusedField(std::optional<Field> field) {
    if (focusedField_ == field) {
        return;
    }
    focusedField_ = field;
    Q_EMIT focusedFieldChanged();
}

void MenuBarDropdownModel::setFocusedFieldIndex(int field) {
    if (field == static_cast<int>(Field::search) || field == static_cast<int>(Field::quickTodo)) {
        setFocusedField(static_cast<Field>(field));
        return;
    }
    setFocusedField(std::nullopt);
}

void MenuBarDropdownModel::requestFocus(Field field) {
    setFocusedField(field);
    Q_EMIT focusRequested(static_cast<int>(field));
}

void MenuBarDropdownModel::setQuickTodoTitle(std::string title) {
    if (quickTodoTitle_ == title) {
        return;
    }
    quickTodoTitle_ = std::move(title);
    Q_EMIT quickTodoTitleChanged();
}

// MARK: Items

const PagedRecords& MenuBarDropdownModel::page(PagedTab tab) const {
    static const PagedRecords fresh;
    const auto found = pages_.find(tab);
    return found == pages_.end() ? fresh : found->second;
}

DropdownPageModel* MenuBarDropdownModel::pageModel(PagedTab tab) const { return pageModels_.at(tab); }

std::vector<TodoItem> MenuBarDropdownModel::filteredTodos() const {
    return fuzzyFiltered(appState_.todos(), appliedQuery_, [](const TodoItem& todo) { return todo.title; });
}

std::vector<QRCodeRecord> MenuBarDropdownModel::filteredQRCodes() const {
    return fuzzyFiltered(appState_.qrCodes(), appliedQuery_, [](const QRCodeRecord& code) { return code.content; });
}

std::vector<Uuid> MenuBarDropdownModel::currentItemIDs() const {
    switch (selectedTab_) {
    case MenuBarDropdownTab::favorites: {
        std::vector<Uuid> ids;
        for (const ClipboardGroupSummary& summary : visibleFolders()) {
            ids.push_back(summary.group.id);
        }
        const std::vector<Uuid> records = idsOf(page(PagedTab::favorites).records);
        ids.insert(ids.end(), records.begin(), records.end());
        return ids;
    }
    case MenuBarDropdownTab::text: return idsOf(page(PagedTab::text).records);
    case MenuBarDropdownTab::images: return idsOf(page(PagedTab::images).records);
    case MenuBarDropdownTab::todos: return idsOf(filteredTodos());
    case MenuBarDropdownTab::qrCodes: return idsOf(filteredQRCodes());
    }
    return {};
}

std::optional<Uuid> MenuBarDropdownModel::selectedItemID() const {
    if (!showsKeyboardSelection_ || selectedIndex_ < 0) {
        return std::nullopt;
    }
    const std::vector<Uuid> ids = currentItemIDs();
    if (selectedIndex_ >= static_cast<int>(ids.size())) {
        return std::nullopt;
    }
    return ids[static_cast<std::size_t>(selectedIndex_)];
}

void MenuBarDropdownModel::announceSelection() {
    Q_EMIT selectionChanged();
    const auto id = selectedItemID();
    QString text = id ? QString::fromStdString(id->uuidString()) : QString();
    if (text != selectedItemIDText_) {
        selectedItemIDText_ = std::move(text);
        Q_EMIT selectedItemIDChanged();
    }
}

void MenuBarDropdownModel::clampSelection() {
    const auto count = static_cast<int>(currentItemIDs().size());
    setSelectedIndex(std::min(selectedIndex_, std::max(count - 1, 0)));
}

// MARK: Paging

void MenuBarDropdownModel::restartReloadIfKeyChanged() {
    if (!hasAppeared_) {
        return;
    }
    const LoadKey key{std::bit_cast<std::int64_t>(appState_.historyRevision()), appliedQuery_};
    if (loadKey_ == key) {
        return;
    }
    loadKey_ = key;
    reloadStop_.request_stop();
    reloadStop_ = std::stop_source();
    (void)runReload(QPointer<MenuBarDropdownModel>(this), reloadStop_.get_token());
}

QCoro::Task<> MenuBarDropdownModel::runReload(QPointer<MenuBarDropdownModel> self, std::stop_token stop) {
    for (const PagedTab tab : allPagedTabs()) {
        co_await loadPage(self, tab, true, stop);
        if (!self || stop.stop_requested()) {
            co_return;
        }
    }
    // An open flyout shows its folder's members as they are now.
    self->folderGrid_->reload();
    if (std::exchange(self->activatesAfterReload_, false)) {
        self->activateSelection();
    }
}

QCoro::Task<> MenuBarDropdownModel::loadPage(QPointer<MenuBarDropdownModel> self, PagedTab tab, bool reset,
                                             std::stop_token stop) {
    if (!self) {
        co_return;
    }
    const std::uint64_t loadID = ++self->nextLoadID_;
    const std::optional<HistoryQuery> query =
        DropdownPaging::beginLoad(self->pages_[tab], tab, reset, loadID, self->appliedQuery_);
    if (!query) {
        co_return;
    }
    self->publishPage(tab);
    const PageFetcher fetch = self->fetchPage_;
    PersistenceResult<HistoryPage> result = co_await awaitPersistence<HistoryPage>(
        [&](PersistenceCompletion<HistoryPage> done) { fetch(*query, stop, std::move(done)); });
    if (!self) {
        co_return;
    }
    PagedRecords& state = self->pages_[tab];
    bool applied = false;
    if (result.succeeded()) {
        // A page that arrives after its reload was superseded belongs to an old key.
        applied = !stop.stop_requested() && DropdownPaging::applyPage(state, loadID, reset, std::move(result).value());
    } else if (!isCancellation(result.error())) {
        DropdownPaging::failLoad(state, loadID, reset, std::string(readFailedPrefix) + describeFailure(result.error()));
    }
    DropdownPaging::endLoad(state, loadID);
    self->publishPage(tab);
    if (applied) {
        self->clampSelection();
    }
}

void MenuBarDropdownModel::loadNextPage(int tab) {
    if (const auto paged = pagedTabAt(tab)) {
        (void)loadPage(QPointer<MenuBarDropdownModel>(this), *paged, false, {});
    }
}

void MenuBarDropdownModel::retry(int tab) {
    const auto paged = pagedTabAt(tab);
    if (!paged || page(*paged).isLoading) {
        return;
    }
    (void)loadPage(QPointer<MenuBarDropdownModel>(this), *paged, DropdownPaging::retryStartsOver(page(*paged)), {});
}

void MenuBarDropdownModel::publishPage(PagedTab tab) {
    pageModels_.at(tab)->setState(pages_[tab]);
    if (tab == PagedTab::favorites) {
        rebuildFavoriteRows();
    }
    if (pagedTab(selectedTab_) == tab) {
        announceSelection();
    }
}

// MARK: Rows

std::optional<ClipboardRecord> MenuBarDropdownModel::recordAt(PagedTab tab, int row) const {
    const auto& records = page(tab).records;
    if (row < 0 || row >= static_cast<int>(records.size())) {
        return std::nullopt;
    }
    return records[static_cast<std::size_t>(row)];
}

void MenuBarDropdownModel::pasteRow(int tab, int row) {
    const auto paged = pagedTabAt(tab);
    if (!paged) {
        return;
    }
    if (const auto record = recordAt(*paged, row); record && callbacks_.onPaste) {
        callbacks_.onPaste(*record);
    }
}

void MenuBarDropdownModel::stopCollecting() { appState_.setCollectingGroupID(std::nullopt); }

void MenuBarDropdownModel::openSettings() {
    if (callbacks_.onOpenSettings) {
        callbacks_.onOpenSettings();
    }
}

QVariantMap MenuBarDropdownModel::collectingFolder() const {
    const auto& id = appState_.collectingGroupID();
    // A collecting folder that no longer exists shows no chip.
    const auto folder = id ? appState_.group(*id) : std::nullopt;
    return folder ? folderValue(*folder) : QVariantMap();
}

QStringList MenuBarDropdownModel::tabTitles() const {
    QStringList titles;
    for (const MenuBarDropdownTab tab : allMenuBarDropdownTabs()) {
        const std::string_view text = title(tab);
        titles.push_back(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    return titles;
}

// MARK: Delete-all

void MenuBarDropdownModel::requestDeleteConfirmation() {
    switch (selectedTab_) {
    case MenuBarDropdownTab::favorites:
        setDeleteConfirmation(HistoryDeleteConfirmation(HistoryDeleteConfirmation::Scope::favorites(), "收藏"));
        return;
    case MenuBarDropdownTab::text:
        setDeleteConfirmation(
            HistoryDeleteConfirmation(HistoryDeleteConfirmation::Scope::kind(HistoryQuery::Kind::textAndLink), "文本"));
        return;
    case MenuBarDropdownTab::images:
        setDeleteConfirmation(
            HistoryDeleteConfirmation(HistoryDeleteConfirmation::Scope::kind(HistoryQuery::Kind::image), "图片"));
        return;
    case MenuBarDropdownTab::todos:
    case MenuBarDropdownTab::qrCodes: return;
    }
}

void MenuBarDropdownModel::setDeleteConfirmation(std::optional<HistoryDeleteConfirmation> confirmation) {
    if (deleteConfirmation_ == confirmation) {
        return;
    }
    deleteConfirmation_ = std::move(confirmation);
    Q_EMIT deleteConfirmationChanged();
}

void MenuBarDropdownModel::cancelDeleteConfirmation() { setDeleteConfirmation(std::nullopt); }

QObject* MenuBarDropdownModel::deleteDialogObject() const { return deleteDialog_; }

void MenuBarDropdownModel::confirmDelete(HistoryDeletion deletion) {
    setDeleteConfirmation(std::nullopt);
    performDelete(deletion);
}

void MenuBarDropdownModel::performDelete(HistoryDeletion deletion) {
    (void)runDelete(QPointer<MenuBarDropdownModel>(this), deletion);
}

QCoro::Task<> MenuBarDropdownModel::runDelete(QPointer<MenuBarDropdownModel> self, HistoryDeletion deletion) {
    AppState& state = self->appState_;
    // The store reports its own refusals and failures; the selection starts over either way.
    (void)co_await state.deleteHistory(deletion);
    if (self) {
        self->setSelectedIndex(0);
    }
}

// MARK: Openings and visibility

void MenuBarDropdownModel::beginOpening(bool viaKeyboard) {
    setDeleteConfirmation(std::nullopt);
    setFolderEditor(std::nullopt);
    folderGrid_->close();
    clearSearch();
    setSelectedIndex(0);
    setShowsKeyboardSelection(viaKeyboard);
    // The window and its items settle first.
    focusRequest_ = scheduler_->schedule(0, [this] {
        focusRequest_.reset();
        requestFocus(Field::search);
    });
}

void MenuBarDropdownModel::panelVisibilityChanged(bool visible) {
    if (!visible) {
        folderGrid_->close();
        activatesAfterReload_ = false;
        return;
    }
    if (!std::exchange(hasAppeared_, true)) {
        restartReloadIfKeyChanged();
    }
}

} // namespace tavrilune
