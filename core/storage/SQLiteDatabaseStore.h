#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/history/ClipboardGroup.h"
#include "core/history/HistoryDeletion.h"
#include "core/model/ClipboardHistoryLimits.h"
#include "core/model/ClipboardRecord.h"
#include "core/model/HistoryQuery.h"
#include "core/model/QRCodeRecord.h"
#include "core/model/TodoItem.h"
#include "core/settings/AppSettings.h"
#include "core/storage/SQLiteDatabaseError.h"
#include "core/storage/SQLiteHistoryBudget.h"
#include "core/storage/SQLiteHistoryCache.h"
#include "core/storage/SQLiteLoadResult.h"
#include "core/storage/SQLiteMigrationReport.h"
#include "core/storage/SQLiteRecordRows.h"
#include "core/storage/SQLiteStatement.h"
#include "core/storage/SearchKeyTable.h"
#include "core/support/Clock.h"
#include "core/support/Date.h"
#include "core/support/FileSystem.h"
#include "core/support/ImageInfoReader.h"
#include "core/support/Uuid.h"

struct sqlite3;

namespace tavrilune {

struct PersistentDatabase;

// The live database: one SQLite file with its write-ahead log, a rolling backup beside
// it, and the statement layer every store operation is built on.
//
// The store has no lock and no queue: every call must come from one serial context (the
// persistence queue). It holds at most one connection, opened by open() and closed by
// close() or destruction. Every write runs in one BEGIN IMMEDIATE transaction through
// performWrite() (or transaction() followed by applyBackupRuleAfterCommit()), raises the
// change counter once per recorded change and then applies the backup rule.
//
// Only SQLite touches the bytes of the database and its -wal and -shm while a connection
// of this process is open on them. The POSIX locks SQLite holds belong to the process
// and the file, not to one descriptor: opening and closing any other descriptor of the
// file releases every one of them, and another program's connection then takes itself
// for the last one and deletes the write-ahead log this connection goes on writing into.
// So the backup is copied by SQLite from the open connection; checks read copies of the
// backup or files already set aside; and moving, restoring or installing a database file
// under the live name happens only while no connection of this process is open on it.
class SQLiteDatabaseStore final {
public:
    static constexpr std::int64_t schemaVersion = 2;
    // A backup is due after more than this many recorded changes...
    static constexpr std::int64_t backupChangeThreshold = 499;
    // ...or once this many seconds have passed since the last one.
    static constexpr double backupInterval = 86'400;

    // Creating a store touches no file. The file system, clock, identifier source and
    // image reader must outlive the store.
    SQLiteDatabaseStore(std::filesystem::path databaseURL, std::optional<std::filesystem::path> imageDirectory,
                        std::optional<std::filesystem::path> qrCodeDirectory, FileSystem& fileSystem,
                        const Clock& clock, UuidSource& uuidSource,
                        const ImageInfoReader& imageInfoReader = headerImageInfoReader());
    ~SQLiteDatabaseStore();
    SQLiteDatabaseStore(const SQLiteDatabaseStore&) = delete;
    SQLiteDatabaseStore& operator=(const SQLiteDatabaseStore&) = delete;

    const std::filesystem::path& databaseURL() const { return databaseURL_; }
    const std::optional<std::filesystem::path>& imageDirectory() const { return imageDirectory_; }
    const std::optional<std::filesystem::path>& qrCodeDirectory() const { return qrCodeDirectory_; }
    // "database.sqlite3.bak" beside the database.
    std::filesystem::path backupURL() const;

    // ---- Opening and closing

    // Creates the folder (0700, refused when it is a symbolic link), opens the
    // connection, refuses a schema newer than ours before writing anything, upgrades and
    // creates the schema in one transaction and makes the files owner-only. Does nothing
    // when already open. A failure leaves the store closed and retryable.
    void open();
    // Closes the connection if one is open; never fails.
    void close();
    bool isOpen() const { return database_ != nullptr; }
    // How long a statement waits for another connection's lock before it fails as busy;
    // takes effect at the next open().
    void setBusyTimeout(std::chrono::milliseconds timeout) { busyTimeout_ = timeout; }

