// The reading side of the store: the start-up load, the settings row, keyset history
// pages, the history totals and the todo and QR-code lists.

#include <algorithm>
#include <map>
#include <unordered_map>

#include <sqlite3.h>

#include "core/storage/PersistentSettings.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/CancellationError.h"
#include "core/support/SaturatingMath.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

constexpr std::int64_t kRecentRecordsLimit = 600;
// Ids per fetch statement, well below SQLite's parameter limit.
constexpr std::size_t kFetchBatch = 500;

// The totals as fetchUsage reads them from the rows: records that share an image file
// count it once, at the largest size any of them stores.
HistoryUsage usageOf(const SQLiteHistoryBudget::CleanupCandidates& candidates) {
    HistoryUsage usage;
    std::vector<std::int64_t> imageSizes(candidates.imagePathCount(), -1);
    for (const SQLiteHistoryBudget::CleanupCandidate& row : candidates.rows()) {
        usage.recordCount = SaturatingMath::add(usage.recordCount, std::int64_t{1});
        usage.textBytes = SaturatingMath::add(usage.textBytes, row.storedTextBytes);
        usage.imageRecordCount += row.isImage ? 1 : 0;
        if (row.imagePath >= 0) {
            std::int64_t& largest = imageSizes[static_cast<std::size_t>(row.imagePath)];
            largest = std::max(largest, row.imageBytes);
        }
    }
    for (const std::int64_t size : imageSizes) {
        usage.imageBytes = SaturatingMath::add(usage.imageBytes, std::max<std::int64_t>(size, 0));
    }
    return usage;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string result;
    for (const std::string& part : parts) {
        if (!result.empty()) {
            result += separator;
        }
        result += part;
    }
    return result;
}

} // namespace

SQLiteLoadResult SQLiteDatabaseStore::load(const HistoryQuery& page) {
    requireConnection();
    SQLiteLoadResult result;
    result.settings = loadSettings();
    result.historyPage = fetchHistoryPage(page);
    result.todos = fetchTodos();
    result.qrCodes = fetchQRCodes();
    result.usage = fetchUsage();
    result.changeCount = metadataInt("change_count").value_or(0);
    return result;
}

AppSettings SQLiteDatabaseStore::loadSettings() {
    requireConnection();
    const std::optional<std::vector<std::uint8_t>> payload =
        querySingleBlob("SELECT payload FROM settings WHERE id = 1");
    if (!payload) {
        return AppSettings::defaults();
    }
    const std::string_view bytes(reinterpret_cast<const char*>(payload->data()), payload->size());
    return PersistentSettings::decode(bytes).domainSettings();
}

void SQLiteDatabaseStore::saveSettings(const AppSettings& settings) {
    requireConnection();
    const std::string payload = PersistentSettings(settings).encode();
    performWrite([&] {
        execute("INSERT INTO settings(id, payload, updated_at) VALUES(1, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                "payload=excluded.payload, updated_at=excluded.updated_at",
                {SQLiteBinding::blob(std::vector<std::uint8_t>(payload.begin(), payload.end())),
                 SQLiteBinding::doubleValue(clock_.now().secondsSince1970)});
        recordChange();
    });
}

void SQLiteDatabaseStore::appendKindCondition(HistoryQuery::Kind kind, std::vector<std::string>& conditions,
                                              std::vector<SQLiteBinding>& bindings) {
    switch (kind) {
    case HistoryQuery::Kind::all: return;
    case HistoryQuery::Kind::text:
    case HistoryQuery::Kind::link:
    case HistoryQuery::Kind::image:
    case HistoryQuery::Kind::file:
        conditions.emplace_back("kind = ?");
        bindings.push_back(SQLiteBinding::text(std::string(rawValue(kind))));
        return;
    case HistoryQuery::Kind::textAndLink:
        conditions.emplace_back("kind IN (?, ?)");
        bindings.push_back(SQLiteBinding::text("text"));
        bindings.push_back(SQLiteBinding::text("link"));
        return;
    }
}

