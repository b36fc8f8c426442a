#include <sys/stat.h>

#include <set>

#include <fmt/format.h>

#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/persistence/PersistenceFiles.h"
#include "core/storage/SupportPathMigration.h"

// Moving the JSON database into a new SQLite database: built under a temporary name,
// proven against the document, backed up, and put in place only after the JSON files
// have become a read-only archive. Until the backup has been handed over every step can
// be undone, and the program goes on with the JSON document.
namespace tavrilune {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kArchiveMode = 0400;

constexpr std::string_view kMigratedMessage = "历史数据已安全迁移到 SQLite，原 JSON 已保留为只读备份。";
constexpr std::string_view kMigrationFailedPrefix = "SQLite 迁移失败，暂继续使用 JSON：";
constexpr std::string_view kReportMismatch = "源记录 ID 校验不一致";

void checkReport(const SQLiteMigrationReport& report, const PersistentDatabase& document) {
    std::set<Uuid> ids;
    for (const PersistentClipboardRecord& record : document.records) {
        ids.insert(record.id);
    }
    if (report.recordCount != std::ssize(document.records) || report.todoCount != std::ssize(document.todos) ||
        report.qrCodeCount != std::ssize(document.qrCodes) || report.sourceRecordIDs != ids) {
        throw SQLiteDatabaseError::migrationVerificationFailed(std::string(kReportMismatch));
    }
}

} // namespace

PersistenceSnapshot DatabasePersistenceCoordinator::migrateJSONToSQLite(PersistenceLoadResult source) {
    PersistentDatabase working = *source.database;
    SupportPathMigration::migrateStoredPaths(working);
    normalizeManagedPathsForSQLite(working);

    const fs::path temporary = withSuffix(sqliteURL_, ".migrating-" + services_.uuidSource.next().uuidString());
    std::unique_ptr<SQLiteDatabaseStore> temporaryStore = makeSQLiteStore(temporary);
    MigrationProgress progress;
    try {
        validateMigrationResources(working);
        temporaryStore->open();
        checkReport(temporaryStore->performMigration(working), working);
        temporaryStore->makeBackup();
        temporaryStore->close();
        archiveJSONAfterMigration();
        installMigratedSQLite(temporary, progress);
        handOverMigrationBackup(temporary, progress);
    } catch (...) {
        return rollBackMigration(std::current_exception(), *temporaryStore, temporary, progress, std::move(source));
    }

    // From here nothing is undone: the database is in place and the JSON files are an
    // archive, so a failure to open it is the start-up fallback's to handle.
    std::unique_ptr<SQLiteDatabaseStore> installed = makeSQLiteStore(sqliteURL_);
    installed->open();
    SQLiteDatabaseStore& store = *installed;
    backend_ = SQLiteBackend{std::move(installed)};
    jsonDatabaseCache_.reset();
    // A first start has no JSON database to speak of: its empty document only seeds the
    // new one.
    std::optional<std::string> message;
    if (source.state.kind() != PersistenceLoadState::Kind::missing) {
        message = std::string(kMigratedMessage);
    }
    return sqliteSnapshot(store.load(firstPageQuery()), PersistenceLoadState::loaded(), std::move(message), folders());
}

void DatabasePersistenceCoordinator::normalizeManagedPathsForSQLite(PersistentDatabase& document) {
    const ManagedPaths::ManagedFolders managed = folders();
    FileSystem& fileSystem = services_.fileSystem;
    for (PersistentClipboardRecord& record : document.records) {
        if (record.imagePath) {
            record.imagePath = ManagedPaths::normalizeManagedPath(fileSystem, *record.imagePath, managed.images);
        }
    }
    for (PersistentQRCodeRecord& code : document.qrCodes) {
        code.imagePath = ManagedPaths::normalizeManagedPath(fileSystem, code.imagePath, managed.qrCodes);
    }
    std::optional<std::string>& background = document.settings.collageStyle.backgroundImagePath;
    if (background) {
        background = ManagedPaths::normalizeManagedPath(fileSystem, *background, managed.images);
    }
}

