#include "core/storage/FuzzyHistoryRanking.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/utf8.h>

#include "core/history/FuzzySearch.h"
#include "core/storage/SQLiteStatement.h"
#include "core/support/CancellationError.h"
#include "core/support/Text.h"

namespace tavrilune {

namespace {

constexpr std::int64_t kCancellationInterval = 32;
constexpr std::size_t kBucketCount = 6;
constexpr std::size_t kContainingBucket = 1;
constexpr std::size_t kSourceBucketBase = 3;
constexpr std::size_t kRecentSourceCount = 32;

std::string decodedText(std::string_view bytes) {
    if (Text::isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return Text::toUtf8(Text::toUtf32(bytes));
}

// The cell as the row reader would give it as text: texts decoded, numbers in the
// reader's form, blobs and NULL empty.
std::string textOf(const ScanCell& cell) {
    switch (cell.type) {
    case ScanCell::Type::text: return decodedText(cell.bytes);
    case ScanCell::Type::integer: return std::to_string(cell.integer);
    case ScanCell::Type::real: return SQLiteText::shortestRealText(cell.real);
    case ScanCell::Type::blob:
    case ScanCell::Type::null: return {};
    }
    return {};
}

// A search compares the needle with most keys of the history, so this looks at sixteen
// places at once: those where both the needle's first and its last byte are in place,
// and compares the bytes between only there. A search for the first byte alone stops at
// every occurrence of a common letter, and glibc's memmem goes a byte at a time for the
// short needles people type.
bool contains(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) {
        return true;
    }
    if (needle.size() > haystack.size()) {
        return false;
    }
#if defined(__SSE2__)
    if (needle.size() >= 2) {
        const std::size_t last = needle.size() - 1;
        const __m128i firstByte = _mm_set1_epi8(needle.front());
        const __m128i lastByte = _mm_set1_epi8(needle.back());
        const char* data = haystack.data();
        // Where a match may start: [0, starts).
        const std::size_t starts = haystack.size() - last;
        std::size_t at = 0;
        for (; at + 16 <= starts; at += 16) {
            const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            const __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + last));
            auto candidates = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(firsts, firstByte), _mm_cmpeq_epi8(lasts, lastByte))));
            while (candidates != 0) {
                const auto offset = static_cast<std::size_t>(__builtin_ctz(candidates));
                if (std::memcmp(data + at + offset + 1, needle.data() + 1, last - 1) == 0) {
                    return true;
                }
                candidates &= candidates - 1;
            }
        }
        return haystack.substr(at).find(needle) != std::string_view::npos;
    }
#endif
    return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

int storageRank(ScanCell::Type type) {
    switch (type) {
    case ScanCell::Type::null: return 0;
    case ScanCell::Type::integer:
    case ScanCell::Type::real: return 1;
    case ScanCell::Type::text: return 2;
    case ScanCell::Type::blob: return 3;
    }
    return 0;
}

template <typename T>
int threeWay(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

long double numericValue(const ScanCell& cell) {
    return cell.type == ScanCell::Type::integer ? static_cast<long double>(cell.integer)
                                                : static_cast<long double>(cell.real);
}

using StandInTable = std::map<UChar32, std::vector<std::string>>;

// Code points whose canonical decomposition is exactly one other code point (the CJK
// compatibility ideographs, the Kelvin sign, ...), by that code point. Such a character
// equals its target without sharing a byte with it. Null when ICU cannot tell.
const StandInTable* singletonEquivalents() {
    static const std::optional<StandInTable> table = []() -> std::optional<StandInTable> {
        StandInTable result;
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        const icu::UnicodeSet canonical(u"[:Decomposition_Type=Canonical:]", status);
        if (U_FAILURE(status)) {
            return std::nullopt;
        }
        for (int32_t range = 0; range < canonical.getRangeCount(); ++range) {
            for (UChar32 c = canonical.getRangeStart(range); c <= canonical.getRangeEnd(range); ++c) {
                icu::UnicodeString decomposition;
                if (!nfd->getDecomposition(c, decomposition) || decomposition.countChar32() != 1) {
                    continue;
                }
                std::string bytes;
                icu::UnicodeString(c).toUTF8String(bytes);
                result[decomposition.char32At(0)].push_back(std::move(bytes));
            }
        }
        return result;
    }();
    return table ? &*table : nullptr;
}

bool isAlwaysItsOwnCharacter(UChar32 c) {
    switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER:
    case U_GCB_CONTROL:
    case U_GCB_LF: return true;
    default: return false;
    }
}

} // namespace