    // ---- Statements

    // Runs one statement to completion, discarding any rows.
    void execute(std::string_view sql, const std::vector<SQLiteBinding>& bindings = {});
    std::vector<SQLiteRow> queryRows(std::string_view sql, const std::vector<SQLiteBinding>& bindings = {});
    // One transformed value per row, in result order. A transform error stops the read
    // and is thrown.
    template <typename Transform>
    auto queryRows(std::string_view sql, const std::vector<SQLiteBinding>& bindings, Transform&& transform)
        -> std::vector<std::invoke_result_t<Transform&, const SQLiteRow&>>;
    // Hands each row to `body` without collecting them. A body error stops the read.
    void forEachRow(std::string_view sql, const std::vector<SQLiteBinding>& bindings,
                    const std::function<void(const SQLiteRow&)>& body);
    // Column 0 of the first row as bytes; no value when there is no row, the cell is NULL
    // or the blob is empty. A failed step is an error, never an absent value, so that a
    // read failure is not mistaken for a missing row.
    std::optional<std::vector<std::uint8_t>> querySingleBlob(std::string_view sql);

    // ---- Transactions and the write envelope

    // Runs `body` inside BEGIN IMMEDIATE ... COMMIT and returns its result. On a failure
    // of the body or the commit the transaction is rolled back; HistoryCleanupError and
    // SQLiteDatabaseError pass unchanged, any other error becomes transactionFailed. A
    // database file deleted or moved since it was opened is not written at all
    // (sqlFailed with SQLITE_READONLY_DBMOVED).
    template <typename Body>
    auto transaction(Body&& body) -> std::invoke_result_t<Body&>;

    // The write envelope: refuses a closed store, runs `body` in a transaction, then
    // applies the backup rule. A backup failure does not fail the committed write; it is
    // kept in lastBackupError() and the rule fires again at the next write.
    template <typename Body>
    auto performWrite(Body&& body) -> std::invoke_result_t<Body&>;

    // The backup rule, for writes that must do work of their own between the commit and
    // the rule (removing unreferenced image files). Never throws.
    void applyBackupRuleAfterCommit();

    // ---- The change counter

    // Raises "change_count" by one inside a write transaction. A failure to read or
    // write the counter is thrown, so that the revision never moves backwards.
    void recordChange();
    // The stored counter; 0 when missing, unreadable or negative. Never throws.
    std::int64_t currentChangeCount();
    // The metadata value of `key`; invalidRow("empty result") when there is none.
    std::string currentMetadataValue(std::string_view key);
    // The metadata value of `key` as a decimal integer; no value when missing or
    // unreadable. Never throws.
    std::optional<std::int64_t> metadataInt(std::string_view key);

    // ---- Files

    // Mode 0600 on the database and on its -wal and -shm files where they exist.
    void secureDatabaseArtifacts();
    void setOwnerOnlyPermissions(const std::filesystem::path& path);
    // A path under `folder` (links resolved) becomes its bare file name; any other path
    // is kept as given.
    std::string normalizeStoredPath(const std::string& path, const std::optional<std::filesystem::path>& folder);
    // Bytes of a managed image and its companion; 0 for a path outside `folder`.
    std::int64_t fileSize(const std::string& path, const std::optional<std::filesystem::path>& folder);

    // ---- Backups and the integrity check

    // Returns only when SQLite finds the open database sound; otherwise
    // migrationVerificationFailed with SQLite's first complaint.
    void integrityCheck();
    // Replaces the backup with a copy SQLite makes of the open database, committed log
    // frames included. The previous backup survives every failure.
    void makeBackup();
    // Adopts a usable backup younger than a day, else makes a new one.
    void ensureBackupIfNeeded();
    // Hands back the pages SQLite keeps cached that no statement is using, and the
    // records kept from earlier reads.
    void releaseCachedPages();
    // The failure of the latest backup the rule attempted after a committed write;
    // cleared by the next successful backup.
    std::exception_ptr lastBackupError() const { return lastBackupError_; }
    std::int64_t changesSinceBackup() const { return changesSinceBackup_; }
    Date lastBackupDate() const { return lastBackupDate_; }

