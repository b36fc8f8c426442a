#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/panels/dropdown/DropdownKeys.h"
#include "app/panels/dropdown/DropdownPageModel.h"
#include "app/panels/dropdown/DropdownRowsModel.h"
#include "app/panels/framework/FeedbackBanner.h"
#include "app/panels/history/HistoryMenuEntry.h"
#include "app/persistence/PersistenceResult.h"
#include "app/platform/MenuBarDropdown.h"
#include "app/platform/Scheduler.h"
#include "core/history/ClipboardGroup.h"
#include "core/history/DropdownPaging.h"
#include "core/history/HistoryDeletion.h"
#include "core/history/MenuBarPresentation.h"
#include "core/model/QRCodeRecord.h"
#include "core/model/TodoItem.h"
#include "core/support/Clock.h"

class QQuickItem;

namespace tavrilune {
class AppState;
class ClipboardCoordinator;
class FileSystem;
class FolderGridState;
class HistoryDeleteDialogModel;
class RecordPinning;
class UrlOpener;
class MenuBarDropdownSession;

// Everything the dropdown's view keeps between openings: the tab shown, the pages of
// the three history tabs, the search and its debounce, the keyboard selection, the
// dialogs and which field has the keyboard. It reloads the history tabs whenever the
// history or the applied search changes, also while the dropdown is hidden, and starts
// every opening afresh. Main thread only.
class MenuBarDropdownModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dropdown's content factory creates its model.")
    Q_PROPERTY(int selectedTab READ selectedTabIndex NOTIFY selectedTabChanged FINAL)
    Q_PROPERTY(QString searchText READ searchTextQ WRITE setSearchTextQ NOTIFY searchTextChanged FINAL)
    Q_PROPERTY(QString appliedQuery READ appliedQueryQ NOTIFY appliedQueryChanged FINAL)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool showsKeyboardSelection READ showsKeyboardSelection NOTIFY selectionChanged FINAL)
    // Every row and card binds it: kept, and announced only when it changes.
    Q_PROPERTY(QString selectedItemID READ selectedItemIDQ NOTIFY selectedItemIDChanged FINAL)
    // 0 none, 1 the search field, 2 the quick-todo field; the view reports focus changes.
    Q_PROPERTY(int focusedField READ focusedFieldIndex WRITE setFocusedFieldIndex NOTIFY focusedFieldChanged FINAL)
    Q_PROPERTY(QString quickTodoTitle READ quickTodoTitleQ WRITE setQuickTodoTitleQ NOTIFY quickTodoTitleChanged FINAL)
    Q_PROPERTY(bool isDeleteConfirmationShown READ isDeleteConfirmationShown NOTIFY deleteConfirmationChanged FINAL)
    // What the delete-all dialog shows of the confirmation, and its clicks.
    // (A HistoryDeleteDialogModel, handed over as a plain object.)
    Q_PROPERTY(QObject* deleteDialog READ deleteDialogObject CONSTANT FINAL)
    // The folder new copies go into, as the collecting chip shows it; empty without one.
    Q_PROPERTY(QVariantMap collectingFolder READ collectingFolder NOTIFY collectingFolderChanged FINAL)
    Q_PROPERTY(bool hasCollectingFolder READ hasCollectingFolder NOTIFY collectingFolderChanged FINAL)
    Q_PROPERTY(tavrilune::DropdownPageModel* favoritesPage READ favoritesPage CONSTANT FINAL)
    Q_PROPERTY(tavrilune::DropdownPageModel* textPage READ textPage CONSTANT FINAL)
    Q_PROPERTY(tavrilune::DropdownPageModel* imagesPage READ imagesPage CONSTANT FINAL)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT FINAL)
    Q_PROPERTY(int maxLoadedRecords READ maxLoadedRecords CONSTANT FINAL)
    // The favourites tab's rows: section titles, folder tiles two to a row, the masonry.
    Q_PROPERTY(tavrilune::DropdownRowsModel* favoriteRows READ favoriteRows CONSTANT FINAL)
    Q_PROPERTY(int visibleFolderCount READ visibleFolderCount NOTIFY favoriteRowsChanged FINAL)
    // The record or folder the open folder's flyout hangs from; empty while none is open.
    Q_PROPERTY(QString flyoutAnchorID READ flyoutAnchorID NOTIFY flyoutAnchorChanged FINAL)
    Q_PROPERTY(bool isEditorShown READ isEditorShown NOTIFY folderEditorChanged FINAL)
    Q_PROPERTY(bool editorIsNew READ editorIsNew NOTIFY folderEditorChanged FINAL)
    Q_PROPERTY(int editorRecordCount READ editorRecordCount NOTIFY folderEditorChanged FINAL)
    Q_PROPERTY(QString editorName READ editorName WRITE setEditorName NOTIFY folderEditorChanged FINAL)
    Q_PROPERTY(int editorColorIndex READ editorColorIndex WRITE setEditorColorIndex NOTIFY folderEditorChanged FINAL)
    Q_PROPERTY(bool editorCollects READ editorCollects WRITE setEditorCollects NOTIFY folderEditorChanged FINAL)
    // The todo tab's rows and the QR tab's tiles, filtered by the search.
    Q_PROPERTY(tavrilune::DropdownRowsModel* todoRows READ todoRows CONSTANT FINAL)
    Q_PROPERTY(tavrilune::DropdownRowsModel* qrRows READ qrRows CONSTANT FINAL)
    Q_PROPERTY(tavrilune::FeedbackBannerState* banner READ banner CONSTANT FINAL)

