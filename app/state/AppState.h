#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/clipboard/ClipboardIngestionSink.h"
#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "app/persistence/PersistenceSnapshot.h"
#include "app/platform/LoginItemService.h"
#include "app/platform/Scheduler.h"
#include "app/platform/ThemeApplier.h"
#include "app/state/ClipboardIngestionFeedback.h"
#include "app/state/PendingDeletions.h"
#include "core/capture/ScreenshotSnapshotStore.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/history/ClipboardGroup.h"
#include "core/history/HistoryDeletion.h"
#include "core/model/ClipboardRecord.h"
#include "core/model/HistoryQuery.h"
#include "core/model/LaunchAtLoginStatus.h"
#include "core/model/PersistenceLoadState.h"
#include "core/model/QRCodeRecord.h"
#include "core/model/QuickAction.h"
#include "core/model/TodoItem.h"
#include "core/settings/AppSettings.h"
#include "core/settings/HotKeyAssignment.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "core/support/MainExecutor.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// The program's one state store, on the main thread for the life of the process. It
// publishes what the panels show (the loaded history window, todos, QR codes, folders,
// settings and the short status lines), each field with its change signal, and makes
// every change of stored data through its persistence coordinator.
//
// The corruption guard: storage that loaded corrupt, or a fresh migration whose counts
// disagree with the JSON archive, blocks every write for the rest of the process; each
// refused operation says so in persistenceMessage with its own sentence.
//
// Settings change only through updateSettings, which publishes at once and writes 0.3 s
// after the last change of a burst; an immediate save() serves the callers that must
// know whether the disk has the value.
//
// The clipboard coordinator hands it captured payloads as its ingestion sink.
class AppState final : public QObject, public ClipboardIngestionSink {
    Q_OBJECT
    Q_PROPERTY(std::vector<tavrilune::ClipboardRecord> records READ records NOTIFY recordsChanged FINAL)
    Q_PROPERTY(std::vector<tavrilune::TodoItem> todos READ todos NOTIFY todosChanged FINAL)
    Q_PROPERTY(std::vector<tavrilune::QRCodeRecord> qrCodes READ qrCodes NOTIFY qrCodesChanged FINAL)
    Q_PROPERTY(std::vector<tavrilune::ClipboardGroupSummary> groups READ groups NOTIFY groupsChanged FINAL)
    Q_PROPERTY(GroupMembership groupMembership READ groupMembership NOTIFY groupMembershipChanged FINAL)
    Q_PROPERTY(
        std::optional<tavrilune::Uuid> collectingGroupID READ collectingGroupID NOTIFY collectingGroupIDChanged FINAL)
    Q_PROPERTY(tavrilune::AppSettings settings READ settings NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QString permissionMessage READ permissionMessageText NOTIFY permissionMessageChanged FINAL)
    Q_PROPERTY(tavrilune::LaunchAtLoginStatus launchAtLoginStatus READ launchAtLoginStatus NOTIFY
                   launchAtLoginStatusChanged FINAL)
    Q_PROPERTY(QString launchAtLoginMessage READ launchAtLoginMessageText NOTIFY launchAtLoginMessageChanged FINAL)
    Q_PROPERTY(QString hotKeyMessage READ hotKeyMessageText NOTIFY hotKeyMessageChanged FINAL)
    Q_PROPERTY(tavrilune::PersistenceLoadState persistenceLoadState READ persistenceLoadState NOTIFY
                   persistenceLoadStateChanged FINAL)
    Q_PROPERTY(QString persistenceMessage READ persistenceMessageText NOTIFY persistenceMessageChanged FINAL)
    Q_PROPERTY(std::optional<tavrilune::ClipboardIngestionFeedback> clipboardFeedback READ clipboardFeedback NOTIFY
                   clipboardFeedbackChanged FINAL)
    Q_PROPERTY(qint64 historyPresentationID READ historyPresentationID NOTIFY historyPresentationIDChanged FINAL)
    Q_PROPERTY(tavrilune::HistoryUsage historyUsage READ historyUsage NOTIFY historyUsageChanged FINAL)
    Q_PROPERTY(qint64 historyTotalCount READ historyTotalCount NOTIFY historyTotalCountChanged FINAL)
    Q_PROPERTY(bool historyHasMore READ historyHasMore NOTIFY historyHasMoreChanged FINAL)
    Q_PROPERTY(quint64 historyRevision READ historyRevision NOTIFY historyRevisionChanged FINAL)
    Q_PROPERTY(
        tavrilune::HistoryQuery loadedHistoryQuery READ loadedHistoryQuery NOTIFY loadedHistoryQueryChanged FINAL)

public:
    using GroupMembership = std::unordered_map<Uuid, std::vector<Uuid>>;
    using LogSink = std::function<void(DiagnosticLogLevel, DiagnosticLogCategory, std::string_view message)>;
    // Runs a job on a background thread and returns at once.
    using DetachedRunner = std::function<void(std::function<void()>)>;

