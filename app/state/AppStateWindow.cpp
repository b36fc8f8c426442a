#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QPointer>
#include <fmt/format.h>

#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/AppStateTexts.h"
#include "app/state/CancellationCheck.h"
#include "app/state/PersistenceAwait.h"

namespace tavrilune {

void AppState::requestHistoryPage(std::optional<HistoryQuery> query) {
    HistoryQuery target = query.value_or(activeHistoryQuery_);
    target.cursor.reset();
    target.offset = 0;
    if (pendingHistoryQuery_ == target) {
        return;
    }
    if (historyQueryTask_) {
        historyQueryTask_->request_stop();
        historyQueryTask_.reset();
        // The cancelled fetch may have finished already, its page on its way back: a
        // new generation turns it away.
        ++historyQueryGeneration_;
    }
    if (target == loadedHistoryQuery_) {
        activeHistoryQuery_ = loadedHistoryQuery_;
        pendingHistoryQuery_.reset();
        return;
    }
    pendingHistoryQuery_ = target;
    std::stop_source stop;
    historyQueryTask_ = stop;
    (void)runHistoryRequest(std::move(target), std::move(stop));
}

QCoro::Task<> AppState::runHistoryRequest(HistoryQuery query, std::stop_source stop) {
    QPointer<AppState> self(this);
    co_await refreshHistoryPage(query, stop.get_token());
    if (!self || stop.stop_requested()) {
        co_return;
    }
    if (pendingHistoryQuery_ == query) {
        pendingHistoryQuery_.reset();
        historyQueryTask_.reset();
    }
}

QCoro::Task<> AppState::loadMoreHistoryPage() {
    return appendHistoryPage(activeHistoryQuery_.limit, std::stop_token());
}

QCoro::Task<> AppState::appendHistoryPage(std::int64_t limit, std::stop_token cancellation) {
    QPointer<AppState> self(this);
    if (!historyHasMore_ || records_.size() >= historyWindowLimit || !historyNextCursor_) {
        co_return;
    }
    // The cursor belongs to the window's query; after a first page that failed, the
    // active query is another one and the two must not be mixed.
    if (activeHistoryQuery_ != loadedHistoryQuery_) {
        co_return;
    }
    const std::uint64_t generation = historyQueryGeneration_;
    const HistoryQuery base = activeHistoryQuery_;
    HistoryQuery query = base;
    query.offset = 0;
    query.limit = limit;
    query.cursor = historyNextCursor_;

    PersistenceResult<HistoryPage> page =
        co_await awaitPersistence<HistoryPage>([&](PersistenceCompletion<HistoryPage> done) {
            databasePersistence_->fetchHistoryPage(query, cancellation, std::move(done));
        });
    if (!self) {
        co_return;
    }
    if (!page.succeeded()) {
        if (!isCancellation(page.error())) {
            reportReadFailure(AppStateTexts::loadMoreFailedPrefix, page.error());
        }
        co_return;
    }
    // The page continues the window only where the window still ends as it did when the
    // page was asked for: a first page installed meanwhile, or another page appended,
    // ends it elsewhere.
    if (historyQueryGeneration_ != generation || activeHistoryQuery_ != base || historyNextCursor_ != query.cursor) {
        co_return;
    }

    HistoryPage next = std::move(page).value();
    std::vector<ClipboardRecord> window = records_;
    std::unordered_set<Uuid> shown;
    for (const ClipboardRecord& record : window) {
        shown.insert(record.id);
    }
    for (ClipboardRecord& record : next.records) {
        if (window.size() >= historyWindowLimit) {
            break;
        }
        if (shown.insert(record.id).second) {
            window.push_back(std::move(record));
        }
    }
    const bool hasMore = next.hasMore && window.size() < historyWindowLimit;
    publish(records_, std::move(window), &AppState::recordsChanged);
    publish(historyHasMore_, hasMore, &AppState::historyHasMoreChanged);
    historyNextCursor_ = next.nextCursor;
    publish(historyTotalCount_, next.totalCount, &AppState::historyTotalCountChanged);
    rebuildManagedImageSizes();
}

QCoro::Task<std::vector<ClipboardRecord>> AppState::historyRecordWindow(HistoryQuery::Kind kind, std::int64_t pageSize,
                                                                        std::int64_t maximumCount,
                                                                        std::stop_token cancellation) {
    QPointer<AppState> self(this);
    const auto maximum =
        static_cast<std::size_t>(std::clamp<std::int64_t>(maximumCount, 1, std::int64_t{historyWindowLimit}));
    HistoryQuery query;
    query.kind = kind;
    query.limit = std::clamp<std::int64_t>(pageSize, 1, maximumPageSize);

    std::vector<ClipboardRecord> collected;
    while (collected.size() < maximum && !cancellation.stop_requested()) {
        PersistenceResult<HistoryPage> page =
            co_await awaitPersistence<HistoryPage>([&](PersistenceCompletion<HistoryPage> done) {
                databasePersistence_->fetchHistoryPage(query, cancellation, std::move(done));
            });
        if (!self || !page.succeeded()) {
            co_return collected;
        }
        HistoryPage next = std::move(page).value();
        for (ClipboardRecord& record : next.records) {
            if (collected.size() >= maximum) {
                break;
            }
            collected.push_back(std::move(record));
        }
        if (!next.hasMore || !next.nextCursor) {
            break;
        }
        query.cursor = next.nextCursor;
    }
    co_return collected;
}

QCoro::Task<std::optional<std::int64_t>> AppState::deleteHistory(HistoryDeletion deletion) {
    QPointer<AppState> self(this);
    if (!persistenceWritesAllowed_) {
        setPersistenceMessage(std::string(AppStateTexts::deletionRefused));
        co_return std::nullopt;
    }
    PersistenceResult<std::int64_t> deleted =
        co_await awaitPersistence<std::int64_t>([&](PersistenceCompletion<std::int64_t> done) {
            databasePersistence_->deleteRecords(deletion, std::move(done));
        });
    if (!self) {
        co_return deleted.succeeded() ? std::optional(deleted.value()) : std::nullopt;
    }
    if (!deleted.succeeded()) {
        reportStoreFailure(AppStateTexts::historyDeletionFailedPrefix, "history deletion", deleted.error());
        co_return std::nullopt;
    }
    const std::int64_t count = deleted.value();
    raiseHistoryRevision();
    co_await refreshHistoryPage(std::nullopt);
    if (!self) {
        co_return count;
    }
    scheduleManagedStorageOrphanCleanup();
    log(DiagnosticLogLevel::info, DiagnosticLogCategory::persist,
        fmt::format("history deleted count={} kind={} favoritesOnly={} favorites={}", count, rawValue(deletion.kind),
                    deletion.favoritesOnly ? "true" : "false", deletion.includingFavorites ? "true" : "false"));
    co_return count;
}

} // namespace tavrilune
