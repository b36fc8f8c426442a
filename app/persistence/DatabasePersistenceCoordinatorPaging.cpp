#include <algorithm>
#include <utility>

#include "app/persistence/DatabasePersistenceCoordinator.h"
#include "core/history/FuzzySearch.h"
#include "core/support/CancellationError.h"
#include "core/support/SaturatingMath.h"

// Reading the history page by page, and its totals.
namespace tavrilune {

namespace {

// Sets the request's token when its caller asks to stop.
struct CancellationHandler {
    std::shared_ptr<PersistenceCancellationToken> token;
    void operator()() const { token->set(); }
};

// Newest first by the date the query orders by; records of the same instant fall back
// to their ids, descending (byte order is the order of the upper-case UUID text).
void sortForPaging(std::vector<ClipboardRecord>& records, bool favoritesOnly) {
    const auto key = [favoritesOnly](const ClipboardRecord& record) {
        return favoritesOnly ? record.favoritedAt.value_or(Date::distantPast()) : record.createdAt;
    };
    std::stable_sort(records.begin(), records.end(), [&](const ClipboardRecord& a, const ClipboardRecord& b) {
        const Date keyA = key(a);
        const Date keyB = key(b);
        if (keyA != keyB) {
            return keyA > keyB;
        }
        return a.id > b.id;
    });
}

// The document paged by position: the cursor carries only the position to continue
// from. A negative offset or limit would address records before the first one, so both
// count from 0.
HistoryPage pageInMemory(std::vector<ClipboardRecord> records, const HistoryQuery& query) {
    sortForPaging(records, query.favoritesOnly);
    std::erase_if(records, [&](const ClipboardRecord& record) {
        return (query.favoritesOnly && !record.isFavorite()) || !selects(query.kind, record.kind);
    });
    const std::vector<ClipboardRecord> matched = FuzzySearch::filter(records, query.query);

    const std::int64_t total = std::ssize(matched);
    const std::int64_t start = std::max<std::int64_t>(0, query.cursor ? query.cursor->matchedOffset : query.offset);
    const std::int64_t limit = std::max<std::int64_t>(0, query.limit);
    const std::int64_t lower = std::min(total, start);
    const std::int64_t end = SaturatingMath::add(lower, limit);
    const std::int64_t upper = std::min(total, end);

    HistoryPage page;
    page.records.assign(matched.begin() + lower, matched.begin() + upper);
    page.hasMore = end < total;
    page.totalCount = total;
    page.query = query;
    if (page.hasMore && !page.records.empty()) {
        const ClipboardRecord& last = page.records.back();
        page.nextCursor = HistoryCursor{last.createdAt, last.id, upper, last.favoritedAt};
    }
    return page;
}

} // namespace

void DatabasePersistenceCoordinator::fetchHistoryPage(HistoryQuery query, std::stop_token cancellation,
                                                      PersistenceCompletion<HistoryPage> completion) {
    auto token = std::make_shared<PersistenceCancellationToken>();
    // Registered for as long as the request runs; a stop already requested sets the token
    // here, before the job is queued.
    auto handler =
        std::make_shared<std::stop_callback<CancellationHandler>>(std::move(cancellation), CancellationHandler{token});
    onQueue<HistoryPage>([this, query = std::move(query), token] { return historyPageJob(query, *token); },
                         [handler, completion = std::move(completion)](PersistenceResult<HistoryPage> result) mutable {
                             handler.reset();
                             if (completion) {
                                 completion(std::move(result));
                             }
                         });
}

HistoryPage DatabasePersistenceCoordinator::historyPageJob(const HistoryQuery& query,
                                                           const PersistenceCancellationToken& token) {
    if (token.isSet()) {
        throw CancellationError();
    }
    return onBackend(
        [&](SQLiteDatabaseStore& store) {
            HistoryPage page = store.fetchHistoryPage(query, [&token] { return token.isSet(); });
            // A search scans what the kept keys lack; the rest of them is read behind it.
            if (store.searchKeysPending()) {
                queueSearchKeyPiece();
            }
            const std::filesystem::path images = folders().images;
            for (ClipboardRecord& record : page.records) {
                if (record.imagePath) {
                    record.imagePath = ManagedPaths::resolveManagedPath(*record.imagePath, images);
                }
            }
            return page;
        },
        [&] {
            return readJSONDocument(
                [&](const PersistentDatabase& document) { return pageInMemory(jsonRecords(document, &token), query); });
        });
}

void DatabasePersistenceCoordinator::prepareHistorySearch() {
    queue_.async([this] {
        if (!searchKeyPieceQueued_) {
            readSearchKeyPiece();
        }
    });
}

void DatabasePersistenceCoordinator::queueSearchKeyPiece() {
    if (!std::exchange(searchKeyPieceQueued_, true)) {
        queue_.async([this] { readSearchKeyPiece(); });
    }
}

void DatabasePersistenceCoordinator::readSearchKeyPiece() {
    searchKeyPieceQueued_ = false;
    bool more = false;
    try {
        more = onBackend(
            [this](SQLiteDatabaseStore& store) {
                return store.readSearchKeyPiece(SQLiteDatabaseStore::searchKeyPieceRows,
                                                [this] { return queue_.hasWaitingJobs(); });
            },
            [] { return false; });
    } catch (...) {
        // Left for the next search to meet, which scans what the keys lack.
    }
    // Behind whatever was queued meanwhile, which made the piece end early.
    if (more) {
        queueSearchKeyPiece();
    }
}

void DatabasePersistenceCoordinator::releaseCachedPages(PersistenceCompletion<void> completion) {
    onQueue<void>([this] { onBackend([](SQLiteDatabaseStore& store) { store.releaseCachedPages(); }, [] {}); },
                  std::move(completion));
}

void DatabasePersistenceCoordinator::fetchUsage(PersistenceCompletion<HistoryUsage> completion) {
    onQueue<HistoryUsage>([this] { return usageOnQueue(); }, std::move(completion));
}

HistoryUsage DatabasePersistenceCoordinator::usageOnQueue() {
    return onBackend([](SQLiteDatabaseStore& store) { return store.fetchUsage(); },
                     [this] {
                         return readJSONDocument([this](const PersistentDatabase& document) {
                             return historyUsage(jsonRecords(document), services_.fileSystem);
                         });
                     });
}

} // namespace tavrilune
