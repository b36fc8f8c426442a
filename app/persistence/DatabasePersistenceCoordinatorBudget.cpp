#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "core/clipboard/ClipboardHistoryBudget.h"

// The history budget as a whole: previews, applying new limits and enforcing them.
namespace tavrilune {

namespace {

// In JSON mode an eviction reports only how many records went.
HistoryCleanupPreview jsonEvictionResult(std::size_t evictedCount, std::int64_t revision) {
    HistoryCleanupPreview result;
    result.recordCount = static_cast<std::int64_t>(evictedCount);
    result.reason = evictedCount > 0 ? "记录预算" : "";
    result.revision = revision;
    return result;
}

} // namespace

void DatabasePersistenceCoordinator::previewCleanup(ClipboardHistoryLimits limits,
                                                    PersistenceCompletion<HistoryCleanupPreview> completion) {
    onQueue<HistoryCleanupPreview>(
        [this, limits] {
            return onBackend([&](SQLiteDatabaseStore& store) { return store.previewCleanup(limits); },
                             [&] {
                                 return readJSONDocument([&](const PersistentDatabase& document) {
                                     HistoryCleanupPreview preview = ClipboardHistoryBudget::cleanupPreview(
                                         jsonRecords(document), limits, services_.clock.now(), services_.fileSystem);
                                     preview.revision = jsonRevision_;
                                     return preview;
                                 });
                             });
        },
        std::move(completion));
}

void DatabasePersistenceCoordinator::applyHistoryLimits(AppSettings settings,
                                                        std::optional<std::int64_t> expectedRevision,
                                                        PersistenceCompletion<HistoryCleanupPreview> completion) {
    onQueue<HistoryCleanupPreview>(
        [this, settings = std::move(settings), expectedRevision] {
            const AppSettings normalized = normalizedSettingsForSQLite(settings);
            return onWritableBackend(
                [&](SQLiteDatabaseStore& store) { return store.applyHistoryLimits(normalized, expectedRevision); },
                [&] {
                    if (expectedRevision && *expectedRevision != jsonRevision_) {
                        throw HistoryCleanupError::stalePreview();
                    }
                    PersistentDatabase document = workingJSONDocument();
                    std::vector<ClipboardRecord> records = jsonRecords(document);
                    const std::vector<ClipboardRecord> evicted = ClipboardHistoryBudget::trim(
                        records, normalized.historyLimits, services_.clock.now(), services_.fileSystem);
                    storeJSONRecords(document, records);
                    document.settings = PersistentSettings(normalized);
                    commitJSONDocument(std::move(document));
                    ManagedPaths::removeEvictedManagedImages(services_.fileSystem, folders().images, evicted, records);
                    return jsonEvictionResult(evicted.size(), jsonRevision_);
                });
        },
        std::move(completion));
}

void DatabasePersistenceCoordinator::enforceBudgets(ClipboardHistoryLimits limits,
                                                    PersistenceCompletion<HistoryCleanupPreview> completion) {
    onQueue<HistoryCleanupPreview>(
        [this, limits] {
            return onWritableBackend(
                [&](SQLiteDatabaseStore& store) { return store.enforceBudgets(limits); },
                [&] {
                    PersistentDatabase document = workingJSONDocument();
                    std::vector<ClipboardRecord> records = jsonRecords(document);
                    const std::vector<ClipboardRecord> evicted =
                        ClipboardHistoryBudget::trim(records, limits, services_.clock.now(), services_.fileSystem);
                    storeJSONRecords(document, records);
                    commitJSONDocument(std::move(document));
                    ManagedPaths::removeEvictedManagedImages(services_.fileSystem, folders().images, evicted, records);
                    return jsonEvictionResult(evicted.size(), 0);
                });
        },
        std::move(completion));
}

} // namespace tavrilune