    // The most records the window holds after the start-up load or loading more pages.
    static constexpr std::size_t historyWindowLimit = 600;
    static constexpr std::int64_t defaultPageLimit = 200;
    static constexpr double settingsSaveDelay = 0.3;
    static constexpr double historyMaintenanceInterval = 86'400;
    static constexpr double clipboardFeedbackDuration = 4;
    static constexpr double undoWindow = 5;
    // Pages a private window may ask for at a time.
    static constexpr std::int64_t maximumPageSize = 200;
    // The cards a wide screen shows at once: a search's first page is published as soon as
    // this many are found, and the rest of the page follows.
    static constexpr std::int64_t firstScreenfulLimit = 24;
    using ManagedImageSizes = std::unordered_map<std::string, std::int64_t>;

    // What the store works with. The coordinator it creates holds references to the file
    // system, clock, identifier source and executor; the store and the background jobs it
    // starts keep them alive.
    struct Services {
        // Asked afresh whenever a path is needed (AppPaths::supportDirectory in the program).
        std::function<std::filesystem::path()> supportDirectory;
        std::shared_ptr<FileSystem> fileSystem;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<UuidSource> uuidSource;
        std::shared_ptr<MainExecutor> mainExecutor;
        std::shared_ptr<Scheduler> scheduler;
        // The process-wide theme controller in the program.
        ThemeApplier& themeApplier;
        DetachedRunner runDetached = threadPoolRunner();
        LogSink log = diagnosticLog();
        // How long opening the database waits for a lock another process holds.
        std::chrono::milliseconds sqliteBusyTimeout{5000};
    };

    // The program's diagnostic log.
    static LogSink diagnosticLog();
    // The program's background threads (runInBackground).
    static DetachedRunner threadPoolRunner();

    // The default query: everything, newest first, 200 per page.
    static HistoryQuery defaultHistoryQuery();

    // Opens nothing: the coordinator on the support folder's "database.json" and the
    // snapshot store on its "ScreenshotSnapshots" (writing off) are created, the settings
    // are the defaults and writes are allowed until load() says otherwise.
    AppState(std::shared_ptr<LoginItemService> launchAtLoginManager, Services services, QObject* parent = nullptr);
    ~AppState() override;
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // ---- Published fields

