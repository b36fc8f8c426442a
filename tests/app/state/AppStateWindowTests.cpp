#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {
namespace {

std::vector<Uuid> idsFrom(std::uint64_t first, std::uint64_t last) {
    std::vector<Uuid> ids;
    for (std::uint64_t n = first; n <= last; ++n) {
        ids.push_back(uuid(n));
    }
    return ids;
}

using StateWindowTest = AppStateFixture;

TEST_F(StateWindowTest, AWindowOf590TakesTenRecordsOfTheNextPageAndThenWantsNoMore) {
    const std::vector<ClipboardRecord> history = textRecords(800);
    useJSONBackend(documentWith(history));
    PersistenceSnapshot snapshot;
    snapshot.records.assign(history.begin(), history.begin() + 590);
    snapshot.usage.recordCount = 800;
    snapshot.loadState = PersistenceLoadState::loaded();
    AppStateTestAccess::publishSnapshot(*state, snapshot);
    settle();
    ASSERT_TRUE(state->historyHasMore());

    (void)state->loadMoreHistoryPage();
    settle();

    EXPECT_EQ(idsOf(state->records()), idsFrom(1, 600));
    EXPECT_FALSE(state->historyHasMore());
    EXPECT_EQ(state->historyTotalCount(), 800);

    (void)state->loadMoreHistoryPage();
    settle();
    EXPECT_EQ(state->records().size(), 600u);
}

struct PrivateWindowCase {
    const char* name;
    std::int64_t pageSize;
    std::int64_t maximumCount;
    std::uint64_t expected;
};

class StatePrivateWindowTest : public AppStateFixture, public ::testing::WithParamInterface<PrivateWindowCase> {};

TEST_P(StatePrivateWindowTest, ClampsItsSizesAndLeavesThePublishedWindowAlone) {
    useJSONBackend(documentWith(textRecords(700)));
    const PrivateWindowCase& c = GetParam();

    auto collected = started(state->historyRecordWindow(HistoryQuery::Kind::text, c.pageSize, c.maximumCount));
    settle();

    ASSERT_TRUE(*collected);
    EXPECT_EQ(idsOf(**collected), idsFrom(1, c.expected));
    EXPECT_TRUE(state->records().empty());
    EXPECT_EQ(state->loadedHistoryQuery(), AppState::defaultHistoryQuery());
}

INSTANTIATE_TEST_SUITE_P(Sizes, StatePrivateWindowTest,
                         ::testing::Values(PrivateWindowCase{"NoMaximumStillOne", 50, 0, 1},
                                           PrivateWindowCase{"HugeMaximumStopsAt600", 5'000, 5'000, 600},
                                           PrivateWindowCase{"NoPageSizeStillPages", 0, 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The user searches, then clears the search before the search's page has come back: the
// window already shows the unfiltered history, and the late page must not replace it.
TEST_F(StateWindowTest, APageRequestedBeforeTheUserReturnedToTheShownQueryIsNeverPublished) {
    useJSONBackend(documentWith(textRecords(5)));
    (void)state->refreshHistoryPage(std::nullopt);
    settle();
    ASSERT_EQ(state->records().size(), 5u);
    const HistoryQuery shown = state->loadedHistoryQuery();
    HistoryQuery search = shown;
    search.query = "text 3";

    state->requestHistoryPage(search);
    // The search's page is read before the user turns back, so that cancelling cannot stop
    // it any more: it is already on its way to the main thread.
    (void)state->databasePersistence().isUsingSQLite();
    state->requestHistoryPage(shown);
    settle();

    EXPECT_EQ(state->records().size(), 5u);
    EXPECT_EQ(state->loadedHistoryQuery(), shown);
    EXPECT_EQ(state->activeHistoryQuery(), shown);
    EXPECT_FALSE(state->pendingHistoryQuery());

    // Asking for the search again fetches it afresh.
    state->requestHistoryPage(search);
    settle();
    EXPECT_EQ(idsOf(state->records()), std::vector<Uuid>{uuid(3)});
    EXPECT_EQ(state->loadedHistoryQuery(), search);
}

} // namespace
} // namespace tavrilune::testing