namespace SQLiteOrdering {

int compare(const ScanCell& a, const ScanCell& b) {
    const int rankA = storageRank(a.type);
    const int rankB = storageRank(b.type);
    if (rankA != rankB) {
        return threeWay(rankA, rankB);
    }
    switch (rankA) {
    case 0: return 0;
    case 1:
        if (a.type == ScanCell::Type::integer && b.type == ScanCell::Type::integer) {
            return threeWay(a.integer, b.integer);
        }
        // A 64-bit mantissa holds every integer and every double exactly, which is how
        // SQLite itself compares the two.
        return threeWay(numericValue(a), numericValue(b));
    default: {
        const std::size_t common = std::min(a.bytes.size(), b.bytes.size());
        const int bytes = common == 0 ? 0 : std::memcmp(a.bytes.data(), b.bytes.data(), common);
        if (bytes != 0) {
            return bytes < 0 ? -1 : 1;
        }
        return threeWay(a.bytes.size(), b.bytes.size());
    }
    }
}

} // namespace SQLiteOrdering

namespace SearchKeyCharacters {

namespace {

constexpr int kDigitBits = 26;
constexpr int kSharedBits = 36;
constexpr int kSharedBitCount = 63 - kSharedBits;

Set bitOf(std::int32_t codePoint) {
    if (codePoint >= 'a' && codePoint <= 'z') {
        return Set{1} << (codePoint - 'a');
    }
    if (codePoint >= '0' && codePoint <= '9') {
        return Set{1} << (kDigitBits + codePoint - '0');
    }
    const auto mixed = static_cast<std::uint32_t>(codePoint) * 0x9E3779B1u;
    return Set{1} << (kSharedBits + static_cast<int>((mixed >> 16) % kSharedBitCount));
}

struct AsciiBits {
    std::array<Set, 0x80> bits{};
    AsciiBits() {
        for (std::int32_t c = 0; c < 0x80; ++c) {
            bits[static_cast<std::size_t>(c)] = bitOf(c) | (FuzzySearch::standsAlone(c) ? 0 : notPlain);
        }
    }
};

} // namespace

Set of(std::int32_t codePoint) { return bitOf(codePoint); }

Set of(std::string_view bytes) {
    static const AsciiBits ascii;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    Set result = 0;
    int32_t offset = 0;
    while (offset < length) {
        // Runs of ASCII, which most keys are, eight bytes at a time into two sets that do
        // not wait on each other.
        constexpr std::uint64_t highBits = 0x8080808080808080u;
        Set even = 0;
        Set odd = 0;
        std::uint64_t word = 0;
        while (length - offset >= 8 && (std::memcpy(&word, data + offset, 8), (word & highBits) == 0)) {
            even |= ascii.bits[data[offset]] | ascii.bits[data[offset + 2]] | ascii.bits[data[offset + 4]] |
                    ascii.bits[data[offset + 6]];
            odd |= ascii.bits[data[offset + 1]] | ascii.bits[data[offset + 3]] | ascii.bits[data[offset + 5]] |
                   ascii.bits[data[offset + 7]];
            offset += 8;
        }
        result |= even | odd;
        if (offset >= length) {
            break;
        }
        const uint8_t lead = data[offset];
        if (lead < 0x80) {
            result |= ascii.bits[lead];
            ++offset;
            continue;
        }
        UChar32 c;
        U8_NEXT(data, offset, length, c);
        result |= c < 0 ? bitOf(0xFFFD) | notPlain : bitOf(c) | (FuzzySearch::standsAlone(c) ? 0 : notPlain);
    }
    return result;
}

} // namespace SearchKeyCharacters

// ---------------------------------------------------------------------------------------
// Matcher

