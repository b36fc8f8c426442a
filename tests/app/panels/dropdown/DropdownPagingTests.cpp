#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/panels/dropdown/DropdownTestSupport.h"

namespace tavrilune::testing {
namespace {

constexpr int textTab = static_cast<int>(PagedTab::text);

class DropdownPagingTest : public DropdownFixture {};

TEST_F(DropdownPagingTest, ScrollingPagesTheTextTabUpTo600AndNoFurther) {
    struct Case {
        const char* name;
        std::uint64_t stored;
        bool reachedLimit;
    };
    for (const Case& c : {Case{"more than 600", 1000, true}, Case{"exactly 600", 600, false}}) {
        SCOPED_TRACE(c.name);
        fetches = HeldPageFetches();
        MenuBarDropdownModel& panel = makeModel();
        answerReload(c.stored);
        for (int append = 0; append < 14; ++append) {
            panel.loadNextPage(textTab);
            ASSERT_EQ(fetches.waiting.size(), 1u);
            EXPECT_EQ(fetches.waiting.front().query.limit, 40);
            fetches.answerFromStore(c.stored);
        }
        EXPECT_EQ(panel.page(PagedTab::text).records.size(), 600u);
        EXPECT_EQ(panel.page(PagedTab::text).reachedLimit, c.reachedLimit);
        EXPECT_FALSE(panel.textPage()->hasCursor());
        panel.loadNextPage(textTab);
        EXPECT_TRUE(fetches.waiting.empty()) << "a 16th page was asked for";
        EXPECT_EQ(fetches.asked.size(), 3u + 14u);
        EXPECT_EQ(panel.textPage()->rowCount(), 600);
    }
}

TEST_F(DropdownPagingTest, AnAppendThatArrivesAfterANewerStartOverIsIgnored) {
    MenuBarDropdownModel& panel = makeModel();
    answerReload(100);
    panel.loadNextPage(textTab);
    ASSERT_EQ(fetches.waiting.size(), 1u);

    panel.setSearchText("text 9");
    scheduler->advance(MenuBarDropdownModel::searchDebounceSeconds);
    ASSERT_EQ(fetches.waiting.size(), 2u);
    fetches.answer(1, HeldPageFetches::pageOf(fetches.waiting[1].query, 0)); // favourites of the new search
    ASSERT_EQ(fetches.waiting.size(), 2u);
    EXPECT_EQ(fetches.waiting[1].query.query, "text 9");

    fetches.answerFromStore(100); // the old append
    EXPECT_EQ(panel.page(PagedTab::text).records.size(), 40u);
    EXPECT_TRUE(panel.page(PagedTab::text).isLoading);
    HistoryQuery first = fetches.waiting.front().query;
    first.limit = 3;
    fetches.answer(0, HeldPageFetches::pageOf(first, 3));
    EXPECT_EQ(recordIDs(panel.page(PagedTab::text)), (std::vector<Uuid>{uuid(1), uuid(2), uuid(3)}));
    EXPECT_FALSE(panel.page(PagedTab::text).isLoading);
}

TEST_F(DropdownPagingTest, ACancelledLoadSaysNothingAndTheSelectionIsClampedToWhatLoaded) {
    MenuBarDropdownModel& panel = makeModel();
    panel.clickTab(static_cast<int>(MenuBarDropdownTab::text));
    answerReload(100);
    panel.setShowsKeyboardSelection(true);
    panel.setSelectedIndex(30);

    panel.loadNextPage(textTab);
    fetches.fail(0, std::make_exception_ptr(CancellationError()));
    EXPECT_EQ(panel.page(PagedTab::text).errorMessage, std::nullopt);
    EXPECT_FALSE(panel.page(PagedTab::text).isLoading);

    // A change of history starts every tab over; the text tab comes back shorter.
    (void)state->deleteRecord(textRecord(1, 0));
    settle();
    fetches.answerFromStore(0);
    fetches.answerFromStore(5);
    EXPECT_EQ(panel.selectedIndex(), 4);
    fetches.answerFromStore(0);
    EXPECT_EQ(panel.selectedItemID(), uuid(5));
}

TEST_F(DropdownPagingTest, AFailedFirstPageOffersARetryThatStartsOver) {
    MenuBarDropdownModel& panel = makeModel();
    fetches.answerFromStore(0);
    fetches.fail(0, std::make_exception_ptr(std::runtime_error("持久化尚未初始化")));
    fetches.answerFromStore(0);
    const PagedRecords& text = panel.page(PagedTab::text);
    EXPECT_EQ(text.errorMessage, "读取失败：持久化尚未初始化");
    EXPECT_EQ(panel.textPage()->errorMessage(), QString::fromUtf8("读取失败：持久化尚未初始化"));

    panel.retry(textTab);
    ASSERT_EQ(fetches.waiting.size(), 1u);
    EXPECT_EQ(fetches.waiting.front().query.cursor, std::nullopt);
    // The message stays, its button disabled, until the retry has succeeded.
    EXPECT_TRUE(panel.textPage()->isLoading());
    EXPECT_FALSE(panel.textPage()->errorMessage().isEmpty());
    fetches.answerFromStore(2);
    EXPECT_EQ(text.records.size(), 2u);
    EXPECT_EQ(text.errorMessage, std::nullopt);
}

TEST_F(DropdownPagingTest, AFailedLaterPageKeepsTheRecordsAndItsRetryAppends) {
    MenuBarDropdownModel& panel = makeModel();
    answerReload(100);
    panel.loadNextPage(textTab);
    fetches.fail(0, std::make_exception_ptr(std::runtime_error("磁盘 I/O 错误")));
    const PagedRecords& text = panel.page(PagedTab::text);
    EXPECT_EQ(text.records.size(), 40u);
    EXPECT_TRUE(text.errorMessage.has_value());
    ASSERT_TRUE(text.cursor.has_value());

    panel.retry(textTab);
    ASSERT_EQ(fetches.waiting.size(), 1u);
    EXPECT_EQ(fetches.waiting.front().query.cursor, text.cursor);
    fetches.answerFromStore(100);
    EXPECT_EQ(text.records.size(), 80u);
}

TEST_F(DropdownPagingTest, AfterAFailedStartOverTheRetryFetchesTheNewSearchsFirstPage) {
    MenuBarDropdownModel& panel = makeModel();
    answerReload(100);
    panel.setSearchText("x");
    scheduler->advance(MenuBarDropdownModel::searchDebounceSeconds);
    fetches.answerFromStore(0);
    fetches.fail(0, std::make_exception_ptr(std::runtime_error("数据库被锁定")));
    fetches.answerFromStore(0);
    // The old search's records and cursor are still there, but no page is appended to them.
    panel.loadNextPage(textTab);
    EXPECT_TRUE(fetches.waiting.empty());

    panel.retry(textTab);
    ASSERT_EQ(fetches.waiting.size(), 1u);
    EXPECT_EQ(fetches.waiting.front().query.query, "x");
    EXPECT_EQ(fetches.waiting.front().query.cursor, std::nullopt);
    fetches.answerFromStore(1);
    EXPECT_EQ(recordIDs(panel.page(PagedTab::text)), std::vector<Uuid>{uuid(1)});
}

} // namespace
} // namespace tavrilune::testing
