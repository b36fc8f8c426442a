#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/HistoryQuery.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace tavrilune::testing {

// One clipboard_records row as a test writes it: every column given directly, the
// search key included, so that a test controls exactly what the pages read.
struct StoredRecord {
    std::string id;
    std::string kind = "text";
    std::string searchText;
    double createdAt = 0;
    std::optional<double> favoritedAt;
    std::optional<std::string> sourceName;
    std::optional<std::string> imagePath;
    std::int64_t imageBytes = 0;
    std::int64_t textBytes = 0;
};

// 00000000-0000-0000-0000-<n as 12 hex digits>.
inline std::string numberedID(std::uint64_t number) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012llX", static_cast<unsigned long long>(number));
    return text;
}

inline void insertRecord(SQLiteDatabaseStore& store, const StoredRecord& record) {
    store.execute(
        "INSERT INTO clipboard_records (id, kind, preview, text, url_string, image_path, source_name, source_bundle, "
        "content_hash, created_at, last_used_at, text_bytes, image_bytes, search_text, favorited_at) "
        "VALUES (?, ?, ?, ?, NULL, ?, ?, NULL, ?, ?, NULL, ?, ?, ?, ?)",
        {SQLiteBinding::text(record.id), SQLiteBinding::text(record.kind), SQLiteBinding::text(record.searchText),
         SQLiteBinding::text(record.searchText), SQLiteBinding::optionalText(record.imagePath),
         SQLiteBinding::optionalText(record.sourceName), SQLiteBinding::text("hash-" + record.id),
         SQLiteBinding::doubleValue(record.createdAt), SQLiteBinding::int64(record.textBytes),
         SQLiteBinding::int64(record.imageBytes), SQLiteBinding::text(record.searchText),
         SQLiteBinding::optionalDouble(record.favoritedAt)});
}

// Puts the record in a folder, creating the folder on first use.
inline void addToFolder(SQLiteDatabaseStore& store, const std::string& recordID, const std::string& folderID = "F") {
    store.execute("INSERT OR IGNORE INTO clipboard_groups (id, name, color_index, created_at, updated_at) "
                  "VALUES (?, 'folder', 0, 0, 0)",
                  {SQLiteBinding::text(folderID)});
    store.execute("INSERT INTO clipboard_group_members (group_id, record_id, added_at) VALUES (?, ?, 0)",
                  {SQLiteBinding::text(folderID), SQLiteBinding::text(recordID)});
}

inline std::vector<std::string> idsOf(const std::vector<ClipboardRecord>& records) {
    std::vector<std::string> ids;
    for (const ClipboardRecord& record : records) {
        ids.push_back(record.id.uuidString());
    }
    return ids;
}

inline HistoryQuery pageQuery(std::int64_t limit, std::string text = {}) {
    HistoryQuery query;
    query.query = std::move(text);
    query.limit = limit;
    return query;
}

} // namespace tavrilune::testing
