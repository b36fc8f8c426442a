#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/panels/framework/FeedbackBanner.h"
#include "app/panels/history/FolderGridState.h"
#include "app/panels/history/HistoryFeedback.h"
#include "app/panels/history/HistoryInspectorMode.h"
#include "app/panels/history/HistoryItemListModel.h"
#include "app/panels/history/HistoryMenuEntry.h"
#include "app/platform/KeyAdapter.h"
#include "app/platform/Scheduler.h"
#include "app/platform/UrlOpener.h"
#include "core/history/HistoryDeletion.h"
#include "core/history/HistoryPanelItem.h"
#include "core/model/HistoryFilter.h"
#include "core/model/HistoryQuery.h"
#include "core/model/QRCodeRecord.h"
#include "core/model/TodoItem.h"
#include "core/support/Calendar.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"

namespace tavrilune {

class AppState;
class ClipboardCoordinator;

// The model behind one history panel: what it shows (the cards of the store's window,
// folders, todos or QR codes under the filter and the debounced search), the selection,
// and every command on it. It never subscribes to the store: the owning panel forwards
// the store's changes (HistoryPanelStoreForwarding) and calls the refresh operations.
// Main thread only.
class HistoryPanelViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A history panel creates its model.")
    Q_PROPERTY(tavrilune::HistoryItemListModel* items READ itemList CONSTANT FINAL)
    Q_PROPERTY(QString selectedKey READ selectedKey WRITE selectKey NOTIFY selectedItemIDChanged FINAL)
    Q_PROPERTY(
        int selectedFilter READ selectedFilterIndex WRITE setSelectedFilterIndex NOTIFY selectedFilterChanged FINAL)
    Q_PROPERTY(QString searchText READ searchTextQ WRITE setSearchTextQ NOTIFY searchTextChanged FINAL)
    Q_PROPERTY(QString debouncedSearchText READ debouncedSearchTextQ NOTIFY debouncedSearchTextChanged FINAL)
    Q_PROPERTY(qint64 resultsRevision READ resultsRevision NOTIFY resultsRevisionChanged FINAL)
    Q_PROPERTY(qint64 searchFocusRequestID READ searchFocusRequestID NOTIFY searchFocusRequestIDChanged FINAL)
    Q_PROPERTY(bool isSearchFocused READ isSearchFocused WRITE setSearchFocused NOTIFY isSearchFocusedChanged FINAL)
    Q_PROPERTY(QString itemCountText READ itemCountTextQ NOTIFY itemCountTextChanged FINAL)
    Q_PROPERTY(QString feedbackMessage READ feedbackMessage NOTIFY feedbackChanged FINAL)
    Q_PROPERTY(QString qrErrorMessage READ qrErrorMessageQ NOTIFY qrErrorMessageChanged FINAL)
    Q_PROPERTY(bool isMultiSelecting READ isMultiSelecting NOTIFY isMultiSelectingChanged FINAL)
    // The filter chips in filter order: {title, tint} (tint a palette role).
    Q_PROPERTY(QVariantList filters READ filterChips CONSTANT FINAL)
    Q_PROPERTY(int multiSelectionCount READ multiSelectionCount NOTIFY multiSelectionChanged FINAL)
    Q_PROPERTY(bool isConfirmingMultiDelete READ isConfirmingMultiDelete NOTIFY isConfirmingMultiDeleteChanged FINAL)
    Q_PROPERTY(bool multiSelectionFavoritesAll READ multiSelectionFavoritesAll NOTIFY multiSelectionChanged FINAL)
    Q_PROPERTY(bool hasSelectedRecord READ hasSelectedRecord NOTIFY selectedRecordChanged FINAL)
    Q_PROPERTY(bool selectedRecordIsFavorite READ selectedRecordIsFavorite NOTIFY selectedRecordChanged FINAL)
    // The selected record has content a QR code can carry.
    Q_PROPERTY(bool selectedRecordHasQRContent READ selectedRecordHasQRContent NOTIFY selectedRecordChanged FINAL)
    // Some displayed card carries a record (a record or a folder member).
    Q_PROPERTY(bool displaysRecords READ displaysRecords NOTIFY displayedItemsChanged FINAL)
    // Said after the last card once the loaded window is full and older records exist;
    // empty otherwise.
    Q_PROPERTY(QString windowLimitNote READ windowLimitNote NOTIFY windowLimitNoteChanged FINAL)
    // What the empty list shows: {symbol, title, detail}.
    Q_PROPERTY(QVariantMap emptyState READ emptyStateValue NOTIFY emptyStateChanged FINAL)
    // "todo", "qrCode", "newGroup", "editGroup", or "" while the inspector is closed.
    Q_PROPERTY(QString inspectorModeName READ inspectorModeName NOTIFY inspectorModeChanged FINAL)
    Q_PROPERTY(bool hasDeleteConfirmation READ hasDeleteConfirmation NOTIFY deleteConfirmationChanged FINAL)
    // The card key of the open folder ("" when none), and of the card its popover hangs
    // from ("" when it hangs from no card).
    Q_PROPERTY(QString openFolderKey READ openFolderKey NOTIFY folderGridChanged FINAL)
    Q_PROPERTY(QString folderAnchorKey READ folderAnchorKey NOTIFY folderGridChanged FINAL)
    // The folder new copies go into, as {id, name, colorIndex, folderColor}; null when no
    // listed folder collects.
    Q_PROPERTY(QVariant collectingGroup READ collectingGroupValue NOTIFY collectingGroupChanged FINAL)
    // The favourite and pin hot keys as the user reads them ("Ctrl+D", "未设置").
    Q_PROPERTY(QString favoriteHotKeyText READ favoriteHotKeyText NOTIFY hotKeysChanged FINAL)
    Q_PROPERTY(QString pinHotKeyText READ pinHotKeyText NOTIFY hotKeysChanged FINAL)
    // The one banner: a capture problem of the store wins over the panel's own feedback.
    Q_PROPERTY(tavrilune::FeedbackBannerState* banner READ banner CONSTANT FINAL)

public:
    struct Callbacks {
        // Pastes a stored history record; the shell hides the panel.
        std::function<void(const ClipboardRecord&)> onPaste;
        // Pastes a record made from a todo or a QR code; absent: onPaste does.
        std::function<void(const ClipboardRecord&)> onPasteDerived;
        std::function<void()> onViewTodos;
        std::function<void()> onClose;
        std::function<void(bool)> onAutoHideSuspensionChange;
    };