    const std::vector<ClipboardRecord>& records() const { return records_; }
    const std::vector<TodoItem>& todos() const { return todos_; }
    const std::vector<QRCodeRecord>& qrCodes() const { return qrCodes_; }
    const std::vector<ClipboardGroupSummary>& groups() const { return groups_; }
    const GroupMembership& groupMembership() const { return groupMembership_; }
    const std::optional<Uuid>& collectingGroupID() const { return collectingGroupID_; }
    const AppSettings& settings() const { return settings_; }
    const std::optional<std::string>& permissionMessage() const { return permissionMessage_; }
    LaunchAtLoginStatus launchAtLoginStatus() const { return launchAtLoginStatus_; }
    const std::optional<std::string>& launchAtLoginMessage() const { return launchAtLoginMessage_; }
    const std::optional<std::string>& hotKeyMessage() const { return hotKeyMessage_; }
    const PersistenceLoadState& persistenceLoadState() const { return persistenceLoadState_; }
    const std::optional<std::string>& persistenceMessage() const { return persistenceMessage_; }
    const std::optional<ClipboardIngestionFeedback>& clipboardFeedback() const { return clipboardFeedback_; }
    std::int64_t historyPresentationID() const { return historyPresentationID_; }
    const HistoryUsage& historyUsage() const { return historyUsage_; }
    std::int64_t historyTotalCount() const { return historyTotalCount_; }
    bool historyHasMore() const { return historyHasMore_; }
    std::uint64_t historyRevision() const { return historyRevision_; }
    const HistoryQuery& loadedHistoryQuery() const { return loadedHistoryQuery_; }

    // The status lines as QML reads them: empty when absent.
    QString permissionMessageText() const;
    QString launchAtLoginMessageText() const;
    QString hotKeyMessageText() const;
    QString persistenceMessageText() const;

    // The shell's own notices and its count of history-panel openings.
    void setPermissionMessage(std::optional<std::string> message);
    void setPersistenceMessage(std::optional<std::string> message);
    // A read storage could not answer: publishes `failedPrefix` followed by the failure's
    // description, unless no storage was opened at start-up, whose own sentence then stays.
    void reportReadFailure(std::string_view failedPrefix, const std::exception_ptr& failure);
    void setHotKeyMessage(std::optional<std::string> message);
    void raiseHistoryPresentationID();

    // ---- Plain fields

    // Told after every settings update with what changed and the new value.
    std::function<void(const AppSettingsChange&, const AppSettings&)> onSettingsChanged;
    // Asked to register a new hot-key set before it is saved; false when registration
    // failed and the previous keys are back in force.
    std::function<bool(const HotKeyAssignmentSet&)> onHotKeysRequested;

    DatabasePersistenceCoordinator& databasePersistence() { return *databasePersistence_; }
    // Has the store read what a search needs of every record, once, as the user first
    // types a search: the pause before the search applies covers most of the read, and
    // a history never searched never holds it.
    void prepareHistorySearch();
    ScreenshotSnapshotStore& screenshotSnapshotStore() { return *screenshotSnapshotStore_; }
    // For work off the main thread: it keeps the store and its file system alive.
    std::shared_ptr<ScreenshotSnapshotStore> sharedScreenshotSnapshotStore() const { return screenshotSnapshotStore_; }
    bool persistenceWritesAllowed() const { return persistenceWritesAllowed_; }
    // Whether storage itself takes no write since the start-up (it loaded corrupt), so
    // that every copy is refused. A migration whose counts disagree turns the guard on
    // but leaves storage open, and copies are still stored.
    bool refusesCaptures() const { return refusesCaptures_; }
    // Whether a settings change is not on disk yet: a debounced save is still to come,
    // or one waits for a running record insert. The shell saves at once at quit.
    bool hasPendingSettingsSave() const { return settingsSaveTask_ != nullptr || needsSettingsSaveAfterRecordInsert_; }
    const HistoryQuery& activeHistoryQuery() const { return activeHistoryQuery_; }
    const std::optional<HistoryCursor>& historyNextCursor() const { return historyNextCursor_; }
    const std::optional<HistoryQuery>& pendingHistoryQuery() const { return pendingHistoryQuery_; }
    // Bytes of each image in the window with its ".pasteboard" companion, by standardized
    // path; refilled whenever the window is replaced or extended, once every file of the
    // new window has been measured.
    const ManagedImageSizes& managedImageSizes() const { return managedImageSizes_; }

    // ---- Start-up and settings

