#include <algorithm>
#include <string>
#include <utility>

#include <QPointer>

#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/AppStateTexts.h"
#include "app/state/CancellationCheck.h"
#include "app/state/PersistenceAwait.h"
#include "core/support/Text.h"

namespace tavrilune {

std::uint64_t AppState::startFirstPage(std::optional<HistoryQuery> query) {
    HistoryQuery target = query.value_or(activeHistoryQuery_);
    target.cursor.reset();
    target.offset = 0;
    activeHistoryQuery_ = target;
    return ++historyQueryGeneration_;
}

QCoro::Task<> AppState::refreshHistoryPage(std::optional<HistoryQuery> query, std::stop_token cancellation) {
    QPointer<AppState> self(this);
    const std::uint64_t generation = startFirstPage(std::move(query));
    const HistoryQuery target = activeHistoryQuery_;

    // A search costs the same however few records it is asked for, so the first screen's
    // cards can be shown before the rest of the page has been read.
    HistoryQuery firstPart = target;
    const bool inParts = !Text::trimmed(target.query).empty() && target.limit > firstScreenfulLimit;
    if (inParts) {
        firstPart.limit = firstScreenfulLimit;
    }
    PersistenceResult<HistoryPage> page =
        co_await awaitPersistence<HistoryPage>([&](PersistenceCompletion<HistoryPage> done) {
            databasePersistence_->fetchHistoryPage(firstPart, cancellation, std::move(done));
        });
    if (!self || !installFirstPage(target, generation, std::move(page))) {
        co_return;
    }
    if (inParts && historyHasMore_) {
        co_await appendHistoryPage(target.limit - static_cast<std::int64_t>(records_.size()), cancellation);
        if (!self) {
            co_return;
        }
    }

    PersistenceResult<HistoryUsage> usage = co_await awaitPersistence<HistoryUsage>(
        [&](PersistenceCompletion<HistoryUsage> done) { databasePersistence_->fetchUsage(std::move(done)); });
    if (!self) {
        co_return;
    }
    installUsage(std::move(usage));
    co_await refreshGroups();
    if (!self) {
        co_return;
    }
    rebuildManagedImageSizes();
}

bool AppState::installFirstPage(const HistoryQuery& target, std::uint64_t generation,
                                PersistenceResult<HistoryPage> page) {
    if (!page.succeeded()) {
        if (!isCancellation(page.error())) {
            reportReadFailure(AppStateTexts::historyReadFailedPrefix, page.error());
        }
        return false;
    }
    // A page whose request was cancelled, or whose query is no longer the one paging
    // works on, would mix two searches in the window.
    if (historyQueryGeneration_ != generation || activeHistoryQuery_ != target) {
        return false;
    }
    // The whole window is in place before anyone hears of it: a view that asks for the
    // next page while it redraws the new records continues this window, not the last.
    HistoryPage loaded = std::move(page).value();
    records_ = std::move(loaded.records);
    historyTotalCount_ = loaded.totalCount;
    historyHasMore_ = loaded.hasMore;
    historyNextCursor_ = loaded.nextCursor;
    loadedHistoryQuery_ = target;
    Q_EMIT recordsChanged();
    Q_EMIT historyTotalCountChanged();
    Q_EMIT historyHasMoreChanged();
    Q_EMIT loadedHistoryQueryChanged();
    return true;
}

void AppState::installUsage(PersistenceResult<HistoryUsage> usage) {
    if (usage.succeeded()) {
        publish(historyUsage_, std::move(usage).value(), &AppState::historyUsageChanged);
    }
}

QCoro::Task<> AppState::refreshGroups() {
    QPointer<AppState> self(this);
    using Listing = DatabasePersistenceCoordinator::GroupListing;
    PersistenceResult<Listing> result = co_await awaitPersistence<Listing>(
        [&](PersistenceCompletion<Listing> done) { databasePersistence_->fetchGroups(std::move(done)); });
    if (self) {
        installGroups(std::move(result));
    }
}

void AppState::installGroups(PersistenceResult<DatabasePersistenceCoordinator::GroupListing> result) {
    if (!result.succeeded()) {
        reportReadFailure(AppStateTexts::groupsReadFailedPrefix, result.error());
        return;
    }
    DatabasePersistenceCoordinator::GroupListing listing = std::move(result).value();
    // Equal values are not assigned again, so the folder views are not woken for nothing.
    if (listing.groups != groups_) {
        publish(groups_, std::move(listing.groups), &AppState::groupsChanged);
    }
    if (listing.membership != groupMembership_) {
        publish(groupMembership_, std::move(listing.membership), &AppState::groupMembershipChanged);
    }
    if (collectingGroupID_ && std::none_of(groups_.begin(), groups_.end(), [&](const ClipboardGroupSummary& summary) {
            return summary.group.id == *collectingGroupID_;
        })) {
        publish(collectingGroupID_, std::optional<Uuid>(), &AppState::collectingGroupIDChanged);
    }
}

void AppState::markRecordUsed(const Uuid& id) {
    if (!persistenceWritesAllowed_) {
        return;
    }
    const Date now = services_.clock->now();
    // The card moves up at once and the store follows behind it, so a paste never waits
    // for the store's queue; a failed save is reported, and the next page read shows the
    // stored order again.
    databasePersistence_->updateLastUsed(id, now,
                                         reportingStoreFailure(AppStateTexts::markUsedFailedPrefix, "last use save"));
    const auto found =
        std::find_if(records_.begin(), records_.end(), [&](const ClipboardRecord& record) { return record.id == id; });
    if (found != records_.end()) {
        std::vector<ClipboardRecord> next = records_;
        const auto index = found - records_.begin();
        ClipboardRecord used = next[static_cast<std::size_t>(index)];
        next.erase(next.begin() + index);
        used.createdAt = now;
        used.lastUsedAt = now;
        // A favourites list is ordered by when records became favourites, not by use.
        next.insert(activeHistoryQuery_.favoritesOnly ? next.begin() + index : next.begin(), std::move(used));
        publish(records_, std::move(next), &AppState::recordsChanged);
    }
    raiseHistoryRevision();
}

QCoro::Task<std::optional<ClipboardRecord>> AppState::quickActionRecord(QuickActionBinding binding) {
    const HistoryQuery query = binding.historyQuery();
    PersistenceResult<HistoryPage> page =
        co_await awaitPersistence<HistoryPage>([&](PersistenceCompletion<HistoryPage> done) {
            databasePersistence_->fetchHistoryPage(query, std::stop_token(), std::move(done));
        });
    HistoryPage result = std::move(page).value();
    if (result.records.empty()) {
        co_return std::nullopt;
    }
    co_return std::move(result.records.front());
}

void AppState::cleanupExpiredRecords() {
    if (!persistenceWritesAllowed_) {
        return;
    }
    if (suppressNextBudgetCleanup_) {
        suppressNextBudgetCleanup_ = false;
        return;
    }
    (void)runBudgetCleanup(settings_.historyLimits);
}

QCoro::Task<> AppState::runBudgetCleanup(ClipboardHistoryLimits limits) {
    QPointer<AppState> self(this);
    if (!persistenceWritesAllowed_) {
        co_return;
    }
    PersistenceResult<HistoryCleanupPreview> removed =
        co_await awaitPersistence<HistoryCleanupPreview>([&](PersistenceCompletion<HistoryCleanupPreview> done) {
            databasePersistence_->enforceBudgets(limits, std::move(done));
        });
    if (!self) {
        co_return;
    }
    if (!removed.succeeded()) {
        reportStoreFailure(AppStateTexts::budgetCleanupFailedPrefix, "history cleanup", removed.error());
        co_return;
    }
    if (removed.value().recordCount > 0) {
        raiseHistoryRevision();
    }
    scheduleManagedStorageOrphanCleanup();
    co_await refreshHistoryPage(std::nullopt);
}

} // namespace tavrilune