    // ---- Loading and history pages (SQLiteDatabaseStoreLoading.cpp, ...Search.cpp)

    // Settings, the first history page of `page`, todos, QR codes, totals and the change
    // counter, read at once; the first failure is thrown and nothing is returned in part.
    SQLiteLoadResult load(const HistoryQuery& page);
    // The stored settings, the defaults when there is no payload. A payload that does not
    // decode is an error, never the defaults.
    AppSettings loadSettings();
    void saveSettings(const AppSettings& settings);
    // One page of history. Search text (anything but white space) makes it a ranked
    // search page; otherwise it is a keyset page after the cursor. `isCancelled` (empty:
    // never) is asked before the page starts and, for searches, while they scan; a
    // cancelled page throws CancellationError.
    HistoryPage fetchHistoryPage(const HistoryQuery& query, const std::function<bool()>& isCancelled = {});
    HistoryUsage fetchUsage();
    // The search keys that searches keep in memory are read in pieces of this many rows,
    // a few milliseconds each...
    static constexpr std::size_t searchKeyPieceRows = 4096;
    // ...and fewer when `yield` says that other work waits, so that a search queued
    // behind a piece hardly waits. Reads the next rows of the search keys into memory
    // (brought up to date first); true while rows are left to read. Does nothing inside
    // a transaction.
    bool readSearchKeyPiece(std::size_t rows = searchKeyPieceRows, const std::function<bool()>& yield = {});
    // Reads every search key not read yet.
    void prepareSearchKeys();
    // Whether searches have begun keeping keys in memory and not every row is read yet
    // (or it is to be read anew): readSearchKeyPiece has work to do.
    bool searchKeysPending() const;
    // What the search keys kept in memory between searches take (0 before they are read),
    // for the memory budget.
    std::size_t searchKeyMemoryBytes() const;
    // The newest records of a kind; the limit is kept to 1...600.
    std::vector<ClipboardRecord> fetchRecentRecords(HistoryQuery::Kind kind, std::int64_t limit);
    // Records of a statement that selects SQLiteRecordRows::recordColumns.
    std::vector<RecordRow> fetchRecordRows(std::string_view sql, const std::vector<SQLiteBinding>& bindings);
    std::vector<TodoItem> fetchTodos();
    std::vector<QRCodeRecord> fetchQRCodes();
    // Adds the condition that selects `kind` (none for all) and its parameters.
    static void appendKindCondition(HistoryQuery::Kind kind, std::vector<std::string>& conditions,
                                    std::vector<SQLiteBinding>& bindings);

    // ---- Record writes and deletion (SQLiteDatabaseStoreWrites.cpp)

    // Stores a captured record in one transaction: a stored record with the same content
    // hash is updated in place (same id, favourite date and folders; the new capture time
    // puts it first), the record is checked against the per-item budgets, optionally added
    // to a folder, and the history budget evicts what no longer fits. The preview tells
    // what was evicted, with the change counter after the commit as its revision.
    HistoryCleanupPreview upsertRecord(const ClipboardRecord& record, const ClipboardHistoryLimits& limits,
                                       const std::optional<Uuid>& addingToGroup = std::nullopt);
    // Moves the record to the top: both its creation and last-used dates become `date`.
    void updateLastUsed(const Uuid& id, Date date);
    // Without a date the record stops being a favourite and leaves every folder.
    // invalidRow("记录已被删除") when there is no such record.
    void setFavorite(const Uuid& id, std::optional<Date> date);
    // Folder memberships go with the row; image files stay for the caller to judge.
    void deleteRecord(const Uuid& id);
    // Deletes what the scope selects and then the image files nobody references any
    // more; the number of records deleted.
    std::int64_t deleteRecords(const HistoryDeletion& deletion);
    std::int64_t deleteAllRecords(bool includingFavorites);
    // How many records deleteRecords would delete.
    std::int64_t deletionCount(const HistoryDeletion& deletion);
    // Whether a record other than `excluding` stores the path or its bare file name.
    bool isImagePathReferenced(const std::string& path, const std::optional<Uuid>& excluding = std::nullopt);
    // Every stored image path of the records and of the QR codes, as stored.
    std::set<std::string> referencedImagePaths();
    std::set<std::string> referencedQRCodePaths();