    // Takes the coordinator's start-up snapshot and publishes it, sets the guard, checks
    // a fresh migration against its archive, clears conflicting hot keys, applies the
    // theme, reconciles remembered screens and starts the maintenance. Once, at launch.
    void load();

    // Writes the settings now; false when refused by the guard or failed (the message
    // says which). A debounced save still waiting will not write.
    bool save();

    // Applies `change` to a copy of the settings; refused entirely by the guard or when
    // the history budget of the result is invalid. Otherwise applies a changed theme,
    // publishes, schedules the debounced save and tells onSettingsChanged.
    void updateSettings(const std::function<void(AppSettings&)>& change);

    // Registers the set (conflicts cleared first), then saves it at once; a failed save
    // puts the previous keys back, registered and published. True when both succeeded.
    bool applyHotKeys(const HotKeyAssignmentSet& draft);

    // On: writing snapshots is allowed at once. Off: the settings without snapshots are
    // saved first, and only then are the snapshot files deleted.
    void setRememberScreenshotScreen(bool enabled);

    // The login item is read and written on a background thread, one request at a time;
    // the status (and a failure's message) is published when the request is done. A
    // request made while another runs waits for it, and of the waiting ones only the
    // newest change runs.
    void refreshLaunchAtLoginStatus();
    void setLaunchAtLoginEnabled(bool enabled);

    // ---- The history window

    // Replaces the window with the first page of `query` (its cursor dropped) or of the
    // active query, then reloads the totals and the folders. Only the newest refresh
    // publishes. A search publishes its first screenful of records first and appends the
    // rest of the page after.
    QCoro::Task<> refreshHistoryPage(std::optional<HistoryQuery> query, std::stop_token cancellation = {});
    QCoro::Task<> refreshGroups();
    // Stores that the record was used now and moves it to the top of the window (kept in
    // place in a favourites view). Silent while writes are blocked.
    void markRecordUsed(const Uuid& id);
    // The record a quick action addresses, or none; fetch errors are thrown.
    QCoro::Task<std::optional<ClipboardRecord>> quickActionRecord(QuickActionBinding binding);
    // Applies retention and budgets to storage in the background; silent while writes are
    // blocked, and skipped once right after a migration.
    void cleanupExpiredRecords() override;
    // Stops the daily budget clean-up; at quit.
    void cancelHistoryMaintenance();

    // Asks for the first page of `query` (none: the active query again). Returns at once;
    // a request for what the window already shows, or for what is already being
    // fetched, costs nothing, and a newer request cancels an older one.
    void requestHistoryPage(std::optional<HistoryQuery> query);
    // Appends the next page of the active query, up to historyWindowLimit records.
    QCoro::Task<> loadMoreHistoryPage();
    // Up to `maximumCount` (1 ... 600) newest records of `kind`, fetched `pageSize`
    // (1 ... 200) at a time, without touching the published window. A failed page ends
    // the collection with what it has.
    QCoro::Task<std::vector<ClipboardRecord>> historyRecordWindow(HistoryQuery::Kind kind, std::int64_t pageSize,
                                                                  std::int64_t maximumCount,
                                                                  std::stop_token cancellation = {});
    // Deletes every record the deletion selects; the count, or none when refused or failed.
    QCoro::Task<std::optional<std::int64_t>> deleteHistory(HistoryDeletion deletion);

    // Stores the new budget with the settings and evicts what it no longer admits, in
    // one storage step; false when refused, invalid, stale or failed (the message says
    // which). `expectedRevision` is that of the clean-up preview the user confirmed.
    QCoro::Task<bool> applyHistoryLimits(ClipboardHistoryLimits limits, std::optional<std::int64_t> expectedRevision);

    // ---- Clipboard ingestion

