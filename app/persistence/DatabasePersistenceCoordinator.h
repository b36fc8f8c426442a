#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "app/persistence/ManagedPaths.h"
#include "app/persistence/PersistenceCancellationToken.h"
#include "app/persistence/PersistenceResult.h"
#include "app/persistence/PersistenceSnapshot.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/history/ClipboardGroup.h"
#include "core/history/HistoryDeletion.h"
#include "core/model/ClipboardHistoryLimits.h"
#include "core/model/ClipboardRecord.h"
#include "core/model/HistoryQuery.h"
#include "core/model/QRCodeRecord.h"
#include "core/model/TodoItem.h"
#include "core/settings/AppSettings.h"
#include "core/storage/JSONDatabaseStore.h"
#include "core/storage/PersistentModels.h"
#include "core/storage/SQLiteDatabaseError.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/Clock.h"
#include "core/support/Date.h"
#include "core/support/FileSystem.h"
#include "core/support/MainExecutor.h"
#include "core/support/SerialQueue.h"
#include "core/support/Uuid.h"

namespace tavrilune {

struct SQLiteSalvageReport;

// The one way the application reaches stored data. Every storage operation is one job
// on the serial queue "local.tavrilune.persistence", so the stores, which have no locks,
// are only ever touched from that queue; the coordinator's own state is touched only
// there too.
//
// Operations come in two kinds. Synchronous ones (start-up, small reads and writes,
// quit) block the caller until their job has run and return or throw its outcome; they
// must never be called from the queue itself, which would wait for ever, and assert
// instead. Asynchronous ones queue the job and hand its outcome to the completion on the
// main thread through the MainExecutor; only history paging can be cancelled.
//
// The backend is the SQLite store, the legacy JSON document, or none: without one every
// operation fails with openFailed("持久化尚未初始化"). Managed image and QR-code paths
// leave the coordinator in absolute form and are stored by bare name when they lie in
// their managed folder.
class DatabasePersistenceCoordinator {
public:
    static constexpr std::string_view queueLabel = "local.tavrilune.persistence";

    // What the coordinator works with; everything must outlive it.
    struct Services {
        // Asked afresh for every path conversion, so that the folders follow the support
        // folder wherever it is.
        std::function<std::filesystem::path()> supportDirectory;
        FileSystem& fileSystem;
        const Clock& clock;
        UuidSource& uuidSource;
        MainExecutor& mainExecutor;
        // How long opening the database waits for a lock another process holds.
        std::chrono::milliseconds sqliteBusyTimeout{5000};
        // Where the start-up reports what it did to files on its own (leftovers of an
        // interrupted run removed, a damaged database salvaged); none: nowhere.
        std::function<void(DiagnosticLogLevel, DiagnosticLogCategory, std::string_view message)> log;
    };

    // Every folder with its member count and newest members, and each record's folders.
    struct GroupListing {
        std::vector<ClipboardGroupSummary> groups;
        std::unordered_map<Uuid, std::vector<Uuid>> membership;
    };

    // The managed files the stored rows point to, in absolute form.
    struct ManagedResourcePaths {
        std::set<std::string> images;
        std::set<std::string> qrCodes;

        friend bool operator==(const ManagedResourcePaths&, const ManagedResourcePaths&) = default;
    };

    // `databaseURL` is the legacy JSON file; without a `sqliteURL` the database is
    // "database.sqlite3" beside it. Nothing is read or created here.
    DatabasePersistenceCoordinator(std::filesystem::path databaseURL, std::optional<std::filesystem::path> sqliteURL,
                                   Services services);
    // Runs every job queued before; completions already posted stay with the executor.
    ~DatabasePersistenceCoordinator();
    DatabasePersistenceCoordinator(const DatabasePersistenceCoordinator&) = delete;
    DatabasePersistenceCoordinator& operator=(const DatabasePersistenceCoordinator&) = delete;

