// Ranked search pages: every record that passes the filters is matched in memory and
// the page is cut out of the ranked match list by position.

#include <algorithm>
#include <exception>
#include <unordered_map>

#include <sqlite3.h>

#include "core/history/FuzzySearch.h"
#include "core/storage/FuzzyHistoryRanking.h"
#include "core/storage/SQLiteDatabaseStore.h"
#include "core/support/CancellationError.h"
#include "core/support/SaturatingMath.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

// How often SQLite asks whether to go on, in virtual-machine steps: a few microseconds,
// so that a step that filters many rows away still notices a cancellation at once.
constexpr int kProgressInterval = 1000;

// Lets SQLite ask the cancellation test while it is inside a step, and turns the
// interrupt this causes into the cancellation it stands for.
class CancellationProgressHandler {
public:
    CancellationProgressHandler(sqlite3* connection, const std::function<bool()>& isCancelled)
        : connection_(connection), isCancelled_(isCancelled) {
        if (isCancelled_) {
            sqlite3_progress_handler(connection_, kProgressInterval, &CancellationProgressHandler::check, this);
        }
    }
    ~CancellationProgressHandler() { sqlite3_progress_handler(connection_, 0, nullptr, nullptr); }
    CancellationProgressHandler(const CancellationProgressHandler&) = delete;
    CancellationProgressHandler& operator=(const CancellationProgressHandler&) = delete;

    // Rethrows what made SQLite stop, when it was this handler.
    void rethrowCause(const SQLiteDatabaseError& error) const {
        if (error.resultCode() != SQLITE_INTERRUPT) {
            return;
        }
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        if (interrupted_) {
            throw CancellationError();
        }
    }

private:
    static int check(void* context) {
        auto* self = static_cast<CancellationProgressHandler*>(context);
        try {
            self->interrupted_ = self->isCancelled_();
        } catch (...) {
            // Nothing may unwind through SQLite; the error is thrown once it has returned.
            self->failure_ = std::current_exception();
            return 1;
        }
        return self->interrupted_ ? 1 : 0;
    }

    sqlite3* connection_;
    const std::function<bool()>& isCancelled_;
    bool interrupted_ = false;
    std::exception_ptr failure_;
};

class ConnectionLock {
public:
    explicit ConnectionLock(sqlite3* connection) : mutex_(sqlite3_db_mutex(connection)) { sqlite3_mutex_enter(mutex_); }
    ~ConnectionLock() { sqlite3_mutex_leave(mutex_); }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* mutex_;
};

// The row under the statement's cursor; cells are read only when asked for.
class StatementScanRow final : public FuzzyScanRow {
public:
    explicit StatementScanRow(const SQLiteStatement& statement) : statement_(statement) {}
    ScanCell id() const override { return scanCellOf(statement_, 0); }
    ScanCell searchText() const override { return scanCellOf(statement_, 1); }
    ScanCell sourceName() const override { return scanCellOf(statement_, 2); }
    ScanCell sortKey() const override { return scanCellOf(statement_, 3); }

private:
    const SQLiteStatement& statement_;
};