    struct Services {
        // The search debounce and the banner's timer.
        std::shared_ptr<Scheduler> scheduler;
        // Todos' creation dates, and the folder popover's reopen guard (monotonic).
        std::shared_ptr<const Clock> clock;
        Calendar calendar;
        // Copies a new QR code's picture, read through fileSystem.
        ClipboardCoordinator& clipboard;
        std::shared_ptr<FileSystem> fileSystem;
        // The record menus' "打开链接".
        std::shared_ptr<UrlOpener> urlOpener;
    };

    static constexpr double searchDebounceSeconds = 0.22;
    static constexpr double feedbackSeconds = 4.0;
    static constexpr std::int64_t firstPageLimit = 200;
    static constexpr std::string_view defaultCategoryPath = "最近待办";
    static constexpr std::string_view qrEmptyContentMessage = "请选择文本或链接记录，并填写二维码内容。";
    static constexpr std::string_view qrFailedMessage = "二维码生成失败，请重试。";
    static constexpr std::string_view qrModuleMissingMessage = "当前构建无法生成二维码。";

    HistoryPanelViewModel(AppState& appState, Services services, Callbacks callbacks, QObject* parent = nullptr);
    ~HistoryPanelViewModel() override;

    // ---- State

    AppState& appState() const { return appState_; }
    FolderGridState& folderGrid() { return *folderGrid_; }
    HistoryItemListModel* itemList() { return items_; }
    const std::vector<HistoryPanelItem>& displayedItems() const { return items_->items(); }
    HistoryFilter displayedFilter() const { return displayedFilter_; }

    const std::optional<HistoryPanelItemID>& selectedItemID() const { return selectedItemID_; }
    void setSelectedItemID(std::optional<HistoryPanelItemID> id);
    QString selectedKey() const;
    void selectKey(const QString& key);