// Answers FuzzySearch::matches for one needle, turning most non-matches away by a byte
// search first. A needle character that is one code point with no decomposition and
// that never joins its neighbours can only be matched by a haystack character that is
// the same code point, or one code point decomposing to it; so when the needle's bytes
// do not occur in order and none of those stand-ins occurs at all, there is no match.
// Invalid UTF-8 does not break this: the reader replaces bad bytes one by one and keeps
// every valid sequence.
class FuzzyHistoryRanking::Matcher {
public:
    explicit Matcher(const std::string& needle) : needle_(needle) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(needle.data());
        const auto length = static_cast<int32_t>(needle.size());
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        const StandInTable* standInTable = singletonEquivalents();
        if (needle.empty() || U_FAILURE(status) || standInTable == nullptr) {
            return;
        }
        int32_t offset = 0;
        while (offset < length) {
            const int32_t start = offset;
            UChar32 c;
            U8_NEXT(bytes, offset, length, c);
            icu::UnicodeString decomposition;
            if (c < 0 || c == '\r' || !isAlwaysItsOwnCharacter(c) || nfd->getDecomposition(c, decomposition)) {
                return;
            }
            pieces_.emplace_back(needle.substr(static_cast<std::size_t>(start), offset - start));
            SearchKeyCharacters::Set wanted = SearchKeyCharacters::of(c);
            if (const auto found = standInTable->find(c); found != standInTable->end()) {
                standIns_.insert(standIns_.end(), found->second.begin(), found->second.end());
                for (const std::string& standIn : found->second) {
                    wanted |= SearchKeyCharacters::of(standIn) & ~SearchKeyCharacters::notPlain;
                }
                anyOf_.push_back(wanted);
            } else {
                allOf_ |= wanted;
            }
        }
        screens_ = true;
    }

    // False when a key of these characters lacks one the needle needs: it then neither
    // matches nor contains the needle. Each needle character stands for itself or for
    // one of its stand-ins; a needle the screen cannot judge admits every key.
    bool admits(SearchKeyCharacters::Set characters) const {
        if (!screens_) {
            return true;
        }
        if ((characters & allOf_) != allOf_) {
            return false;
        }
        return std::all_of(anyOf_.begin(), anyOf_.end(),
                           [&](SearchKeyCharacters::Set wanted) { return (characters & wanted) != 0; });
    }

    // `characters` is the key's character set, or SearchKeyCharacters::unknown.
    bool matches(const ScanCell& searchText, SearchKeyCharacters::Set characters) const {
        if (searchText.type == ScanCell::Type::text) {
            if (!mayMatch(searchText.bytes)) {
                return false;
            }
            // In a key of characters that stand alone, and hence without stand-ins, the
            // needle's bytes in order are a match.
            if (screens_ && (characters & SearchKeyCharacters::notPlain) == 0) {
                return true;
            }
            // Most keys answer within their first characters, read where SQLite keeps
            // them; only the rest are decoded and copied.
            if (const std::optional<bool> answer = needle_.matchesFromStart(searchText.bytes)) {
                return *answer;
            }
        }
        return needle_.matches(textOf(searchText));
    }

private:
    bool mayMatch(std::string_view haystack) const {
        if (!screens_) {
            return true;
        }
        std::size_t position = 0;
        for (const std::string& piece : pieces_) {
            position = piece.size() == 1 ? haystack.find(piece.front(), position) : haystack.find(piece, position);
            if (position == std::string_view::npos) {
                return std::any_of(standIns_.begin(), standIns_.end(), [&](const std::string& standIn) {
                    return haystack.find(standIn) != std::string_view::npos;
                });
            }
            position += piece.size();
        }
        return true;
    }

    FuzzySearch::Needle needle_;
    bool screens_ = false;
    std::vector<std::string> pieces_;
    std::vector<std::string> standIns_;
    SearchKeyCharacters::Set allOf_ = 0;
    std::vector<SearchKeyCharacters::Set> anyOf_;
};

// ---------------------------------------------------------------------------------------
// Buckets

namespace {

// A cell copied out of the statement.
struct OwnedCell {
    ScanCell::Type type = ScanCell::Type::null;
    std::string bytes;
    std::int64_t integer = 0;
    double real = 0;

    explicit OwnedCell(const ScanCell& cell)
        : type(cell.type), bytes(cell.bytes), integer(cell.integer), real(cell.real) {}

