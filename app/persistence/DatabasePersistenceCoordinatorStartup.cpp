#include <sys/stat.h>

#include <cmath>

#include <fmt/format.h>

#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/persistence/PersistenceFiles.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/storage/SQLiteFailure.h"
#include "core/storage/SQLiteSalvage.h"

// Choosing the storage at start-up: opening and verifying SQLite, restoring it from its
// backup or setting it aside when it is damaged, and otherwise the JSON document.
namespace tavrilune {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kAnyWriteBit = 0222;

constexpr std::string_view kArchiveFallbackState = "SQLite 数据库不可恢复，已只读加载 JSON 迁移档案。";
// The same fallback when there is no JSON file at all to load.
constexpr std::string_view kNoArchiveFallbackState = "SQLite 数据库不可恢复，本次运行不保存新内容。";
constexpr std::string_view kJSONUnrecoverableMessage = "JSON 数据库不可恢复，已禁止自动写入。";
constexpr std::string_view kArchiveOnlyState = "SQLite 数据库不可恢复，JSON 迁移档案已只读加载。";
constexpr std::string_view kArchiveOnlyMessage =
    "SQLite 数据库及备份不可恢复；为避免回退到过期 JSON 导致数据丢失，当前已进入写入保护。";
constexpr std::string_view kJSONNotIsolatedMessage = "JSON 数据库损坏且无法安全隔离，已禁止迁移和写入。";
constexpr std::string_view kNotRegularFileSentence = "SQLite 数据库路径不是普通文件，未作改动，已停止读写。";

// Why a database that is not damaged could not be opened. The files are left exactly as
// they are, so each sentence says so.
std::string unopenedDatabaseSentence(SQLiteFailureKind kind) {
    switch (kind) {
    case SQLiteFailureKind::busy: return "SQLite 数据库正被其他进程占用，数据库文件未作改动，已停止读写。";
    case SQLiteFailureKind::permissionDenied: return "没有读写 SQLite 数据库的权限，数据库文件未作改动，已停止读写。";
    case SQLiteFailureKind::diskFull: return "磁盘空间不足，无法打开 SQLite 数据库，数据库文件未作改动，已停止读写。";
    case SQLiteFailureKind::newerSchema:
        return "SQLite 数据库由更新版本的 Tavrilune 写入，数据库文件未作改动，已停止读写。";
    case SQLiteFailureKind::damaged:
    case SQLiteFailureKind::undecodableSettings:
    case SQLiteFailureKind::other: break;
    }
    return "SQLite 数据库暂时无法打开，数据库文件未作改动，已停止读写。";
}

std::string unreadableSettingsSentence(SQLiteFailureKind kind) {
    if (kind == SQLiteFailureKind::newerSchema) {
        return "SQLite 中的设置由更新版本的 Tavrilune 写入，已按默认设置只读加载历史记录。";
    }
    return "SQLite 中的设置无法读取，已按默认设置只读加载历史记录。";
}

// The start-up page of a store whose settings payload cannot be read: everything else
// is as a normal load reads it.
SQLiteLoadResult loadWithDefaultSettings(SQLiteDatabaseStore& store) {
    SQLiteLoadResult result;
    result.historyPage = store.fetchHistoryPage(firstPageQuery());
    result.todos = store.fetchTodos();
    result.qrCodes = store.fetchQRCodes();
    result.usage = store.fetchUsage();
    result.changeCount = store.currentChangeCount();
    return result;
}

// "reason=<kind> error=<what the layer said>", for the log line of the load.
std::string failureReason(const std::exception_ptr& failure) {
    return fmt::format("reason={} error={}", rawValue(classifySQLiteFailure(failure)), diagnosticFailureText(failure));
}

} // namespace

PersistenceSnapshot DatabasePersistenceCoordinator::load() {
    return queue_.sync([this] {
        PersistenceSnapshot snapshot = loadJob();
        writesRefused_ = snapshot.loadState.kind() == PersistenceLoadState::Kind::corrupt;
        return snapshot;
    });
}