public:
    enum class Field { search = 1, quickTodo = 2 };

    // One page request of the store; the completion runs on the main thread.
    using PageFetcher = std::function<void(HistoryQuery, std::stop_token, PersistenceCompletion<HistoryPage>)>;

    struct Dependencies {
        AppState& appState;
        MenuBarDropdownSession& session;
        // The search debounce and the focus request of an opening.
        std::shared_ptr<Scheduler> scheduler;
        // The folder flyout's reopen guard (monotonic).
        std::shared_ptr<const Clock> clock;
        // The store's own page fetch unless given.
        PageFetcher fetchPage;
        // A QR code's picture is read through `fileSystem` and put on the clipboard.
        ClipboardCoordinator* clipboard = nullptr;
        std::shared_ptr<FileSystem> fileSystem;
        // The record menu's "贴图到屏幕" and "打开链接".
        std::shared_ptr<RecordPinning> pinning;
        std::shared_ptr<UrlOpener> urlOpener;
        // The record menu's "生成二维码"; the store's own unless given.
        std::function<QRCodeRecord(const ClipboardRecord&, const std::string&)> createQRCode;
    };

    // What the dropdown's banner says: only what a build without a feature module cannot do.
    enum class Feedback { qrModuleMissing };
    static constexpr double feedbackSeconds = 3;

    // The folder editor's working copy: a new folder around `recordIDs`, or the folder
    // `folderID`.
    struct FolderEditorDraft {
        std::optional<Uuid> folderID;
        std::string name;
        std::int64_t colorIndex = 0;
        bool collects = false;
        std::vector<Uuid> recordIDs;
        friend bool operator==(const FolderEditorDraft&, const FolderEditorDraft&) = default;
    };

    static constexpr std::int64_t folderNameLength = 16;

    static constexpr double searchDebounceSeconds = 0.15;

    MenuBarDropdownModel(Dependencies dependencies, MenuBarDropdownCallbacks callbacks, QObject* parent = nullptr);
    ~MenuBarDropdownModel() override;

    AppState& appState() const { return appState_; }
    FolderGridState& folderGrid() { return *folderGrid_; }

    MenuBarDropdownTab selectedTab() const { return selectedTab_; }
    // A tab chosen by its button: the tab animation, and the quick-todo field takes the
    // keyboard when the todo tab opens.
    Q_INVOKABLE void clickTab(int tab);
    void setSelectedTab(MenuBarDropdownTab tab);

    const std::string& searchText() const { return searchText_; }
    void setSearchText(std::string text);
    const std::string& appliedQuery() const { return appliedQuery_; }
    // Empties the field and the applied search at once, without the debounce.
    Q_INVOKABLE void clearSearch();
    bool hasPendingSearchDebounce() const { return searchDebounce_ != nullptr; }

    int selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int index);
    bool showsKeyboardSelection() const { return showsKeyboardSelection_; }
    void setShowsKeyboardSelection(bool shows);
    std::optional<Field> focusedField() const { return focusedField_; }
    void setFocusedField(std::optional<Field> field);
    const std::string& quickTodoTitle() const { return quickTodoTitle_; }
    void setQuickTodoTitle(std::string title);

    // ---- Items

    const PagedRecords& page(PagedTab tab) const;
    DropdownPageModel* pageModel(PagedTab tab) const;
    std::vector<TodoItem> filteredTodos() const;
    std::vector<QRCodeRecord> filteredQRCodes() const;
    // The ids of the current tab's items in display order.
    std::vector<Uuid> currentItemIDs() const;
    std::optional<Uuid> selectedItemID() const;

    // ---- Paging

    // One load of a tab; failures end in the tab's message. Awaitable by the reload.
    static QCoro::Task<> loadPage(QPointer<MenuBarDropdownModel> self, PagedTab tab, bool reset, std::stop_token stop);
    // The footer came into view: the next page, unless one is loading or none is left.
    Q_INVOKABLE void loadNextPage(int tab);
    Q_INVOKABLE void retry(int tab);

    // ---- Rows

    // A clicked row or tile of a history tab.
    Q_INVOKABLE void pasteRow(int tab, int row);
    Q_INVOKABLE void stopCollecting();
    Q_INVOKABLE void openSettings();

    // ---- Delete-all

    Q_INVOKABLE void requestDeleteConfirmation();
    const std::optional<HistoryDeleteConfirmation>& deleteConfirmation() const { return deleteConfirmation_; }
    // The dialog stores its option changes and counts back through this.
    void setDeleteConfirmation(std::optional<HistoryDeleteConfirmation> confirmation);
    Q_INVOKABLE void cancelDeleteConfirmation();
    HistoryDeleteDialogModel* deleteDialog() const { return deleteDialog_; }
    QObject* deleteDialogObject() const;
    // Closes the dialog first, then deletes in a task of its own.
    void confirmDelete(HistoryDeletion deletion);
    void performDelete(HistoryDeletion deletion);

    // ---- Keys and selection

    // A key press while the dropdown holds the keyboard; true when it was used.
    bool handleKey(const KeyEvent& event, bool isComposing);
    // A tab chosen from the keyboard: the search field takes the keyboard.
    void switchTab(MenuBarDropdownTab tab);
    // The first step after the selection was hidden only shows it.
    void moveSelection(int step);
    // Pastes, opens, ticks or copies the item at the selection; false when there is none.
    bool activateSelection();
    // Return: the selected row is used. Words typed but not yet searched for are searched
    // for at once, and the first row found is used once the search's pages are in.
    bool submitSelection();
    bool allowsHorizontalNavigation() const;

    // ---- Favourites and folders

    // The folders whose names hold the search, in the store's order.
    std::vector<ClipboardGroupSummary> visibleFolders() const;
    DropdownRowsModel* favoriteRows() const { return favoriteRows_; }
    int visibleFolderCount() const { return static_cast<int>(visibleFolders().size()); }
    Q_INVOKABLE void clickFolder(const QString& folderID);
    Q_INVOKABLE void showFolderMenu(const QString& folderID);
    std::vector<HistoryMenuEntry> folderMenuEntries(const ClipboardGroup& folder);
    std::vector<HistoryMenuEntry> memberMenuEntries(const ClipboardRecord& record, const Uuid& folderID);
    // Points the folder flyout's callbacks at this model.
    void configureFolderGrid();
    // Files or unfiles the records, then shows the open folder anew whatever came of it.
    void setMembership(std::vector<Uuid> recordIDs, Uuid folderID, bool isMember);
    // The quick-paste key of the favourite card at this 0-based position; empty past the
    // fifth card or when none is bound.
    Q_INVOKABLE QString quickPasteKeyText(int position) const;
    QString flyoutAnchorID() const;
    // The view's item for the flyout's anchor came or went.
    Q_INVOKABLE void presentFlyout(QQuickItem* item);
    Q_INVOKABLE void withdrawFlyout(QQuickItem* item);
    // Where the flyout is shown; without one the folder state is kept and nothing shows.
    struct FlyoutHooks {
        std::function<void(QQuickItem*)> present;
        std::function<void(QQuickItem*)> withdraw;
    };
    void setFlyoutHooks(FlyoutHooks hooks) { flyoutHooks_ = std::move(hooks); }

    // ---- Folder editor

    const std::optional<FolderEditorDraft>& folderEditor() const { return folderEditor_; }
    void setFolderEditor(std::optional<FolderEditorDraft> draft);
    // A draft for a new folder named after the first record, found among those loaded.
    void beginNewFolder(std::vector<Uuid> recordIDs);
    // Closes the editor first, then writes the draft in a task of its own.
    Q_INVOKABLE void saveFolderEditor();
    Q_INVOKABLE void cancelFolderEditor() { setFolderEditor(std::nullopt); }
    bool isEditorShown() const { return folderEditor_.has_value(); }
    bool editorIsNew() const { return folderEditor_ && !folderEditor_->folderID; }
    int editorRecordCount() const { return folderEditor_ ? static_cast<int>(folderEditor_->recordIDs.size()) : 0; }
    QString editorName() const { return folderEditor_ ? QString::fromStdString(folderEditor_->name) : QString(); }
    void setEditorName(const QString& name);
    int editorColorIndex() const { return folderEditor_ ? static_cast<int>(folderEditor_->colorIndex) : 0; }
    void setEditorColorIndex(int index);
    bool editorCollects() const { return folderEditor_ && folderEditor_->collects; }
    void setEditorCollects(bool collects);

    // ---- Record menu

    // The right-click menu of a record as the store stands now.
    std::vector<HistoryMenuEntry> recordMenu(const ClipboardRecord& record);
    Q_INVOKABLE void showRecordMenu(int tab, int row);
    // Makes a todo of the record; on success the todo tab shows it.
    void convertToTodo(const ClipboardRecord& record);
    // On success the QR tab shows the code. A failure says nothing, except a build
    // without the QR module, which says so in the banner and in the log (once).
    void generateQRCode(const ClipboardRecord& record, const std::string& content);
    FeedbackBannerState* banner() { return &feedback_; }
    const std::optional<Feedback>& feedback() const { return feedback_.current(); }
    Q_INVOKABLE void dismissFeedback() { feedback_.clear(); }

    // ---- Todos and QR codes

    DropdownRowsModel* todoRows() const { return todoRows_; }
    DropdownRowsModel* qrRows() const { return qrRows_; }
    Q_INVOKABLE void toggleTodoAt(int row);
    Q_INVOKABLE void showTodoMenu(int row);
    std::vector<HistoryMenuEntry> todoMenu(const TodoItem& todo);
    // A todo of the quick field's trimmed text; the field empties and keeps the keyboard.
    Q_INVOKABLE void createQuickTodo();
    // One turn of the run loop later, and only while the todo tab is still shown.
    void requestQuickTodoFocus();
    Q_INVOKABLE void copyQRCodeAt(int row);
    Q_INVOKABLE void showQRCodeMenu(int row);
    std::vector<HistoryMenuEntry> qrCodeMenu(const QRCodeRecord& code);

    // ---- Openings and visibility

    // The paged lists load when the view first shows; from then on every change of the
    // history or of the applied search loads them anew, shown or hidden.
    Q_INVOKABLE void panelVisibilityChanged(bool visible);

    // ---- QML

    int selectedTabIndex() const { return static_cast<int>(selectedTab_); }
    QString searchTextQ() const { return QString::fromStdString(searchText_); }
    void setSearchTextQ(const QString& text) { setSearchText(text.toStdString()); }
    QString appliedQueryQ() const { return QString::fromStdString(appliedQuery_); }
    QString selectedItemIDQ() const { return selectedItemIDText_; }
    int focusedFieldIndex() const { return focusedField_ ? static_cast<int>(*focusedField_) : 0; }
    void setFocusedFieldIndex(int field);
    QString quickTodoTitleQ() const { return QString::fromStdString(quickTodoTitle_); }
    void setQuickTodoTitleQ(const QString& title) { setQuickTodoTitle(title.toStdString()); }
    bool isDeleteConfirmationShown() const { return deleteConfirmation_.has_value(); }
    QVariantMap collectingFolder() const;
    bool hasCollectingFolder() const { return !collectingFolder().isEmpty(); }
    DropdownPageModel* favoritesPage() const { return pageModel(PagedTab::favorites); }
    DropdownPageModel* textPage() const { return pageModel(PagedTab::text); }
    DropdownPageModel* imagesPage() const { return pageModel(PagedTab::images); }
    QStringList tabTitles() const;
    int maxLoadedRecords() const { return static_cast<int>(DropdownPaging::maxLoadedRecords); }

