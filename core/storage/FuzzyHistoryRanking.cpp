#include "core/storage/FuzzyHistoryRanking.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <optional>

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

// glibc's memmem looks at whole windows of the haystack at a time, where a search for the
// first byte stops at every occurrence of a common letter.
bool contains(std::string_view haystack, std::string_view needle) {
    return needle.empty() || ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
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
            if (const auto found = standInTable->find(c); found != standInTable->end()) {
                standIns_.insert(standIns_.end(), found->second.begin(), found->second.end());
            }
        }
        screens_ = true;
    }

    bool matches(const ScanCell& searchText) const {
        if (searchText.type == ScanCell::Type::text) {
            if (!mayMatch(searchText.bytes)) {
                return false;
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
        const ScanCell id = row.id();
        if (static_cast<std::int64_t>(kept_.size()) < capacity_) {
            kept_.push_back(Entry{OwnedCell(sortKey), OwnedCell(id)});
            std::push_heap(kept_.begin(), kept_.end(), before);
            return;
        }
        if (kept_.empty()) {
            return;
        }
        // The heap's top is the last kept match; a newcomer must rank before it.
        const Entry& last = kept_.front();
        if (!ranksBefore(sortKey, id, last.sortKey.view(), last.id.view())) {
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
    const ScanCell searchText = row.searchText();
    if (matcher_->matches(searchText)) {
        buckets_[static_cast<std::size_t>(textGroup(searchText))].offer(row);
        return;
    }
    const ScanCell sourceName = row.sourceName();
    if (sourceName.type != ScanCell::Type::null && matchesSourceName(sourceName)) {
        buckets_[kSourceBucketBase + static_cast<std::size_t>(textGroup(searchText))].offer(row);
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