    // Whether `failure` is that of an operation without a backend.
    static bool isNotInitialized(const std::exception_ptr& failure);

    const std::filesystem::path& databaseURL() const { return databaseURL_; }
    const std::filesystem::path& sqliteURL() const { return sqliteURL_; }

    // ---- Start-up (synchronous)

    // Chooses the storage once per process and reads what the state store starts from:
    // opens and verifies the SQLite database, restores it from its backup or sets it
    // aside only when SQLite finds it damaged, otherwise falls back to the JSON document
    // or migrates it. Never throws; the load state and message say what happened. After
    // a load that ends corrupt every write is refused here as well as by the state
    // store, so a protected archive or a database kept read-only is never rewritten.
    PersistenceSnapshot load();

    // ---- The backend (synchronous)

    // Hands over a SQLite store that is already open; it becomes the backend.
    void adoptSQLiteStore(std::unique_ptr<SQLiteDatabaseStore> store);
    // Makes the legacy JSON document the backend, with `document` as its cache (none: the
    // file is read whenever it is needed) and the revision back at 0.
    void adoptJSONDocument(std::optional<PersistentDatabase> document);

    bool isUsingSQLite();
    // Whether the stored history holds exactly these numbers of records (the whole
    // history, not a page), todos and QR codes. Read errors are thrown.
    bool verifyCounts(std::int64_t records, std::int64_t todos, std::int64_t qrCodes);
    // Closes the SQLite store and leaves the coordinator without a backend for good.
    void forceClose();

    // ---- Record writes

    // The collage background path is stored in its short form. The first waits for the
    // store; the second answers later, on the main thread.
    void saveSettings(const AppSettings& settings);
    void saveSettings(AppSettings settings, PersistenceCompletion<void> completion);
    // The record moves to the top: creation and last use become `date`. An unknown id
    // changes nothing.
    void updateLastUsed(Uuid id, Date date, PersistenceCompletion<void> completion);
    // Deletes the record and answers whether another record still points at
    // `imagePath` (true without one, so that nothing is removed). The image file is left
    // for the caller.
    void deleteRecord(Uuid id, std::optional<std::string> imagePath, PersistenceCompletion<bool> completion);

    // Stores a captured record (image path absolute); a stored record with the same
    // content hash hands it its id and favourite date. The preview tells what the budget
    // evicted; in JSON mode only the record count and "记录预算" are reported and the
    // folder is ignored (the document has no folders).
    void upsertRecord(ClipboardRecord record, ClipboardHistoryLimits limits,
                      const std::vector<ClipboardRecord>& currentRecords, std::optional<Uuid> addingToGroup,
                      PersistenceCompletion<HistoryCleanupPreview> completion);
    // What a window shows after a write: the first page of its query, the totals and the
    // folders, each read with its own outcome.
    struct WindowReads {
        PersistenceResult<HistoryPage> page;
        PersistenceResult<HistoryUsage> usage;
        PersistenceResult<GroupListing> groups;
    };
    struct StoredRecord {
        HistoryCleanupPreview evicted;
        WindowReads window;
    };
    // upsertRecord, and once it has succeeded, the reads of the window on `firstPage` in
    // the same job, so that a capture waits for the queue once instead of once per read.
    // The completion's failure is the write's; the reads carry their own.
    void upsertRecordAndReadWindow(ClipboardRecord record, ClipboardHistoryLimits limits,
                                   std::optional<Uuid> addingToGroup, HistoryQuery firstPage,
                                   PersistenceCompletion<StoredRecord> completion);
    // Without a date the favourite is cleared. invalidRow("记录已被删除") for an unknown id.
    void setFavorite(Uuid id, std::optional<Date> date, PersistenceCompletion<void> completion);
    // The number of records deleted; their unshared image files go too.
    void deleteRecords(HistoryDeletion deletion, PersistenceCompletion<std::int64_t> completion);
    // How many records deleteRecords would delete now.
    void deletionCount(HistoryDeletion deletion, PersistenceCompletion<std::int64_t> completion);

