#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/AppStateTexts.h"
#include "app/state/PersistenceAwait.h"

namespace tavrilune {

QCoro::Task<bool> AppState::toggleFavorite(ClipboardRecord record) {
    QPointer<AppState> self(this);
    if (!persistenceWritesAllowed_) {
        setPersistenceMessage(std::string(AppStateTexts::favoriteRefused));
        co_return false;
    }
    if (!pendingFavoriteIDs_.insert(record.id).second) {
        co_return true;
    }
    // Decided from the record as the caller shows it, not from the stored row.
    const std::optional<Date> date = record.isFavorite() ? std::nullopt : std::optional(services_.clock->now());
    PersistenceResult<void> written = co_await awaitPersistence<void>(
        [&](PersistenceCompletion<void> done) { databasePersistence_->setFavorite(record.id, date, std::move(done)); });
    if (!self) {
        co_return written.succeeded();
    }
    if (!written.succeeded()) {
        reportStoreFailure(AppStateTexts::favoriteFailedPrefix, "favorite save", written.error());
        pendingFavoriteIDs_.erase(record.id);
        co_return false;
    }
    raiseHistoryRevision();
    co_await refreshHistoryPage(std::nullopt);
    if (self) {
        pendingFavoriteIDs_.erase(record.id);
    }
    co_return true;
}

QCoro::Task<bool> AppState::setFavorite(std::vector<ClipboardRecord> records, bool isFavorite) {
    QPointer<AppState> self(this);
    if (!persistenceWritesAllowed_) {
        setPersistenceMessage(std::string(AppStateTexts::favoriteRefused));
        co_return false;
    }
    // One date for the whole selection, so that it keeps its order among favourites.
    const Date now = services_.clock->now();
    bool allWritten = true;
    for (const ClipboardRecord& record : records) {
        if (record.isFavorite() == isFavorite) {
            continue;
        }
        const std::optional<Date> date = isFavorite ? std::optional(now) : std::nullopt;
        PersistenceResult<void> written = co_await awaitPersistence<void>([&](PersistenceCompletion<void> done) {
            databasePersistence_->setFavorite(record.id, date, std::move(done));
        });
        if (!self) {
            co_return false;
        }
        if (!written.succeeded()) {
            reportStoreFailure(AppStateTexts::favoriteFailedPrefix, "favorite save", written.error());
            allWritten = false;
        }
    }
    raiseHistoryRevision();
    co_await refreshHistoryPage(std::nullopt);
    co_return allWritten;
}

void AppState::refuseDeletion() { setPersistenceMessage(std::string(AppStateTexts::deletionRefused)); }

QCoro::Task<std::optional<std::int64_t>> AppState::deleteRecords(std::vector<ClipboardRecord> records) {
    QPointer<AppState> self(this);
    if (!persistenceWritesAllowed_) {
        refuseDeletion();
        co_return std::nullopt;
    }
    std::int64_t count = 0;
    for (const ClipboardRecord& record : records) {
        // The files are left for the orphan sweep that follows.
        PersistenceResult<bool> deleted = co_await awaitPersistence<bool>([&](PersistenceCompletion<bool> done) {
            databasePersistence_->deleteRecord(record.id, std::nullopt, std::move(done));
        });
        if (!self) {
            co_return count;
        }
        if (!deleted.succeeded()) {
            reportStoreFailure(AppStateTexts::deletionFailedPrefix, "record deletion", deleted.error());
            break;
        }
        ++count;
    }
    raiseHistoryRevision();
    co_await refreshHistoryPage(std::nullopt);
    if (self) {
        scheduleManagedStorageOrphanCleanup();
    }
    if (count == 0 && !records.empty()) {
        co_return std::nullopt;
    }
    co_return count;
}

QCoro::Task<bool> AppState::deleteRecord(ClipboardRecord record) {
    QPointer<AppState> self(this);
    if (!persistenceWritesAllowed_) {
        refuseDeletion();
        co_return false;
    }
    PersistenceResult<bool> deleted = co_await awaitPersistence<bool>([&](PersistenceCompletion<bool> done) {
        databasePersistence_->deleteRecord(record.id, record.imagePath, std::move(done));
    });
    if (!self) {
        co_return deleted.succeeded();
    }
    if (!deleted.succeeded()) {
        reportStoreFailure(AppStateTexts::deletionFailedPrefix, "record deletion", deleted.error());
        co_return false;
    }
    const bool imageReferenced = deleted.value();

    std::vector<ClipboardRecord> remaining = records_;
    std::erase_if(remaining, [&](const ClipboardRecord& shown) { return shown.id == record.id; });
    publish(records_, std::move(remaining), &AppState::recordsChanged);
    publish(historyTotalCount_, std::max<std::int64_t>(historyTotalCount_ - 1, 0), &AppState::historyTotalCountChanged);
    HistoryUsage usage = historyUsage_;
    usage.recordCount = std::max<std::int64_t>(usage.recordCount - 1, 0);
    publish(historyUsage_, usage, &AppState::historyUsageChanged);
    raiseHistoryRevision();
    if (record.imagePath && !imageReferenced) {
        removeManagedFile(*record.imagePath, imagesDirectory());
    }
    (void)refreshHistoryPage(std::nullopt);
    co_return true;
}

} // namespace tavrilune
