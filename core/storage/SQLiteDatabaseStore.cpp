#include "core/storage/SQLiteDatabaseStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

#include <fmt/format.h>
#include <sqlite3.h>

#include "core/model/HistoryQuery.h"
#include "core/storage/ClipboardImageStorage.h"
#include "core/storage/PathContainment.h"

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

constexpr std::string_view kChangeCountKey = "change_count";
constexpr std::string_view kMetadataUpsert =
    "INSERT INTO metadata(key,value) VALUES(?,?) ON CONFLICT(key) DO UPDATE SET value=excluded.value";

// The on-disk format. The texts are stored by SQLite as written, so they must not change.
constexpr std::array<std::string_view, 14> kSchema = {
    "CREATE TABLE IF NOT EXISTS metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS settings (id INTEGER PRIMARY KEY CHECK(id = 1), payload BLOB NOT NULL, "
    "updated_at REAL NOT NULL)",
    "CREATE TABLE IF NOT EXISTS clipboard_records (id TEXT PRIMARY KEY, kind TEXT NOT NULL, preview TEXT NOT NULL, "
    "text TEXT, url_string TEXT, image_path TEXT, source_name TEXT, source_bundle TEXT, content_hash TEXT NOT NULL, "
    "created_at REAL NOT NULL, last_used_at REAL, text_bytes INTEGER NOT NULL DEFAULT 0, image_bytes INTEGER NOT "
    "NULL DEFAULT 0, search_text TEXT NOT NULL DEFAULT '', favorited_at REAL)",
    "CREATE INDEX IF NOT EXISTS clipboard_favorite_idx ON clipboard_records(favorited_at DESC, id DESC) WHERE "
    "favorited_at IS NOT NULL",
    "CREATE INDEX IF NOT EXISTS clipboard_created_idx ON clipboard_records(created_at DESC, id DESC)",
    "CREATE INDEX IF NOT EXISTS clipboard_kind_created_idx ON clipboard_records(kind, created_at DESC, id DESC)",
    "CREATE INDEX IF NOT EXISTS clipboard_hash_idx ON clipboard_records(content_hash)",
    "CREATE TABLE IF NOT EXISTS todos (id TEXT PRIMARY KEY, title TEXT NOT NULL, detail TEXT NOT NULL, "
    "is_completed INTEGER NOT NULL, category_path TEXT NOT NULL, external_link TEXT, priority TEXT NOT NULL, "
    "due_date REAL, source_record_id TEXT, created_at REAL NOT NULL)",
    "CREATE INDEX IF NOT EXISTS todos_created_idx ON todos(created_at DESC, id DESC)",
    "CREATE TABLE IF NOT EXISTS qr_codes (id TEXT PRIMARY KEY, content TEXT NOT NULL, image_path TEXT NOT NULL, "
    "source_record_id TEXT, created_at REAL NOT NULL)",
    "CREATE INDEX IF NOT EXISTS qr_created_idx ON qr_codes(created_at DESC, id DESC)",
    "CREATE TABLE IF NOT EXISTS clipboard_groups (id TEXT PRIMARY KEY, name TEXT NOT NULL, color_index INTEGER NOT "
    "NULL, created_at REAL NOT NULL, updated_at REAL NOT NULL)",
    "CREATE TABLE IF NOT EXISTS clipboard_group_members (group_id TEXT NOT NULL REFERENCES clipboard_groups(id) ON "
    "DELETE CASCADE, record_id TEXT NOT NULL REFERENCES clipboard_records(id) ON DELETE CASCADE, added_at REAL NOT "
    "NULL, PRIMARY KEY (group_id, record_id))",
    "CREATE INDEX IF NOT EXISTS clipboard_group_members_record_idx ON clipboard_group_members(record_id)",
};