    // ---- Paging and usage

    // One page of history. A stop requested on `cancellation` before the job starts, or
    // while it scans, ends it with CancellationError and no partial page; the caller
    // still hears from the job once.
    void fetchHistoryPage(HistoryQuery query, std::stop_token cancellation,
                          PersistenceCompletion<HistoryPage> completion);
    void fetchUsage(PersistenceCompletion<HistoryUsage> completion);
    // Has the store read what searches keep in memory, one piece per job, each queued
    // behind whatever came meanwhile: a search waits for one piece at most and scans the
    // rows not read yet itself. A failure is left for the next search to meet.
    void prepareHistorySearch();
    // Has the store hand back the database pages it keeps cached; `completion` hears
    // once they are gone.
    void releaseCachedPages(PersistenceCompletion<void> completion);

    // ---- The history budget (asynchronous)

    // What the limits would evict now, changing nothing. The revision identifies the
    // state of the history the preview describes.
    void previewCleanup(ClipboardHistoryLimits limits, PersistenceCompletion<HistoryCleanupPreview> completion);
    // Stores the settings and evicts what their limits exclude, in one job.
    // HistoryCleanupError::stalePreview, changing nothing, when anything was written since
    // the preview of `expectedRevision`; without one nothing is checked.
    void applyHistoryLimits(AppSettings settings, std::optional<std::int64_t> expectedRevision,
                            PersistenceCompletion<HistoryCleanupPreview> completion);
    // Evicts what the limits exclude. In JSON mode the document is written even when
    // nothing goes, so every enforcement moves the revision on.
    void enforceBudgets(ClipboardHistoryLimits limits, PersistenceCompletion<HistoryCleanupPreview> completion);

    // ---- Folders (asynchronous). The JSON document has no folders: reads are empty and
    // writes fail with transactionFailed("数据库处于兜底模式，暂时不能使用收藏夹").

    void fetchGroups(PersistenceCompletion<GroupListing> completion);
    void fetchGroupMembers(Uuid groupID, std::int64_t limit,
                           PersistenceCompletion<std::vector<ClipboardRecord>> completion);
    void createGroup(ClipboardGroup group, std::vector<Uuid> recordIDs, PersistenceCompletion<void> completion);
    void updateGroup(Uuid id, std::optional<std::string> name, std::optional<std::int64_t> colorIndex,
                     PersistenceCompletion<void> completion);
    void deleteGroup(Uuid id, PersistenceCompletion<void> completion);
    void setGroupMembership(std::vector<Uuid> recordIDs, Uuid groupID, bool isMember,
                            PersistenceCompletion<void> completion);

    // ---- Todos, QR codes and managed-file references (synchronous)

    void saveTodo(const TodoItem& todo);
    void deleteTodo(const Uuid& id);
    // The image path is stored by bare name when it lies in "QRCodes". The image file of a
    // deleted code is left for the orphan sweep.
    void saveQRCode(const QRCodeRecord& code);
    void deleteQRCode(const Uuid& id);
    // Whether a record other than `excluding` still points at the image file.
    bool isImagePathReferenced(const std::string& path, const std::optional<Uuid>& excluding);
    ManagedResourcePaths referencedManagedResourcePaths();

private:
    friend class DatabasePersistenceCoordinatorTestAccess;
    // isImagePathReferenced on the queue's own thread.
    bool isImagePathReferencedOnQueue(const std::string& path, const std::optional<Uuid>& excluding);
    void saveSettingsOnQueue(const AppSettings& settings);
    HistoryCleanupPreview upsertRecordOnQueue(const ClipboardRecord& record, const ClipboardHistoryLimits& limits,
                                              const std::optional<Uuid>& addingToGroup);
    HistoryUsage usageOnQueue();
    GroupListing groupsOnQueue();

