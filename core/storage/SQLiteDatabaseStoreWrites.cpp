// Record writes and deletion of the SQLite store.

#include <sqlite3.h>

#include <limits>

#include <fmt/format.h>

#include "core/history/FuzzySearch.h"
#include "core/storage/PathContainment.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/storage/SQLiteRecordRows.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUpsertRecord =
    "INSERT INTO clipboard_records(id,kind,preview,text,url_string,image_path,source_name,source_bundle,"
    "content_hash,created_at,last_used_at,text_bytes,image_bytes,search_text,favorited_at) "
    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET kind=excluded.kind,"
    "preview=excluded.preview,text=excluded.text,url_string=excluded.url_string,image_path=excluded.image_path,"
    "source_name=excluded.source_name,source_bundle=excluded.source_bundle,content_hash=excluded.content_hash,"
    "created_at=excluded.created_at,last_used_at=excluded.last_used_at,text_bytes=excluded.text_bytes,"
    "image_bytes=excluded.image_bytes,search_text=excluded.search_text,favorited_at=excluded.favorited_at";

constexpr std::string_view kStoredImagePaths =
    "SELECT DISTINCT image_path FROM clipboard_records WHERE image_path IS NOT NULL";

std::int64_t utf8Length(const SharedText& text) { return text ? static_cast<std::int64_t>(text->size()) : 0; }

// The record's search key: its text, else its link, else its preview, folded and
// without blanks, then lower-cased.
std::string searchText(const ClipboardRecord& record) {
    const std::string& source = record.text ? *record.text : record.urlString ? *record.urlString : record.preview;
    return Text::lowercased(FuzzySearch::normalize(source));
}

// A stored duplicate keeps its identity, its favourite state and what the new capture
// does not carry; everything else, the capture time included, comes from the new one.
ClipboardRecord mergedRecord(const ClipboardRecord& incoming, const std::optional<ClipboardRecord>& stored) {
    ClipboardRecord merged = incoming;
    if (!stored) {
        return merged;
    }
    merged.id = stored->id;
    if (!merged.imagePath) {
        merged.imagePath = stored->imagePath;
    }
    if (!merged.lastUsedAt) {
        merged.lastUsedAt = stored->lastUsedAt;
    }
    merged.favoritedAt = stored->favoritedAt;
    return merged;
}

struct Conditions {
    std::vector<std::string> clauses;
    std::vector<SQLiteBinding> bindings;

    std::string whereClause() const {
        if (clauses.empty()) {
            return {};
        }
        std::string result = " WHERE ";
        for (std::size_t index = 0; index < clauses.size(); ++index) {
            if (index > 0) {
                result += " AND ";
            }
            result += clauses[index];
        }
        return result;
    }

    // Each clause preceded by " AND ", for a statement that already has a WHERE clause.
    std::string andClauses() const {
        std::string result;
        for (const std::string& clause : clauses) {
            result += " AND ";
            result += clause;
        }
        return result;
    }
};

// The default scope never touches favourites or folder members.
Conditions deletionConditions(const HistoryDeletion& deletion) {
    Conditions conditions;
    switch (deletion.kind) {
    case HistoryQuery::Kind::all: break;
    case HistoryQuery::Kind::textAndLink:
        conditions.clauses.emplace_back("kind IN (?, ?)");
        conditions.bindings.push_back(SQLiteBinding::text(std::string(rawValue(ClipboardKind::text))));
        conditions.bindings.push_back(SQLiteBinding::text(std::string(rawValue(ClipboardKind::link))));
        break;
    default:
        conditions.clauses.emplace_back("kind = ?");
        conditions.bindings.push_back(SQLiteBinding::text(std::string(rawValue(deletion.kind))));
        break;
    }
    if (deletion.favoritesOnly) {
        conditions.clauses.emplace_back("favorited_at IS NOT NULL");
    } else if (!deletion.includingFavorites) {
        conditions.clauses.emplace_back("favorited_at IS NULL");
        conditions.clauses.emplace_back(
            "NOT EXISTS (SELECT 1 FROM clipboard_group_members m WHERE m.record_id = clipboard_records.id)");
    }
    return conditions;
}

std::string lastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos || trimmed.size() == 1) {
        return trimmed;
    }
    return trimmed.substr(slash + 1);
}

} // namespace

const ImageInfoReader& SQLiteDatabaseStore::headerImageInfoReader() {
    static const HeaderImageInfoReader reader;
    return reader;
}

// ---------------------------------------------------------------------------------------
// Capturing a record