constexpr std::array<std::string_view, 5> kConnectionPragmas = {
    "PRAGMA journal_mode = WAL",
    "PRAGMA synchronous = FULL",
    "PRAGMA secure_delete = FAST",
    "PRAGMA foreign_keys = ON",
    // Searches map the file once they start (mapFileForSearches).
    "PRAGMA mmap_size = 0",
};

// Whether the database file holds every table of the store. An empty file opens as an
// empty database, which the integrity check passes and opening would fill with empty
// tables; adopted as a backup, it would stand in for the whole history.
bool hasStoreTables(const fs::path& path) {
    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection(handle, sqlite3_close_v2);
    if (result != SQLITE_OK) {
        return false;
    }
    SQLiteStatement statement(handle, "SELECT COUNT(DISTINCT name) FROM sqlite_master WHERE type = 'table' AND name IN "
                                      "('metadata', 'settings', 'clipboard_records', 'todos', 'qr_codes', "
                                      "'clipboard_groups', 'clipboard_group_members')");
    return statement.step() && statement.row().int64(0) == 7;
}

// Copies every page the connection sees, its write-ahead log included, into the empty
// file at `destination` through SQLite's online backup. The copy is a standalone database;
// it needs no journal of its own, since a copy cut short is thrown away whole.
void copyDatabase(sqlite3* source, const fs::path& destination) {
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(destination.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection(handle, sqlite3_close_v2);
    const auto failure = [&](int code) {
        const char* message = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
        return SQLiteDatabaseError::sqlFailed(message, code);
    };
    if (opened != SQLITE_OK) {
        throw failure(opened);
    }
    for (const char* pragma : {"PRAGMA journal_mode = OFF", "PRAGMA synchronous = FULL"}) {
        if (sqlite3_exec(handle, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw failure(sqlite3_extended_errcode(handle));
        }
    }
    sqlite3_backup* backup = sqlite3_backup_init(handle, "main", source, "main");
    if (backup == nullptr) {
        throw failure(sqlite3_extended_errcode(handle));
    }
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) {
        throw SQLiteDatabaseError::sqlFailed(sqlite3_errstr(stepped), stepped);
    }
    if (finished != SQLITE_OK) {
        throw failure(sqlite3_extended_errcode(handle));
    }
}

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += std::string(suffix);
    return result;
}

// The table or index a schema statement creates: the word after "IF NOT EXISTS".
std::string_view createdName(std::string_view statement) {
    constexpr std::string_view marker = "IF NOT EXISTS ";
    const std::string_view rest = statement.substr(statement.find(marker) + marker.size());
    return rest.substr(0, rest.find(' '));
}

// Whether opening would change nothing: the current version, in write-ahead mode, with
// every table, index and the change counter in place.
bool isInFinalShape(SQLiteDatabaseStore& store, std::int64_t version) {
    if (version != SQLiteDatabaseStore::schemaVersion) {
        return false;
    }
    const std::vector<SQLiteRow> mode = store.queryRows("PRAGMA journal_mode");
    if (mode.empty() || mode.front().text(0) != "wal") {
        return false;
    }
    std::vector<std::string> names;
    for (const SQLiteRow& row : store.queryRows("SELECT name FROM sqlite_master")) {
        names.push_back(row.text(0));
    }
    const bool hasEverything = std::all_of(kSchema.begin(), kSchema.end(), [&](std::string_view statement) {
        return std::find(names.begin(), names.end(), createdName(statement)) != names.end();
    });
    return hasEverything && store.metadataInt(kChangeCountKey).has_value();
}

} // namespace

void SQLiteDatabaseStore::ConnectionCloser::operator()(sqlite3* connection) const {
    // close_v2 never leaves the handle open: a statement still alive would keep it as a
    // zombie until finalised, and every statement here is scoped.
    sqlite3_close_v2(connection);
}