// A deferred transaction that only reads: the statements inside it see one moment of
// the database. Ended by commit(), or rolled back if left by an error.
class ReadTransaction {
public:
    explicit ReadTransaction(SQLiteDatabaseStore& store) : store_(store) { store_.execute("BEGIN"); }
    ~ReadTransaction() {
        if (open_) {
            try {
                store_.execute("ROLLBACK");
            } catch (...) {
                // An interrupted statement may have ended the transaction already.
            }
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    void commit() {
        open_ = false;
        store_.execute("COMMIT");
    }

private:
    SQLiteDatabaseStore& store_;
    bool open_ = true;
};

// How the candidates are found. The matches are ranked in memory, so the rows may come
// in any order: a plain pass over the table reads its pages in sequence, where following
// an index jumps around the table for every row. Favourites are few and have an index of
// their own. Links, images and files take up a small part of the table beside the texts,
// so the kind index finds them without reading the pages of the texts; texts make up
// most of it, and a plain pass reads them faster.
std::string_view candidateIndex(const HistoryQuery& query) {
    if (query.favoritesOnly) {
        return "INDEXED BY clipboard_favorite_idx";
    }
    switch (query.kind) {
    case HistoryQuery::Kind::link:
    case HistoryQuery::Kind::image:
    case HistoryQuery::Kind::file: return "INDEXED BY clipboard_kind_created_idx";
    case HistoryQuery::Kind::all:
    case HistoryQuery::Kind::text:
    case HistoryQuery::Kind::textAndLink: return "NOT INDEXED";
    }
    return "NOT INDEXED";
}

} // namespace

bool SQLiteDatabaseStore::searchKeysUsable() {
    sqlite3* connection = requireConnection();
    return sqlite3_get_autocommit(connection) != 0 && (searchKeys_ || SearchKeyTable::suits(connection));
}

SearchKeyTable& SQLiteDatabaseStore::currentSearchKeys() {
    if (!searchKeys_) {
        searchKeys_ = std::make_unique<SearchKeyTable>(requireConnection());
    }
    searchKeys_->refresh();
    return *searchKeys_;
}

bool SQLiteDatabaseStore::readSearchKeyPiece(std::size_t rows, const std::function<bool()>& yield) {
    if (!searchKeysUsable()) {
        return false;
    }
    const ConnectionLock lock(requireConnection());
    ReadTransaction transaction(*this);
    const bool more = currentSearchKeys().readMore(rows, yield);
    transaction.commit();
    return more;
}

void SQLiteDatabaseStore::prepareSearchKeys() {
    while (readSearchKeyPiece()) {
    }
}

bool SQLiteDatabaseStore::searchKeysPending() const { return searchKeys_ && !searchKeys_->isComplete(); }

FuzzyHistoryRanking::Result SQLiteDatabaseStore::rankFromSearchKeys(
    const HistoryQuery& query, const std::string& whereClause, const std::vector<SQLiteBinding>& bindings,
    const std::string& needle, std::int64_t startOffset, std::int64_t limit, const std::function<bool()>& isCancelled) {
    ReadTransaction transaction(*this);
    SearchKeyTable& keys = currentSearchKeys();
    // The rows not read into memory yet are scanned first: they are the newest, which
    // lets the ranking turn older rows away by their dates sooner.
    const auto rankEveryRow = [&](FuzzyHistoryRanking& ranking) {
        if (!keys.isComplete()) {
            rankByScanning(query, whereClause, bindings, ranking, keys.readThrough());
        }
        keys.rank(query, ranking);
    };
    FuzzyHistoryRanking::Result ranked;
    // A search's pages (the first screenful, the rest of the first page, the pages the
    // lists scroll to) ask for the same ranked list again and again: its head is kept
    // until the history changes, and pages within it are cut from there.
    const auto remembered = static_cast<std::int64_t>(SearchKeyTable::rememberedMatches);
    if (startOffset < remembered && limit < remembered - startOffset) {
        const std::string key = needle + '\0' + std::string(rawValue(query.kind)) + (query.favoritesOnly ? "+" : "-");
        const FuzzyHistoryRanking::Result* head = keys.rememberedRanking(key);
        if (head == nullptr) {
            FuzzyHistoryRanking ranking(needle, 0, remembered - 1, isCancelled);
            rankEveryRow(ranking);
            head = &keys.rememberRanking(key, ranking.finish());
        }
        ranked.totalCount = head->totalCount;
        const auto end = std::min(head->pageIDs.size(), static_cast<std::size_t>(startOffset + limit + 1));
        for (auto position = static_cast<std::size_t>(startOffset); position < end; ++position) {
            ranked.pageIDs.push_back(head->pageIDs[position]);
        }
    } else {
        FuzzyHistoryRanking ranking(needle, startOffset, limit, isCancelled);
        rankEveryRow(ranking);
        ranked = ranking.finish();
    }
    // The records are fetched after the snapshot ends, as they would be after a scan.
    transaction.commit();
    return ranked;
}

void SQLiteDatabaseStore::rankByScanning(const HistoryQuery& query, const std::string& whereClause,
                                         const std::vector<SQLiteBinding>& bindings, FuzzyHistoryRanking& ranking,
                                         std::optional<std::int64_t> afterRowid) {
    const std::string column = query.favoritesOnly ? "favorited_at" : "created_at";
    std::string sql = "SELECT id, search_text, source_name, " + column + " FROM clipboard_records " +
                      std::string(candidateIndex(query)) + " WHERE (" + whereClause + ")";
    std::vector<SQLiteBinding> allBindings = bindings;
    if (afterRowid) {
        sql += " AND rowid > ?";
        allBindings.push_back(SQLiteBinding::int64(*afterRowid));
    }
    SQLiteStatement statement(requireConnection(), sql);
    statement.bind(allBindings);
    const StatementScanRow row(statement);
    while (statement.step()) {
        ranking.add(row);
    }
}

std::size_t SQLiteDatabaseStore::searchKeyMemoryBytes() const { return searchKeys_ ? searchKeys_->memoryBytes() : 0; }

HistoryPage SQLiteDatabaseStore::fetchFuzzyHistoryPage(const HistoryQuery& query, const std::string& whereClause,
                                                       const std::vector<SQLiteBinding>& bindings,
                                                       const std::function<bool()>& isCancelled) {
    const std::string needle = Text::lowercased(FuzzySearch::normalize(query.query));
    const std::int64_t startOffset =
        std::max<std::int64_t>(query.cursor ? query.cursor->matchedOffset : query.offset, 0);
    const std::int64_t limit = std::max<std::int64_t>(query.limit, 0);

    FuzzyHistoryRanking::Result ranked;
    bool rankedFromKeys = false;
    {
        sqlite3* connection = requireConnection();
        CancellationProgressHandler progress(connection, isCancelled);
        // Every column read locks the connection's mutex; holding it across the scan
        // makes each of those a re-entry, which costs next to nothing.
        const ConnectionLock lock(connection);
        try {
            // The kept keys know nothing of folders.
            if (!query.excludingFolderMembers && searchKeysUsable()) {
                rankedFromKeys = true;
                ranked = rankFromSearchKeys(query, whereClause, bindings, needle, startOffset, limit, isCancelled);
            } else {
                mapFileForSearches();
                FuzzyHistoryRanking ranking(needle, startOffset, limit, isCancelled);
                rankByScanning(query, whereClause, bindings, ranking);
                ranked = ranking.finish();
            }
        } catch (const SQLiteDatabaseError& error) {
            progress.rethrowCause(error);
            throw;
        }
    }
    if (isCancelled && isCancelled()) {
        throw CancellationError();
    }

    HistoryPage page;
    page.query = query;
    page.totalCount = ranked.totalCount;
    page.hasMore = static_cast<std::int64_t>(ranked.pageIDs.size()) > limit;
    if (page.hasMore) {
        ranked.pageIDs.pop_back();
    }

    // A search page takes only rows whose id is written the canonical way; a record
    // deleted since the scan is left out.
    std::erase_if(ranked.pageIDs, [](const std::string& id) {
        const std::optional<Uuid> parsed = Uuid::fromString(id);
        return !parsed || parsed->uuidString() != id;
    });
    page.records = recordsWithIDs(ranked.pageIDs);
    // Reading through a fresh mapping costs a page fault for each page touched, more than
    // reading the page, and the first records of a search are few and scattered: the file
    // is mapped once they are read. The long keys later searches read are as scattered,
    // and cheaper mapped.
    if (rankedFromKeys) {
        mapFileForSearches();
    }

    if (page.hasMore && !page.records.empty()) {
        const ClipboardRecord& last = page.records.back();
        page.nextCursor = HistoryCursor{
            last.createdAt, last.id, SaturatingMath::add(startOffset, static_cast<std::int64_t>(page.records.size())),
            last.favoritedAt};
    }
    return page;
}

} // namespace tavrilune
