#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/ClipboardRecord.h"
#include "core/model/HistoryQuery.h"

// The dropdown's three tabs that read history straight from storage, a page at a time,
// and the steps of one page load. Pure: the caller runs the fetch between `beginLoad`
// and `applyPage` or `failLoad`, and closes every load with `endLoad`.
namespace tavrilune {

enum class PagedTab { favorites, text, images };

const std::array<PagedTab, 3>& allPagedTabs();
// The tab at that position of allPagedTabs(); none outside it.
std::optional<PagedTab> pagedTabAt(int index);

// What one paged tab has loaded so far, newest first, never two records with one id.
struct PagedRecords {
    std::vector<ClipboardRecord> records;
    // Where the next page starts; absent: nothing more is asked for.
    std::optional<HistoryCursor> cursor;
    bool isLoading = false;
    // The latest load started for the tab; a result carrying another id is stale.
    std::uint64_t loadID = 0;
    std::optional<std::string> errorMessage;
    // The cap cut the list while the store still held older records.
    bool reachedLimit = false;
    // The last failed load was a start-over. Its records and cursor belong to the
    // query before it, so a retry starts over as well and no page is appended to them.
    bool failedReset = false;

    friend bool operator==(const PagedRecords&, const PagedRecords&) = default;
};

namespace DropdownPaging {

inline constexpr std::int64_t pageSize = 40;
inline constexpr std::size_t maxLoadedRecords = 600;
// The bound of one request, apart from the cap on what a tab keeps.
inline constexpr std::int64_t maximumQueryLimit = 600;

// The request of `tab` for the search text in force, starting after `cursor`.
HistoryQuery historyQuery(PagedTab tab, std::string appliedQuery, std::int64_t pageSize,
                          std::optional<HistoryCursor> cursor);

// Marks a new load `loadID` as the tab's latest and returns its request, or nothing when
// an append may not start: another load of the tab is running, no cursor is left, or
// the tab is waiting for a start-over after a failed one.
std::optional<HistoryQuery> beginLoad(PagedRecords& state, PagedTab tab, bool reset, std::uint64_t loadID,
                                      std::string appliedQuery, std::int64_t pageSize = DropdownPaging::pageSize);

// Takes the page of load `loadID` into the tab: false, changing nothing, when a newer
// load has started since. Records already shown are not appended again.
bool applyPage(PagedRecords& state, std::uint64_t loadID, bool reset, HistoryPage page,
               std::size_t maxLoaded = maxLoadedRecords);

// Shows the failure of load `loadID`, unless it is stale; records and cursor stay.
void failLoad(PagedRecords& state, std::uint64_t loadID, bool reset, std::string message);

// Every load ends here: only the tab's latest load clears the loading flag.
void endLoad(PagedRecords& state, std::uint64_t loadID);

// Whether "重试" starts the tab over rather than appending the next page.
bool retryStartsOver(const PagedRecords& state);

} // namespace DropdownPaging

// A record's summary on one line: line feeds, then tabs, become spaces and the ends are
// trimmed; "（空）" when nothing is left.
std::string oneLinePreview(std::string_view text);

} // namespace tavrilune