    struct SQLiteBackend {
        std::unique_ptr<SQLiteDatabaseStore> store;
    };
    struct JSONBackend {};
    using Backend = std::variant<std::monostate, SQLiteBackend, JSONBackend>;

    static SQLiteDatabaseError notInitialized();
    static SQLiteDatabaseError writeProtected();

    // A committed write whose backup then failed does not fail; this logs the first
    // failure of the backup after one that succeeded, so that a stale backup is known.
    class BackupFailureWatch {
    public:
        BackupFailureWatch(const DatabasePersistenceCoordinator& coordinator, const SQLiteDatabaseStore& store)
            : coordinator_(coordinator), store_(store), failingBefore_(store.lastBackupError() != nullptr) {}
        ~BackupFailureWatch();
        BackupFailureWatch(const BackupFailureWatch&) = delete;
        BackupFailureWatch& operator=(const BackupFailureWatch&) = delete;

    private:
        const DatabasePersistenceCoordinator& coordinator_;
        const SQLiteDatabaseStore& store_;
        bool failingBefore_;
    };

    // The asynchronous hop: runs `body` as one job and posts its outcome to the main
    // thread. Not cancellable: whatever happens to the caller, the job runs and reports.
    template <typename T, typename Body>
    void onQueue(Body body, PersistenceCompletion<T> completion);

    // Runs the branch of the active backend; none fails with notInitialized().
    template <typename SQLiteBranch, typename JSONBranch>
    auto onBackend(SQLiteBranch&& sqlite, JSONBranch&& json)
        -> std::invoke_result_t<SQLiteBranch&, SQLiteDatabaseStore&>;

    // Like onBackend, for operations that change stored data: refused while the load
    // ended corrupt.
    template <typename SQLiteBranch, typename JSONBranch>
    auto onWritableBackend(SQLiteBranch&& sqlite, JSONBranch&& json)
        -> std::invoke_result_t<SQLiteBranch&, SQLiteDatabaseStore&>;

    ManagedPaths::ManagedFolders folders() const;

    // ---- Search keys, on the queue (DatabasePersistenceCoordinatorPaging.cpp)

    void queueSearchKeyPiece();
    void readSearchKeyPiece();

    // ---- Start-up (DatabasePersistenceCoordinatorStartup.cpp)

    PersistenceSnapshot loadJob();
    PersistenceSnapshot openBackendAndLoad();
    PersistenceSnapshot openExistingSQLite();
    // The start-up of a database path that is no regular file (a folder, a link to a
    // device) or that may not be read: nothing is opened or moved. None when SQLite may
    // try it.
    std::optional<PersistenceSnapshot> refuseDatabaseFileSQLiteCannotUse();
    PersistenceSnapshot restoreFromLoneBackup();
    // Reads the first page of an open, verified store and makes it the backend.
    PersistenceSnapshot adoptVerifiedSQLite(std::unique_ptr<SQLiteDatabaseStore> store, PersistenceLoadState state,
                                            std::optional<std::string> message, std::optional<std::string> reason);
    PersistenceSnapshot keepFilesAfterOpenFailure(const std::exception_ptr& failure);
    // No backend and the files as they are: the state says `sentence`, the message adds
    // `detail`.
    PersistenceSnapshot keepFilesUntouched(std::string sentence, std::string detail, std::string reason);
    PersistenceSnapshot openJSONOrMigrate();
    PersistenceSnapshot fallBackToJSON(const std::exception_ptr& failure, bool sqliteExisted);
    // Removes what an interrupted backup, backup check, migration or salvage left beside
    // the database; a previous backup set aside with none in its place is put back.
    // Runs before any store is made, so no connection can be open on those files.
    void removeLeftoverScratchFiles();
    bool isUsableBackup(const std::filesystem::path& backup);

    // ---- Restoring a damaged database (DatabasePersistenceCoordinatorSalvage.cpp)