SQLiteDatabaseStore::SQLiteDatabaseStore(fs::path databaseURL, std::optional<fs::path> imageDirectory,
                                         std::optional<fs::path> qrCodeDirectory, FileSystem& fileSystem,
                                         const Clock& clock, UuidSource& uuidSource,
                                         const ImageInfoReader& imageInfoReader)
    : databaseURL_(std::move(databaseURL)),
      imageDirectory_(std::move(imageDirectory)),
      qrCodeDirectory_(std::move(qrCodeDirectory)),
      fileSystem_(fileSystem),
      clock_(clock),
      uuidSource_(uuidSource),
      imageInfoReader_(imageInfoReader) {}

SQLiteDatabaseStore::~SQLiteDatabaseStore() { close(); }

fs::path SQLiteDatabaseStore::backupURL() const { return withSuffix(databaseURL_, ".bak"); }

fs::path SQLiteDatabaseStore::siblingPath(std::string_view suffix) const { return withSuffix(databaseURL_, suffix); }

sqlite3* SQLiteDatabaseStore::requireConnection() const {
    if (!database_) {
        throw SQLiteDatabaseError::notOpen();
    }
    return database_.get();
}

// ---------------------------------------------------------------------------------------
// Opening and closing

void SQLiteDatabaseStore::open() {
    if (database_) {
        return;
    }
    prepareFolder();
    openConnection();
    try {
        // SQLite gives the -wal and -shm files the mode of the database file when it
        // creates them, so the database is made owner-only before anything else.
        setOwnerOnlyPermissions(databaseURL_);
        const std::int64_t version = readUserVersion();
        if (version > schemaVersion) {
            throw SQLiteDatabaseError::unsupportedSchema(version);
        }
        // A database in its final shape is opened without a single write, so that one the
        // integrity check then finds damaged is set aside exactly as it was found; any
        // other is checked before its first change.
        const bool inFinalShape = isInFinalShape(*this, version);
        if (!inFinalShape) {
            integrityCheck();
        }
        for (const std::string_view pragma : kConnectionPragmas) {
            execute(pragma);
        }
        if (!inFinalShape) {
            transaction([&] {
                if (version == 1) {
                    execute("ALTER TABLE clipboard_records ADD COLUMN favorited_at REAL");
                }
                createSchema();
                execute(fmt::format("PRAGMA user_version = {}", schemaVersion));
            });
        }
        secureDatabaseArtifacts();
    } catch (...) {
        close();
        throw;
    }
}

void SQLiteDatabaseStore::prepareFolder() {
    fs::path folder = databaseURL_.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    fileSystem_.createDirectories(folder, kFolderMode);
    // A link could point the database anywhere; the folder must be our own.
    const std::optional<FileStatus> status = fileSystem_.status(folder);
    if (status && status->isSymlink()) {
        throw FileSystemError("open", folder, ELOOP);
    }
    try {
        // An existing folder keeps whatever mode it had otherwise.
        fileSystem_.setMode(folder, kFolderMode);
    } catch (const FileSystemError&) {
        // The database files are owner-only in any case.
    }
}

void SQLiteDatabaseStore::openConnection() {
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int result = sqlite3_open_v2(databaseURL_.c_str(), &handle, flags, nullptr);
    Connection connection(handle);
    if (result != SQLITE_OK) {
        if (!connection) {
            throw SQLiteDatabaseError::openFailed("unknown error", result);
        }
        throw SQLiteDatabaseError::openFailed(sqlite3_errmsg(connection.get()),
                                              sqlite3_extended_errcode(connection.get()));
    }
    if (!connection) {
        throw SQLiteDatabaseError::openFailed("unknown error");
    }
    sqlite3_extended_result_codes(connection.get(), 1);
    // Set before the first read, so that a writer holding the lock for a moment does not
    // make the schema check fail at once.
    sqlite3_busy_timeout(connection.get(), static_cast<int>(busyTimeout_.count()));
    database_ = std::move(connection);
}