    HistoryFilter selectedFilter() const { return selectedFilter_; }
    void setSelectedFilter(HistoryFilter filter);
    // Counts another request for the search field to take the keyboard.
    void requestSearchFocus();
    const std::string& searchText() const { return searchText_; }
    void setSearchText(std::string text);
    const std::string& debouncedSearchText() const { return debouncedSearchText_; }
    std::int64_t resultsRevision() const { return resultsRevision_; }
    std::int64_t searchFocusRequestID() const { return searchFocusRequestID_; }
    bool isSearchFocused() const { return isSearchFocused_; }
    void setSearchFocused(bool focused);
    bool isDismissingAfterPaste() const { return isDismissingAfterPaste_; }
    bool hasPendingSearchDebounce() const { return searchDebounceTask_ != nullptr; }

    const std::optional<HistoryInspectorMode>& inspectorMode() const { return inspectorMode_; }
    // The panel clears it when the inspector closes.
    void setInspectorMode(std::optional<HistoryInspectorMode> mode);
    const std::string& categoryPath() const { return categoryPath_; }
    void setCategoryPath(std::string path);
    TodoPriority priority() const { return priority_; }
    void setPriority(TodoPriority priority);
    const std::optional<Date>& dueDate() const { return dueDate_; }
    void setDueDate(std::optional<Date> date);
    const std::string& todoTitle() const { return todoTitle_; }
    void setTodoTitle(std::string title);
    const std::string& qrContent() const { return qrContent_; }
    void setQRContent(std::string content);
    const std::optional<std::string>& qrErrorMessage() const { return qrErrorMessage_; }
    const std::optional<HistoryFeedback>& feedback() const { return feedback_; }
    const std::optional<HistoryDeleteConfirmation>& deleteConfirmation() const { return deleteConfirmation_; }
    // The dialog stores its option changes and counts back through this.
    void setDeleteConfirmation(std::optional<HistoryDeleteConfirmation> confirmation);

    bool isMultiSelecting() const { return isMultiSelecting_; }
    const std::vector<Uuid>& multiSelection() const { return multiSelection_; }
    bool isConfirmingMultiDelete() const { return isConfirmingMultiDelete_; }

    // ---- Paging, search and filter

    // Rebuilds the cards from the store's lists; nothing while a paste dismisses the panel.
    void rebuildDisplayedRecords();
    // Refreshes the list for the filter and search: asks the store for the first page,
    // or rebuilds the todo and QR-code lists at once.
    void requestDatabasePage();
    // The newest button: search cleared at once, every record listed, the first selected.
    Q_INVOKABLE void showNewest();
    // After every change of searchText.
    void scheduleSearchDebounce();
    void cancelSearchDebounce();
    void clearSearch(bool immediate);
    // Return in the search field: the selected card is used. Words typed but not yet
    // searched for are searched for at once, and the first card found is used once the
    // results are in.
    void submitSearch();
    // The store has installed a new result list, its first card selected.
    void searchResultsInstalled();
    void cycleFilter();
    // The store's todos or QR codes changed.
    void sourceDataChanged();
    void resetForPresentation();
    // Counts another installation of a fresh result list.
    void bumpResultsRevision();
    std::string itemCountText() const;

    // ---- Selection

    void selectFirstRecord();
    void ensureValidSelection();
    void moveSelection(std::int64_t offset);
    void selectDetached(HistoryPanelItem item);
    std::optional<HistoryPanelItem> selectedItem() const;
    std::optional<ClipboardRecord> selectedRecord() const;
    // The item the folder popover hangs from, when it hangs from a card.
    std::optional<HistoryPanelItemID> folderAnchorID() const;

    // ---- Activation and favourites

    void activate(const HistoryPanelItem& item);
    // Selects the anchor (the folder's card when none is given) and opens the folder,
    // however recently it was dismissed.
    void openFolder(const Uuid& folderID, std::optional<HistoryPanelItemID> anchor = std::nullopt);
    void toggleFolder(const Uuid& folderID);
    void toggleFavorite(const ClipboardRecord& record);

    // ---- Inspector forms

    void openInspector(HistoryInspectorMode mode);
    // "todo" or "qrCode".
    Q_INVOKABLE void openInspectorNamed(const QString& mode);
    void resetInspectorForms();
    bool canCreateTodo() const;
    void createTodoFromSelection();
    bool canGenerateQRCode() const;
    void generateQRCodeFromSelection();
    bool hasDueDate() const { return dueDate_.has_value(); }
    void setHasDueDate(bool on);
    Date dueDateBinding() const;
    void setDueDateBinding(Date date) { setDueDate(date); }

