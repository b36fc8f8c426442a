#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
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

using ::testing::ElementsAre;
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

// A view that asks for the next page while it redraws a new first page (its last card
// came into view) gets the page after that first page, not after the window it replaced.
TEST_F(StateWindowTest, APageAskedForWhileANewFirstPageIsPublishedContinuesThatPage) {
    useSQLiteBackend(textRecords(20));
    HistoryQuery five = state->loadedHistoryQuery();
    five.limit = 5;
    (void)state->refreshHistoryPage(five);
    settle();
    ASSERT_EQ(idsOf(state->records()), idsFrom(1, 5));

    bool asked = false;
    const QMetaObject::Connection redraw = QObject::connect(state.get(), &AppState::recordsChanged, [&] {
        if (!std::exchange(asked, true)) {
            (void)state->loadMoreHistoryPage();
        }
    });
    clock->advance(1);
    (void)state->insertClipboardPayload(ClipboardPayload::text("copied"), std::nullopt, std::nullopt,
                                        std::stop_token());
    settle();
    QObject::disconnect(redraw);

    ASSERT_TRUE(asked);
    std::vector<std::string> previews;
    for (const ClipboardRecord& record : state->records()) {
        previews.push_back(record.preview);
    }
    EXPECT_THAT(previews, ElementsAre("copied", "text 1", "text 2", "text 3", "text 4", "text 5", "text 6", "text 7",
                                      "text 8", "text 9"));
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

// A search shows the first screenful of its cards as soon as they are found; the rest of
// its first page follows, in the order one request for the whole page gives. A page
// without search text comes whole.
TEST_F(StateWindowTest, ASearchPublishesItsFirstScreenfulBeforeTheRestOfThePage) {
    useJSONBackend(documentWith(textRecords(300)));
    std::vector<std::size_t> published;
    std::vector<std::size_t> shownWhenLoaded;
    QObject::connect(state.get(), &AppState::recordsChanged, [&] { published.push_back(state->records().size()); });
    QObject::connect(state.get(), &AppState::loadedHistoryQueryChanged,
                     [&] { shownWhenLoaded.push_back(state->records().size()); });
    HistoryQuery search = AppState::defaultHistoryQuery();
    search.query = "text";

    state->requestHistoryPage(search);
    settle();

    const auto firstScreenful = static_cast<std::size_t>(AppState::firstScreenfulLimit);
    EXPECT_THAT(shownWhenLoaded, ElementsAre(firstScreenful));
    EXPECT_THAT(published, ElementsAre(firstScreenful, 200u));
    EXPECT_EQ(idsOf(state->records()), idsFrom(1, 200));
    EXPECT_EQ(state->loadedHistoryQuery(), search);
    EXPECT_EQ(state->historyTotalCount(), 300);
    EXPECT_TRUE(state->historyHasMore());
    ASSERT_TRUE(state->historyNextCursor());
    EXPECT_EQ(state->historyNextCursor()->matchedOffset, 200);
    EXPECT_FALSE(state->pendingHistoryQuery());

    published.clear();
    state->requestHistoryPage(AppState::defaultHistoryQuery());
    settle();
    EXPECT_THAT(published, ElementsAre(200u));
}

// The user types on while the rest of a search's page is being read: it is dropped, and
// its cancellation is no failure to report.
TEST_F(StateWindowTest, TheRestOfASearchThatWasTypedOverIsDropped) {
    useJSONBackend(documentWith(textRecords(300)));
    HistoryQuery first = AppState::defaultHistoryQuery();
    first.query = "text";
    HistoryQuery second = first;
    second.query = "text 1";

    state->requestHistoryPage(first);
    (void)state->databasePersistence().isUsingSQLite();
    ASSERT_TRUE(executor->runOne()); // the first screenful arrives; the rest is asked for
    ASSERT_EQ(state->records().size(), static_cast<std::size_t>(AppState::firstScreenfulLimit));
    state->requestHistoryPage(second);
    std::vector<std::string> stray;
    QObject::connect(state.get(), &AppState::recordsChanged, [&] {
        for (const ClipboardRecord& record : state->records()) {
            if (record.preview.find('1') == std::string::npos) {
                stray.push_back(record.preview);
            }
        }
    });
    settle();

    EXPECT_THAT(stray, ::testing::IsEmpty());
    EXPECT_EQ(state->loadedHistoryQuery(), second);
    EXPECT_EQ(state->records().front().id, uuid(1));
    EXPECT_EQ(state->historyTotalCount(), 138); // every number up to 300 with a 1 in it
    EXPECT_FALSE(state->persistenceMessage());
}

} // namespace
} // namespace tavrilune::testing