    bool isMonitoringPaused() const override { return settings_.isMonitoringPaused; }
    ClipboardHistoryLimits historyLimits() const override { return settings_.historyLimits; }
    void showClipboardFeedback(const std::string& message) override;
    // Clears the banner only while it is still the one with `id`.
    void dismissClipboardFeedback(const Uuid& id);
    // The sink's form of the coroutine below; `completion` always comes on a later turn.
    void insertClipboardPayload(ClipboardPayload payload, std::optional<std::string> sourceApplicationName,
                                std::optional<std::string> sourceApplicationBundleIdentifier,
                                std::function<void(bool)> completion) override;
    // Builds the record and writes its image files on a background thread, then stores
    // it and reloads the window. True when the record was stored; a skipped capture
    // says why in the banner, a failed store in persistenceMessage.
    QCoro::Task<bool> insertClipboardPayload(ClipboardPayload payload, std::optional<std::string> sourceApplicationName,
                                             std::optional<std::string> sourceApplicationBundleIdentifier,
                                             std::stop_token cancellation);

    // ---- Favourites and deletion

    // Flips the favourite mark as the caller shows it; true too while a toggle of the
    // same record is still running (that second call does nothing).
    QCoro::Task<bool> toggleFavorite(ClipboardRecord record);
    // Marks or unmarks every record not already in that state, all with one date; true
    // when every write succeeded. Always reloads the window.
    QCoro::Task<bool> setFavorite(std::vector<ClipboardRecord> records, bool isFavorite);
    // Deletes in order, stopping at the first failure. The number deleted; none when
    // refused or when not one of a non-empty list could be deleted.
    QCoro::Task<std::optional<std::int64_t>> deleteRecords(std::vector<ClipboardRecord> records);
    // Deletes one record and, when no other record uses it, its image file; true once
    // storage has taken it. The record is taken by value: a caller may pass one of
    // `records()`, which this call replaces.
    QCoro::Task<bool> deleteRecord(ClipboardRecord record);

    // ---- Todos and QR codes. Each change is shown at once, written at once and taken
    // back when the write is refused or fails. The last deletion of each kind can be
    // undone for undoWindow seconds.

    bool addTodo(const TodoItem& item);
    bool updateTodo(const Uuid& id, const std::string& title, const std::string& detail,
                    const std::string& categoryPath, const std::optional<std::string>& externalLinkString,
                    TodoPriority priority, std::optional<Date> dueDate);
    void toggleTodo(const TodoItem& item);
    bool deleteTodo(const TodoItem& item);
    bool undoLastTodoDeletion();
    // Writes the code's PNG into "QRCodes" and stores the code. Throws
    // QRCodeError::emptyContent for a record that proposes no content, the file store's
    // errors, and AppStatePersistenceError when the code could not be stored (its PNG is
    // removed again).
    QRCodeRecord createQRCode(const ClipboardRecord& record, const std::string& content);
    // The PNG stays until the deletion can no longer be undone.
    bool deleteQRCode(const QRCodeRecord& code);
    bool undoLastQRCodeDeletion();
    // The distinct category paths of the todos, ascending.
    std::vector<std::string> categoryPaths() const;

    // ---- Folders

    std::optional<ClipboardGroup> group(const Uuid& id) const;
    // Makes the folder the one new captures join (none: they join no folder). Not stored.
    void setCollectingGroupID(std::optional<Uuid> id);
    // The colours of the folders holding the record, in folder creation order.
    std::vector<std::int64_t> groupColorIndexes(const Uuid& recordID) const;
    std::vector<ClipboardGroup> recentGroups(std::int64_t limit) const;
    // The colour to offer for a new folder: the one after the newest folder's.
    std::int64_t nextGroupColorIndex() const;
    // A blank name becomes "新收藏夹". The new folder, or none when refused or failed.
    QCoro::Task<std::optional<ClipboardGroup>> createGroup(std::string name, std::int64_t colorIndex,
                                                           std::vector<Uuid> recordIDs, bool startCollecting);
    // A missing name or colour is left as it is.
    QCoro::Task<bool> updateGroup(Uuid id, std::optional<std::string> name, std::optional<std::int64_t> colorIndex);
    QCoro::Task<bool> deleteGroup(Uuid id);
    QCoro::Task<bool> setGroupMembership(std::vector<Uuid> recordIDs, Uuid groupID, bool isMember);

Q_SIGNALS:
    void recordsChanged();
    void todosChanged();
    void qrCodesChanged();
    void groupsChanged();
    void groupMembershipChanged();
    void collectingGroupIDChanged();
    void settingsChanged();
    void permissionMessageChanged();
    void launchAtLoginStatusChanged();
    void launchAtLoginMessageChanged();
    void hotKeyMessageChanged();
    void persistenceLoadStateChanged();
    void persistenceMessageChanged();
    void clipboardFeedbackChanged();
    void historyPresentationIDChanged();
    void historyUsageChanged();
    void historyTotalCountChanged();
    void historyHasMoreChanged();
    void historyRevisionChanged();
    void loadedHistoryQueryChanged();

private:
    friend class AppStateTestAccess;