HistoryCleanupPreview SQLiteDatabaseStore::upsertRecord(const ClipboardRecord& record,
                                                        const ClipboardHistoryLimits& limits,
                                                        const std::optional<Uuid>& addingToGroup) {
    requireConnection();
    const ClipboardHistoryLimits validLimits = limits.validated();
    const ClipboardRecord merged = mergedRecord(record, fetchRecordByHash(record.contentHash));
    validateIncomingRecord(merged, validLimits);

    // The kept history lives in this local while the transaction runs, so that a
    // rollback drops it together with the rows it would otherwise still describe.
    std::optional<SQLiteHistoryCache> cache;
    const SQLiteHistoryBudget::CleanupPlan plan = transaction([&] {
        cache = takeHistoryCache();
        insertOrReplaceRecord(merged);
        if (addingToGroup) {
            insertMembership({merged.id}, *addingToGroup, merged.createdAt);
        }
        recordChange();
        refreshCachedRecord(cache, merged.id.uuidString());
        SQLiteHistoryBudget::CleanupPlan evicted = enforceBudgetsInTransaction(validLimits, cache);
        stampHistoryCache(cache);
        return evicted;
    });
    historyCache_ = std::move(cache);

    removeManagedImageFiles(plan.imagePaths, plan.imagePathsUnreferenced);
    HistoryCleanupPreview preview = plan.preview;
    preview.revision = currentChangeCount();
    applyBackupRuleAfterCommit();
    return preview;
}

std::optional<ClipboardRecord> SQLiteDatabaseStore::fetchRecordByHash(const std::string& contentHash) {
    std::vector<RecordRow> rows = fetchRecordRows(
        fmt::format("SELECT {} FROM clipboard_records WHERE content_hash = ? ORDER BY created_at DESC, id DESC LIMIT 1",
                    SQLiteRecordRows::recordColumns),
        {SQLiteBinding::text(contentHash)});
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::move(rows.front().record);
}

void SQLiteDatabaseStore::validateIncomingRecord(const ClipboardRecord& record, const ClipboardHistoryLimits& limits) {
    if (utf8Length(record.text) > limits.maximumTextItemBytes) {
        throw SQLiteDatabaseError::recordRejected("文本超过单条预算");
    }
    if (!record.imagePath) {
        return;
    }
    const std::int64_t bytes = fileSize(*record.imagePath, imageDirectory_);
    if (bytes > limits.maximumImageBytes) {
        throw SQLiteDatabaseError::recordRejected("图片超过单张文件预算");
    }
    // An empty, missing or outside file has nothing to measure.
    if (bytes < 1) {
        return;
    }
    const std::string& path = *record.imagePath;
    const fs::path file = imageDirectory_ ? PathContainment::located(path, *imageDirectory_) : fs::path(path);
    const std::optional<ImagePixelSize> size = imageInfoReader_.pixelSize(file);
    if (!size) {
        return;
    }
    // "Below 1" first: the overflow test divides by the height.
    if (size->width < 1 || size->height < 1 || std::numeric_limits<std::int64_t>::max() / size->height < size->width) {
        throw SQLiteDatabaseError::recordRejected("图片像素信息无效");
    }
    if (size->width * size->height > limits.maximumImagePixels) {
        throw SQLiteDatabaseError::recordRejected("图片超过像素预算");
    }
}

void SQLiteDatabaseStore::insertOrReplaceRecord(const ClipboardRecord& record) {
    std::optional<std::string> storedPath;
    std::int64_t imageBytes = 0;
    if (record.imagePath) {
        storedPath = normalizeStoredPath(*record.imagePath, imageDirectory_);
        imageBytes = fileSize(*storedPath, imageDirectory_);
    }
    execute(kUpsertRecord, {
                               SQLiteBinding::text(record.id.uuidString()),
                               SQLiteBinding::text(std::string(rawValue(record.kind))),
                               SQLiteBinding::text(record.preview),
                               SQLiteBinding::optionalText(record.text),
                               SQLiteBinding::optionalText(record.urlString),
                               SQLiteBinding::optionalText(storedPath),
                               SQLiteBinding::optionalText(record.sourceApplicationName),
                               SQLiteBinding::optionalText(record.sourceApplicationBundleIdentifier),
                               SQLiteBinding::text(record.contentHash),
                               SQLiteBinding::doubleValue(record.createdAt.secondsSince1970),
                               SQLiteBinding::optionalDouble(SQLiteRecordRows::secondsOf(record.lastUsedAt)),
                               SQLiteBinding::int64(utf8Length(record.text)),
                               SQLiteBinding::int64(imageBytes),
                               SQLiteBinding::text(searchText(record)),
                               SQLiteBinding::optionalDouble(SQLiteRecordRows::secondsOf(record.favoritedAt)),
                           });
}

// ---------------------------------------------------------------------------------------
// Single records

void SQLiteDatabaseStore::updateLastUsed(const Uuid& id, Date date) {
    performWriteKeepingHistoryCache([&] {
        execute("UPDATE clipboard_records SET created_at = ?, last_used_at = ? WHERE id = ?",
                {SQLiteBinding::doubleValue(date.secondsSince1970), SQLiteBinding::doubleValue(date.secondsSince1970),
                 SQLiteBinding::text(id.uuidString())});
        recordChange();
        return std::vector<std::string>{id.uuidString()};
    });
}