std::optional<SQLiteDatabaseStore::DataMoment> SQLiteDatabaseStore::currentDataMoment() {
    sqlite3* connection = requireConnection();
    if (sqlite3_get_autocommit(connection) == 0) {
        return std::nullopt;
    }
    return DataMoment{sqlite3_total_changes64(connection), queryRows("PRAGMA data_version").at(0).int64(0)};
}

std::int64_t SQLiteDatabaseStore::countRecords(const std::string& whereClause,
                                               const std::vector<SQLiteBinding>& bindings) {
    // Paging through one filter asks for the same count again and again, and counting a
    // large history costs more than reading a page of it.
    const std::optional<DataMoment> moment = currentDataMoment();
    const std::optional<RecordCountMemo>& memo = recordCountMemo_;
    if (moment && memo && memo->whereClause == whereClause && memo->bindings == bindings && memo->moment == *moment) {
        return memo->count;
    }
    const std::vector<SQLiteRow> rows =
        queryRows("SELECT COUNT(*) FROM clipboard_records WHERE " + whereClause, bindings);
    if (rows.empty()) {
        throw SQLiteDatabaseError::invalidRow("empty result");
    }
    const std::int64_t count = rows.front().int64(0);
    if (moment) {
        recordCountMemo_ = RecordCountMemo{whereClause, bindings, count, *moment};
    }
    return count;
}

HistoryPage SQLiteDatabaseStore::fetchHistoryPage(const HistoryQuery& query, const std::function<bool()>& isCancelled) {
    requireConnection();
    if (isCancelled && isCancelled()) {
        throw CancellationError();
    }

    std::vector<std::string> conditions{"1 = 1"};
    std::vector<SQLiteBinding> bindings;
    if (query.favoritesOnly) {
        conditions.emplace_back("favorited_at IS NOT NULL");
    }
    if (query.excludingFolderMembers) {
        conditions.emplace_back(
            "NOT EXISTS (SELECT 1 FROM clipboard_group_members m WHERE m.record_id = clipboard_records.id)");
    }
    const std::size_t kindCondition = conditions.size();
    appendKindCondition(query.kind, conditions, bindings);
    const std::string column = query.favoritesOnly ? "favorited_at" : "created_at";

    if (!Text::trimmed(query.query).empty()) {
        return fetchFuzzyHistoryPage(query, joined(conditions, " AND "), bindings, isCancelled);
    }

    // The kind index would otherwise win over the favourites index, and for two kinds
    // over the date index, and then every record of the kind would be read and sorted
    // for one page. A unary plus only keeps a term away from indexes: the kinds are
    // stored as texts, so it compares them exactly as before.
    const auto withoutKindIndex = [&] {
        if (kindCondition < conditions.size()) {
            conditions[kindCondition] = "+" + conditions[kindCondition];
        }
    };
    if (query.favoritesOnly) {
        withoutKindIndex();
    }

    HistoryPage page;
    page.query = query;
    page.totalCount = countRecords(joined(conditions, " AND "), bindings);
    if (!query.favoritesOnly && query.kind == HistoryQuery::Kind::textAndLink) {
        withoutKindIndex();
    }

    // The row value compares like "col < ? OR (col = ? AND id < ?)" but lets SQLite seek
    // straight to the cursor in the index instead of walking it from the newest entry.
    if (query.cursor) {
        const HistoryCursor& cursor = *query.cursor;
        const Date date = query.favoritesOnly ? cursor.favoritedAt.value_or(cursor.createdAt) : cursor.createdAt;
        conditions.push_back("(" + column + ", id) < (?, ?)");
        bindings.push_back(SQLiteBinding::doubleValue(date.secondsSince1970));
        bindings.push_back(SQLiteBinding::text(cursor.recordID.uuidString()));
    }
    // A negative size or start would make SQLite return everything; both count as 0.
    const std::int64_t limit = std::max<std::int64_t>(query.limit, 0);
    const std::int64_t offset = query.cursor ? 0 : std::max<std::int64_t>(query.offset, 0);
    bindings.push_back(SQLiteBinding::int64(SaturatingMath::add(limit, 1)));
    bindings.push_back(SQLiteBinding::int64(offset));

    // The ids come from the index the order follows; only records not kept from an
    // earlier read are read from their rows.
    std::vector<std::string> ids = queryRows("SELECT id FROM clipboard_records WHERE " + joined(conditions, " AND ") +
                                                 " ORDER BY " + column + " DESC, id DESC LIMIT ? OFFSET ?",
                                             bindings, [](const SQLiteRow& row) { return row.text(0); });
    page.hasMore = static_cast<std::int64_t>(ids.size()) > limit;
    if (page.hasMore) {
        ids.pop_back();
    }
    page.records = recordsWithIDs(ids);
    if (page.hasMore && !page.records.empty()) {
        const ClipboardRecord& last = page.records.back();
        const std::int64_t base = query.cursor ? std::max<std::int64_t>(query.cursor->matchedOffset, 0) : offset;
        page.nextCursor =
            HistoryCursor{last.createdAt, last.id,
                          SaturatingMath::add(base, static_cast<std::int64_t>(page.records.size())), last.favoritedAt};
    }
    return page;
}