    ScanCell view() const { return ScanCell{type, bytes, integer, real}; }
};

// Rank order: the larger sort value first, then the larger id.
bool ranksBefore(const ScanCell& sortA, const ScanCell& idA, const ScanCell& sortB, const ScanCell& idB) {
    const int bySort = SQLiteOrdering::compare(sortA, sortB);
    if (bySort != 0) {
        return bySort > 0;
    }
    return SQLiteOrdering::compare(idA, idB) > 0;
}

} // namespace

struct FuzzyHistoryRanking::Entry {
    OwnedCell sortKey;
    OwnedCell id;
};

// The first `capacity` matches of one group in rank order, and how many there were.
class FuzzyHistoryRanking::Bucket {
public:
    explicit Bucket(std::int64_t capacity) : capacity_(capacity) {}

    void offer(const FuzzyScanRow& row) {
        ++count_;
        const auto before = [](const Entry& a, const Entry& b) {
            return ranksBefore(a.sortKey.view(), a.id.view(), b.sortKey.view(), b.id.view());
        };
        const ScanCell sortKey = row.sortKey();
        if (static_cast<std::int64_t>(kept_.size()) < capacity_) {
            kept_.push_back(Entry{OwnedCell(sortKey), OwnedCell(row.id())});
            std::push_heap(kept_.begin(), kept_.end(), before);
            return;
        }
        if (kept_.empty()) {
            return;
        }
        // The heap's top is the last kept match; a newcomer must rank before it. Most
        // lose on the sort value alone, so the id is read only when it decides.
        const Entry& last = kept_.front();
        const int bySort = SQLiteOrdering::compare(sortKey, last.sortKey.view());
        if (bySort < 0) {
            return;
        }
        const ScanCell id = row.id();
        if (bySort == 0 && SQLiteOrdering::compare(id, last.id.view()) <= 0) {
            return;
        }
        std::pop_heap(kept_.begin(), kept_.end(), before);
        kept_.back() = Entry{OwnedCell(sortKey), OwnedCell(id)};
        std::push_heap(kept_.begin(), kept_.end(), before);
    }

    std::int64_t count() const { return count_; }

    // The kept matches in rank order; the bucket is spent afterwards.
    std::vector<Entry> takeRanked() {
        std::sort_heap(kept_.begin(), kept_.end(), [](const Entry& a, const Entry& b) {
            return ranksBefore(a.sortKey.view(), a.id.view(), b.sortKey.view(), b.id.view());
        });
        return std::move(kept_);
    }

private:
    std::int64_t capacity_;
    std::int64_t count_ = 0;
    std::vector<Entry> kept_;
};

// ---------------------------------------------------------------------------------------
// FuzzyHistoryRanking

FuzzyHistoryRanking::FuzzyHistoryRanking(std::string needle, std::int64_t startOffset, std::int64_t limit,
                                         std::function<bool()> isCancelled)
    : needle_(std::move(needle)),
      startOffset_(std::max<std::int64_t>(startOffset, 0)),
      pageSize_(limit < std::numeric_limits<std::int64_t>::max() ? std::max<std::int64_t>(limit, 0) + 1 : limit),
      isCancelled_(std::move(isCancelled)),
      matcher_(std::make_unique<Matcher>(needle_)) {
    const std::int64_t end = startOffset_ > std::numeric_limits<std::int64_t>::max() - pageSize_
                                 ? std::numeric_limits<std::int64_t>::max()
                                 : startOffset_ + pageSize_;
    buckets_.reserve(kBucketCount);
    for (std::size_t i = 0; i < kBucketCount; ++i) {
        buckets_.emplace_back(end);
    }
}

FuzzyHistoryRanking::~FuzzyHistoryRanking() = default;

int FuzzyHistoryRanking::textGroup(const ScanCell& searchText) const {
    // Equality and containment look at the stored bytes, as SQL's = and instr() do. The
    // column holds texts only; a number, which it cannot hold, is taken in its text form.
    switch (searchText.type) {
    case ScanCell::Type::null: return 2;
    case ScanCell::Type::text:
        if (searchText.bytes == needle_) {
            return 0;
        }
        [[fallthrough]];
    case ScanCell::Type::blob: return contains(searchText.bytes, needle_) ? 1 : 2;
    case ScanCell::Type::integer:
    case ScanCell::Type::real: return textOf(searchText).find(needle_) != std::string::npos ? 1 : 2;
    }
    return 2;
}