    // ---- Deletion

    Q_INVOKABLE void requestDeleteConfirmation();
    // Absent when no dialog is open; otherwise whether the dialog took the key. The
    // panel hands every key to this first.
    std::optional<bool> handleDeleteConfirmationKey(const KeyEvent& event);
    void performDelete(HistoryDeletion deletion);
    // Whether the selection was of a kind deleted here (true also when refused).
    bool deleteSelectedItem();

    // ---- Multi-selection

    // Modifier bits of a click (Ctrl stands for command): commandFlag checks one more
    // record, shiftFlag a displayed range.
    static constexpr std::uint32_t commandFlag = 0x100000;
    static constexpr std::uint32_t shiftFlag = 0x20000;

    // The one entry point of a click on any card; `modifiers` are the stored modifier
    // flags (QtKeyTranslator::modifierFlags).
    void handleClick(const HistoryPanelItem& item, std::uint32_t modifiers);
    // Turns the mode on under a record filter, checking the selected record.
    Q_INVOKABLE void enterMultiSelect();
    // Turns the mode off and forgets what was checked; the selection stays.
    Q_INVOKABLE void exitMultiSelect();
    void toggleChecked(const ClipboardRecord& record, const HistoryPanelItemID& itemID);
    // One lookup: asked for every card drawn.
    bool isChecked(const HistoryPanelItem& item) const;
    // Whether the bulk command favourites (true) or unfavourites (false).
    bool multiSelectionFavoritesAll() const;
    Q_INVOKABLE void favoriteMultiSelection();
    // The first request arms, the second deletes.
    Q_INVOKABLE void deleteMultiSelection();
    const std::optional<HistoryPanelItemID>& selectionAnchor() const { return selectionAnchor_; }
    // ---- Folders

    using GroupColors = std::unordered_map<Uuid, std::vector<std::int64_t>>;
    // The folder colours of each displayed record that is in a folder.
    const GroupColors& displayedGroupColors() const { return displayedGroupColors_; }
    // Republishes the colours only when they changed.
    void rebuildGroupColors();

    // The context menu of a folder card.
    std::vector<HistoryMenuEntry> groupMenuEntries(const ClipboardGroupSummary& summary);
    // The open-folder entries of a record's menu: the grid hangs from the record's card.
    std::vector<HistoryMenuEntry> openFolderEntries(const ClipboardRecord& record, const HistoryPanelItemID& itemID);
    void toggleCollecting(const ClipboardGroup& folder);
    // Deletes at once, without confirmation; the records stay.
    void deleteGroup(const ClipboardGroup& folder);
    Q_INVOKABLE void beginNewGroupFromSelection();
    void beginNewGroup(std::vector<Uuid> recordIDs);
    void beginEditGroup(const ClipboardGroup& folder);
    bool canConfirmGroupDraft() const;
    void confirmGroupDraft();
    // The "收藏到" folder list for these records.
    std::vector<HistoryMenuEntry> addToGroupEntries(const std::vector<Uuid>& recordIDs);
    void setMembership(std::vector<Uuid> recordIDs, const Uuid& groupID, bool isMember);

    const std::string& groupDraftName() const { return groupDraftName_; }
    void setGroupDraftName(std::string name);
    std::int64_t groupDraftColorIndex() const { return groupDraftColorIndex_; }
    void setGroupDraftColorIndex(std::int64_t index);
    bool groupDraftCollects() const { return groupDraftCollects_; }
    void setGroupDraftCollects(bool collects);
    const std::vector<Uuid>& groupDraftRecordIDs() const { return groupDraftRecordIDs_; }

    // ---- Menus

    // A menu action holding the model weakly: it does nothing once the model is gone.
    template <typename Action>
    static std::function<void()> whileAlive(HistoryPanelViewModel* model, Action action) {
        return [self = QPointer<HistoryPanelViewModel>(model), action = std::move(action)] {
            if (self) {
                action(*self);
            }
        };
    }

    // The context menu of any card. Every action holds the model weakly and does
    // nothing once it is gone.
    std::vector<HistoryMenuEntry> menuEntries(const HistoryPanelItem& item);

    // ---- Feedback