    // ---- Folders (SQLiteDatabaseStoreGroups.cpp)

    // Most recently changed first, each with up to four newest members.
    std::vector<ClipboardGroupSummary> fetchGroups();
    // Newest member first; a limit below 1 counts as 1.
    std::vector<ClipboardRecord> fetchGroupMembers(const Uuid& groupID, std::int64_t limit);
    // Each record's folders in folder creation order.
    std::unordered_map<Uuid, std::vector<Uuid>> fetchGroupMembershipIndex();
    // Members added in one call keep the call's order, the first newest.
    void createGroup(const ClipboardGroup& group, const std::vector<Uuid>& recordIDs);
    // A blank name keeps the old one; colour indexes are kept to 0...7.
    void updateGroup(const Uuid& id, const std::optional<std::string>& name, std::optional<std::int64_t> colorIndex,
                     Date date);
    void deleteGroup(const Uuid& id);
    // Adding makes the records favourites. invalidRow("分组已被删除") for a missing folder.
    void setGroupMembership(const std::vector<Uuid>& recordIDs, const Uuid& groupID, bool isMember, Date date);

    // ---- Todos and QR codes (SQLiteDatabaseStoreTodos.cpp)

    void saveTodo(const TodoItem& todo);
    void deleteTodo(const Uuid& id);
    // A QR image inside the QR-code folder is stored by its bare file name.
    void saveQRCode(const QRCodeRecord& code);
    // The image file stays for the caller.
    void deleteQRCode(const Uuid& id);

    // ---- The history budget (SQLiteDatabaseStoreBudget.cpp)

    // What the limits would evict now; the revision is the current change counter.
    HistoryCleanupPreview previewCleanup(const ClipboardHistoryLimits& limits);
    // Stores the settings and evicts what their limits exclude, in one transaction.
    // HistoryCleanupError::stalePreview, changing nothing, when anything was recorded
    // since the preview of `expectedRevision`; without one nothing is checked.
    HistoryCleanupPreview applyHistoryLimits(const AppSettings& settings, std::optional<std::int64_t> expectedRevision);
    // Evicts what the limits exclude; revision 0.
    HistoryCleanupPreview enforceBudgets(const ClipboardHistoryLimits& limits);

    // ---- Migration from the JSON database (SQLiteMigration.cpp)

    // Copies the document into the tables in one transaction and proves the copy: the
    // row counts inside the transaction, then the integrity check and a digest of every
    // migrated field, from the source and read back from the tables. Any difference
    // throws; a throw after the commit leaves the rows for the caller to discard with
    // the file. Records no change and leaves the backup state alone.
    SQLiteMigrationReport performMigration(const PersistentDatabase& source);

private:
    // Tests reach the connection to make SQLite refuse chosen statements.
    friend class SQLiteDatabaseStoreTestAccess;

    struct ConnectionCloser {
        void operator()(sqlite3* connection) const;
    };
    using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

    // From the first search on, reads the file through a memory mapping: a pass over every
    // record costs half as much that way. Until then pages go through SQLite's own small
    // cache, so that the passes of start-up (the integrity check, usage, the budget) leave
    // no mapped pages resident. Only a file shortened behind SQLite's back could fault
    // through the mapping, and the program replaces files only by renaming.
    void mapFileForSearches();
    // Drops the searches' mapping before a pass that reads every page (a backup, the
    // integrity check, the usage or the budget's candidates): through the mapping each
    // page read would stay resident in the program, a large history's whole file. The
    // next search maps the file again. Outside a transaction only: a page held by an open
    // transaction keeps the mapping.
    void unmapFileAfterSearches();

