#include "app/persistence/DatabasePersistenceCoordinator.h"

#include "app/persistence/PersistenceFailureText.h"

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

fs::path defaultSQLiteURL(const fs::path& databaseURL) {
    fs::path url = databaseURL;
    url.replace_extension("sqlite3");
    return url;
}

} // namespace

DatabasePersistenceCoordinator::DatabasePersistenceCoordinator(fs::path databaseURL, std::optional<fs::path> sqliteURL,
                                                               Services services)
    : databaseURL_(std::move(databaseURL)),
      sqliteURL_(sqliteURL ? std::move(*sqliteURL) : defaultSQLiteURL(databaseURL_)),
      services_(std::move(services)),
      jsonStore_(databaseURL_, services_.fileSystem, services_.clock, services_.uuidSource),
      queue_(std::string(queueLabel)) {}

DatabasePersistenceCoordinator::~DatabasePersistenceCoordinator() = default;

SQLiteDatabaseError DatabasePersistenceCoordinator::notInitialized() {
    return SQLiteDatabaseError::openFailed("持久化尚未初始化");
}

bool DatabasePersistenceCoordinator::isNotInitialized(const std::exception_ptr& failure) {
    if (!failure) {
        return false;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const SQLiteDatabaseError& error) {
        return error == notInitialized();
    } catch (...) {
        return false;
    }
}

SQLiteDatabaseError DatabasePersistenceCoordinator::writeProtected() {
    return SQLiteDatabaseError::transactionFailed("存储处于写入保护状态，已拒绝写入");
}

DatabasePersistenceCoordinator::BackupFailureWatch::~BackupFailureWatch() {
    const std::exception_ptr failure = store_.lastBackupError();
    if (failingBefore_ || !failure) {
        return;
    }
    try {
        coordinator_.log(DiagnosticLogLevel::error, "backup failed error=" + diagnosticFailureText(failure));
    } catch (...) {
        // Logging is best effort; the write itself is done.
    }
}

ManagedPaths::ManagedFolders DatabasePersistenceCoordinator::folders() const {
    return ManagedPaths::ManagedFolders::in(services_.supportDirectory());
}

// ---------------------------------------------------------------------------------------
// The backend

void DatabasePersistenceCoordinator::adoptSQLiteStore(std::unique_ptr<SQLiteDatabaseStore> store) {
    queue_.sync([&] { backend_ = SQLiteBackend{std::move(store)}; });
}

void DatabasePersistenceCoordinator::adoptJSONDocument(std::optional<PersistentDatabase> document) {
    queue_.sync([&] {
        backend_ = JSONBackend{};
        jsonDatabaseCache_ = std::move(document);
        jsonRevision_ = 0;
    });
}

bool DatabasePersistenceCoordinator::isUsingSQLite() {
    return queue_.sync([this] { return std::holds_alternative<SQLiteBackend>(backend_); });
}

bool DatabasePersistenceCoordinator::verifyCounts(std::int64_t records, std::int64_t todos, std::int64_t qrCodes) {
    return queue_.sync([&] {
        return onBackend(
            [&](SQLiteDatabaseStore& store) {
                HistoryQuery oneRecord;
                oneRecord.limit = 1;
                const SQLiteLoadResult loaded = store.load(oneRecord);
                return loaded.usage.recordCount == records && std::ssize(loaded.todos) == todos &&
                       std::ssize(loaded.qrCodes) == qrCodes;
            },
            [&] {
                return readJSONDocument([&](const PersistentDatabase& document) {
                    return std::ssize(document.records) == records && std::ssize(document.todos) == todos &&
                           std::ssize(document.qrCodes) == qrCodes;
                });
            });
    });
}

void DatabasePersistenceCoordinator::forceClose() {
    queue_.sync([this] {
        if (auto* active = std::get_if<SQLiteBackend>(&backend_)) {
            active->store->close();
        }
        backend_ = std::monostate{};
    });
}

// ---------------------------------------------------------------------------------------
// The JSON write cycle

PersistentDatabase DatabasePersistenceCoordinator::workingJSONDocument() {
    if (jsonDatabaseCache_) {
        return *jsonDatabaseCache_;
    }
    return jsonStore_.load();
}

void DatabasePersistenceCoordinator::commitJSONDocument(PersistentDatabase document) {
    jsonStore_.save(document);
    jsonDatabaseCache_ = std::move(document);
    ++jsonRevision_;
}

std::vector<ClipboardRecord> DatabasePersistenceCoordinator::jsonRecords(
    const PersistentDatabase& document, const PersistenceCancellationToken* token) const {
    return domainRecords(document, folders(), token);
}

void DatabasePersistenceCoordinator::storeJSONRecords(PersistentDatabase& document,
                                                      const std::vector<ClipboardRecord>& records) const {
    const fs::path images = folders().images;
    document.records.clear();
    document.records.reserve(records.size());
    for (ClipboardRecord record : records) {
        if (record.imagePath) {
            record.imagePath = ManagedPaths::normalizeManagedPath(services_.fileSystem, *record.imagePath, images);
        }
        document.records.emplace_back(record);
    }
}

AppSettings DatabasePersistenceCoordinator::normalizedSettingsForSQLite(const AppSettings& settings) const {
    AppSettings normalized = settings;
    std::optional<std::string>& background = normalized.collageStyle.backgroundImagePath;
    if (background) {
        background = ManagedPaths::normalizeManagedPath(services_.fileSystem, *background, folders().images);
    }
    return normalized;
}

} // namespace tavrilune