    struct ArchiveCounts {
        std::int64_t records = 0;
        std::int64_t todos = 0;
        std::int64_t qrCodes = 0;
    };

    // Assigning a published field always notifies, equal value or not.
    template <typename T>
    void publish(T& field, T value, void (AppState::*changed)());
    void raiseHistoryRevision();
    void log(DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) const;
    // A change storage did not take: publishes `failedPrefix` followed by the failure's
    // description, and logs the operation ("record save") with the failure's cause.
    void reportStoreFailure(std::string_view failedPrefix, std::string_view operation,
                            const std::exception_ptr& failure);
    // For a write that nothing waits for: reports its failure the same way when storage
    // answers, if this state is still there.
    PersistenceCompletion<void> reportingStoreFailure(std::string_view failedPrefix, std::string_view operation);

    // ---- Start-up (AppStateLoad.cpp)
    void publishSnapshot(PersistenceSnapshot snapshot);
    // "state=corrupt reason=busy": the start-up's state and, when it gave one, its reason.
    std::string loadStateForLog() const;
    void persistResolvedHotKeyConflictsIfNeeded();
    // False when the counts disagree: writes are then off and the state says why.
    bool checkMigrationAgainstArchive();
    std::optional<ArchiveCounts> migrationArchiveCounts();
    void reconcileScreenshotSnapshots();
    void scheduleHistoryMaintenance();

    // ---- Settings (AppStateSettings.cpp)
    void applyTheme(const AppSettings& settings);
    void applyAssignmentSet(const HotKeyAssignmentSet& set);
    void scheduleSettingsSave();
    void runDebouncedSettingsSave(const Uuid& generation);
    // A record insert defers settings saves until the last running one has finished.
    void beginRecordInsert();
    void endRecordInsert();

    // ---- History (AppStateHistory.cpp, AppStateWindow.cpp)
    // Makes `query` (or the active one) the active query without cursor and raises the
    // generation; the generation of this first page.
    std::uint64_t startFirstPage(std::optional<HistoryQuery> query);
    // Publishes a first page of `target` unless a newer one was asked for meanwhile; a
    // failure is reported. Whether the window now shows it.
    bool installFirstPage(const HistoryQuery& target, std::uint64_t generation, PersistenceResult<HistoryPage> page);
    void installUsage(PersistenceResult<HistoryUsage> usage);
    void installGroups(PersistenceResult<DatabasePersistenceCoordinator::GroupListing> result);
    QCoro::Task<> runBudgetCleanup(ClipboardHistoryLimits limits);
    QCoro::Task<> runHistoryRequest(HistoryQuery query, std::stop_source stop);
    // Appends up to `limit` records of the active query after the window's cursor, unless
    // the query changes meanwhile.
    QCoro::Task<> appendHistoryPage(std::int64_t limit, std::stop_token cancellation);

