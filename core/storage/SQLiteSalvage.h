#pragma once

#include <cstdint>
#include <filesystem>

namespace tavrilune {

class SQLiteDatabaseStore;

// What a salvage carried over: the rows it added, table by table, and, merging into a
// database that held some of them already, how many rows it brought up to date. Records
// count as carried only when the target holds them at the end.
struct SQLiteSalvageReport {
    std::int64_t records = 0;
    // Records the damaged file holds (read from their rows, or named by an index whose
    // rows could not be read) that the target does not hold at the end.
    std::int64_t unrecoverableRecords = 0;
    std::int64_t groups = 0;
    std::int64_t memberships = 0;
    std::int64_t todos = 0;
    std::int64_t qrCodes = 0;
    bool settings = false;
    std::int64_t updatedRows = 0;

    friend bool operator==(const SQLiteSalvageReport&, const SQLiteSalvageReport&) = default;
};

// Reading what SQLite can still read of a damaged database file that no connection of
// this process has open (one already set aside). The file is opened read-only and never
// written: without a write-ahead log beside it, not even locked.
namespace SQLiteSalvage {

// Whether the file opens as a database whose schema names one of the store's tables. A
// file SQLite cannot take for a database at all holds nothing to salvage.
bool hasReadableSchema(const std::filesystem::path& damaged);

// Copies every row of the store's tables that SQLite can still read whole into `target`,
// an open store either just created or restored from an older copy of the damaged file
// (its backup), in one transaction. A table is read in rowid order; where the read meets
// a damaged page it resumes at the nearest row after it that reads again, so one bad
// page costs only the rows stored on it. A row is copied whole or not at all: one the
// store could not read back (an id that is no UUID, a member of a folder or record that
// did not survive, settings that do not decode) is left out, and so is a record whose
// cells do not agree with each other (dates that are no numbers, a text of another size
// than its row says), as the parts of a row read from a damaged page leave it.
//
// The damaged file is the later state of the database a target restored from its backup
// holds, so each row it still reads wins: a row the target lacks is added, one it holds
// otherwise is updated in place, and a record it holds under another id with the same
// content gives way to the later one. Rows only the target holds stay, since an
// unreadable page cannot tell a deleted row from a lost one. Throws only when the target
// cannot be written, and then leaves it as it was.
SQLiteSalvageReport copyReadableRows(const std::filesystem::path& damaged, SQLiteDatabaseStore& target);

} // namespace SQLiteSalvage

} // namespace tavrilune