std::int64_t SQLiteDatabaseStore::readUserVersion() {
    const std::vector<SQLiteRow> rows = queryRows("PRAGMA user_version");
    if (rows.empty()) {
        throw SQLiteDatabaseError::invalidRow("empty result");
    }
    return rows.front().int64(0);
}

void SQLiteDatabaseStore::createSchema() {
    for (const std::string_view statement : kSchema) {
        execute(statement);
    }
    if (!metadataInt(kChangeCountKey)) {
        execute(kMetadataUpsert, {SQLiteBinding::text(std::string(kChangeCountKey)), SQLiteBinding::text("0")});
    }
}

void SQLiteDatabaseStore::close() {
    // A later open may find another file under the same name.
    historyCache_.reset();
    recordCountMemo_.reset();
    usageMemo_.reset();
    searchKeys_.reset();
    database_.reset();
    fileMappedForSearches_ = false;
}

// ---------------------------------------------------------------------------------------
// Statements

void SQLiteDatabaseStore::execute(std::string_view sql, const std::vector<SQLiteBinding>& bindings) {
    SQLiteStatement statement(requireConnection(), sql);
    statement.bind(bindings);
    while (statement.step()) {
    }
}

std::vector<SQLiteRow> SQLiteDatabaseStore::queryRows(std::string_view sql,
                                                      const std::vector<SQLiteBinding>& bindings) {
    std::vector<SQLiteRow> rows;
    forEachRow(sql, bindings, [&](const SQLiteRow& row) { rows.push_back(row); });
    return rows;
}

void SQLiteDatabaseStore::forEachRow(std::string_view sql, const std::vector<SQLiteBinding>& bindings,
                                     const std::function<void(const SQLiteRow&)>& body) {
    SQLiteStatement statement(requireConnection(), sql);
    statement.bind(bindings);
    while (statement.step()) {
        body(statement.row());
    }
}

std::optional<std::vector<std::uint8_t>> SQLiteDatabaseStore::querySingleBlob(std::string_view sql) {
    SQLiteStatement statement(requireConnection(), sql);
    if (!statement.step()) {
        return std::nullopt;
    }
    return statement.columnBlob(0);
}

// ---------------------------------------------------------------------------------------
// Transactions

