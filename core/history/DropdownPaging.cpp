#include "core/history/DropdownPaging.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/support/Text.h"

namespace tavrilune {

const std::array<PagedTab, 3>& allPagedTabs() {
    static constexpr std::array<PagedTab, 3> tabs{PagedTab::favorites, PagedTab::text, PagedTab::images};
    return tabs;
}

std::optional<PagedTab> pagedTabAt(int index) {
    const auto& tabs = allPagedTabs();
    if (index < 0 || index >= static_cast<int>(tabs.size())) {
        return std::nullopt;
    }
    return tabs[static_cast<std::size_t>(index)];
}

namespace DropdownPaging {

HistoryQuery historyQuery(PagedTab tab, std::string appliedQuery, std::int64_t pageSize,
                          std::optional<HistoryCursor> cursor) {
    HistoryQuery query;
    query.query = std::move(appliedQuery);
    query.kind = tab == PagedTab::favorites ? HistoryQuery::Kind::all
                 : tab == PagedTab::text    ? HistoryQuery::Kind::textAndLink
                                            : HistoryQuery::Kind::image;
    query.favoritesOnly = tab == PagedTab::favorites;
    query.excludingFolderMembers = false;
    query.offset = 0;
    query.limit = std::clamp<std::int64_t>(pageSize, 1, maximumQueryLimit);
    query.cursor = std::move(cursor);
    return query;
}

std::optional<HistoryQuery> beginLoad(PagedRecords& state, PagedTab tab, bool reset, std::uint64_t loadID,
                                      std::string appliedQuery, std::int64_t pageSize) {
    if (!reset && (state.isLoading || !state.cursor || state.failedReset)) {
        return std::nullopt;
    }
    state.loadID = loadID;
    state.isLoading = true;
    return historyQuery(tab, std::move(appliedQuery), pageSize, reset ? std::nullopt : state.cursor);
}

bool applyPage(PagedRecords& state, std::uint64_t loadID, bool reset, HistoryPage page, std::size_t maxLoaded) {
    if (state.loadID != loadID) {
        return false;
    }
    if (reset) {
        state.records = std::move(page.records);
    } else {
        std::unordered_set<Uuid> shown;
        shown.reserve(state.records.size());
        for (const ClipboardRecord& record : state.records) {
            shown.insert(record.id);
        }
        for (ClipboardRecord& record : page.records) {
            if (!shown.contains(record.id)) {
                state.records.push_back(std::move(record));
            }
        }
    }
    if (state.records.size() < maxLoaded) {
        state.cursor = std::move(page.nextCursor);
        state.reachedLimit = false;
    } else {
        state.records.resize(maxLoaded);
        state.cursor.reset();
        state.reachedLimit = page.nextCursor.has_value();
    }
    state.errorMessage.reset();
    state.failedReset = false;
    return true;
}

void failLoad(PagedRecords& state, std::uint64_t loadID, bool reset, std::string message) {
    if (state.loadID != loadID) {
        return;
    }
    state.errorMessage = std::move(message);
    // A failed append leaves the list consistent with its query; a failed start-over
    // does not, whatever came before.
    state.failedReset = state.failedReset || reset;
}

void endLoad(PagedRecords& state, std::uint64_t loadID) {
    if (state.loadID == loadID) {
        state.isLoading = false;
    }
}

bool retryStartsOver(const PagedRecords& state) { return state.records.empty() || state.failedReset; }

} // namespace DropdownPaging

std::string oneLinePreview(std::string_view text) {
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\t', ' ');
    std::string trimmed = Text::trimmed(line);
    return trimmed.empty() ? std::string("（空）") : trimmed;
}

} // namespace tavrilune
