#include <cerrno>

#include <fmt/format.h>

#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/persistence/PersistenceFiles.h"
#include "core/storage/SQLiteSalvage.h"

// A damaged database: it is set aside whole, and a new database takes its place, built
// from the backup when there is a usable one and from nothing otherwise, with every row
// the damaged file still reads carried into it, so that one bad page costs neither the
// history written since the backup nor, without a backup, the whole history.
//
// A kill may stop the restore anywhere. The steps are ordered so that the next launch can
// always go on: a journal beside the database names the damaged file before it is moved;
// the new database is built under a scratch name and only moved to the live name once
// complete, and the journal then also says what to tell the user. The next launch that
// finds the journal picks up from the files as they are.
namespace tavrilune {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kKeptKey = "kept=";
constexpr std::string_view kStateKey = "state=";
constexpr std::string_view kMessageKey = "message=";

std::string_view stateName(const PersistenceLoadState& state) {
    return state.kind() == PersistenceLoadState::Kind::recoveredFromBackup ? "recoveredFromBackup" : "loaded";
}

PersistenceLoadState stateNamed(std::string_view name) {
    return name == "recoveredFromBackup" ? PersistenceLoadState::recoveredFromBackup() : PersistenceLoadState::loaded();
}

} // namespace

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

// ---------------------------------------------------------------------------------------
// The journal

fs::path DatabasePersistenceCoordinator::restoreJournalURL() const { return withSuffix(sqliteURL_, ".restoring"); }

std::optional<DatabasePersistenceCoordinator::RestoreJournal> DatabasePersistenceCoordinator::readRestoreJournal() {
    std::string text;
    try {
        if (!services_.fileSystem.status(restoreJournalURL())) {
            return std::nullopt;
        }
        text = services_.fileSystem.readFile(restoreJournalURL());
    } catch (const FileSystemError& error) {
        log(DiagnosticLogLevel::warn, fmt::format("restore journal unreadable errno={}", error.errorNumber()));
        return std::nullopt;
    }
    RestoreJournal journal;
    std::optional<std::string> stateName;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line(text.data() + start, end - start);
        if (line.starts_with(kKeptKey)) {
            journal.kept = std::string(line.substr(kKeptKey.size()));
        } else if (line.starts_with(kStateKey)) {
            stateName = std::string(line.substr(kStateKey.size()));
        } else if (line.starts_with(kMessageKey)) {
            journal.message = std::string(line.substr(kMessageKey.size()));
        }
        start = end + 1;
    }
    // Only a bare file name beside the database is one the restore wrote.
    if (journal.kept.empty() || fs::path(journal.kept).filename() != fs::path(journal.kept) || journal.kept == "." ||
        journal.kept == "..") {
        log(DiagnosticLogLevel::warn, "restore journal dropped reason=unreadable");
        removeQuietly(restoreJournalURL());
        return std::nullopt;
    }
    if (stateName && journal.message) {
        journal.state = stateNamed(*stateName);
    } else {
        journal.message.reset();
    }
    return journal;
}

void DatabasePersistenceCoordinator::writeRestoreJournal(const RestoreJournal& journal) {
    std::string text = fmt::format("{}{}\n", kKeptKey, journal.kept);
    if (journal.state && journal.message) {
        text += fmt::format("{}{}\n{}{}\n", kStateKey, stateName(*journal.state), kMessageKey, *journal.message);
    }
    services_.fileSystem.writeAtomically(restoreJournalURL(), text, kPrivateFileMode);
}

// ---------------------------------------------------------------------------------------
// The restore

PersistenceSnapshot DatabasePersistenceCoordinator::restoreDamagedDatabase(const std::exception_ptr& failure,
                                                                           std::string reason) {
    const bool backupUsable = isUsableBackup(sqliteBackupURL());
    const fs::path kept = backupUsable
                              ? sqliteURL_.parent_path() /
                                    fmt::format("{}.{}.corrupt.sqlite3", sqliteURL_.stem().string(), millisecondsNow())
                              : quarantineTarget();
    try {
        writeRestoreJournal(RestoreJournal{kept.filename().string(), std::nullopt, std::nullopt});
    } catch (const FileSystemError&) {
        // Nothing has moved: the next launch meets the damaged file again.
        std::rethrow_exception(failure);
    }
    try {
        services_.fileSystem.moveNoReplace(sqliteURL_, kept);
    } catch (const FileSystemError&) {
        removeQuietly(restoreJournalURL());
        std::rethrow_exception(failure);
    }
    damagedDatabaseKept_ = kept;
    return rebuildFromDamaged(kept, backupUsable, std::move(reason) + " kept=" + kept.filename().string());
}

PersistenceSnapshot DatabasePersistenceCoordinator::resumeRestore(const RestoreJournal& journal) {
    const fs::path kept = sqliteURL_.parent_path() / journal.kept;
    if (journal.message && fileExists(sqliteURL_)) {
        // The new database was in place already; only the telling was left.
        PersistenceSnapshot snapshot = openBackendAndLoad();
        if (snapshot.loadState == PersistenceLoadState::loaded() && !snapshot.backendMessage &&
            std::holds_alternative<SQLiteBackend>(backend_)) {
            log(DiagnosticLogLevel::warn, "damaged database restore resumed step=notice kept=" + journal.kept);
            snapshot.loadState = *journal.state;
            snapshot.backendMessage = journal.message;
            snapshot.loadReason = "reason=restoreResumed kept=" + journal.kept;
            if (fileExists(kept)) {
                damagedDatabaseKept_ = kept;
            }
        }
        return snapshot;
    }
    if (!fileExists(sqliteURL_) && fileExists(kept)) {
        log(DiagnosticLogLevel::warn, "damaged database restore resumed step=rebuild kept=" + journal.kept);
        damagedDatabaseKept_ = kept;
        return rebuildFromDamaged(kept, std::nullopt, "reason=restoreResumed kept=" + journal.kept);
    }
    // Stopped before the damaged file was moved, or the files have changed since: the
    // start-up decides afresh.
    log(DiagnosticLogLevel::warn, "restore journal dropped kept=" + journal.kept);
    removeQuietly(restoreJournalURL());
    return openBackendAndLoad();
}

