#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/model/ClipboardRecord.h"
#include "core/model/HistoryQuery.h"
#include "core/model/QRCodeRecord.h"
#include "core/model/TodoItem.h"
#include "core/settings/AppSettings.h"
#include "core/storage/SQLiteDatabaseError.h"
#include "core/storage/SQLiteLoadResult.h"
#include "core/storage/SQLiteRecordRows.h"
#include "core/storage/SQLiteStatement.h"
#include "core/support/Clock.h"
#include "core/support/Date.h"
#include "core/support/FileSystem.h"
#include "core/support/Uuid.h"

struct sqlite3;

namespace tavrilune {

// The live database: one SQLite file with its write-ahead log, a rolling backup beside
// it, and the statement layer every store operation is built on.
//
// The store has no lock and no queue: every call must come from one serial context (the
// persistence queue). It holds at most one connection, opened by open() and closed by
// close() or destruction. Every write runs in one BEGIN IMMEDIATE transaction through
// performWrite() (or transaction() followed by applyBackupRuleAfterCommit()), raises the
// change counter once per recorded change and then applies the backup rule.
class SQLiteDatabaseStore final {
public:
    static constexpr std::int64_t schemaVersion = 2;
    // A backup is due after more than this many recorded changes...
    static constexpr std::int64_t backupChangeThreshold = 499;
    // ...or once this many seconds have passed since the last one.
    static constexpr double backupInterval = 86'400;

    // Creating a store touches no file. The file system, clock and identifier source
    // must outlive the store.
    SQLiteDatabaseStore(std::filesystem::path databaseURL, std::optional<std::filesystem::path> imageDirectory,
                        std::optional<std::filesystem::path> qrCodeDirectory, FileSystem& fileSystem,
                        const Clock& clock, UuidSource& uuidSource);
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
    // SQLiteDatabaseError pass unchanged, any other error becomes transactionFailed.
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
    // Replaces the backup with a copy of the current database. The previous backup
    // survives every failure.
    void makeBackup();
    // Adopts a usable backup younger than a day, else makes a new one.
    void ensureBackupIfNeeded();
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
    // The newest records of a kind; the limit is kept to 1...600.
    std::vector<ClipboardRecord> fetchRecentRecords(HistoryQuery::Kind kind, std::int64_t limit);
    // Records of a statement that selects SQLiteRecordRows::recordColumns.
    std::vector<RecordRow> fetchRecordRows(std::string_view sql, const std::vector<SQLiteBinding>& bindings);
    std::vector<TodoItem> fetchTodos();
    std::vector<QRCodeRecord> fetchQRCodes();
    // Adds the condition that selects `kind` (none for all) and its parameters.
    static void appendKindCondition(HistoryQuery::Kind kind, std::vector<std::string>& conditions,
                                    std::vector<SQLiteBinding>& bindings);

private:
    struct ConnectionCloser {
        void operator()(sqlite3* connection) const;
    };
    using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

    sqlite3* requireConnection() const;
    void prepareFolder();
    void openConnection();
    std::int64_t readUserVersion();
    void createSchema();
    void commit();
    [[noreturn]] void abortTransaction(std::exception_ptr failure);
    bool isBackupDue() const;
    void checkpointLog();
    bool isUsableBackup();
    std::filesystem::path siblingPath(std::string_view suffix) const;
    std::optional<std::filesystem::path> pathUnder(const std::string& path, const std::filesystem::path& folder);
    void removeQuietly(const std::filesystem::path& path);

    // History pages.
    HistoryPage fetchFuzzyHistoryPage(const HistoryQuery& query, const std::string& whereClause,
                                      const std::vector<SQLiteBinding>& bindings,
                                      const std::function<bool()>& isCancelled);
    // COUNT(*) of the filter, remembered until the database changes.
    std::int64_t countRecords(const std::string& whereClause, const std::vector<SQLiteBinding>& bindings);

    std::filesystem::path databaseURL_;
    std::optional<std::filesystem::path> imageDirectory_;
    std::optional<std::filesystem::path> qrCodeDirectory_;
    FileSystem& fileSystem_;
    const Clock& clock_;
    UuidSource& uuidSource_;
    Connection database_;
    std::int64_t changesSinceBackup_ = 0;
    Date lastBackupDate_ = Date::distantPast();
    std::exception_ptr lastBackupError_;
    // The last history filter counted, with the changes made through this connection and
    // the data version (which counts other connections' commits) at the time.
    struct RecordCountMemo {
        std::string whereClause;
        std::vector<SQLiteBinding> bindings;
        std::int64_t count = 0;
        std::int64_t totalChanges = 0;
        std::int64_t dataVersion = 0;
    };
    std::optional<RecordCountMemo> recordCountMemo_;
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
