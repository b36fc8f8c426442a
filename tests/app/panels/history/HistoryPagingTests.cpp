#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/clipboard/ClipboardStore.h"
#include "tests/app/panels/history/HistoryTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;

class HistoryPagingTest : public HistoryModelFixture {
protected:
    HistoryPagingTest() { start({named(1, "alpha beta"), named(2, "gamma"), named(3, "cab"), named(4, "delta")}); }

    int windowsPublished = 0;
};

TEST_F(HistoryPagingTest, ACharacterTypedAndDeletedWithinTheDebounceAsksForThePageHeldAlready) {
    QObject::connect(state.get(), &AppState::recordsChanged, [this] { ++windowsPublished; });
    model->setSearchText("a");
    scheduler->advance(0.1);
    model->setSearchText("");

    EXPECT_FALSE(model->hasPendingSearchDebounce());
    EXPECT_EQ(state->activeHistoryQuery(), AppState::defaultHistoryQuery()) << "asked at once";
    EXPECT_FALSE(state->pendingHistoryQuery()) << "and answered without a fetch";
    scheduler->advance(1);
    settle();
    EXPECT_EQ(model->debouncedSearchText(), "");
    EXPECT_EQ(windowsPublished, 0);
}

TEST_F(HistoryPagingTest, TypingFetchesOnePage220MillisecondsAfterTheLastKeyAndInstallsIt) {
    const std::int64_t revision = model->resultsRevision();
    model->selectKey(itemKey(HistoryPanelItemID::record(uuid(4))));
    model->setSearchText("a");
    scheduler->advance(0.1);
    model->setSearchText("ab");
    scheduler->advance(0.219);
    EXPECT_EQ(model->debouncedSearchText(), "");
    scheduler->advance(0.001);
    EXPECT_EQ(model->debouncedSearchText(), "ab");
    ASSERT_TRUE(state->pendingHistoryQuery());
    EXPECT_EQ(state->pendingHistoryQuery()->query, "ab");

    int rebuilds = 0;
    QObject::connect(model.get(), &HistoryPanelViewModel::displayedItemsChanged, [&] { ++rebuilds; });
    settle();
    EXPECT_EQ(rebuilds, 1) << "the page's records come just before its query";
    EXPECT_THAT(shownIDs(), ElementsAre(HistoryPanelItemID::record(uuid(1)), HistoryPanelItemID::record(uuid(3))));
    EXPECT_EQ(idsOf(state->records()), (std::vector<Uuid>{uuid(1), uuid(3)}));
    EXPECT_EQ(model->resultsRevision(), revision + 1);
    EXPECT_EQ(model->selectedItemID(), HistoryPanelItemID::record(uuid(1)));
}

// Return can come before the typed words have been searched for: they are searched for
// at once and the first card found is pasted, not the card selected before the search.
TEST_F(HistoryPagingTest, ReturnBeforeTheSearchHasRunPastesTheFirstCardItFinds) {
    model->setSearchText("ga");
    scheduler->advance(0.1);
    model->submitSearch();
    EXPECT_TRUE(pasted.empty()) << "nothing before the results are in";
    settle();
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].id, uuid(2));

    // Once the search has run, Return pastes the selected card at once.
    pasted.clear();
    forwarding->viewAppeared();
    model->resetForPresentation();
    settle();
    model->setSearchText("cab");
    scheduler->advance(HistoryPanelViewModel::searchDebounceSeconds);
    settle();
    model->submitSearch();
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].id, uuid(3));
}

TEST_F(HistoryPagingTest, BlanksUnderFavouritesAreASearchThatIncludesFolderMembers) {
    model->setSelectedFilter(HistoryFilter::favorites);
    settle();
    EXPECT_TRUE(state->loadedHistoryQuery().excludingFolderMembers);

    model->setSearchText("  ");
    scheduler->advance(HistoryPanelViewModel::searchDebounceSeconds);
    settle();
    EXPECT_EQ(state->loadedHistoryQuery().query, "  ");
    EXPECT_TRUE(state->loadedHistoryQuery().favoritesOnly);
    EXPECT_FALSE(state->loadedHistoryQuery().excludingFolderMembers);
}

TEST_F(HistoryPagingTest, BackFromTodosToTheLoadedQueryRebuildsAtOnceWithoutAFetch) {
    ASSERT_TRUE(state->addTodo(TodoFactory::todo(named(9, "x"), std::string("买牛奶"), "最近待办", std::nullopt,
                                                 std::nullopt, TodoPriority::normal, at(0))));
    const std::int64_t revision = model->resultsRevision();
    model->setSelectedFilter(HistoryFilter::todos);
    ASSERT_EQ(model->displayedItems().size(), 1u);
    EXPECT_TRUE(model->displayedItems()[0].asTodo());
    EXPECT_EQ(model->resultsRevision(), revision + 1);

    model->setSelectedFilter(HistoryFilter::all);
    EXPECT_FALSE(state->pendingHistoryQuery());
    EXPECT_EQ(shownIDs().size(), 4u);
    EXPECT_EQ(model->resultsRevision(), revision + 2);
    EXPECT_EQ(model->selectedItemID(), HistoryPanelItemID::record(uuid(1)));
}

TEST_F(HistoryPagingTest, ACaptureInsertsOneRowAndKeepsTheSelectionAndTheRevision) {
    ListChanges changes(*model->itemList());
    model->selectKey(itemKey(HistoryPanelItemID::record(uuid(3))));
    const std::int64_t revision = model->resultsRevision();

    (void)started(state->insertClipboardPayload(ClipboardPayload::text("新复制的内容"), std::nullopt, std::nullopt,
                                                std::stop_token()));
    settle();

    ASSERT_EQ(shownIDs().size(), 5u);
    EXPECT_EQ(shown(0).asRecord()->text, "新复制的内容");
    EXPECT_EQ(model->selectedItemID(), HistoryPanelItemID::record(uuid(3)));
    EXPECT_EQ(model->resultsRevision(), revision);
    EXPECT_THAT(changes.events, ElementsAre("insert 0-0"));
}

TEST_F(HistoryPagingTest, AfterAPasteNoPublishedPageChangesTheListUntilThePanelIsShownAgain) {
    model->activate(shown(1));
    ASSERT_EQ(pasted.size(), 1u);
    const std::vector<HistoryPanelItemID> before = shownIDs();

    (void)started(
        state->insertClipboardPayload(ClipboardPayload::text("later"), std::nullopt, std::nullopt, std::stop_token()));
    model->setSelectedFilter(HistoryFilter::text);
    settle();
    EXPECT_EQ(shownIDs(), before);

    state->raiseHistoryPresentationID();
    settle();
    EXPECT_EQ(model->selectedFilter(), HistoryFilter::all);
    EXPECT_EQ(shownIDs().size(), 5u);
    EXPECT_EQ(model->selectedItemID(), shownIDs().front());
}

TEST_F(HistoryPagingTest, ASearchAndItsClearingChangeOnlyTheRowsThatDiffer) {
    ListChanges changes(*model->itemList());
    model->setSearchText("ab");
    scheduler->advance(HistoryPanelViewModel::searchDebounceSeconds);
    settle();
    model->clearSearch(true);
    settle();
    EXPECT_EQ(shownIDs().size(), 4u);
    EXPECT_THAT(changes.events, ElementsAre("remove 3-3", "remove 1-1", "insert 1-1", "insert 3-3"));
}

} // namespace
} // namespace tavrilune::testing
