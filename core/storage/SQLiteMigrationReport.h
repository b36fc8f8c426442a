#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "core/support/Uuid.h"

namespace tavrilune {

// What a verified migration of the JSON database into SQLite produced.
struct SQLiteMigrationReport {
    // Rows of each table, read back after the commit.
    std::int64_t recordCount = 0;
    std::int64_t todoCount = 0;
    std::int64_t qrCodeCount = 0;
    // The ids of the source document's records.
    std::set<Uuid> sourceRecordIDs;
    // SHA-256 of the canonical form of what the tables hold, 64 lower-case hex digits.
    std::string fieldDigest;

    friend bool operator==(const SQLiteMigrationReport&, const SQLiteMigrationReport&) = default;
};

} // namespace tavrilune