bool FuzzyHistoryRanking::matchesSource(const FuzzyScanRow& row) {
    const auto answer = [&] {
        const ScanCell sourceName = row.sourceName();
        return sourceName.type != ScanCell::Type::null && matchesSourceName(sourceName);
    };
    const std::size_t slot = row.sourceSlot();
    if (slot == FuzzyScanRow::noSourceSlot) {
        return answer();
    }
    if (slot >= slotAnswers_.size()) {
        slotAnswers_.resize(slot + 1, 0);
    }
    std::uint8_t& known = slotAnswers_[slot];
    if (known == 0) {
        known = answer() ? 2 : 1;
    }
    return known == 2;
}

bool FuzzyHistoryRanking::matchesSourceName(const ScanCell& sourceName) {
    if (sourceName.type != ScanCell::Type::text) {
        return FuzzySearch::matchesSourceApplication(needle_, textOf(sourceName));
    }
    // A history holds few distinct names; comparing them beats hashing every row's.
    for (const auto& [name, matched] : recentSources_) {
        if (name == sourceName.bytes) {
            return matched;
        }
    }
    auto found = sourceCache_.find(sourceName.bytes);
    if (found == sourceCache_.end()) {
        const bool matched = FuzzySearch::matchesSourceApplication(needle_, textOf(sourceName));
        found = sourceCache_.emplace(std::string(sourceName.bytes), matched).first;
    }
    if (recentSources_.size() < kRecentSourceCount) {
        recentSources_.emplace_back(found->first, found->second);
    }
    return found->second;
}

void FuzzyHistoryRanking::add(const FuzzyScanRow& row) {
    ++scanned_;
    if (scanned_ % kCancellationInterval == 0 && isCancelled_ && isCancelled_()) {
        throw CancellationError();
    }
    // A key the character screen turns away neither matches nor contains the needle, so
    // it is not read at all.
    std::optional<ScanCell> searchText;
    const SearchKeyCharacters::Set characters = row.keyCharacters();
    if (matcher_->admits(characters)) {
        // A plain key whose head holds the needle contains it and so matches it, and
        // containing is the best a key longer than the needle can do: the rest of the key
        // need not be read. A cut inside a character cannot fake the needle's bytes, as
        // UTF-8 begins no character with the bytes of another.
        if (const std::optional<std::string_view> head = row.keyHead();
            head && (characters & SearchKeyCharacters::notPlain) == 0 && needle_.size() < head->size() &&
            contains(*head, needle_)) {
            buckets_[kContainingBucket].offer(row);
            return;
        }
        searchText = row.searchText();
        if (matcher_->matches(*searchText, characters)) {
            buckets_[static_cast<std::size_t>(textGroup(*searchText))].offer(row);
            return;
        }
    }
    if (matchesSource(row)) {
        const int group = searchText ? textGroup(*searchText) : 2;
        buckets_[kSourceBucketBase + static_cast<std::size_t>(group)].offer(row);
    }
}

FuzzyHistoryRanking::Result FuzzyHistoryRanking::finish() {
    Result result;
    std::int64_t bucketStart = 0;
    for (Bucket& bucket : buckets_) {
        result.totalCount += bucket.count();
        const std::int64_t bucketEnd = bucketStart + bucket.count();
        if (static_cast<std::int64_t>(result.pageIDs.size()) < pageSize_ && bucketEnd > startOffset_) {
            const std::vector<Entry> ranked = bucket.takeRanked();
            for (std::size_t i = 0; i < ranked.size(); ++i) {
                const std::int64_t position = bucketStart + static_cast<std::int64_t>(i);
                if (position < startOffset_) {
                    continue;
                }
                if (static_cast<std::int64_t>(result.pageIDs.size()) >= pageSize_) {
                    break;
                }
                result.pageIDs.push_back(textOf(ranked[i].id.view()));
            }
        }
        bucketStart = bucketEnd;
    }
    return result;
}

} // namespace tavrilune