    static constexpr std::string_view recoveredFromBackupMessage = "SQLite 主库异常，已从备份恢复。";

    // The restore's journal: the damaged file's name once it is to be set aside, and what
    // to tell the user once the new database stands at the live name.
    struct RestoreJournal {
        std::string kept;
        std::optional<PersistenceLoadState> state;
        std::optional<std::string> message;
    };
    // Sets the damaged database aside and puts a new one at the live name: the backup's
    // copy when it is usable, else an empty database, with every row the damaged file
    // still reads carried into it. `failure` is what SQLite found wrong, `reason` its log
    // fields.
    PersistenceSnapshot restoreDamagedDatabase(const std::exception_ptr& failure, std::string reason);
    // Picks up a restore an earlier launch did not finish, as its journal says.
    PersistenceSnapshot resumeRestore(const RestoreJournal& journal);
    // From the damaged file set aside at `kept` on: builds the new database beside the
    // live name, then moves it there. Throws when it cannot, leaving the journal for the
    // next launch.
    PersistenceSnapshot rebuildFromDamaged(const std::filesystem::path& kept, std::optional<bool> backupUsable,
                                           std::string reason);
    std::filesystem::path restoreJournalURL() const;
    std::optional<RestoreJournal> readRestoreJournal();
    void writeRestoreJournal(const RestoreJournal& journal);
    static std::string salvagedMessage(const SQLiteSalvageReport& report, const std::filesystem::path& kept);
    // "，另有 N 条无法恢复" when the damaged file held records that could not be carried.
    static std::string unrecoverableClause(const SQLiteSalvageReport& report);
    // Moves a backup that failed its check to a quarantine name beside the database.
    void setAsideUnusableBackup();
    // Puts a copy of the verified backup at the live name, by way of a name beside it.
    void installBackupCopy();
    std::filesystem::path quarantineTarget();
    bool jsonMigrationArchiveExists();
    std::unique_ptr<SQLiteDatabaseStore> makeSQLiteStore(const std::filesystem::path& databaseURL);
    std::filesystem::path sqliteBackupURL() const;
    // Whether anything is at the path; a path that cannot be examined counts as taken.
    bool fileExists(const std::filesystem::path& path);
    std::string millisecondsNow() const;
    void log(DiagnosticLogLevel level, std::string_view message) const;

    // ---- Migration (DatabasePersistenceCoordinatorMigration.cpp)

    struct MigrationProgress {
        bool installed = false;
        bool backupHandedOver = false;
    };

    PersistenceSnapshot migrateJSONToSQLite(PersistenceLoadResult source);
    void normalizeManagedPathsForSQLite(PersistentDatabase& document);
    void validateMigrationResources(const PersistentDatabase& document);
    void archiveJSONAfterMigration();
    void restoreJSONPermissionsQuietly();
    void installMigratedSQLite(const std::filesystem::path& temporary, MigrationProgress& progress);
    void handOverMigrationBackup(const std::filesystem::path& temporary, MigrationProgress& progress);
    PersistenceSnapshot rollBackMigration(const std::exception_ptr& failure, SQLiteDatabaseStore& temporaryStore,
                                          const std::filesystem::path& temporary, const MigrationProgress& progress,
                                          PersistenceLoadResult source);
    // The database and its -wal and -shm files; never throws.
    void removeDatabaseFiles(const std::filesystem::path& databaseURL);
    void removeQuietly(const std::filesystem::path& path);

    // ---- The JSON write cycle: every JSON change reads the cached document (or the file
    // when there is no cache), changes a copy, writes it whole, and only then makes the
    // copy the cache and raises the revision. A failed read or write changes nothing.