PersistenceSnapshot DatabasePersistenceCoordinator::rebuildFromDamaged(const fs::path& kept,
                                                                       std::optional<bool> backupUsable,
                                                                       std::string reason) {
    // The damaged file's log and shared memory follow it: SQLite would replay a log left
    // at the live name onto the new database.
    for (const std::string_view suffix : {"-wal", "-shm"}) {
        if (fileExists(withSuffix(sqliteURL_, suffix))) {
            services_.fileSystem.moveNoReplace(withSuffix(sqliteURL_, suffix), withSuffix(kept, suffix));
        }
    }
    const fs::path backup = sqliteBackupURL();
    const bool fromBackup = backupUsable ? *backupUsable : isUsableBackup(backup);

    const fs::path temporary = withSuffix(sqliteURL_, ".salvaging-" + services_.uuidSource.next().uuidString());
    std::int64_t restored = 0;
    SQLiteSalvageReport report;
    bool readable = false;
    std::optional<std::string> mergeFailure;
    try {
        if (fromBackup) {
            services_.fileSystem.copyFile(backup, temporary, kPrivateFileMode);
        }
        std::unique_ptr<SQLiteDatabaseStore> store = makeSQLiteStore(temporary);
        store->open();
        if (fromBackup) {
            restored = store->queryRows("SELECT count(*) FROM clipboard_records").at(0).int64(0);
        }
        readable = SQLiteSalvage::hasReadableSchema(kept);
        if (readable) {
            try {
                report = SQLiteSalvage::copyReadableRows(kept, *store);
            } catch (...) {
                // The backup alone still stands; only without one is there nothing to keep.
                if (!fromBackup) {
                    throw;
                }
                mergeFailure = diagnosticFailureText(std::current_exception());
            }
        }
        store->integrityCheck();
        store->close();
        // Whatever the new database holds must be in its one file before it moves.
        if (fileExists(withSuffix(temporary, "-wal"))) {
            throw FileSystemError("moveNoReplace", withSuffix(temporary, "-wal"), EEXIST);
        }
    } catch (...) {
        log(DiagnosticLogLevel::error,
            fmt::format("damaged database restore stopped error={} kept={}",
                        diagnosticFailureText(std::current_exception()), kept.filename().string()));
        removeDatabaseFiles(temporary);
        throw;
    }

    PersistenceLoadState state = PersistenceLoadState::loaded();
    std::string message;
    std::string line;
    if (fromBackup) {
        state = PersistenceLoadState::recoveredFromBackup();
        if (mergeFailure) {
            message = fmt::format("{}备份中有 {} 条记录；损坏的文件保留在 {}，其后写入的内容未能从中取回。",
                                  recoveredFromBackupMessage, restored, kept.string());
            line = fmt::format("backup restored records={} damaged database merge failed error={} kept={}", restored,
                               *mergeFailure, kept.filename().string());
        } else {
            message = fmt::format("{}备份中有 {} 条记录，另从损坏的文件中找回 {} 条{}；损坏的文件保留在 {}。",
                                  recoveredFromBackupMessage, restored, report.records, unrecoverableClause(report),
                                  kept.string());
            line = fmt::format("backup restored records={} damaged database merged records={} unrecoverable={} "
                               "updated={} folders={} memberships={} todos={} qrCodes={} settings={} kept={}",
                               restored, report.records, report.unrecoverableRecords, report.updatedRows, report.groups,
                               report.memberships, report.todos, report.qrCodes, report.settings ? "true" : "false",
                               kept.filename().string());
        }
    } else if (readable) {
        message = salvagedMessage(report, kept);
        line = fmt::format("damaged database salvaged records={} unrecoverable={} folders={} todos={} qrCodes={} "
                           "settings={} kept={}",
                           report.records, report.unrecoverableRecords, report.groups, report.todos, report.qrCodes,
                           report.settings ? "true" : "false", kept.filename().string());
    } else {
        message = fmt::format("数据库文件无法读取且没有可用的备份，已新建数据库；损坏的文件保留在 {}。", kept.string());
        line = "damaged database unreadable new database kept=" + kept.filename().string();
    }

    try {
        // A backup that failed its check stays with the damaged file instead of giving way
        // to the new database's first backup.
        if (!fromBackup && fileExists(backup)) {
            services_.fileSystem.moveNoReplace(backup, withSuffix(kept, ".bak"));
        }
        writeRestoreJournal(RestoreJournal{kept.filename().string(), state, message});
        services_.fileSystem.moveNoReplace(temporary, sqliteURL_);
    } catch (...) {
        removeDatabaseFiles(temporary);
        throw;
    }
    log(DiagnosticLogLevel::warn, line);

    // From here the new database is the live one: a failure to open it is the start-up
    // fallback's to handle, and the next launch opens it again.
    std::unique_ptr<SQLiteDatabaseStore> store = makeSQLiteStore(sqliteURL_);
    store->open();
    store->integrityCheck();
    return adoptVerifiedSQLite(std::move(store), std::move(state), std::move(message), std::move(reason));
}

} // namespace tavrilune