    // Shows the banner and clears it 4 s later unless another banner replaced it.
    void showFeedback(HistoryFeedback feedback);
    // The store's capture problem came or went.
    void refreshBanner();
    // The banner's close button and its action button ("查看待办").
    Q_INVOKABLE void dismissBanner();
    Q_INVOKABLE void performBannerAction();

    // ---- QML

    int selectedFilterIndex() const { return static_cast<int>(selectedFilter_); }
    void setSelectedFilterIndex(int index);
    QString searchTextQ() const { return QString::fromStdString(searchText_); }
    void setSearchTextQ(const QString& text) { setSearchText(text.toStdString()); }
    QString debouncedSearchTextQ() const { return QString::fromStdString(debouncedSearchText_); }
    QString itemCountTextQ() const { return QString::fromStdString(itemCountText()); }
    QString feedbackMessage() const;
    QString qrErrorMessageQ() const;
    // Serves the rail's last card: asks the store for the next page.
    Q_INVOKABLE void loadMore();
    // A card came into view: the ages and due states of the cards shown read as at now,
    // unless they were brought up to date less than a second ago.
    Q_INVOKABLE void cardShown();
    QVariantList filterChips() const;
    int multiSelectionCount() const { return static_cast<int>(multiSelection_.size()); }
    bool hasSelectedRecord() const { return selectedRecord().has_value(); }
    bool selectedRecordIsFavorite() const;
    bool selectedRecordHasQRContent() const;
    bool displaysRecords() const;
    QString windowLimitNote() const;
    QVariantMap emptyStateValue() const;
    QString inspectorModeName() const;
    bool hasDeleteConfirmation() const { return deleteConfirmation_.has_value(); }
    QString openFolderKey() const;
    QString folderAnchorKey() const;
    QVariant collectingGroupValue() const;
    QString favoriteHotKeyText() const;
    QString pinHotKeyText() const;
    FeedbackBannerState* banner() { return banner_; }

Q_SIGNALS:
    void selectedItemIDChanged();
    void selectedFilterChanged();
    void searchTextChanged();
    void debouncedSearchTextChanged();
    void displayedItemsChanged();
    void resultsRevisionChanged();
    void searchFocusRequestIDChanged();
    void isSearchFocusedChanged();
    void inspectorModeChanged();
    void todoFormChanged();
    void qrContentChanged();
    void qrErrorMessageChanged();
    void feedbackChanged();
    void deleteConfirmationChanged();
    void isMultiSelectingChanged();
    void multiSelectionChanged();
    void isConfirmingMultiDeleteChanged();
    void displayedGroupColorsChanged();
    void groupDraftChanged();
    void itemCountTextChanged();
    void windowLimitNoteChanged();
    // The folder popover's state changed.
    void folderGridChanged();
    // The selected item, or the record it carries, changed.
    void selectedRecordChanged();
    void emptyStateChanged();
    // The store's collecting folder, or the folders, changed.
    void collectingGroupChanged();
    // The store's settings changed (and with them, perhaps, the hot keys).
    void hotKeysChanged();

private:
    void localRefresh();
    HistoryQuery currentQuery() const;
    void setDebouncedSearchText(std::string text);
    void setQRErrorMessage(std::optional<std::string> message);
    void setFeedback(std::optional<HistoryFeedback> feedback);
    void installFolderGridCallbacks();
    void copyQRCodePicture(const QRCodeRecord& code);
    // Puts the PNG file on the clipboard, not to be captured again: absent when the file
    // is not one QRCodeFileStore::readImage reads, else whether the clipboard took it.
    std::optional<bool> copyPNGFile(const std::string& path);
    bool deleteSelectedRecord(const ClipboardRecord& record);