    sqlite3* requireConnection() const;
    void releaseSQLitePages();
    void prepareFolder();
    void openConnection();
    std::int64_t readUserVersion();
    void createSchema();
    // Refuses to write once the file at the database's path is no longer the one open
    // (deleted, moved or replaced): SQLite would go on writing into a file nobody finds.
    void requireFileInPlace() const;
    void commit();
    [[noreturn]] void abortTransaction(std::exception_ptr failure);
    bool isBackupDue() const;
    bool isUsableBackup();
    std::filesystem::path siblingPath(std::string_view suffix) const;
    std::optional<std::filesystem::path> pathUnder(const std::string& path, const std::filesystem::path& folder);
    void removeQuietly(const std::filesystem::path& path);

    // History pages.
    HistoryPage fetchFuzzyHistoryPage(const HistoryQuery& query, const std::string& whereClause,
                                      const std::vector<SQLiteBinding>& bindings,
                                      const std::function<bool()>& isCancelled);
    // Whether searches may use the search keys kept in memory now: not inside a caller's
    // transaction, whose changes could still be rolled back, and only where long keys can
    // be read as UTF-8 bytes.
    bool searchKeysUsable();
    // The kept search keys, made and brought in step with the database; inside a
    // transaction that only reads.
    SearchKeyTable& currentSearchKeys();
    // The ranked slice of a search from the search keys kept in memory.
    FuzzyHistoryRanking::Result rankFromSearchKeys(const HistoryQuery& query, const std::string& whereClause,
                                                   const std::vector<SQLiteBinding>& bindings,
                                                   const std::string& needle, std::int64_t startOffset,
                                                   std::int64_t limit, const std::function<bool()>& isCancelled);
    // Ranks them from one pass over the table, or over its rows after `afterRowid`.
    void rankByScanning(const HistoryQuery& query, const std::string& whereClause,
                        const std::vector<SQLiteBinding>& bindings, FuzzyHistoryRanking& ranking,
                        std::optional<std::int64_t> afterRowid = std::nullopt);
    // COUNT(*) of the filter, remembered until the database changes.
    std::int64_t countRecords(const std::string& whereClause, const std::vector<SQLiteBinding>& bindings);

    // Record writes, folders and the budget.
    static const ImageInfoReader& headerImageInfoReader();
    std::optional<ClipboardRecord> fetchRecordByHash(const std::string& contentHash);
    void validateIncomingRecord(const ClipboardRecord& record, const ClipboardHistoryLimits& limits);
    // Writes every column of the record, deriving the sizes and the search key; records
    // no change.
    void insertOrReplaceRecord(const ClipboardRecord& record);
    // Inside the caller's transaction: favourites the records and adds them to the folder.
    void insertMembership(const std::vector<Uuid>& recordIDs, const Uuid& groupID, Date date);
    SQLiteHistoryBudget::CleanupCandidates readCleanupCandidates();
    // Inside a transaction: plans with the cache's candidates (read afresh when there are
    // none), deletes the evicted rows, records the change and leaves the cache describing
    // the rows that stay.
    SQLiteHistoryBudget::CleanupPlan enforceBudgetsInTransaction(const ClipboardHistoryLimits& limits,
                                                                 std::optional<SQLiteHistoryCache>& cache);
    // The kept history when the database is as it was at its stamp; none otherwise.
    std::optional<SQLiteHistoryCache> takeHistoryCache();
    // Brings one record up to date in `cache`, or drops it from there when the row is gone.
    void refreshCachedRecord(std::optional<SQLiteHistoryCache>& cache, const std::string& id);
    void stampHistoryCache(std::optional<SQLiteHistoryCache>& cache);
    // The kept history for a read outside any transaction, made empty when it no longer
    // matches; none inside a transaction, whose changes may still be rolled back.
    SQLiteHistoryCache* historyCacheForReading();
    // The write envelope for writes that change no record but those whose ids `body`
    // returns, so that the kept history survives them.
    void performWriteKeepingHistoryCache(const std::function<std::vector<std::string>()>& body);
    // The records of the rows with these id texts, in this order; a row that is gone is
    // left out. Kept records are not read again.
    std::vector<ClipboardRecord> recordsWithIDs(const std::vector<std::string>& storedIDs);
    // After a commit; never throws. `knownUnreferenced` skips the check that no row
    // stores the path, for paths a plan over every row has already cleared.
    void removeManagedImageFiles(const std::vector<std::string>& paths, bool knownUnreferenced = false);