    // ---- Ingestion (AppStateIngestion.cpp)
    QCoro::Task<bool> insertRecord(ClipboardRecord record);
    // Shows what the write's job read back, as a refresh after the write would; false
    // when a first page was asked for meanwhile and the window must be read again.
    bool showWindowAfterWrite(const HistoryQuery& target, std::uint64_t generation,
                              DatabasePersistenceCoordinator::WindowReads window);
    // A copy storage would refuse, kept out before anything is made: "保存失败：" with
    // the start-up's sentence, a log line naming the start-up's state, and the banner
    // with the same sentence at the first.
    void refuseCapture();
    // A copy the store could not make a record of: its banner, if it has one, and a line
    // with the reason.
    void reportUnpreparedCapture(const std::exception_ptr& failure, const std::optional<std::string>& source);

    // ---- Favourites and deletion (AppStateFavorites.cpp)
    void refuseDeletion();

    // ---- Todos and QR codes (AppStateTodos.cpp)
    // Runs one synchronous write unless the guard refuses it; a refusal or a failure
    // is published in persistenceMessage and gives false.
    bool writeGuarded(std::string_view refused, std::string_view failedPrefix, std::string_view operation,
                      const std::function<void()>& write);
    bool persistTodo(const TodoItem& item);
    bool persistTodoDeletion(const Uuid& id);
    bool persistQRCode(const QRCodeRecord& code);
    bool persistQRCodeDeletion(const Uuid& id);
    void expireTodoDeletion(const Uuid& token);
    void expireQRCodeDeletion(const Uuid& token);
    // Removes the PNG of a deleted code whose undo window has ended.
    void releaseQRCodeImage(const QRCodeRecord& code);

    // ---- Folders (AppStateFolders.cpp)
    QCoro::Task<bool> performGroupWrite(std::function<void(PersistenceCompletion<void>)> operation);

    // ---- Managed storage (AppStateManagedStorage.cpp)
    std::filesystem::path imagesDirectory() const;
    std::filesystem::path qrCodesDirectory() const;
    // The canonical path of `path` when it lies inside `directory` (itself not a
    // symbolic link), else none.
    std::optional<std::filesystem::path> managedURL(const std::string& path, const std::filesystem::path& directory);
    // Refills managedImageSizes with the window's images, measured off the main thread.
    void rebuildManagedImageSizes();
    // Removes one file inside a managed folder (an image with its companion); refuses
    // anything outside and reports problems in persistenceMessage.
    void removeManagedFile(const std::string& path, const std::filesystem::path& directory);
    void scheduleManagedStorageMaintenance(bool removeOrphans);
    void scheduleManagedStorageOrphanCleanup();

    // PNG files of deleted QR codes whose deletion can still be undone. Storage no longer
    // names them, so the orphan sweeps, which run off the main thread, read this set to
    // leave them alone.
    struct UndoProtectedFiles {
        std::mutex mutex;
        std::set<std::string> paths;

        void insert(const std::string& path);
        void erase(const std::string& path);
        std::set<std::string> snapshot();
    };

    // What the background jobs need to outlive the store.
    struct BackgroundServices {
        std::shared_ptr<DatabasePersistenceCoordinator> coordinator;
        std::shared_ptr<FileSystem> fileSystem;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<UuidSource> uuidSource;
        std::shared_ptr<MainExecutor> mainExecutor;
        std::function<std::filesystem::path()> supportDirectory;
        std::shared_ptr<UndoProtectedFiles> undoProtectedQRCodes;
    };
    BackgroundServices backgroundServices() const;
    // Runs `change` (or only reads the status) on a background thread, or queues it.
    void requestLoginItem(std::optional<bool> change);
    // Off the main thread: every path storage references, with the PNGs of the QR codes
    // whose deletion can still be undone. Throws when storage cannot be read.
    static DatabasePersistenceCoordinator::ManagedResourcePaths storedManagedResourcePaths(
        const BackgroundServices& background);

    // Services first: the coordinator and the snapshot store refer to them.
    Services services_;
    std::shared_ptr<LoginItemService> launchAtLoginManager_;

