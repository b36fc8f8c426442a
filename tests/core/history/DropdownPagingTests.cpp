#include "core/history/DropdownPaging.h"
#include "tests/support/ClipboardRecordFixture.h"

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tavrilune {
namespace {

Uuid id(std::uint64_t n) { return *Uuid::fromString(fmt::format("00000000-0000-0000-0000-{:012X}", n)); }

ClipboardRecord numberedRecord(std::uint64_t n) {
    return testing::recordFixture(id(n), ClipboardKind::text, fmt::format("text {}", n));
}

std::vector<ClipboardRecord> records(std::uint64_t from, std::uint64_t count) {
    std::vector<ClipboardRecord> list;
    for (std::uint64_t n = from; n < from + count; ++n) {
        list.push_back(numberedRecord(n));
    }
    return list;
}

HistoryCursor cursorAfter(std::uint64_t n) { return HistoryCursor{Date{}, id(n), static_cast<std::int64_t>(n), {}}; }

HistoryPage page(std::vector<ClipboardRecord> list, std::optional<HistoryCursor> next) {
    HistoryPage result;
    result.records = std::move(list);
    result.hasMore = next.has_value();
    result.nextCursor = next;
    return result;
}

TEST(DropdownPagingTests, EachTabAsksForItsOwnRecordsWithTheLimitClampedTo1Through600) {
    const HistoryQuery favorites = DropdownPaging::historyQuery(PagedTab::favorites, "ab", 0, std::nullopt);
    EXPECT_EQ(favorites.query, "ab");
    EXPECT_EQ(favorites.kind, HistoryQuery::Kind::all);
    EXPECT_TRUE(favorites.favoritesOnly);
    EXPECT_FALSE(favorites.excludingFolderMembers);
    EXPECT_EQ(favorites.limit, 1);

    const HistoryQuery text = DropdownPaging::historyQuery(PagedTab::text, "", 1000, cursorAfter(3));
    EXPECT_EQ(text.kind, HistoryQuery::Kind::textAndLink);
    EXPECT_FALSE(text.favoritesOnly);
    EXPECT_EQ(text.limit, 600);
    EXPECT_EQ(text.cursor, cursorAfter(3));

    const HistoryQuery images = DropdownPaging::historyQuery(PagedTab::images, "", 40, std::nullopt);
    EXPECT_EQ(images.kind, HistoryQuery::Kind::image);
    EXPECT_EQ(images.limit, 40);
}

TEST(DropdownPagingTests, ThePageThatReachesTheCapIsCutAndNotesTheCutOnlyWhenTheStoreHadMore) {
    struct Case {
        const char* name;
        std::size_t loaded;
        std::size_t arriving;
        bool storeHasMore;
        std::size_t expected;
        bool reachedLimit;
        bool keepsCursor;
    };
    const Case cases[] = {
        {"590 and 40 with more", 590, 40, true, 600, true, false},
        {"590 and 40, the last", 590, 40, false, 600, false, false},
        {"560 and 40, the last", 560, 40, false, 600, false, false},
        {"520 and 40 with more", 520, 40, true, 560, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedRecords state;
        state.records = records(1, c.loaded);
        state.cursor = cursorAfter(c.loaded);
        ASSERT_TRUE(DropdownPaging::beginLoad(state, PagedTab::text, false, 7, ""));
        const std::optional<HistoryCursor> next =
            c.storeHasMore ? std::optional(cursorAfter(c.loaded + c.arriving)) : std::nullopt;
        ASSERT_TRUE(DropdownPaging::applyPage(state, 7, false, page(records(c.loaded + 1, c.arriving), next)));
        EXPECT_EQ(state.records.size(), c.expected);
        EXPECT_EQ(state.reachedLimit, c.reachedLimit);
        EXPECT_EQ(state.cursor.has_value(), c.keepsCursor);
    }
}

TEST(DropdownPagingTests, AnAppendSkipsRecordsAlreadyShownAndAStaleLoadChangesNothing) {
    PagedRecords state;
    ASSERT_TRUE(DropdownPaging::beginLoad(state, PagedTab::text, true, 1, ""));
    ASSERT_TRUE(DropdownPaging::applyPage(state, 1, true, page(records(1, 3), cursorAfter(3))));
    DropdownPaging::endLoad(state, 1);
    ASSERT_TRUE(DropdownPaging::beginLoad(state, PagedTab::text, false, 2, ""));
    // Record 2 moved down since the first page.
    std::vector<ClipboardRecord> next = records(4, 2);
    next.insert(next.begin(), numberedRecord(2));
    ASSERT_TRUE(DropdownPaging::applyPage(state, 2, false, page(next, std::nullopt)));
    DropdownPaging::endLoad(state, 2);
    std::vector<Uuid> shown;
    for (const ClipboardRecord& r : state.records) {
        shown.push_back(r.id);
    }
    EXPECT_EQ(shown, (std::vector<Uuid>{id(1), id(2), id(3), id(4), id(5)}));

    // A load superseded by load 4 neither applies, fails nor ends the loading.
    ASSERT_TRUE(DropdownPaging::beginLoad(state, PagedTab::text, true, 3, ""));
    ASSERT_TRUE(DropdownPaging::beginLoad(state, PagedTab::text, true, 4, ""));
    const PagedRecords before = state;
    EXPECT_FALSE(DropdownPaging::applyPage(state, 3, true, page(records(9, 1), std::nullopt)));
    DropdownPaging::failLoad(state, 3, true, "读取失败：x");
    DropdownPaging::endLoad(state, 3);
    EXPECT_EQ(state, before);
    DropdownPaging::endLoad(state, 4);
    EXPECT_FALSE(state.isLoading);
}

TEST(DropdownPagingTests, AnAppendNeedsACursorAndNoOtherLoadWhileAStartOverAlwaysRuns) {
    PagedRecords state;
    EXPECT_FALSE(DropdownPaging::beginLoad(state, PagedTab::images, false, 1, ""));
    state.cursor = cursorAfter(1);
    state.isLoading = true;
    EXPECT_FALSE(DropdownPaging::beginLoad(state, PagedTab::images, false, 1, ""));
    const auto reset = DropdownPaging::beginLoad(state, PagedTab::images, true, 2, "q");
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->cursor, std::nullopt);
    EXPECT_EQ(state.loadID, 2u);
}

TEST(DropdownPagingTests, AfterAFailedStartOverTheRetryStartsOverAndNoAppendIsAsked) {
    PagedRecords state;
    state.records = records(1, 40);
    state.cursor = cursorAfter(40);
    EXPECT_FALSE(DropdownPaging::retryStartsOver(state));

    // A failed append keeps the list, which still answers its query.
    ASSERT_TRUE(DropdownPaging::beginLoad(state, PagedTab::text, false, 1, ""));
    DropdownPaging::failLoad(state, 1, false, "读取失败：磁盘已满");
    DropdownPaging::endLoad(state, 1);
    EXPECT_EQ(state.records.size(), 40u);
    EXPECT_EQ(state.errorMessage, "读取失败：磁盘已满");
    EXPECT_FALSE(DropdownPaging::retryStartsOver(state));

    // A failed start-over leaves records of the old query.
    ASSERT_TRUE(DropdownPaging::beginLoad(state, PagedTab::text, true, 2, "new"));
    DropdownPaging::failLoad(state, 2, true, "读取失败：磁盘已满");
    DropdownPaging::endLoad(state, 2);
    EXPECT_TRUE(DropdownPaging::retryStartsOver(state));
    EXPECT_FALSE(DropdownPaging::beginLoad(state, PagedTab::text, false, 3, "new"));

    ASSERT_TRUE(DropdownPaging::beginLoad(state, PagedTab::text, true, 4, "new"));
    ASSERT_TRUE(DropdownPaging::applyPage(state, 4, true, page(records(100, 2), std::nullopt)));
    EXPECT_FALSE(state.failedReset);
    EXPECT_EQ(state.errorMessage, std::nullopt);
}

TEST(DropdownPagingTests, OneLinePreviewJoinsLinesAndTabsAndStandsInForNothing) {
    EXPECT_EQ(oneLinePreview("one\ntwo\tthree"), "one two three");
    EXPECT_EQ(oneLinePreview("  \n\t \u3000"), "（空）");
    EXPECT_EQ(oneLinePreview(""), "（空）");
    EXPECT_EQ(oneLinePreview("\n 第一行 \n"), "第一行");
}

} // namespace
} // namespace tavrilune