void SQLiteDatabaseStore::setFavorite(const Uuid& id, std::optional<Date> date) {
    performWriteKeepingHistoryCache([&] {
        execute(
            "UPDATE clipboard_records SET favorited_at = ? WHERE id = ?",
            {SQLiteBinding::optionalDouble(SQLiteRecordRows::secondsOf(date)), SQLiteBinding::text(id.uuidString())});
        if (sqlite3_changes64(requireConnection()) < 1) {
            throw SQLiteDatabaseError::invalidRow("记录已被删除");
        }
        // Only favourites belong to folders.
        if (!date) {
            execute("DELETE FROM clipboard_group_members WHERE record_id = ?", {SQLiteBinding::text(id.uuidString())});
        }
        recordChange();
        return std::vector<std::string>{id.uuidString()};
    });
}

void SQLiteDatabaseStore::deleteRecord(const Uuid& id) {
    performWriteKeepingHistoryCache([&] {
        execute("DELETE FROM clipboard_records WHERE id = ?", {SQLiteBinding::text(id.uuidString())});
        recordChange();
        return std::vector<std::string>{id.uuidString()};
    });
}

// ---------------------------------------------------------------------------------------
// Bulk deletion

std::int64_t SQLiteDatabaseStore::deleteRecords(const HistoryDeletion& deletion) {
    requireConnection();
    const Conditions conditions = deletionConditions(deletion);
    // Folders go only with a deletion of everything, favourites included; one of the
    // favourites alone leaves them in place, emptied.
    const bool clearsGroups = deletion.kind == HistoryQuery::Kind::all && deletion.includingFavorites;

    std::vector<std::string> unreferenced;
    const std::int64_t deleted = transaction([&] {
        const std::vector<std::string> candidates =
            queryRows(std::string(kStoredImagePaths) + conditions.andClauses(), conditions.bindings,
                      [](const SQLiteRow& row) { return row.text(0); });
        execute("DELETE FROM clipboard_records" + conditions.whereClause(), conditions.bindings);
        const std::int64_t count = sqlite3_changes64(requireConnection());
        if (clearsGroups) {
            execute("DELETE FROM clipboard_groups");
            if (sqlite3_changes64(requireConnection()) >= 1) {
                recordChange();
            }
        }
        const std::vector<std::string> remainingPaths =
            queryRows(kStoredImagePaths, {}, [](const SQLiteRow& row) { return row.text(0); });
        const std::set<std::string> remaining(remainingPaths.begin(), remainingPaths.end());
        for (const std::string& path : candidates) {
            if (!remaining.contains(path)) {
                unreferenced.push_back(path);
            }
        }
        if (count > 0) {
            recordChange();
        }
        return count;
    });
    removeManagedImageFiles(unreferenced);
    applyBackupRuleAfterCommit();
    return deleted;
}

std::int64_t SQLiteDatabaseStore::deleteAllRecords(bool includingFavorites) {
    return deleteRecords(HistoryDeletion::all(includingFavorites));
}

std::int64_t SQLiteDatabaseStore::deletionCount(const HistoryDeletion& deletion) {
    const Conditions conditions = deletionConditions(deletion);
    const std::vector<SQLiteRow> rows =
        queryRows("SELECT COUNT(*) FROM clipboard_records" + conditions.whereClause(), conditions.bindings);
    if (rows.empty()) {
        throw SQLiteDatabaseError::invalidRow("empty result");
    }
    return rows.front().int64(0);
}

// ---------------------------------------------------------------------------------------
// Referenced image files

bool SQLiteDatabaseStore::isImagePathReferenced(const std::string& path, const std::optional<Uuid>& excluding) {
    const std::string bareName = !path.empty() && path.front() == '/' ? lastPathComponent(path) : path;
    std::string sql = "SELECT COUNT(*) FROM clipboard_records WHERE image_path IN (?, ?)";
    std::vector<SQLiteBinding> bindings = {SQLiteBinding::text(path), SQLiteBinding::text(bareName)};
    if (excluding) {
        sql += " AND id <> ?";
        bindings.push_back(SQLiteBinding::text(excluding->uuidString()));
    }
    const std::vector<SQLiteRow> rows = queryRows(sql, bindings);
    if (rows.empty()) {
        throw SQLiteDatabaseError::invalidRow("empty result");
    }
    return rows.front().int64(0) > 0;
}

std::set<std::string> SQLiteDatabaseStore::referencedImagePaths() {
    std::set<std::string> paths;
    forEachRow(kStoredImagePaths, {}, [&](const SQLiteRow& row) { paths.insert(row.text(0)); });
    return paths;
}

std::set<std::string> SQLiteDatabaseStore::referencedQRCodePaths() {
    std::set<std::string> paths;
    forEachRow("SELECT DISTINCT image_path FROM qr_codes", {},
               [&](const SQLiteRow& row) { paths.insert(row.text(0)); });
    return paths;
}

} // namespace tavrilune
