#include <algorithm>

#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "core/clipboard/ClipboardHistoryBudget.h"

// Record-level writes: captures, use, favourites, deletion and the settings.
namespace tavrilune {

namespace {

HistoryCleanupPreview jsonEvictionPreview(std::size_t evictedCount) {
    HistoryCleanupPreview preview;
    preview.recordCount = static_cast<std::int64_t>(evictedCount);
    preview.reason = evictedCount > 0 ? "记录预算" : "";
    return preview;
}

} // namespace

void DatabasePersistenceCoordinator::saveSettings(const AppSettings& settings) {
    queue_.sync([&] { saveSettingsOnQueue(settings); });
}

void DatabasePersistenceCoordinator::saveSettings(AppSettings settings, PersistenceCompletion<void> completion) {
    onQueue<void>([this, settings = std::move(settings)] { saveSettingsOnQueue(settings); }, std::move(completion));
}

void DatabasePersistenceCoordinator::saveSettingsOnQueue(const AppSettings& settings) {
    const AppSettings normalized = normalizedSettingsForSQLite(settings);
    onWritableBackend([&](SQLiteDatabaseStore& store) { store.saveSettings(normalized); },
                      [&] {
                          PersistentDatabase document = workingJSONDocument();
                          document.settings = PersistentSettings(normalized);
                          commitJSONDocument(std::move(document));
                      });
}

void DatabasePersistenceCoordinator::updateLastUsed(Uuid id, Date date, PersistenceCompletion<void> completion) {
    onQueue<void>(
        [this, id, date] {
            onWritableBackend([&](SQLiteDatabaseStore& store) { store.updateLastUsed(id, date); },
                              [&] {
                                  PersistentDatabase document = workingJSONDocument();
                                  auto& records = document.records;
                                  const auto found =
                                      std::find_if(records.begin(), records.end(),
                                                   [&](const PersistentClipboardRecord& r) { return r.id == id; });
                                  if (found == records.end()) {
                                      return;
                                  }
                                  PersistentClipboardRecord used = std::move(*found);
                                  records.erase(found);
                                  used.createdAt = date;
                                  used.lastUsedAt = date;
                                  records.insert(records.begin(), std::move(used));
                                  commitJSONDocument(std::move(document));
                              });
        },
        std::move(completion));
}

void DatabasePersistenceCoordinator::deleteRecord(Uuid id, std::optional<std::string> imagePath,
                                                  PersistenceCompletion<bool> completion) {
    onQueue<bool>(
        [this, id, imagePath = std::move(imagePath)] {
            // Asked before the row goes, and excluding it, in the same job: no write comes
            // between the answer and the deletion. A question that fails keeps the file.
            bool imageReferenced = true;
            if (imagePath) {
                try {
                    imageReferenced = isImagePathReferencedOnQueue(*imagePath, id);
                } catch (...) {
                    // Still referenced, as far as anyone can tell: the file stays.
                }
            }
            onWritableBackend([&](SQLiteDatabaseStore& store) { store.deleteRecord(id); },
                              [&] { eraseFromJSONDocument(&PersistentDatabase::records, id); });
            return imageReferenced;
        },
        std::move(completion));
}

void DatabasePersistenceCoordinator::upsertRecord(ClipboardRecord record, ClipboardHistoryLimits limits,
                                                  const std::vector<ClipboardRecord>& /*currentRecords*/,
                                                  std::optional<Uuid> addingToGroup,
                                                  PersistenceCompletion<HistoryCleanupPreview> completion) {
    onQueue<HistoryCleanupPreview>([this, record = std::move(record), limits,
                                    addingToGroup] { return upsertRecordOnQueue(record, limits, addingToGroup); },
                                   std::move(completion));
}

void DatabasePersistenceCoordinator::upsertRecordAndReadWindow(ClipboardRecord record, ClipboardHistoryLimits limits,
                                                               std::optional<Uuid> addingToGroup,
                                                               HistoryQuery firstPage,
                                                               PersistenceCompletion<StoredRecord> completion) {
    onQueue<StoredRecord>(
        [this, record = std::move(record), limits, addingToGroup, firstPage = std::move(firstPage)] {
            HistoryCleanupPreview evicted = upsertRecordOnQueue(record, limits, addingToGroup);
            const PersistenceCancellationToken never;
            auto page = [&] { return historyPageJob(firstPage, never); };
            auto usage = [&] { return usageOnQueue(); };
            auto groups = [&] { return groupsOnQueue(); };
            return StoredRecord{std::move(evicted), WindowReads{PersistenceResult<HistoryPage>::capture(page),
                                                                PersistenceResult<HistoryUsage>::capture(usage),
                                                                PersistenceResult<GroupListing>::capture(groups)}};
        },
        std::move(completion));
}

HistoryCleanupPreview DatabasePersistenceCoordinator::upsertRecordOnQueue(const ClipboardRecord& record,
                                                                          const ClipboardHistoryLimits& limits,
                                                                          const std::optional<Uuid>& addingToGroup) {
    return onWritableBackend(
        [&](SQLiteDatabaseStore& store) {
            ClipboardRecord stored = record;
            if (stored.imagePath) {
                stored.imagePath =
                    ManagedPaths::normalizeManagedPath(services_.fileSystem, *stored.imagePath, folders().images);
            }
            return store.upsertRecord(stored, limits, addingToGroup);
        },
        [&] {
            PersistentDatabase document = workingJSONDocument();
            std::vector<ClipboardRecord> records = jsonRecords(document);
            const ClipboardHistoryBudget::UpsertResult upserted =
                ClipboardHistoryBudget::upsert(record, records, limits);
            storeJSONRecords(document, records);
            commitJSONDocument(std::move(document));
            ManagedPaths::removeEvictedManagedImages(services_.fileSystem, folders().images, upserted.evictedRecords,
                                                     records);
            return jsonEvictionPreview(upserted.evictedRecords.size());
        });
}

void DatabasePersistenceCoordinator::setFavorite(Uuid id, std::optional<Date> date,
                                                 PersistenceCompletion<void> completion) {
    onQueue<void>(
        [this, id, date] {
            onWritableBackend([&](SQLiteDatabaseStore& store) { store.setFavorite(id, date); },
                              [&] {
                                  PersistentDatabase document = workingJSONDocument();
                                  const auto found =
                                      std::find_if(document.records.begin(), document.records.end(),
                                                   [&](const PersistentClipboardRecord& r) { return r.id == id; });
                                  if (found == document.records.end()) {
                                      throw SQLiteDatabaseError::invalidRow("记录已被删除");
                                  }
                                  found->favoritedAt = date;
                                  commitJSONDocument(std::move(document));
                              });
        },
        std::move(completion));
}

void DatabasePersistenceCoordinator::deleteRecords(HistoryDeletion deletion,
                                                   PersistenceCompletion<std::int64_t> completion) {
    onQueue<std::int64_t>(
        [this, deletion] {
            return onWritableBackend(
                [&](SQLiteDatabaseStore& store) { return store.deleteRecords(deletion); },
                [&]() -> std::int64_t {
                    PersistentDatabase document = workingJSONDocument();
                    std::vector<ClipboardRecord> deleted;
                    std::vector<ClipboardRecord> remaining;
                    for (ClipboardRecord& record : jsonRecords(document)) {
                        (deletion.matches(record) ? deleted : remaining).push_back(std::move(record));
                    }
                    if (deleted.empty()) {
                        return 0;
                    }
                    storeJSONRecords(document, remaining);
                    commitJSONDocument(std::move(document));
                    ManagedPaths::removeEvictedManagedImages(services_.fileSystem, folders().images, deleted,
                                                             remaining);
                    return std::ssize(deleted);
                });
        },
        std::move(completion));
}

void DatabasePersistenceCoordinator::deletionCount(HistoryDeletion deletion,
                                                   PersistenceCompletion<std::int64_t> completion) {
    onQueue<std::int64_t>(
        [this, deletion] {
            return onBackend([&](SQLiteDatabaseStore& store) { return store.deletionCount(deletion); },
                             [&] {
                                 return readJSONDocument([&](const PersistentDatabase& document) {
                                     const std::vector<ClipboardRecord> records = jsonRecords(document);
                                     return static_cast<std::int64_t>(
                                         std::count_if(records.begin(), records.end(),
                                                       [&](const ClipboardRecord& r) { return deletion.matches(r); }));
                                 });
                             });
        },
        std::move(completion));
}

} // namespace tavrilune