    std::optional<ClipboardRecord> knownRecord(const Uuid& id) const;
    // The id of the record a card carries (records and folder members).
    static std::optional<Uuid> recordID(const HistoryPanelItem& item);
    void refreshCheckStates(const std::optional<Uuid>& onlyRecord);
    std::vector<HistoryMenuEntry> recordMenuEntries(const ClipboardRecord& record, const HistoryPanelItem& item,
                                                    std::optional<Uuid> memberOf);
    std::vector<HistoryMenuEntry> todoMenuEntries(const HistoryPanelItem& item, const TodoItem& todo);
    std::vector<HistoryMenuEntry> qrCodeMenuEntries(const HistoryPanelItem& item, const QRCodeRecord& code);
    // Makes the item the target of an inspector form about to open.
    void selectForAction(const HistoryPanelItem& item);
    // Deletes the record, then selects the first card and says so; a failed deletion
    // leaves the selection where it was.
    static QCoro::Task<> runDeleteRecord(QPointer<HistoryPanelViewModel> self, ClipboardRecord record);
    // What a deletion shows: the first card selected and `done`, or, without it, that
    // storage failed.
    void showDeletion(const std::optional<HistoryFeedback>& done);
    void copyQRCodeImage(const QRCodeRecord& code);
    static QCoro::Task<> runDeleteGroup(QPointer<HistoryPanelViewModel> self, Uuid id, std::string name);
    static QCoro::Task<> runConfirmGroupDraft(QPointer<HistoryPanelViewModel> self, HistoryInspectorMode mode,
                                              std::string name, std::int64_t colorIndex, bool collects,
                                              std::vector<Uuid> recordIDs);
    static QCoro::Task<> runSetMembership(QPointer<HistoryPanelViewModel> self, std::vector<Uuid> recordIDs,
                                          Uuid groupID, bool isMember);
    void check(const ClipboardRecord& record);
    void checkRange(const HistoryPanelItemID& from, const HistoryPanelItemID& to);
    void setConfirmingMultiDelete(bool armed);
    std::vector<ClipboardRecord> checkedRecords() const;

    static QCoro::Task<> runFavoriteMultiSelection(QPointer<HistoryPanelViewModel> self,
                                                   std::vector<ClipboardRecord> records, bool favorite);
    static QCoro::Task<> runDeleteMultiSelection(QPointer<HistoryPanelViewModel> self,
                                                 std::vector<ClipboardRecord> records);
    static QCoro::Task<> runToggleFavorite(QPointer<HistoryPanelViewModel> self, ClipboardRecord record);
    static QCoro::Task<> runDelete(QPointer<HistoryPanelViewModel> self, HistoryDeletion deletion);

    AppState& appState_;
    Services services_;
    Callbacks callbacks_;
    HistoryItemListModel* items_;
    FolderGridState* folderGrid_;

    std::optional<HistoryPanelItemID> selectedItemID_;
    HistoryFilter selectedFilter_ = HistoryFilter::all;
    std::string searchText_;
    std::string debouncedSearchText_;
    HistoryFilter displayedFilter_ = HistoryFilter::all;
    std::int64_t resultsRevision_ = 0;
    std::int64_t searchFocusRequestID_ = 0;
    bool isSearchFocused_ = false;
    std::optional<HistoryInspectorMode> inspectorMode_;
    std::string categoryPath_{defaultCategoryPath};
    TodoPriority priority_ = TodoPriority::normal;
    std::optional<Date> dueDate_;
    std::string todoTitle_;
    std::string qrContent_;
    std::optional<std::string> qrErrorMessage_;
    std::optional<HistoryFeedback> feedback_;
    std::optional<HistoryDeleteConfirmation> deleteConfirmation_;
    std::optional<HistoryPanelItem> detachedSelection_;
    GroupColors displayedGroupColors_;
    std::string groupDraftName_;
    std::int64_t groupDraftColorIndex_ = 0;
    bool groupDraftCollects_ = false;
    std::vector<Uuid> groupDraftRecordIDs_;
    bool isMultiSelecting_ = false;
    std::vector<Uuid> multiSelection_;
    std::unordered_map<Uuid, ClipboardRecord> multiSelectedRecords_;
    std::optional<HistoryPanelItemID> selectionAnchor_;
    bool isConfirmingMultiDelete_ = false;
    std::unique_ptr<ScheduledTask> searchDebounceTask_;
    // Return came before the search it asked for had its results.
    bool activatesFirstResult_ = false;
    // Every banner's clearing check stays pending: a repeated banner must not cancel
    // the check of the first, which clears it 4 s after it was first shown.
    struct FeedbackCheck {
        std::uint64_t id = 0;
        std::unique_ptr<ScheduledTask> task;
        bool hasRun = false;
    };
    std::vector<FeedbackCheck> feedbackChecks_;
    std::uint64_t nextFeedbackCheckID_ = 0;
    bool isDismissingAfterPaste_ = false;
    // A child of the model.
    FeedbackBannerState* banner_;
};

} // namespace tavrilune
