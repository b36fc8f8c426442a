#include <fmt/format.h>

#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "app/persistence/PersistenceFiles.h"
#include "core/storage/SQLiteSalvage.h"

// A damaged database with no usable backup: it is set aside whole, and a new database
// takes every row that can still be read out of it, so that one bad page does not cost
// the whole history.
namespace tavrilune {

namespace fs = std::filesystem;

std::string DatabasePersistenceCoordinator::unrecoverableClause(const SQLiteSalvageReport& report) {
    if (report.unrecoverableRecords <= 0) {
        return {};
    }
    return fmt::format("，另有 {} 条无法恢复", report.unrecoverableRecords);
}

std::string DatabasePersistenceCoordinator::salvagedMessage(const SQLiteSalvageReport& report, const fs::path& kept) {
    return fmt::format("数据库已损坏且没有可用的备份，已从中找回 {} 条记录{}；损坏的文件保留在 {}。", report.records,
                       unrecoverableClause(report), kept.string());
}

std::optional<PersistenceSnapshot> DatabasePersistenceCoordinator::salvageQuarantinedDatabase(
    const fs::path& quarantined, std::string reason) {
    if (!SQLiteSalvage::hasReadableSchema(quarantined)) {
        return std::nullopt;
    }
    const fs::path temporary = withSuffix(sqliteURL_, ".salvaging-" + services_.uuidSource.next().uuidString());
    SQLiteSalvageReport report;
    try {
        std::unique_ptr<SQLiteDatabaseStore> store = makeSQLiteStore(temporary);
        store->open();
        report = SQLiteSalvage::copyReadableRows(quarantined, *store);
        store->integrityCheck();
        store->close();
    } catch (...) {
        removeDatabaseFiles(temporary);
        return std::nullopt;
    }
    // SQLite would replay a log left under the live name onto the new database.
    for (const std::string_view suffix : {"", "-wal", "-shm"}) {
        if (fileExists(withSuffix(sqliteURL_, suffix))) {
            removeDatabaseFiles(temporary);
            return std::nullopt;
        }
    }
    // A backup that failed its check stays with the damaged file instead of giving way to
    // the new database's first backup.
    const fs::path backup = sqliteBackupURL();
    try {
        if (fileExists(backup)) {
            services_.fileSystem.moveNoReplace(backup, withSuffix(quarantined, ".bak"));
        }
        services_.fileSystem.moveNoReplace(temporary, sqliteURL_);
    } catch (const FileSystemError&) {
        removeDatabaseFiles(temporary);
        return std::nullopt;
    }
    log(DiagnosticLogLevel::warn,
        fmt::format("damaged database salvaged records={} unrecoverable={} folders={} todos={} qrCodes={} "
                    "settings={} kept={}",
                    report.records, report.unrecoverableRecords, report.groups, report.todos, report.qrCodes,
                    report.settings ? "true" : "false", quarantined.filename().string()));

    // From here the new database is the live one: a failure to open it is the start-up
    // fallback's to handle, and the next launch opens it again.
    std::unique_ptr<SQLiteDatabaseStore> store = makeSQLiteStore(sqliteURL_);
    store->open();
    store->integrityCheck();
    return adoptVerifiedSQLite(std::move(store), PersistenceLoadState::loaded(), salvagedMessage(report, quarantined),
                               std::move(reason));
}

} // namespace tavrilune
