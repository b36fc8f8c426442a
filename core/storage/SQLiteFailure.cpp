#include "core/storage/SQLiteFailure.h"

#include <cerrno>

#include <sqlite3.h>

#include "core/storage/PersistentDatabaseError.h"
#include "core/storage/SQLiteDatabaseError.h"
#include "core/support/FileSystem.h"
#include "core/support/Json.h"

namespace tavrilune {

namespace {

SQLiteFailureKind classify(const SQLiteDatabaseError& error) {
    if (error.errorCase() == SQLiteDatabaseError::Case::unsupportedSchema) {
        return SQLiteFailureKind::newerSchema;
    }
    if (error.errorCase() == SQLiteDatabaseError::Case::migrationVerificationFailed || error.isCorruption()) {
        return SQLiteFailureKind::damaged;
    }
    if (!error.resultCode()) {
        return SQLiteFailureKind::other;
    }
    switch (*error.resultCode() & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return SQLiteFailureKind::busy;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH: return SQLiteFailureKind::permissionDenied;
    case SQLITE_FULL: return SQLiteFailureKind::diskFull;
    case SQLITE_IOERR: {
        // SQLite reports a full disk met while sizing its shared memory or writing a page
        // as an I/O error; the errno behind it says which it was.
        const std::optional<int> system = error.systemErrorNumber();
        return system == ENOSPC || system == EDQUOT ? SQLiteFailureKind::diskFull : SQLiteFailureKind::other;
    }
    default: return SQLiteFailureKind::other;
    }
}

SQLiteFailureKind classify(const FileSystemError& error) {
    switch (error.errorNumber()) {
    case EACCES:
    case EPERM:
    case EROFS: return SQLiteFailureKind::permissionDenied;
    case ENOSPC:
    case EDQUOT: return SQLiteFailureKind::diskFull;
    default: return SQLiteFailureKind::other;
    }
}

} // namespace

SQLiteFailureKind classifySQLiteFailure(const std::exception_ptr& failure) {
    if (!failure) {
        return SQLiteFailureKind::other;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const SQLiteDatabaseError& error) {
        return classify(error);
    } catch (const PersistentDatabaseError&) {
        return SQLiteFailureKind::newerSchema;
    } catch (const JsonDecodingError&) {
        return SQLiteFailureKind::undecodableSettings;
    } catch (const FileSystemError& error) {
        return classify(error);
    } catch (...) {
        return SQLiteFailureKind::other;
    }
}

std::string_view rawValue(SQLiteFailureKind kind) {
    switch (kind) {
    case SQLiteFailureKind::damaged: return "damaged";
    case SQLiteFailureKind::undecodableSettings: return "undecodableSettings";
    case SQLiteFailureKind::newerSchema: return "newerSchema";
    case SQLiteFailureKind::busy: return "busy";
    case SQLiteFailureKind::permissionDenied: return "permissionDenied";
    case SQLiteFailureKind::diskFull: return "diskFull";
    case SQLiteFailureKind::other: break;
    }
    return "other";
}

} // namespace tavrilune