HistoryUsage SQLiteDatabaseStore::fetchUsage() {
    // Read from their rows, the totals walk past every stored text; the budget's view of
    // the records, kept up to date by the writes, holds the same numbers.
    if (const SQLiteHistoryCache* cache = historyCacheForReading(); cache && cache->candidates) {
        return usageOf(*cache->candidates);
    }
    // Every page the history panel loads, a search's too, asks for the totals again; they
    // read every row, which at 100,000 records kept the next search waiting behind them.
    const std::optional<DataMoment> moment = currentDataMoment();
    std::optional<Date> imagesModified;
    if (imageDirectory_) {
        try {
            if (const std::optional<FileStatus> images = fileSystem_.status(*imageDirectory_)) {
                imagesModified = images->modified;
            }
        } catch (const FileSystemError&) {
            // Taken as a missing folder; the totals below cope with it.
        }
    }
    if (moment && usageMemo_ && usageMemo_->moment == *moment && usageMemo_->imagesModified == imagesModified) {
        return usageMemo_->usage;
    }
    unmapFileAfterSearches();
    const std::vector<SQLiteRow> totals =
        queryRows("SELECT COUNT(*), COALESCE(SUM(text_bytes), 0), COALESCE(SUM(CASE WHEN kind = 'image' THEN 1 "
                  "ELSE 0 END), 0) FROM clipboard_records");
    if (totals.empty()) {
        throw SQLiteDatabaseError::invalidRow("empty result");
    }

    // Records that share one image file count it once. A managed image is stored by its
    // bare file name, and unless that names a symbolic link, resolving it inside the folder
    // gives the name back: one lstat instead of resolving every component of the path,
    // which for a history of many images kept the persistence queue busy for a long time.
    const auto imageKey = [this](const std::string& path) {
        if (imageDirectory_ && !path.empty() && path != "." && path != ".." && path.find('/') == std::string::npos) {
            try {
                const std::optional<FileStatus> status = fileSystem_.status(*imageDirectory_ / path);
                if (!status || !status->isSymlink()) {
                    return path;
                }
            } catch (const FileSystemError&) {
                // Resolved the long way, which copes with whatever failed here.
            }
        }
        return normalizeStoredPath(path, imageDirectory_);
    };
    std::map<std::string, std::int64_t> imageSizes;
    forEachRow("SELECT image_path, image_bytes FROM clipboard_records WHERE image_path IS NOT NULL", {},
               [&](const SQLiteRow& row) {
                   const std::int64_t size = std::max<std::int64_t>(row.int64(1), 0);
                   std::int64_t& largest = imageSizes[imageKey(row.text(0))];
                   largest = std::max(largest, size);
               });
    std::int64_t imageBytes = 0;
    for (const auto& [path, size] : imageSizes) {
        imageBytes = SaturatingMath::add(imageBytes, size);
    }

    HistoryUsage usage;
    usage.recordCount = totals.front().int64(0);
    usage.textBytes = totals.front().int64(1);
    usage.imageBytes = imageBytes;
    usage.imageRecordCount = totals.front().int64(2);
    if (moment) {
        usageMemo_ = UsageMemo{usage, *moment, imagesModified};
    }
    return usage;
}