void DatabasePersistenceCoordinator::validateMigrationResources(const PersistentDatabase& document) {
    const ManagedPaths::ManagedFolders managed = folders();
    std::int64_t missing = 0;
    for (const PersistentClipboardRecord& record : document.records) {
        if (record.kindRawValue == "image" && record.imagePath &&
            !fileExists(ManagedPaths::resolveManagedPath(*record.imagePath, managed.images))) {
            ++missing;
        }
    }
    for (const PersistentQRCodeRecord& code : document.qrCodes) {
        if (!fileExists(ManagedPaths::resolveManagedPath(code.imagePath, managed.qrCodes))) {
            ++missing;
        }
    }
    if (missing > 0) {
        throw SQLiteDatabaseError::migrationVerificationFailed(
            fmt::format("存在 {} 个缺失资源，源 JSON 已保留且未启用 SQLite", missing));
    }
}

void DatabasePersistenceCoordinator::archiveJSONAfterMigration() {
    for (const fs::path& file : {jsonStore_.databaseURL(), jsonStore_.backupURL()}) {
        if (fileExists(file)) {
            services_.fileSystem.setMode(file, kArchiveMode);
        }
    }
}

void DatabasePersistenceCoordinator::restoreJSONPermissionsQuietly() {
    for (const fs::path& file : {jsonStore_.databaseURL(), jsonStore_.backupURL()}) {
        if (!fileExists(file)) {
            continue;
        }
        try {
            services_.fileSystem.setMode(file, kPrivateFileMode);
        } catch (const FileSystemError&) {
            // The JSON document is still read; only its next save may fail.
        }
    }
}

void DatabasePersistenceCoordinator::installMigratedSQLite(const fs::path& temporary, MigrationProgress& progress) {
    if (fileExists(sqliteURL_)) {
        services_.fileSystem.remove(sqliteURL_);
    }
    services_.fileSystem.moveNoReplace(temporary, sqliteURL_);
    progress.installed = true;
    services_.fileSystem.setMode(sqliteURL_, kPrivateFileMode);
}

void DatabasePersistenceCoordinator::handOverMigrationBackup(const fs::path& temporary, MigrationProgress& progress) {
    const fs::path temporaryBackup = withSuffix(temporary, ".bak");
    if (!fileExists(temporaryBackup)) {
        return;
    }
    // A backup already there predates this migration and may hold the only copy of an
    // earlier history: the move refuses to replace it, which fails the migration.
    services_.fileSystem.moveNoReplace(temporaryBackup, sqliteBackupURL());
    progress.backupHandedOver = true;
    services_.fileSystem.setMode(sqliteBackupURL(), kPrivateFileMode);
}

PersistenceSnapshot DatabasePersistenceCoordinator::rollBackMigration(const std::exception_ptr& failure,
                                                                      SQLiteDatabaseStore& temporaryStore,
                                                                      const fs::path& temporary,
                                                                      const MigrationProgress& progress,
                                                                      PersistenceLoadResult source) {
    temporaryStore.close();
    removeDatabaseFiles(temporary);
    removeQuietly(withSuffix(temporary, ".bak"));
    // An installed database left behind would be opened by the next launch, which would
    // then never see what this session writes to the JSON document.
    if (progress.installed) {
        removeDatabaseFiles(sqliteURL_);
    }
    if (progress.backupHandedOver) {
        removeQuietly(sqliteBackupURL());
    }
    restoreJSONPermissionsQuietly();

    backend_ = JSONBackend{};
    jsonDatabaseCache_ = *source.database;
    jsonRevision_ = 0;
    PersistenceSnapshot snapshot =
        jsonSnapshot(*source.database, std::move(source.state),
                     std::string(kMigrationFailedPrefix) + describeFailure(failure), folders(), services_.fileSystem);
    snapshot.loadReason = "reason=migrationFailed error=" + diagnosticFailureText(failure);
    return snapshot;
}

} // namespace tavrilune
