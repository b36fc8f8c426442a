#pragma once

#include <cstdint>
#include <filesystem>

namespace tavrilune {

class SQLiteDatabaseStore;

// What a salvage carried over, table by table.
struct SQLiteSalvageReport {
    std::int64_t records = 0;
    std::int64_t groups = 0;
    std::int64_t memberships = 0;
    std::int64_t todos = 0;
    std::int64_t qrCodes = 0;
    bool settings = false;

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
// an open store just created, in one transaction. A table is read in rowid order; where
// the read meets a damaged page it resumes at the nearest row after it that reads
// again, so one bad page costs only the rows stored on it. A row is copied whole or not
// at all: one the store could not read back (an id that is no UUID, a member of a folder
// or record that did not survive) is left out, and settings that do not decode are
// dropped for the defaults. Throws only when the target cannot be written.
SQLiteSalvageReport copyReadableRows(const std::filesystem::path& damaged, SQLiteDatabaseStore& target);

} // namespace SQLiteSalvage

} // namespace tavrilune
