#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrilune {

// One cell of the row a scan is looking at, borrowed from the statement: its storage
// class and its value; the bytes of texts and blobs as SQLite hands them out.
struct ScanCell {
    enum class Type { integer = 1, real = 2, text = 3, blob = 4, null = 5 };

    Type type = Type::null;
    std::string_view bytes;
    std::int64_t integer = 0;
    double real = 0;

    static ScanCell text(std::string_view value) { return {Type::text, value, 0, 0}; }
    static ScanCell realNumber(double value) { return {Type::real, {}, 0, value}; }
    static ScanCell null() { return {}; }
};

// The characters a stored search key holds, folded into 64 bits: the ASCII letters and
// digits each have a bit of their own, every other code point shares one of the rest but
// the last. A key lacking a bit that a needle needs cannot match it or contain it, so a
// search can turn such a key away without reading it. The last bit tells a key with a
// character that does not stand alone (FuzzySearch::standsAlone) or a malformed byte;
// any other key matches a needle exactly when the needle's bytes occur in it in order.
namespace SearchKeyCharacters {

using Set = std::uint64_t;
inline constexpr Set notPlain = Set{1} << 63;
inline constexpr Set unknown = ~Set{0};

// The set of the key as the row reader decodes it (a malformed byte reads as U+FFFD).
Set of(std::string_view bytes);
Set of(std::int32_t codePoint);

} // namespace SearchKeyCharacters

// One candidate of a history search: the record's stored search key and its source
// application's name, and on demand (only matches need them) its id and the value of
// the column the history is sorted by. A row that knows the character set of its key
// lets the search skip reading a key that cannot match.
class FuzzyScanRow {
public:
    virtual ~FuzzyScanRow() = default;
    virtual ScanCell searchText() const = 0;
    virtual ScanCell sourceName() const = 0;
    virtual ScanCell id() const = 0;
    virtual ScanCell sortKey() const = 0;
    virtual SearchKeyCharacters::Set keyCharacters() const { return SearchKeyCharacters::unknown; }
    // The first bytes of a text key that is held only in part (cut anywhere, even inside
    // a character); none when the row holds its key whole or not at all.
    virtual std::optional<std::string_view> keyHead() const { return std::nullopt; }
    // Rows with the same source name may share a slot, a small number, for the search to
    // remember its answer by; noSourceSlot when they do not.
    static constexpr std::size_t noSourceSlot = static_cast<std::size_t>(-1);
    virtual std::size_t sourceSlot() const { return noSourceSlot; }
};

// The ranked match list of one history search, built from the candidates in any order.
//
// Matches rank as the stored search key compares with the needle: keys equal to it,
// then keys containing it, then the other subsequence matches, and after all of those
// the records found only by their source application's name. Within each group the
// newest sort value comes first and equal values fall back to the id, both descending
// and compared the way SQLite orders the stored values, so the list is the one an
// ORDER BY over the same rows would give. Only the slice a page needs is kept; every
// match is counted.
class FuzzyHistoryRanking {
public:
    struct Result {
        // The ids of the requested slice, at most limit + 1 of them.
        std::vector<std::string> pageIDs;
        std::int64_t totalCount = 0;
    };

    // `needle` is already normalised and lower-cased. The slice starts at `startOffset`
    // and holds up to `limit` + 1 matches (negative values count as 0). `isCancelled` is
    // asked at every 32nd row; an empty test never cancels.
    FuzzyHistoryRanking(std::string needle, std::int64_t startOffset, std::int64_t limit,
                        std::function<bool()> isCancelled);
    ~FuzzyHistoryRanking();
    FuzzyHistoryRanking(const FuzzyHistoryRanking&) = delete;
    FuzzyHistoryRanking& operator=(const FuzzyHistoryRanking&) = delete;

    // Throws CancellationError when the cancellation test answers true at a 32nd row.
    void add(const FuzzyScanRow& row);
    Result finish();

    std::int64_t scannedRows() const { return scanned_; }

private:
    struct Entry;
    class Bucket;
    class Matcher;

    int textGroup(const ScanCell& searchText) const;
    bool matchesSource(const FuzzyScanRow& row);
    bool matchesSourceName(const ScanCell& sourceName);

    std::string needle_;
    std::int64_t startOffset_;
    std::int64_t pageSize_;
    std::function<bool()> isCancelled_;
    std::unique_ptr<Matcher> matcher_;
    // Text matches by group (0 to 2), then source-only matches by group (3 to 5).
    std::vector<Bucket> buckets_;
    struct TransparentHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // Answers by the stored bytes of the name, which decide them; the first names seen
    // are also kept in a short list that is cheaper to search than the map.
    std::unordered_map<std::string, bool, TransparentHash, std::equal_to<>> sourceCache_;
    std::vector<std::pair<std::string, bool>> recentSources_;
    // Answers by source slot: 0 unknown, 1 no, 2 yes.
    std::vector<std::uint8_t> slotAnswers_;
    std::int64_t scanned_ = 0;
};

namespace SQLiteOrdering {

// SQLite's ascending order of two stored values under the BINARY collation: NULL, then
// numbers by value, then texts and then blobs by bytes. Negative, zero or positive.
int compare(const ScanCell& a, const ScanCell& b);

} // namespace SQLiteOrdering

} // namespace tavrilune
