#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/persistence/ManagedPaths.h"
#include "app/persistence/PersistenceCancellationToken.h"
#include "app/persistence/PersistenceResult.h"
#include "app/persistence/PersistenceSnapshot.h"
#include "core/history/HistoryDeletion.h"
#include "core/model/ClipboardHistoryLimits.h"
#include "core/model/ClipboardRecord.h"
#include "core/model/HistoryQuery.h"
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
    };

    // `databaseURL` is the legacy JSON file; without a `sqliteURL` the database is
    // "database.sqlite3" beside it. Nothing is read or created here.
    DatabasePersistenceCoordinator(std::filesystem::path databaseURL, std::optional<std::filesystem::path> sqliteURL,
                                   Services services);
    // Runs every job queued before; completions already posted stay with the executor.
    ~DatabasePersistenceCoordinator();
    DatabasePersistenceCoordinator(const DatabasePersistenceCoordinator&) = delete;
    DatabasePersistenceCoordinator& operator=(const DatabasePersistenceCoordinator&) = delete;

    const std::filesystem::path& databaseURL() const { return databaseURL_; }
    const std::filesystem::path& sqliteURL() const { return sqliteURL_; }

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

    // Synchronous. The collage background path is stored in its short form.
    void saveSettings(const AppSettings& settings);
    // Synchronous. The record moves to the top: creation and last use become `date`. An
    // unknown id changes nothing. `currentRecords` is not read: the stored records are
    // authoritative.
    void updateLastUsed(const Uuid& id, Date date, const std::vector<ClipboardRecord>& currentRecords);
    // Synchronous. The image file is left for the caller, which knows whether another
    // record still needs it.
    void deleteRecord(const Uuid& id, const std::vector<ClipboardRecord>& currentRecords);

    // Stores a captured record (image path absolute); a stored record with the same
    // content hash hands it its id and favourite date. The preview tells what the budget
    // evicted; in JSON mode only the record count and "记录预算" are reported and the
    // folder is ignored (the document has no folders).
    void upsertRecord(ClipboardRecord record, ClipboardHistoryLimits limits,
                      const std::vector<ClipboardRecord>& currentRecords, std::optional<Uuid> addingToGroup,
                      PersistenceCompletion<HistoryCleanupPreview> completion);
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

private:
    friend class DatabasePersistenceCoordinatorTestAccess;

    struct SQLiteBackend {
        std::unique_ptr<SQLiteDatabaseStore> store;
    };
    struct JSONBackend {};
    using Backend = std::variant<std::monostate, SQLiteBackend, JSONBackend>;

    static SQLiteDatabaseError notInitialized();

    // The asynchronous hop: runs `body` as one job and posts its outcome to the main
    // thread. Not cancellable: whatever happens to the caller, the job runs and reports.
    template <typename T, typename Body>
    void onQueue(Body body, PersistenceCompletion<T> completion);

    // Runs the branch of the active backend; none fails with notInitialized().
    template <typename SQLiteBranch, typename JSONBranch>
    auto onBackend(SQLiteBranch&& sqlite, JSONBranch&& json)
        -> std::invoke_result_t<SQLiteBranch&, SQLiteDatabaseStore&>;

    ManagedPaths::ManagedFolders folders() const;

    // ---- The JSON write cycle: every JSON change reads the cached document (or the file
    // when there is no cache), changes a copy, writes it whole, and only then makes the
    // copy the cache and raises the revision. A failed read or write changes nothing.

    PersistentDatabase workingJSONDocument();
    void commitJSONDocument(PersistentDatabase document);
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
    // Last, so that it is destroyed first: its destructor runs the queued jobs, which
    // still need everything above.
    SerialQueue queue_;
};

// ---------------------------------------------------------------------------------------

template <typename T, typename Body>
void DatabasePersistenceCoordinator::onQueue(Body body, PersistenceCompletion<T> completion) {
    queue_.async([body = std::move(body), completion = std::move(completion),
                  &executor = services_.mainExecutor]() mutable {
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
