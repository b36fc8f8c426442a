#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include "app/panels/design/ThemeApplier.h"
#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "app/persistence/PersistenceSnapshot.h"
#include "app/platform/LoginItemService.h"
#include "app/platform/Scheduler.h"
#include "app/state/ClipboardIngestionFeedback.h"
#include "core/capture/ScreenshotSnapshotStore.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/history/ClipboardGroup.h"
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
class AppState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::vector<tavrilune::ClipboardRecord> records READ records NOTIFY recordsChanged)
    Q_PROPERTY(std::vector<tavrilune::TodoItem> todos READ todos NOTIFY todosChanged)
    Q_PROPERTY(std::vector<tavrilune::QRCodeRecord> qrCodes READ qrCodes NOTIFY qrCodesChanged)
    Q_PROPERTY(std::vector<tavrilune::ClipboardGroupSummary> groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(GroupMembership groupMembership READ groupMembership NOTIFY groupMembershipChanged)
    Q_PROPERTY(std::optional<tavrilune::Uuid> collectingGroupID READ collectingGroupID NOTIFY collectingGroupIDChanged)
    Q_PROPERTY(tavrilune::AppSettings settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(QString permissionMessage READ permissionMessageText NOTIFY permissionMessageChanged)
    Q_PROPERTY(tavrilune::LaunchAtLoginStatus launchAtLoginStatus READ launchAtLoginStatus NOTIFY
                   launchAtLoginStatusChanged)
    Q_PROPERTY(QString launchAtLoginMessage READ launchAtLoginMessageText NOTIFY launchAtLoginMessageChanged)
    Q_PROPERTY(QString hotKeyMessage READ hotKeyMessageText NOTIFY hotKeyMessageChanged)
    Q_PROPERTY(tavrilune::PersistenceLoadState persistenceLoadState READ persistenceLoadState NOTIFY
                   persistenceLoadStateChanged)
    Q_PROPERTY(QString persistenceMessage READ persistenceMessageText NOTIFY persistenceMessageChanged)
    Q_PROPERTY(std::optional<tavrilune::ClipboardIngestionFeedback> clipboardFeedback READ clipboardFeedback NOTIFY
                   clipboardFeedbackChanged)
    Q_PROPERTY(qint64 historyPresentationID READ historyPresentationID NOTIFY historyPresentationIDChanged)
    Q_PROPERTY(tavrilune::HistoryUsage historyUsage READ historyUsage NOTIFY historyUsageChanged)
    Q_PROPERTY(qint64 historyTotalCount READ historyTotalCount NOTIFY historyTotalCountChanged)
    Q_PROPERTY(bool historyHasMore READ historyHasMore NOTIFY historyHasMoreChanged)
    Q_PROPERTY(quint64 historyRevision READ historyRevision NOTIFY historyRevisionChanged)
    Q_PROPERTY(tavrilune::HistoryQuery loadedHistoryQuery READ loadedHistoryQuery NOTIFY loadedHistoryQueryChanged)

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
    };

    // The program's diagnostic log.
    static LogSink diagnosticLog();
    // Qt's global thread pool.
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
    void setHotKeyMessage(std::optional<std::string> message);
    void raiseHistoryPresentationID();

    // ---- Plain fields

    // Told after every settings update with what changed and the new value.
    std::function<void(const AppSettingsChange&, const AppSettings&)> onSettingsChanged;
    // Asked to register a new hot-key set before it is saved; false when registration
    // failed and the previous keys are back in force.
    std::function<bool(const HotKeyAssignmentSet&)> onHotKeysRequested;

    DatabasePersistenceCoordinator& databasePersistence() { return *databasePersistence_; }
    ScreenshotSnapshotStore& screenshotSnapshotStore() { return *screenshotSnapshotStore_; }
    bool persistenceWritesAllowed() const { return persistenceWritesAllowed_; }
    // Whether a settings change is not on disk yet: a debounced save is still to come,
    // or one waits for a running record insert. The shell saves at once at quit.
    bool hasPendingSettingsSave() const { return settingsSaveTask_ != nullptr || needsSettingsSaveAfterRecordInsert_; }
    const HistoryQuery& activeHistoryQuery() const { return activeHistoryQuery_; }
    const std::optional<HistoryCursor>& historyNextCursor() const { return historyNextCursor_; }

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

    void refreshLaunchAtLoginStatus();
    void setLaunchAtLoginEnabled(bool enabled);

    // ---- The history window

    // Replaces the window with the first page of `query` (its cursor dropped) or of the
    // active query, then reloads the totals and the folders. Only the newest refresh
    // publishes.
    QCoro::Task<> refreshHistoryPage(std::optional<HistoryQuery> query, std::stop_token cancellation = {});
    QCoro::Task<> refreshGroups();
    // Stores that the record was used now and moves it to the top of the window (kept in
    // place in a favourites view). Silent while writes are blocked.
    void markRecordUsed(const Uuid& id);
    // The record a quick action addresses, or none; fetch errors are thrown.
    QCoro::Task<std::optional<ClipboardRecord>> quickActionRecord(QuickActionBinding binding);
    // Applies retention and budgets to storage in the background; silent while writes are
    // blocked, and skipped once right after a migration.
    void cleanupExpiredRecords();
    // Stops the daily budget clean-up; at quit.
    void cancelHistoryMaintenance();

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

    // ---- Start-up (AppStateLoad.cpp)
    void publishSnapshot(PersistenceSnapshot snapshot);
    void persistResolvedHotKeyConflictsIfNeeded();
    void checkMigrationAgainstArchive();
    std::optional<ArchiveCounts> migrationArchiveCounts();
    void reconcileScreenshotSnapshots();
    void scheduleManagedStorageMaintenance(bool removeOrphans);
    void scheduleManagedStorageOrphanCleanup();
    void scheduleHistoryMaintenance();

    // ---- Settings (AppStateSettings.cpp)
    void applyTheme(const AppSettings& settings);
    void applyAssignmentSet(const HotKeyAssignmentSet& set);
    void scheduleSettingsSave();
    void runDebouncedSettingsSave(const Uuid& generation);
    // A record insert defers settings saves until the last running one has finished.
    void beginRecordInsert();
    void endRecordInsert();

    // ---- History (AppStateHistory.cpp)
    QCoro::Task<> runBudgetCleanup(ClipboardHistoryLimits limits);

    // What the background jobs need to outlive the store.
    struct BackgroundServices {
        std::shared_ptr<DatabasePersistenceCoordinator> coordinator;
        std::shared_ptr<FileSystem> fileSystem;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<UuidSource> uuidSource;
        std::shared_ptr<MainExecutor> mainExecutor;
        std::function<std::filesystem::path()> supportDirectory;
    };
    BackgroundServices backgroundServices() const;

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
    std::optional<std::string> hotKeyMessage_;
    PersistenceLoadState persistenceLoadState_ = PersistenceLoadState::missing();
    std::optional<std::string> persistenceMessage_;
    std::optional<ClipboardIngestionFeedback> clipboardFeedback_;
    std::int64_t historyPresentationID_ = 0;
    HistoryUsage historyUsage_;
    std::int64_t historyTotalCount_ = 0;
    bool historyHasMore_ = false;
    std::uint64_t historyRevision_ = 0;
    HistoryQuery loadedHistoryQuery_;

    std::shared_ptr<DatabasePersistenceCoordinator> databasePersistence_;
    std::unique_ptr<ScreenshotSnapshotStore> screenshotSnapshotStore_;
    bool persistenceWritesAllowed_ = true;
    std::unique_ptr<ScheduledTask> settingsSaveTask_;
    Uuid settingsSaveID_;
    std::int64_t recordInsertDepth_ = 0;
    bool needsSettingsSaveAfterRecordInsert_ = false;
    HistoryQuery activeHistoryQuery_;
    std::optional<HistoryCursor> historyNextCursor_;
    std::uint64_t historyQueryGeneration_ = 0;
    std::unique_ptr<ScheduledTask> historyMaintenanceTask_;
    bool suppressNextBudgetCleanup_ = false;
};

template <typename T>
void AppState::publish(T& field, T value, void (AppState::*changed)()) {
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

} // namespace tavrilune