    PersistentDatabase workingJSONDocument();
    void commitJSONDocument(PersistentDatabase document);
    // Removes the element with `id` from the document's `list`, then commits it.
    template <typename Element>
    void eraseFromJSONDocument(std::vector<Element> PersistentDatabase::*list, const Uuid& id) {
        PersistentDatabase document = workingJSONDocument();
        std::erase_if(document.*list, [&](const Element& element) { return element.id == id; });
        commitJSONDocument(std::move(document));
    }
    // Read-only access: the cache, or the file read for this call only.
    template <typename Read>
    auto readJSONDocument(Read&& read) -> std::invoke_result_t<Read&, const PersistentDatabase&>;
    // The document's records, image paths absolute.
    std::vector<ClipboardRecord> jsonRecords(const PersistentDatabase& document,
                                             const PersistenceCancellationToken* token = nullptr) const;
    // Writes `records` back in order, image paths in stored form, kinds by their names.
    void storeJSONRecords(PersistentDatabase& document, const std::vector<ClipboardRecord>& records) const;

    AppSettings normalizedSettingsForSQLite(const AppSettings& settings) const;
    HistoryPage historyPageJob(const HistoryQuery& query, const PersistenceCancellationToken& token);

    std::filesystem::path databaseURL_;
    std::filesystem::path sqliteURL_;
    Services services_;
    JSONDatabaseStore jsonStore_;
    Backend backend_;
    std::optional<PersistentDatabase> jsonDatabaseCache_;
    // Raised by every successful JSON save; budget previews are checked against it.
    std::int64_t jsonRevision_ = 0;
    // Set by a load that ended corrupt: the stored data must stay as it is.
    bool writesRefused_ = false;
    // A piece of the search keys waits on the queue; touched on the queue only.
    bool searchKeyPieceQueued_ = false;
    // Where this launch's start-up set a damaged database aside.
    std::optional<std::filesystem::path> damagedDatabaseKept_;
    // Last, so that it is destroyed first: its destructor runs the queued jobs, which
    // still need everything above.
    SerialQueue queue_;
};

// ---------------------------------------------------------------------------------------

template <typename T, typename Body>
void DatabasePersistenceCoordinator::onQueue(Body body, PersistenceCompletion<T> completion) {
    queue_.async(
        [body = std::move(body), completion = std::move(completion), &executor = services_.mainExecutor]() mutable {
            PersistenceResult<T> result = PersistenceResult<T>::capture(body);
            if (!completion) {
                return;
            }
            executor.post([completion = std::move(completion), result = std::move(result)]() mutable {
                completion(std::move(result));
            });
        });
}

template <typename SQLiteBranch, typename JSONBranch>
auto DatabasePersistenceCoordinator::onBackend(SQLiteBranch&& sqlite, JSONBranch&& json)
    -> std::invoke_result_t<SQLiteBranch&, SQLiteDatabaseStore&> {
    if (auto* active = std::get_if<SQLiteBackend>(&backend_)) {
        return sqlite(*active->store);
    }
    if (std::holds_alternative<JSONBackend>(backend_)) {
        return json();
    }
    throw notInitialized();
}

template <typename SQLiteBranch, typename JSONBranch>
auto DatabasePersistenceCoordinator::onWritableBackend(SQLiteBranch&& sqlite, JSONBranch&& json)
    -> std::invoke_result_t<SQLiteBranch&, SQLiteDatabaseStore&> {
    if (!std::holds_alternative<std::monostate>(backend_) && writesRefused_) {
        throw writeProtected();
    }
    return onBackend(
        [&](SQLiteDatabaseStore& store) {
            const BackupFailureWatch watch(*this, store);
            return sqlite(store);
        },
        std::forward<JSONBranch>(json));
}

template <typename Read>
auto DatabasePersistenceCoordinator::readJSONDocument(Read&& read)
    -> std::invoke_result_t<Read&, const PersistentDatabase&> {
    if (jsonDatabaseCache_) {
        return read(*jsonDatabaseCache_);
    }
    const PersistentDatabase loaded = jsonStore_.load();
    return read(loaded);
}

} // namespace tavrilune
