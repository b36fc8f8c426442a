// The history budget of the SQLite store: planning, eviction, the cleanup preview and
// the removal of image files that no record references any more.

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <set>
#include <variant>

#include "core/storage/ClipboardImageStorage.h"
#include "core/storage/PathContainment.h"
#include "core/storage/PersistentSettings.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/storage/StoredPathNormalizer.h"

namespace tavrilune {

namespace fs = std::filesystem;
using SQLiteHistoryBudget::CleanupCandidate;
using SQLiteHistoryBudget::CleanupCandidates;
using SQLiteHistoryBudget::CleanupPlan;

namespace {

constexpr std::string_view kCandidateColumns =
    "SELECT id, text_bytes, image_bytes, image_path, created_at, favorited_at, EXISTS (SELECT 1 FROM "
    "clipboard_group_members m WHERE m.record_id = clipboard_records.id), kind = 'image' FROM clipboard_records";

struct CandidateRow {
    CleanupCandidate candidate;
    std::optional<std::string> imagePath;
    // Only rows whose dates are numbers sort in SQLite as they sort in memory.
    bool hasNumericDate = false;
};

CandidateRow candidateFromRow(const SQLiteRow& row, const StoredPathNormalizer& normalize) {
    CandidateRow result;
    result.candidate.id = row.text(0);
    result.candidate.storedTextBytes = row.int64(1);
    result.candidate.textBytes = std::max<std::int64_t>(result.candidate.storedTextBytes, 0);
    result.candidate.imageBytes = std::max<std::int64_t>(row.int64(2), 0);
    if (!row.isAbsent(3)) {
        const std::string stored = row.text(3);
        result.imagePath = normalize(stored);
        result.candidate.isStoredPathDifferent = *result.imagePath != stored;
    }
    result.candidate.createdAt = row.date(4).secondsSince1970;
    result.candidate.isFavorite = !row.isAbsent(5);
    result.candidate.isGrouped = row.int64(6) != 0;
    result.candidate.isImage = row.int64(7) != 0;
    result.hasNumericDate = row.cells.size() > 4 && (std::holds_alternative<double>(row.cells[4]) ||
                                                     std::holds_alternative<std::int64_t>(row.cells[4]));
    return result;
}

std::optional<std::int64_t> dataVersion(SQLiteDatabaseStore& store) {
    try {
        const std::vector<SQLiteRow> rows = store.queryRows("PRAGMA data_version");
        if (rows.empty()) {
            return std::nullopt;
        }
        return rows.front().int64(0);
    } catch (const SQLiteDatabaseError&) {
        return std::nullopt;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Planning

CleanupCandidates SQLiteDatabaseStore::readCleanupCandidates() {
    const StoredPathNormalizer normalize(fileSystem_, imageDirectory_);
    CleanupCandidates candidates;
    forEachRow(std::string(kCandidateColumns) + " ORDER BY created_at ASC, id ASC", {}, [&](const SQLiteRow& row) {
        CandidateRow read = candidateFromRow(row, normalize);
        candidates.append(std::move(read.candidate), read.imagePath);
    });
    return candidates;
}

std::optional<SQLiteHistoryCache> SQLiteDatabaseStore::takeHistoryCache() {
    std::optional<SQLiteHistoryCache> cache = std::move(historyCache_);
    historyCache_.reset();
    if (!cache) {
        return std::nullopt;
    }
    // Any statement of this connection that changed a row since the stamp, whoever ran
    // it, moves the total; a commit of another connection moves the data version.
    const std::optional<std::int64_t> changeCount = metadataInt("change_count");
    const std::optional<std::int64_t> version = dataVersion(*this);
    if (changeCount != cache->changeCount || version != cache->dataVersion ||
        sqlite3_total_changes64(requireConnection()) != cache->totalChanges) {
        return std::nullopt;
    }
    return cache;
}

void SQLiteDatabaseStore::refreshCachedRecord(std::optional<SQLiteHistoryCache>& cache, const std::string& id) {
    if (!cache) {
        return;
    }
    cache->records.forget(id);
    if (!cache->candidates) {
        return;
    }
    const StoredPathNormalizer normalize(fileSystem_, imageDirectory_);
    const std::vector<SQLiteRow> rows =
        queryRows(std::string(kCandidateColumns) + " WHERE id = ?", {SQLiteBinding::text(id)});
    if (rows.empty()) {
        cache->candidates->erase(id);
        return;
    }
    CandidateRow read = candidateFromRow(rows.front(), normalize);
    if (!read.hasNumericDate) {
        cache->candidates.reset();
        return;
    }
    cache->candidates->replace(std::move(read.candidate), read.imagePath);
}

void SQLiteDatabaseStore::stampHistoryCache(std::optional<SQLiteHistoryCache>& cache) {
    if (!cache) {
        return;
    }
    const std::optional<std::int64_t> changeCount = metadataInt("change_count");
    const std::optional<std::int64_t> version = dataVersion(*this);
    // A counter that can no longer rise cannot tell one state from the next.
    if (!changeCount || *changeCount < 0 || *changeCount == std::numeric_limits<std::int64_t>::max() || !version) {
        cache.reset();
        return;
    }
    if (cache->candidates && !cache->candidates->isInKeyOrder()) {
        cache->candidates.reset();
    }
    cache->changeCount = *changeCount;
    cache->totalChanges = sqlite3_total_changes64(requireConnection());
    cache->dataVersion = *version;
}

SQLiteHistoryCache* SQLiteDatabaseStore::historyCacheForReading() {
    if (sqlite3_get_autocommit(requireConnection()) == 0) {
        return nullptr;
    }
    std::optional<SQLiteHistoryCache> cache = takeHistoryCache();
    if (!cache) {
        cache.emplace();
        stampHistoryCache(cache);
    }
    historyCache_ = std::move(cache);
    return historyCache_ ? &*historyCache_ : nullptr;
}

void SQLiteDatabaseStore::performWriteKeepingHistoryCache(const std::function<std::vector<std::string>()>& body) {
    std::optional<SQLiteHistoryCache> cache;
    performWrite([&] {
        cache = takeHistoryCache();
        for (const std::string& id : body()) {
            refreshCachedRecord(cache, id);
        }
        stampHistoryCache(cache);
    });
    historyCache_ = std::move(cache);
}

CleanupPlan SQLiteDatabaseStore::enforceBudgetsInTransaction(const ClipboardHistoryLimits& limits,
                                                             std::optional<SQLiteHistoryCache>& cache) {
    if (!cache) {
        cache.emplace();
    }
    if (!cache->candidates) {
        cache->candidates = readCleanupCandidates();
    }
    CleanupPlan plan = SQLiteHistoryBudget::plan(*cache->candidates, limits, clock_.now());
    for (const std::string& id : plan.ids) {
        execute("DELETE FROM clipboard_records WHERE id = ?", {SQLiteBinding::text(id)});
        cache->records.forget(id);
    }
    if (!plan.ids.empty()) {
        recordChange();
    }
    cache->candidates->remove(plan.positions);
    return plan;
}

// ---------------------------------------------------------------------------------------
// The public operations

HistoryCleanupPreview SQLiteDatabaseStore::previewCleanup(const ClipboardHistoryLimits& limits) {
    requireConnection();
    unmapFileAfterSearches();
    const ClipboardHistoryLimits validLimits = limits.validated();
    HistoryCleanupPreview preview =
        SQLiteHistoryBudget::plan(readCleanupCandidates(), validLimits, clock_.now()).preview;
    preview.revision = currentChangeCount();
    return preview;
}

HistoryCleanupPreview SQLiteDatabaseStore::enforceBudgets(const ClipboardHistoryLimits& limits) {
    requireConnection();
    unmapFileAfterSearches();
    const ClipboardHistoryLimits validLimits = limits.validated();
    std::optional<SQLiteHistoryCache> cache;
    const CleanupPlan plan = transaction([&] {
        cache = takeHistoryCache();
        CleanupPlan evicted = enforceBudgetsInTransaction(validLimits, cache);
        stampHistoryCache(cache);
        return evicted;
    });
    historyCache_ = std::move(cache);
    removeManagedImageFiles(plan.imagePaths, plan.imagePathsUnreferenced);
    applyBackupRuleAfterCommit();
    return plan.preview;
}

HistoryCleanupPreview SQLiteDatabaseStore::applyHistoryLimits(const AppSettings& settings,
                                                              std::optional<std::int64_t> expectedRevision) {
    requireConnection();
    unmapFileAfterSearches();
    const ClipboardHistoryLimits validLimits = settings.historyLimits.validated();
    const std::string payload = PersistentSettings(settings).encode();
    std::optional<SQLiteHistoryCache> cache;
    const CleanupPlan plan = transaction([&] {
        cache = takeHistoryCache();
        // Checked under the write lock, so nothing can change between check and delete.
        if (expectedRevision && *expectedRevision != currentChangeCount()) {
            throw HistoryCleanupError::stalePreview();
        }
        execute("INSERT INTO settings(id, payload, updated_at) VALUES(1, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                "payload=excluded.payload, updated_at=excluded.updated_at",
                {SQLiteBinding::blob(std::vector<std::uint8_t>(payload.begin(), payload.end())),
                 SQLiteBinding::doubleValue(clock_.now().secondsSince1970)});
        CleanupPlan evicted = enforceBudgetsInTransaction(validLimits, cache);
        recordChange();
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

// ---------------------------------------------------------------------------------------
// Removing unreferenced image files

void SQLiteDatabaseStore::removeManagedImageFiles(const std::vector<std::string>& paths, bool knownUnreferenced) {
    if (!imageDirectory_ || paths.empty()) {
        return;
    }
    // Removal only ever acts inside the managed folder: a folder that is itself a link,
    // or that cannot be resolved, is left alone, and so is every path whose resolution
    // fails or leads outside it.
    fs::path base;
    try {
        const std::optional<FileStatus> status = fileSystem_.status(*imageDirectory_);
        if (!status || status->isSymlink()) {
            return;
        }
        base = fileSystem_.canonicalPath(*imageDirectory_);
    } catch (const FileSystemError&) {
        return;
    }
    const std::string prefix = PathContainment::folderPrefix(base);

    const std::set<std::string> distinct(paths.begin(), paths.end());
    for (const std::string& path : distinct) {
        try {
            // The count scans the whole table (image_path has no index); a plan that has
            // already looked at every row can vouch for its paths instead.
            if (!knownUnreferenced) {
                const std::vector<SQLiteRow> rows = queryRows(
                    "SELECT COUNT(*) FROM clipboard_records WHERE image_path = ?", {SQLiteBinding::text(path)});
                if (rows.empty() || rows.front().int64(0) != 0) {
                    continue;
                }
            }
            const fs::path target = fileSystem_.canonicalPath(PathContainment::located(path, *imageDirectory_));
            if (!target.string().starts_with(prefix)) {
                continue;
            }
            ClipboardImageStorage::remove(fileSystem_, target);
        } catch (const std::exception&) {
            // The file stays; the orphan sweep of the coordinator gets another chance.
        }
    }
}

} // namespace tavrilune