    std::vector<ClipboardRecord> records_;
    std::vector<TodoItem> todos_;
    std::vector<QRCodeRecord> qrCodes_;
    std::vector<ClipboardGroupSummary> groups_;
    GroupMembership groupMembership_;
    std::optional<Uuid> collectingGroupID_;
    AppSettings settings_;
    std::optional<std::string> permissionMessage_;
    LaunchAtLoginStatus launchAtLoginStatus_ = LaunchAtLoginStatus::notFound;
    std::optional<std::string> launchAtLoginMessage_;
    // A login-item request runs; `queuedLoginItemRequest_` waits for it (a change, or
    // std::nullopt for a fresh read).
    bool loginItemRequestRunning_ = false;
    std::optional<std::optional<bool>> queuedLoginItemRequest_;
    std::optional<std::string> hotKeyMessage_;
    PersistenceLoadState persistenceLoadState_ = PersistenceLoadState::missing();
    // What the settings window shows: the start-up's word on a damaged database set aside,
    // which stays for the whole run, then what the last operation said.
    std::optional<std::string> persistenceMessage_;
    std::optional<std::string> lastingPersistenceNotice_;
    std::optional<std::string> operationPersistenceMessage_;
    std::optional<ClipboardIngestionFeedback> clipboardFeedback_;
    std::int64_t historyPresentationID_ = 0;
    HistoryUsage historyUsage_;
    std::int64_t historyTotalCount_ = 0;
    bool historyHasMore_ = false;
    std::uint64_t historyRevision_ = 0;
    HistoryQuery loadedHistoryQuery_;

    std::shared_ptr<DatabasePersistenceCoordinator> databasePersistence_;
    std::shared_ptr<ScreenshotSnapshotStore> screenshotSnapshotStore_;
    bool persistenceWritesAllowed_ = true;
    bool refusesCaptures_ = false;
    bool historySearchPrepared_ = false;
    std::unique_ptr<ScheduledTask> settingsSaveTask_;
    Uuid settingsSaveID_;
    std::int64_t recordInsertDepth_ = 0;
    bool needsSettingsSaveAfterRecordInsert_ = false;
    HistoryQuery activeHistoryQuery_;
    std::optional<HistoryCursor> historyNextCursor_;
    std::uint64_t historyQueryGeneration_ = 0;
    std::unique_ptr<ScheduledTask> historyMaintenanceTask_;
    bool suppressNextBudgetCleanup_ = false;

    std::optional<HistoryQuery> pendingHistoryQuery_;
    // The running first-page request; stopping it cancels its fetch.
    std::optional<std::stop_source> historyQueryTask_;
    ManagedImageSizes managedImageSizes_;
    // Which rebuild of the sizes is the newest, and the images removed since it began.
    std::uint64_t managedImageSizesGeneration_ = 0;
    std::set<std::string> managedImagesRemovedWhileMeasuring_;
    std::set<Uuid> pendingFavoriteIDs_;
    std::optional<PendingTodoDeletion> pendingTodoDeletion_;
    std::optional<PendingQRCodeDeletion> pendingQRCodeDeletion_;
    std::unique_ptr<ScheduledTask> todoUndoTask_;
    std::unique_ptr<ScheduledTask> qrCodeUndoTask_;
    std::shared_ptr<UndoProtectedFiles> undoProtectedQRCodes_ = std::make_shared<UndoProtectedFiles>();
    std::unique_ptr<ScheduledTask> clipboardFeedbackTask_;
    // The guard's capture notice is shown once per session, not at every copy.
    bool guardedCaptureNoticeShown_ = false;
    // Why the start-up ended in its state ("reason=busy"), for the log lines of refusals.
    std::optional<std::string> loadReason_;
    // Stopped when the store goes, so that preparations still running end early.
    std::stop_source ingestionStop_;
};

template <typename T>
void AppState::publish(T& field, T value, void (AppState::*changed)()) {
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

} // namespace tavrilune