PersistenceSnapshot DatabasePersistenceCoordinator::loadJob() {
    damagedDatabaseKept_.reset();
    removeLeftoverScratchFiles();
    const bool sqliteExisted = fileExists(sqliteURL_) || fileExists(sqliteBackupURL());
    PersistenceSnapshot snapshot;
    try {
        const std::optional<RestoreJournal> journal = readRestoreJournal();
        snapshot = journal ? resumeRestore(*journal) : openBackendAndLoad();
    } catch (...) {
        // A restore that could not finish keeps its journal: the next launch goes on
        // from where this one stopped.
        snapshot = fallBackToJSON(std::current_exception(), sqliteExisted);
        snapshot.keptDamagedFile = damagedDatabaseKept_;
        return snapshot;
    }
    // Only once the restored database is open and the snapshot says what the restore did
    // may its journal go.
    if (std::holds_alternative<SQLiteBackend>(backend_)) {
        removeQuietly(restoreJournalURL());
    }
    snapshot.keptDamagedFile = damagedDatabaseKept_;
    return snapshot;
}

PersistenceSnapshot DatabasePersistenceCoordinator::openBackendAndLoad() {
    if (fileExists(sqliteURL_)) {
        return openExistingSQLite();
    }
    if (fileExists(sqliteBackupURL())) {
        return restoreFromLoneBackup();
    }
    return openJSONOrMigrate();
}