std::vector<ClipboardRecord> SQLiteDatabaseStore::fetchRecentRecords(HistoryQuery::Kind kind, std::int64_t limit) {
    HistoryQuery query;
    query.kind = kind;
    query.limit = std::clamp<std::int64_t>(limit, 1, kRecentRecordsLimit);
    return fetchHistoryPage(query).records;
}

std::vector<ClipboardRecord> SQLiteDatabaseStore::recordsWithIDs(const std::vector<std::string>& storedIDs) {
    SQLiteHistoryCache* cache = historyCacheForReading();
    std::unordered_map<std::string, ClipboardRecord> found;
    std::vector<std::string> missing;
    for (const std::string& id : storedIDs) {
        if (std::optional<ClipboardRecord> kept = cache ? cache->records.use(id) : std::nullopt) {
            found.insert_or_assign(id, std::move(*kept));
        } else {
            missing.push_back(id);
        }
    }
    for (std::size_t first = 0; first < missing.size(); first += kFetchBatch) {
        const std::size_t count = std::min(kFetchBatch, missing.size() - first);
        std::string placeholders;
        std::vector<SQLiteBinding> bindings;
        for (std::size_t i = 0; i < count; ++i) {
            placeholders += i == 0 ? "?" : ",?";
            bindings.push_back(SQLiteBinding::text(missing[first + i]));
        }
        // The id once more at the end, as the row stores it: the record's own id is parsed.
        forEachRow(std::string("SELECT ") + std::string(SQLiteRecordRows::pageColumns) +
                       ", id FROM clipboard_records WHERE id IN (" + placeholders + ")",
                   bindings, [&](const SQLiteRow& row) {
                       ClipboardRecord record = SQLiteRecordRows::recordRow(row).record;
                       const std::string storedID = row.text(15);
                       if (cache) {
                           cache->records.keep(storedID, record);
                       }
                       found.insert_or_assign(storedID, std::move(record));
                   });
    }
    std::vector<ClipboardRecord> records;
    records.reserve(storedIDs.size());
    for (const std::string& id : storedIDs) {
        if (const auto record = found.find(id); record != found.end()) {
            records.push_back(record->second);
        }
    }
    return records;
}

std::vector<RecordRow> SQLiteDatabaseStore::fetchRecordRows(std::string_view sql,
                                                            const std::vector<SQLiteBinding>& bindings) {
    return queryRows(sql, bindings, SQLiteRecordRows::recordRow);
}

std::vector<TodoItem> SQLiteDatabaseStore::fetchTodos() {
    return queryRows("SELECT id,title,detail,is_completed,category_path,external_link,priority,due_date,"
                     "source_record_id,created_at FROM todos ORDER BY created_at DESC, id DESC",
                     {}, SQLiteRecordRows::todoItem);
}

std::vector<QRCodeRecord> SQLiteDatabaseStore::fetchQRCodes() {
    return queryRows("SELECT id,content,image_path,source_record_id,created_at FROM qr_codes ORDER BY created_at "
                     "DESC, id DESC",
                     {}, SQLiteRecordRows::qrCodeRecord);
}

} // namespace tavrilune
