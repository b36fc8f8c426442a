#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/model/HistoryQuery.h"
#include "core/storage/FuzzyHistoryRanking.h"

struct sqlite3;

namespace tavrilune {

class SQLiteStatement;

// The cell of the statement's current row, borrowed until the next step.
ScanCell scanCellOf(const SQLiteStatement& statement, int column);

// What a history search reads of every record, held in memory between searches so that
// a search need not pass over the whole table: each record's id, kind, dates, source
// name and the character set of its search key, and the key itself when it is short.
// Longer keys stay in the database, with their first keptKeyLength bytes kept here, and
// are read one at a time, only when neither the character set nor that head settles the
// answer.
//
// The rows are read in pieces in rowid order (readMore), so that no single step keeps a
// search waiting for the whole table; until the last piece is in, the rows after
// readThrough() are for the search to scan itself.
//
// The table follows the connection's writes through SQLite's update hook, and a refresh
// reads the rows written since the previous one again. What the hook cannot see (another
// connection's commits, a table emptied in one go) makes the refresh drop everything, to
// be read in pieces anew. Refreshing, reading and ranking belong inside one read
// transaction, so that the rows the table holds and the long keys read later are of the
// same moment.
class SearchKeyTable {
public:
    // Keys of up to this many bytes are kept in memory, and as much of longer ones...
    static constexpr std::size_t keptKeyLength = 2048;
    // ...while all kept keys together take no more than this.
    static constexpr std::size_t keptKeyBudget = std::size_t{48} << 20;

    // Starts following the connection's writes. The table must be destroyed before the
    // connection is closed.
    explicit SearchKeyTable(sqlite3* connection);
    ~SearchKeyTable();
    SearchKeyTable(const SearchKeyTable&) = delete;
    SearchKeyTable& operator=(const SearchKeyTable&) = delete;

    // Whether the database stores its texts as UTF-8, which reading long keys as raw
    // bytes relies on.
    static bool suits(sqlite3* connection);

    // Brings the rows read so far in step with the database, or drops them all when the
    // database changed in ways the hook cannot follow. SQLite's failures are thrown; a
    // refresh that fails half way leaves the table to be read anew.
    void refresh();
    // Reads up to `rows` rows past those read so far, after a refresh, and fewer when
    // `yield` (asked every few hundred rows) says that something waits; false once every
    // row is in the table.
    bool readMore(std::size_t rows, const std::function<bool()>& yield = {});
    // Whether every row of the table is read; until then a search also scans the rows
    // whose rowid is above readThrough().
    bool isComplete() const { return complete_; }
    // Every row up to this rowid is in the table; none when no row is.
    std::optional<std::int64_t> readThrough() const { return readThrough_; }

    // Hands every record that the query's kind and favourites filters select to the
    // ranking, in no particular order. The folder-member filter is not known here.
    void rank(const HistoryQuery& query, FuzzyHistoryRanking& ranking);

    // How many positions of a search's ranked list are remembered.
    static constexpr std::size_t rememberedMatches = 601;
    // The head of a search's ranked list (its first rememberedMatches ids, and the count
    // of all matches), kept under `key` until the table changes. Only the latest search
    // is remembered.
    const FuzzyHistoryRanking::Result* rememberedRanking(std::string_view key) const;
    const FuzzyHistoryRanking::Result& rememberRanking(std::string key, FuzzyHistoryRanking::Result head);

    std::size_t recordCount() const { return entries_.size(); }
    // The bytes the table holds on to.
    std::size_t memoryBytes() const;

private:
    class Row;

    // A record whose cells are what the program writes: a canonical upper-case UUID id,
    // REAL dates, a TEXT key and a TEXT or absent source name. Any other record keeps
    // its cells whole, beside the table.
    struct Entry {
        std::int64_t rowid = 0;
        SearchKeyCharacters::Set keyCharacters = SearchKeyCharacters::unknown;
        double createdAt = 0;
        double favoritedAt = 0;
        std::array<std::uint8_t, 16> id{};
        std::uint32_t keyOffset = 0;
        std::uint32_t keyLength = 0;
        std::uint32_t source = 0;
        std::uint8_t kind = 0;
        std::uint8_t flags = 0;
    };
    struct OwnedCells;

    static void updateHook(void* context, int operation, const char* database, const char* table, long long rowid);
    // Drops every row, to be read anew.
    void reset();
    // Makes room for every row before the first piece...
    void reserveForRows();
    // ...and for their keys as the rows read so far tell.
    void reserveForKeysRead();
    void reread(std::vector<std::int64_t> rowids);
    // The entry for the statement's current row, its key kept while the budget allows.
    Entry entryFromRow(const SQLiteStatement& statement);
    std::uint32_t sourceIndex(std::string_view name);
    void forget(const Entry& entry);
    void compactKeys();
    // Compacts keys_ once it holds more room than its keys and the headroom call for.
    void compactKeysWhenLoose();
    std::int64_t dataVersion();

    sqlite3* connection_;
    // The rows read are in step with the database.
    bool built_ = false;
    bool complete_ = false;
    std::optional<std::int64_t> readThrough_;
    // The rows counted before the first piece.
    std::size_t expectedRows_ = 0;
    std::vector<Entry> entries_; // by rowid
    std::string keys_;
    std::size_t keptKeyBytes_ = 0;
    std::vector<std::string> sources_{std::string()}; // index 0: no source
    struct TransparentHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::uint32_t, TransparentHash, std::equal_to<>> sourceIndexes_;
    std::unordered_map<std::int64_t, OwnedCells> irregular_;

    std::string rememberedKey_;
    std::optional<FuzzyHistoryRanking::Result> remembered_;

    // What the hook saw since the last refresh, and the connection's counters then.
    std::vector<std::int64_t> writtenRows_;
    bool tooManyWrites_ = false;
    std::int64_t hookedChanges_ = 0;
    std::int64_t totalChanges_ = 0;
    std::int64_t dataVersion_ = 0;
};

} // namespace tavrilune