    std::filesystem::path databaseURL_;
    std::optional<std::filesystem::path> imageDirectory_;
    std::optional<std::filesystem::path> qrCodeDirectory_;
    FileSystem& fileSystem_;
    const Clock& clock_;
    UuidSource& uuidSource_;
    Connection database_;
    bool fileMappedForSearches_ = false;
    std::int64_t changesSinceBackup_ = 0;
    Date lastBackupDate_ = Date::distantPast();
    std::exception_ptr lastBackupError_;
    std::chrono::milliseconds busyTimeout_{5000};
    const ImageInfoReader& imageInfoReader_;
    // Kept between captures so that a capture reads neither the whole history nor the
    // texts it shows again; dropped whenever the database may differ from it.
    std::optional<SQLiteHistoryCache> historyCache_;
    // The rows changed through this connection and the data version, which counts other
    // connections' commits: two equal moments see the same data.
    struct DataMoment {
        std::int64_t totalChanges = 0;
        std::int64_t dataVersion = 0;
        friend bool operator==(const DataMoment&, const DataMoment&) = default;
    };
    // None inside a transaction, whose changes may still be rolled back.
    std::optional<DataMoment> currentDataMoment();
    // The last history filter counted, and when.
    struct RecordCountMemo {
        std::string whereClause;
        std::vector<SQLiteBinding> bindings;
        std::int64_t count = 0;
        DataMoment moment;
    };
    std::optional<RecordCountMemo> recordCountMemo_;
    // The last totals read, when, and the images folder's modification time then (the
    // totals look at which stored image names are links).
    struct UsageMemo {
        HistoryUsage usage;
        DataMoment moment;
        std::optional<Date> imagesModified;
    };
    std::optional<UsageMemo> usageMemo_;
    // Made by the first search that can use it; follows the connection's writes and goes
    // with the connection.
    std::unique_ptr<SearchKeyTable> searchKeys_;
};

// ---------------------------------------------------------------------------------------

template <typename Transform>
auto SQLiteDatabaseStore::queryRows(std::string_view sql, const std::vector<SQLiteBinding>& bindings,
                                    Transform&& transform)
    -> std::vector<std::invoke_result_t<Transform&, const SQLiteRow&>> {
    std::vector<std::invoke_result_t<Transform&, const SQLiteRow&>> results;
    forEachRow(sql, bindings, [&](const SQLiteRow& row) { results.push_back(transform(row)); });
    return results;
}

template <typename Body>
auto SQLiteDatabaseStore::transaction(Body&& body) -> std::invoke_result_t<Body&> {
    requireFileInPlace();
    execute("BEGIN IMMEDIATE");
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
            body();
            commit();
        } else {
            auto result = body();
            commit();
            return result;
        }
    } catch (...) {
        abortTransaction(std::current_exception());
    }
}

template <typename Body>
auto SQLiteDatabaseStore::performWrite(Body&& body) -> std::invoke_result_t<Body&> {
    requireConnection();
    if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
        transaction(body);
        applyBackupRuleAfterCommit();
    } else {
        auto result = transaction(body);
        applyBackupRuleAfterCommit();
        return result;
    }
}

} // namespace tavrilune