PersistenceSnapshot DatabasePersistenceCoordinator::openExistingSQLite() {
    if (std::optional<PersistenceSnapshot> refused = refuseDatabaseFileSQLiteCannotUse()) {
        return std::move(*refused);
    }
    std::unique_ptr<SQLiteDatabaseStore> store = makeSQLiteStore(sqliteURL_);
    std::exception_ptr failure;
    try {
        store->open();
        store->integrityCheck();
        return adoptVerifiedSQLite(std::move(store), PersistenceLoadState::loaded(), std::nullopt, std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (store) {
        store->close();
    }
    // A busy, forbidden, full or newer database is sound: replacing it by an older
    // backup or setting it aside would lose the history written since.
    if (classifySQLiteFailure(failure) != SQLiteFailureKind::damaged) {
        return keepFilesAfterOpenFailure(failure);
    }
    return restoreDamagedDatabase(failure, failureReason(failure));
}

std::optional<PersistenceSnapshot> DatabasePersistenceCoordinator::refuseDatabaseFileSQLiteCannotUse() {
    // Only SQLite may open the live database while a connection is open on it; none is
    // open yet, so a descriptor opened and closed here drops no lock of ours.
    std::optional<FileStatus> status;
    std::optional<fs::path> linkTarget;
    try {
        status = services_.fileSystem.status(sqliteURL_);
        if (status && status->isSymlink()) {
            linkTarget = services_.fileSystem.canonicalPath(sqliteURL_);
            status = services_.fileSystem.status(*linkTarget);
        }
        if (status && status->isRegular()) {
            services_.fileSystem.openForReading(sqliteURL_)->close();
            return std::nullopt;
        }
    } catch (const FileSystemError& error) {
        if (error.isNotFound()) {
            return std::nullopt;
        }
        return keepFilesAfterOpenFailure(std::make_exception_ptr(error));
    }
    // SQLite cannot open a folder, and takes a device for an empty database that it
    // would then write into: neither is a database of ours to touch.
    std::string what = "一个特殊文件";
    std::string reason = "reason=notRegularFile type=other";
    if (linkTarget) {
        what = fmt::format("指向 {} 的链接", linkTarget->string());
        reason =
            fmt::format("reason=notRegularFile type=symlink target={}", DiagnosticLogPolicy::pathForLog(*linkTarget));
    } else if (status && status->isDirectory()) {
        what = "一个文件夹";
        reason = "reason=notRegularFile type=directory";
    }
    return keepFilesUntouched(std::string(kNotRegularFileSentence), fmt::format("{} 是{}。", sqliteURL_.string(), what),
                              std::move(reason));
}

PersistenceSnapshot DatabasePersistenceCoordinator::restoreFromLoneBackup() {
    // The backup may hold the only copy of the history: it is restored like the backup of
    // a damaged database and never taken for a leftover.
    if (!isUsableBackup(sqliteBackupURL())) {
        // A backup that fails its check restores nothing. Left where it is, it would send
        // every later launch into write protection; set aside, it is kept for inspection
        // while this launch starts as one without a database.
        setAsideUnusableBackup();
        return openJSONOrMigrate();
    }
    installBackupCopy();
    std::unique_ptr<SQLiteDatabaseStore> store = makeSQLiteStore(sqliteURL_);
    store->open();
    store->integrityCheck();
    const std::int64_t restored = store->queryRows("SELECT count(*) FROM clipboard_records").at(0).int64(0);
    return adoptVerifiedSQLite(std::move(store), PersistenceLoadState::recoveredFromBackup(),
                               fmt::format("{}备份中有 {} 条记录。", recoveredFromBackupMessage, restored),
                               "reason=databaseMissing");
}

PersistenceSnapshot DatabasePersistenceCoordinator::adoptVerifiedSQLite(std::unique_ptr<SQLiteDatabaseStore> store,
                                                                        PersistenceLoadState state,
                                                                        std::optional<std::string> message,
                                                                        std::optional<std::string> reason) {
    SQLiteLoadResult result;
    try {
        result = store->load(firstPageQuery());
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        const SQLiteFailureKind kind = classifySQLiteFailure(failure);
        if (kind != SQLiteFailureKind::undecodableSettings && kind != SQLiteFailureKind::newerSchema) {
            throw;
        }
        // The records are fine; only the settings row is not ours to read. No backup is
        // made either, so that the last one with readable settings survives.
        result = loadWithDefaultSettings(*store);
        backend_ = SQLiteBackend{std::move(store)};
        jsonDatabaseCache_.reset();
        const std::string sentence = unreadableSettingsSentence(kind);
        PersistenceSnapshot snapshot = sqliteSnapshot(result, PersistenceLoadState::corrupt(sentence),
                                                      sentence + describeFailure(failure), folders());
        snapshot.loadReason = failureReason(failure);
        return snapshot;
    }
    // Only after the first page has been read: a backup of a database that cannot be
    // read must not replace a good one.
    try {
        store->ensureBackupIfNeeded();
    } catch (...) {
        // The next write tries again; start-up does not depend on it.
    }
    backend_ = SQLiteBackend{std::move(store)};
    jsonDatabaseCache_.reset();
    PersistenceSnapshot snapshot = sqliteSnapshot(result, std::move(state), std::move(message), folders());
    snapshot.loadReason = std::move(reason);
    return snapshot;
}

PersistenceSnapshot DatabasePersistenceCoordinator::keepFilesAfterOpenFailure(const std::exception_ptr& failure) {
    return keepFilesUntouched(unopenedDatabaseSentence(classifySQLiteFailure(failure)), describeFailure(failure),
                              failureReason(failure));
}

PersistenceSnapshot DatabasePersistenceCoordinator::keepFilesUntouched(std::string sentence, std::string detail,
                                                                       std::string reason) {
    backend_ = std::monostate{};
    jsonDatabaseCache_.reset();
    PersistenceSnapshot snapshot;
    snapshot.loadState = PersistenceLoadState::corrupt(sentence);
    snapshot.backendMessage = sentence + detail;
    snapshot.loadReason = std::move(reason);
    return snapshot;
}

PersistenceSnapshot DatabasePersistenceCoordinator::openJSONOrMigrate() {
    PersistenceLoadResult result = jsonStore_.loadRecoveringFromBackup();
    if (!result.database) {
        backend_ = std::monostate{};
        jsonDatabaseCache_.reset();
        PersistenceSnapshot snapshot;
        snapshot.loadState = result.state;
        snapshot.backendMessage = std::string(kJSONUnrecoverableMessage);
        snapshot.loadReason = "reason=jsonUnreadable";
        return snapshot;
    }
    if (jsonMigrationArchiveExists()) {
        backend_ = JSONBackend{};
        jsonDatabaseCache_ = *result.database;
        jsonRevision_ = 0;
        PersistenceSnapshot snapshot =
            jsonSnapshot(*result.database, PersistenceLoadState::corrupt(std::string(kArchiveOnlyState)),
                         std::string(kArchiveOnlyMessage), folders(), services_.fileSystem);
        snapshot.loadReason = "reason=jsonArchiveOnly";
        return snapshot;
    }
    if (result.state.kind() == PersistenceLoadState::Kind::corrupt) {
        backend_ = std::monostate{};
        jsonDatabaseCache_ = *result.database;
        jsonRevision_ = 0;
        PersistenceSnapshot snapshot = jsonSnapshot(
            *result.database, result.state, std::string(kJSONNotIsolatedMessage), folders(), services_.fileSystem);
        snapshot.loadReason = "reason=jsonNotIsolated";
        return snapshot;
    }
    return migrateJSONToSQLite(std::move(result));
}

PersistenceSnapshot DatabasePersistenceCoordinator::fallBackToJSON(const std::exception_ptr& failure,
                                                                   bool sqliteExisted) {
    const std::string description = describeFailure(failure);
    // Where the damaged database now is, said before the error that put it there.
    std::string kept;
    std::string reason = failureReason(failure);
    if (damagedDatabaseKept_) {
        kept = fmt::format("损坏的文件保留在 {}。", damagedDatabaseKept_->string());
        reason += " kept=" + damagedDatabaseKept_->filename().string();
    }
    PersistenceLoadResult result = jsonStore_.loadRecoveringFromBackup();
    if (!result.database) {
        backend_ = std::monostate{};
        PersistenceSnapshot snapshot;
        snapshot.loadState = PersistenceLoadState::corrupt(description);
        snapshot.backendMessage = kept + description;
        snapshot.loadReason = std::move(reason);
        return snapshot;
    }
    backend_ = JSONBackend{};
    jsonDatabaseCache_ = *result.database;
    jsonRevision_ = 0;
    // A database installed by a migration that could not then be opened is the
    // authority as much as one found at launch: writable JSON beside it would be
    // dropped by the next launch.
    // So is a damaged database set aside whose restore has yet to finish.
    const bool sqliteIsAuthority =
        sqliteExisted || damagedDatabaseKept_ || fileExists(sqliteURL_) || jsonMigrationArchiveExists();
    // Only a JSON file that is there is named as what was loaded.
    const std::string_view fallback =
        result.state.kind() == PersistenceLoadState::Kind::missing ? kNoArchiveFallbackState : kArchiveFallbackState;
    PersistenceLoadState state =
        sqliteIsAuthority ? PersistenceLoadState::corrupt(std::string(fallback)) : result.state;
    // The user reads what the program now does before the error that made it.
    std::string message = (sqliteIsAuthority ? std::string(fallback) : std::string()) + kept + description;
    PersistenceSnapshot snapshot =
        jsonSnapshot(*result.database, std::move(state), std::move(message), folders(), services_.fileSystem);
    snapshot.loadReason = std::move(reason);
    return snapshot;
}

// ---------------------------------------------------------------------------------------
// Leftovers of an interrupted run

void DatabasePersistenceCoordinator::removeLeftoverScratchFiles() {
    const fs::path folder = sqliteURL_.parent_path();
    const std::string name = sqliteURL_.filename().string();
    std::vector<std::string> entries;
    try {
        entries = services_.fileSystem.listDirectory(folder);
    } catch (const FileSystemError&) {
        return;
    }
    const auto removeLeftover = [&](const std::string& entry) {
        try {
            services_.fileSystem.remove(folder / entry);
            log(DiagnosticLogLevel::warn, "leftover removed file=" + entry);
        } catch (const FileSystemError& error) {
            if (!error.isNotFound()) {
                log(DiagnosticLogLevel::warn,
                    fmt::format("leftover kept file={} errno={}", entry, error.errorNumber()));
            }
        }
    };
    // A backup killed between setting the previous one aside and moving the new one in
    // leaves only the previous one: it is the backup again.
    const std::string setAside = name + ".bak.old-";
    for (const std::string& entry : entries) {
        if (!entry.starts_with(setAside)) {
            continue;
        }
        if (!fileExists(sqliteBackupURL())) {
            try {
                services_.fileSystem.moveNoReplace(folder / entry, sqliteBackupURL());
                log(DiagnosticLogLevel::warn, "leftover restored as backup file=" + entry);
                continue;
            } catch (const FileSystemError&) {
                // Removed like any other leftover below.
            }
        }
        removeLeftover(entry);
    }
    for (const std::string& entry : entries) {
        for (const std::string_view scratch :
             {".bak.tmp-", ".backup-check-", ".migrating-", ".salvaging-", ".restoring.tmp-"}) {
            if (entry.starts_with(name + std::string(scratch))) {
                removeLeftover(entry);
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Recovery and quarantine

void DatabasePersistenceCoordinator::installBackupCopy() {
    // Copied beside the live name and moved there whole: a copy cut short by a kill is a
    // leftover, never a database.
    const fs::path temporary = withSuffix(sqliteURL_, ".salvaging-" + services_.uuidSource.next().uuidString());
    try {
        services_.fileSystem.copyFile(sqliteBackupURL(), temporary, kPrivateFileMode);
        services_.fileSystem.moveNoReplace(temporary, sqliteURL_);
    } catch (...) {
        removeQuietly(temporary);
        throw;
    }
}

bool DatabasePersistenceCoordinator::isUsableBackup(const fs::path& backup) {
    const fs::path check = withSuffix(sqliteURL_, ".backup-check-" + services_.uuidSource.next().uuidString());
    bool usable = false;
    try {
        // An empty file opens as an empty database that passes every check; restored, it
        // would stand in for the whole history.
        const std::optional<FileStatus> status = services_.fileSystem.status(backup);
        if (status && status->size > 0) {
            services_.fileSystem.copyFile(backup, check, kPrivateFileMode);
            std::unique_ptr<SQLiteDatabaseStore> store = makeSQLiteStore(check);
            store->open();
            store->integrityCheck();
            store->close();
            usable = true;
        }
    } catch (...) {
        usable = false;
    }
    removeDatabaseFiles(check);
    return usable;
}

fs::path DatabasePersistenceCoordinator::quarantineTarget() {
    return sqliteURL_.parent_path() / fmt::format("{}.{}-{}.corrupt.sqlite3", sqliteURL_.stem().string(),
                                                  millisecondsNow(), services_.uuidSource.next().uuidString());
}

void DatabasePersistenceCoordinator::setAsideUnusableBackup() {
    try {
        services_.fileSystem.moveNoReplace(sqliteBackupURL(), withSuffix(quarantineTarget(), ".bak"));
    } catch (const FileSystemError&) {
        // The first backup of the new database takes its place instead.
    }
}

bool DatabasePersistenceCoordinator::jsonMigrationArchiveExists() {
    for (const fs::path& candidate : {jsonStore_.databaseURL(), jsonStore_.backupURL()}) {
        try {
            const std::optional<FileStatus> status = services_.fileSystem.status(candidate);
            if (status && (status->mode & kAnyWriteBit) == 0) {
                return true;
            }
        } catch (const FileSystemError&) {
            // Not known to be an archive.
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Helpers

std::unique_ptr<SQLiteDatabaseStore> DatabasePersistenceCoordinator::makeSQLiteStore(const fs::path& databaseURL) {
    const ManagedPaths::ManagedFolders managed = folders();
    auto store = std::make_unique<SQLiteDatabaseStore>(databaseURL, managed.images, managed.qrCodes,
                                                       services_.fileSystem, services_.clock, services_.uuidSource);
    store->setBusyTimeout(services_.sqliteBusyTimeout);
    return store;
}

fs::path DatabasePersistenceCoordinator::sqliteBackupURL() const {
    // The name the store writes its backups under.
    return withSuffix(sqliteURL_, ".bak");
}

bool DatabasePersistenceCoordinator::fileExists(const fs::path& path) {
    try {
        return services_.fileSystem.status(path).has_value();
    } catch (const FileSystemError&) {
        return true;
    }
}

void DatabasePersistenceCoordinator::log(DiagnosticLogLevel level, std::string_view message) const {
    if (services_.log) {
        services_.log(level, DiagnosticLogCategory::persist, message);
    }
}

std::string DatabasePersistenceCoordinator::millisecondsNow() const {
    return std::to_string(static_cast<std::int64_t>(std::trunc(services_.clock.now().secondsSince1970 * 1000)));
}

void DatabasePersistenceCoordinator::removeQuietly(const fs::path& path) {
    try {
        services_.fileSystem.remove(path);
    } catch (const FileSystemError&) {
        // Missing already, or beyond help; nothing depends on it.
    }
}

void DatabasePersistenceCoordinator::removeDatabaseFiles(const fs::path& databaseURL) {
    for (const std::string_view suffix : {"", "-wal", "-shm"}) {
        removeQuietly(withSuffix(databaseURL, suffix));
    }
}

} // namespace tavrilune
