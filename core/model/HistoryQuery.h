#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ClipboardRecord.h"
#include "core/support/Date.h"
#include "core/support/RawValue.h"
#include "core/support/Uuid.h"

// The values in which history is asked for and answered. They live only in memory and
// have no stored form.
namespace tavrilune {

// Where the next page continues: a keyset position (date, id) for ordered reads and a
// plain position for searches and the in-memory store.
struct HistoryCursor {
    Date createdAt;
    Uuid recordID;
    // Records of the ordered selection that lie before the next page.
    std::int64_t matchedOffset = 0;
    std::optional<Date> favoritedAt;

    friend bool operator==(const HistoryCursor&, const HistoryCursor&) = default;
};

// One page request. Equality covers every field, the cursor included, so that a request
// already loaded or under way is recognised.
struct HistoryQuery {
    enum class Kind { all, text, link, image, file, textAndLink };

    // Search text; empty or blank means no search.
    std::string query;
    Kind kind = Kind::all;
    bool favoritesOnly = false;
    bool excludingFolderMembers = false;
    // Start position when no cursor is given.
    std::int64_t offset = 0;
    std::int64_t limit = 0;
    // When present the page continues after it and `offset` is not used.
    std::optional<HistoryCursor> cursor;

    friend bool operator==(const HistoryQuery&, const HistoryQuery&) = default;
};

std::string_view rawValue(HistoryQuery::Kind kind);
template <>
std::optional<HistoryQuery::Kind> fromRawValue<HistoryQuery::Kind>(std::string_view raw);
// Every kind, in declaration order.
const std::array<HistoryQuery::Kind, 6>& allHistoryQueryKinds();

// Whether a query of `kind` selects records of `recordKind`.
bool selects(HistoryQuery::Kind kind, ClipboardKind recordKind);

// One answer to a HistoryQuery.
struct HistoryPage {
    std::vector<ClipboardRecord> records;
    bool hasMore = false;
    // Records the query selects across all pages.
    std::int64_t totalCount = 0;
    HistoryQuery query;
    // Present only when hasMore and the page is not empty.
    std::optional<HistoryCursor> nextCursor;

    friend bool operator==(const HistoryPage&, const HistoryPage&) = default;
};

// Totals of the whole history.
struct HistoryUsage {
    std::int64_t recordCount = 0;
    std::int64_t textBytes = 0;
    std::int64_t imageBytes = 0;
    std::int64_t imageRecordCount = 0;

    friend bool operator==(const HistoryUsage&, const HistoryUsage&) = default;
};

// What a budget clean-up removed or would remove, and the store's change counter at the
// time, against which a later apply is checked.
struct HistoryCleanupPreview {
    std::int64_t recordCount = 0;
    std::int64_t textBytes = 0;
    std::int64_t imageBytes = 0;
    std::string reason;
    std::int64_t revision = 0;

    // Only the record count decides.
    bool isEmpty() const { return recordCount == 0; }

    // Counts add (saturating); the left reason wins unless empty; the larger revision.
    HistoryCleanupPreview& operator+=(const HistoryCleanupPreview& other);
    friend HistoryCleanupPreview operator+(HistoryCleanupPreview left, const HistoryCleanupPreview& right) {
        left += right;
        return left;
    }

    friend bool operator==(const HistoryCleanupPreview&, const HistoryCleanupPreview&) = default;
};

// A budget apply whose preview no longer matches the stored history.
class HistoryCleanupError : public std::runtime_error {
public:
    enum class Case { stalePreview };

    explicit HistoryCleanupError(Case errorCase = Case::stalePreview);

    static HistoryCleanupError stalePreview() { return HistoryCleanupError(Case::stalePreview); }

    Case errorCase() const { return case_; }
    std::string description() const { return what(); }

    friend bool operator==(const HistoryCleanupError& a, const HistoryCleanupError& b) { return a.case_ == b.case_; }

private:
    Case case_;
};

} // namespace tavrilune
