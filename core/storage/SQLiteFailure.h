#pragma once

#include <exception>
#include <string_view>

// Telling a damaged database from the failures that leave it sound, so that only damage
// leads to setting the file aside and recovering from the backup.
namespace tavrilune {

enum class SQLiteFailureKind {
    // SQLite found the file damaged or not a database, or the integrity check or a
    // migration's verification failed.
    damaged,
    // The settings row holds a payload that does not decode; the tables may be fine.
    undecodableSettings,
    // The database or its settings payload was written by a newer version.
    newerSchema,
    // Another connection holds the lock.
    busy,
    // The file or its folder may not be read or written.
    permissionDenied,
    // The disk or the quota is full.
    diskFull,
    // Anything else: not known to be damage.
    other,
};

// Classifies an error thrown by an operation of SQLiteDatabaseStore. In that context the
// only JSON the store decodes is the settings payload, so a decoding error means that
// payload.
SQLiteFailureKind classifySQLiteFailure(const std::exception_ptr& failure);

// The kind as the diagnostic log names it: "damaged", "newerSchema" and so on.
std::string_view rawValue(SQLiteFailureKind kind);

} // namespace tavrilune