void SQLiteDatabaseStore::requireFileInPlace() const {
    int moved = 0;
    if (sqlite3_file_control(requireConnection(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0) {
        throw SQLiteDatabaseError::sqlFailed("the database file was deleted or moved while open",
                                             SQLITE_READONLY_DBMOVED);
    }
}

void SQLiteDatabaseStore::commit() {
    execute("COMMIT");
    try {
        secureDatabaseArtifacts();
    } catch (...) {
        // The change is committed; the modes were set at open and are kept by SQLite.
    }
}

void SQLiteDatabaseStore::abortTransaction(std::exception_ptr failure) {
    try {
        execute("ROLLBACK");
    } catch (...) {
        // A failed commit may already have ended the transaction; the original error
        // is the one worth reporting.
    }
    try {
        std::rethrow_exception(failure);
    } catch (const HistoryCleanupError&) {
        throw;
    } catch (const SQLiteDatabaseError&) {
        throw;
    } catch (const std::exception& error) {
        throw SQLiteDatabaseError::transactionFailed(error.what());
    } catch (...) {
        throw SQLiteDatabaseError::transactionFailed("unknown error");
    }
}

// ---------------------------------------------------------------------------------------
// The change counter

void SQLiteDatabaseStore::recordChange() {
    // Read through the throwing path: restarting from 0 after a failed read would let
    // the revision move backwards and a stale cleanup preview pass.
    const std::vector<SQLiteRow> rows =
        queryRows("SELECT value FROM metadata WHERE key = ?", {SQLiteBinding::text(std::string(kChangeCountKey))});
    std::int64_t count = 0;
    if (!rows.empty()) {
        count = std::max<std::int64_t>(SQLiteText::parseInteger(rows.front().text(0)).value_or(0), 0);
    }
    const std::int64_t next = count < std::numeric_limits<std::int64_t>::max() ? count + 1 : count;
    execute(kMetadataUpsert,
            {SQLiteBinding::text(std::string(kChangeCountKey)), SQLiteBinding::text(std::to_string(next))});
    ++changesSinceBackup_;
}

std::int64_t SQLiteDatabaseStore::currentChangeCount() {
    return std::max<std::int64_t>(metadataInt(kChangeCountKey).value_or(0), 0);
}

std::string SQLiteDatabaseStore::currentMetadataValue(std::string_view key) {
    const std::vector<SQLiteRow> rows =
        queryRows("SELECT value FROM metadata WHERE key = ?", {SQLiteBinding::text(std::string(key))});
    if (rows.empty()) {
        throw SQLiteDatabaseError::invalidRow("empty result");
    }
    return rows.front().text(0);
}

std::optional<std::int64_t> SQLiteDatabaseStore::metadataInt(std::string_view key) {
    try {
        return SQLiteText::parseInteger(currentMetadataValue(key));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------
// Files

void SQLiteDatabaseStore::setOwnerOnlyPermissions(const fs::path& path) { fileSystem_.setMode(path, kFileMode); }

void SQLiteDatabaseStore::secureDatabaseArtifacts() {
    setOwnerOnlyPermissions(databaseURL_);
    for (const std::string_view suffix : {"-wal", "-shm"}) {
        const fs::path sideFile = siblingPath(suffix);
        if (fileSystem_.status(sideFile)) {
            setOwnerOnlyPermissions(sideFile);
        }
    }
}

std::optional<fs::path> SQLiteDatabaseStore::pathUnder(const std::string& path, const fs::path& folder) {
    return PathContainment::resolvedInsideFolder(fileSystem_, PathContainment::located(path, folder), folder);
}

std::string SQLiteDatabaseStore::normalizeStoredPath(const std::string& path, const std::optional<fs::path>& folder) {
    if (!folder) {
        return path;
    }
    const std::optional<fs::path> candidate = pathUnder(path, *folder);
    if (!candidate) {
        return path;
    }
    return candidate->filename().string();
}

std::int64_t SQLiteDatabaseStore::fileSize(const std::string& path, const std::optional<fs::path>& folder) {
    if (!folder) {
        return ClipboardImageStorage::size(fileSystem_, fs::path(path));
    }
    const std::optional<fs::path> candidate = pathUnder(path, *folder);
    if (!candidate) {
        return 0;
    }
    return ClipboardImageStorage::size(fileSystem_, *candidate);
}

void SQLiteDatabaseStore::removeQuietly(const fs::path& path) {
    try {
        fileSystem_.remove(path);
    } catch (const FileSystemError&) {
        // Nothing there, or nothing more to be done about it.
    }
}

// ---------------------------------------------------------------------------------------
// Mapped reads

void SQLiteDatabaseStore::mapFileForSearches() {
    if (!fileMappedForSearches_) {
        execute("PRAGMA mmap_size = 268435456");
        fileMappedForSearches_ = true;
    }
}

void SQLiteDatabaseStore::unmapFileAfterSearches() {
    if (fileMappedForSearches_) {
        execute("PRAGMA mmap_size = 0");
        fileMappedForSearches_ = false;
    }
}

// ---------------------------------------------------------------------------------------
// Backups and the integrity check

void SQLiteDatabaseStore::integrityCheck() {
    unmapFileAfterSearches();
    std::string verdict;
    {
        SQLiteStatement statement(requireConnection(), "PRAGMA integrity_check");
        if (!statement.step()) {
            throw SQLiteDatabaseError::invalidRow("empty result");
        }
        verdict = statement.row().text(0);
    }
    // The check read every page; the next statements need few of them.
    releaseSQLitePages();
    if (verdict != "ok") {
        throw SQLiteDatabaseError::migrationVerificationFailed(verdict);
    }
}

bool SQLiteDatabaseStore::isBackupDue() const {
    return changesSinceBackup_ > backupChangeThreshold || clock_.now().secondsSince(lastBackupDate_) >= backupInterval;
}

void SQLiteDatabaseStore::applyBackupRuleAfterCommit() {
    if (!isBackupDue()) {
        return;
    }
    try {
        makeBackup();
    } catch (...) {
        // The write itself is on disk; the unchanged backup state makes the next write
        // try again.
        lastBackupError_ = std::current_exception();
    }
}

void SQLiteDatabaseStore::makeBackup() {
    sqlite3* source = requireConnection();
    unmapFileAfterSearches();

    const fs::path backup = backupURL();
    const fs::path temporary = withSuffix(backup, ".tmp-" + uuidSource_.next().uuidString());
    removeQuietly(temporary);
    const fs::path setAside = withSuffix(backup, ".old-" + uuidSource_.next().uuidString());
    bool hadBackup = false;
    try {
        // Owner-only before SQLite writes a single page into it.
        fileSystem_.createExclusive(temporary, kFileMode)->close();
        copyDatabase(source, temporary);
        // The copy read every page; the next statements need few of them.
        releaseSQLitePages();
        fileSystem_.setMode(temporary, kFileMode);
        if (fileSystem_.status(backup)) {
            fileSystem_.moveNoReplace(backup, setAside);
            hadBackup = true;
        }
    } catch (...) {
        removeQuietly(temporary);
        throw;
    }

    try {
        fileSystem_.moveNoReplace(temporary, backup);
    } catch (...) {
        removeQuietly(temporary);
        if (hadBackup) {
            try {
                fileSystem_.moveNoReplace(setAside, backup);
            } catch (const FileSystemError&) {
                // The previous backup stays under its set-aside name.
            }
        }
        throw;
    }
    if (hadBackup) {
        removeQuietly(setAside);
    }
    lastBackupDate_ = clock_.now();
    changesSinceBackup_ = 0;
    lastBackupError_ = nullptr;
}

void SQLiteDatabaseStore::releaseCachedPages() {
    if (historyCache_) {
        historyCache_->records.clear();
    }
    releaseSQLitePages();
}

void SQLiteDatabaseStore::releaseSQLitePages() {
    if (database_) {
        ::sqlite3_db_release_memory(database_.get());
    }
}

void SQLiteDatabaseStore::ensureBackupIfNeeded() {
    std::optional<FileStatus> status;
    try {
        status = fileSystem_.status(backupURL());
    } catch (const FileSystemError&) {
        // Unreadable attributes: make a fresh backup below.
    }
    if (status && isUsableBackup()) {
        const Date now = clock_.now();
        if (now.secondsSince(status->modified) < backupInterval) {
            // A modification time in the future (a clock set back) must not hold off
            // the daily backup until then.
            lastBackupDate_ = std::min(status->modified, now);
            changesSinceBackup_ = 0;
            lastBackupError_ = nullptr;
            return;
        }
    }
    makeBackup();
}

bool SQLiteDatabaseStore::isUsableBackup() {
    const fs::path scratch = siblingPath(".backup-check-" + uuidSource_.next().uuidString());
    bool usable = false;
    try {
        fileSystem_.copyFile(backupURL(), scratch, kFileMode);
        if (hasStoreTables(scratch)) {
            SQLiteDatabaseStore check(scratch, std::nullopt, std::nullopt, fileSystem_, clock_, uuidSource_);
            check.open();
            check.integrityCheck();
            check.close();
            usable = true;
        }
    } catch (...) {
        usable = false;
    }
    removeQuietly(scratch);
    removeQuietly(withSuffix(scratch, "-wal"));
    removeQuietly(withSuffix(scratch, "-shm"));
    return usable;
}

} // namespace tavrilune