Q_SIGNALS:
    void selectedTabChanged();
    void searchTextChanged();
    void appliedQueryChanged();
    void selectionChanged();
    void selectedItemIDChanged();
    void focusedFieldChanged();
    // The model moves the keyboard into a field; the view gives that field focus.
    void focusRequested(int field);
    void quickTodoTitleChanged();
    void deleteConfirmationChanged();
    void collectingFolderChanged();
    // The selection index moved: the list brings the selected item into view.
    void selectedIndexMoved();
    void favoriteRowsChanged();
    void flyoutAnchorChanged();
    void folderEditorChanged();

private:
    struct LoadKey {
        std::int64_t revision = 0;
        std::string query;
        friend bool operator==(const LoadKey&, const LoadKey&) = default;
    };

    void setAppliedQuery(std::string query);
    void beginOpening(bool viaKeyboard);
    void requestFocus(Field field);
    void restartReloadIfKeyChanged();
    static QCoro::Task<> runReload(QPointer<MenuBarDropdownModel> self, std::stop_token stop);
    static QCoro::Task<> runDelete(QPointer<MenuBarDropdownModel> self, HistoryDeletion deletion);
    void publishPage(PagedTab tab);
    // The selection or the items under it changed.
    void announceSelection();
    void rebuildFavoriteRows();
    // A record of the three tabs or the open folder, the first found in that order.
    std::optional<ClipboardRecord> loadedRecord(const Uuid& id) const;
    DropdownKeys::State keyState(bool isComposing) const;
    void copyQRCode(const QRCodeRecord& code);
    // "收藏到": files the record into folders, or starts a new one around it.
    HistoryMenuEntry fileIntoEntry(const Uuid& recordID);
    void rebuildTodoAndQRRows();
    static QCoro::Task<> runMenuFavorite(QPointer<MenuBarDropdownModel> self, ClipboardRecord record);
    static QCoro::Task<> runSetMembership(QPointer<MenuBarDropdownModel> self, std::vector<Uuid> recordIDs,
                                          Uuid folderID, bool isMember);
    static QCoro::Task<> runDeleteGroup(QPointer<AppState> state, Uuid folderID);
    static QCoro::Task<> runToggleFavorite(QPointer<AppState> state, ClipboardRecord record);
    static QCoro::Task<> runSaveFolder(QPointer<MenuBarDropdownModel> self, FolderEditorDraft draft);
    void clampSelection();
    std::optional<ClipboardRecord> recordAt(PagedTab tab, int row) const;

    AppState& appState_;
    MenuBarDropdownSession& session_;
    std::shared_ptr<Scheduler> scheduler_;
    std::shared_ptr<const Clock> clock_;
    PageFetcher fetchPage_;
    ClipboardCoordinator* clipboard_;
    std::shared_ptr<FileSystem> fileSystem_;
    MenuBarDropdownCallbacks callbacks_;
    FolderGridState* folderGrid_;

    MenuBarDropdownTab selectedTab_ = kDefaultMenuBarDropdownTab;
    std::map<PagedTab, PagedRecords> pages_;
    std::map<PagedTab, DropdownPageModel*> pageModels_;
    DropdownRowsModel* favoriteRows_;
    HistoryDeleteDialogModel* deleteDialog_;
    DropdownRowsModel* todoRows_;
    DropdownRowsModel* qrRows_;
    std::shared_ptr<RecordPinning> pinning_;
    std::shared_ptr<UrlOpener> urlOpener_;
    std::optional<FolderEditorDraft> folderEditor_;
    FlyoutHooks flyoutHooks_;
    std::string quickTodoTitle_;
    std::string searchText_;
    std::string appliedQuery_;
    int selectedIndex_ = 0;
    QString selectedItemIDText_;
    bool showsKeyboardSelection_ = false;
    std::optional<HistoryDeleteConfirmation> deleteConfirmation_;
    std::optional<Field> focusedField_;

    std::unique_ptr<ScheduledTask> searchDebounce_;
    // Return came before the search it asked for had its pages.
    bool activatesAfterReload_ = false;
    std::unique_ptr<ScheduledTask> focusRequest_;
    std::unique_ptr<ScheduledTask> quickTodoFocusRequest_;
    bool hasAppeared_ = false;
    std::optional<LoadKey> loadKey_;
    std::stop_source reloadStop_;
    std::uint64_t nextLoadID_ = 0;
    std::function<QRCodeRecord(const ClipboardRecord&, const std::string&)> createQRCode_;
    FeedbackBanner<Feedback> feedback_;
};

} // namespace tavrilune
