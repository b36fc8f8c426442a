#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;

HistoryQuery queryWithLimit(std::int64_t limit) {
    HistoryQuery query = AppState::defaultHistoryQuery();
    query.limit = limit;
    return query;
}

using StateHistoryTest = AppStateFixture;

TEST_F(StateHistoryTest, OnlyTheNewestOfTwoRefreshesPublishesAndTheCursorIsDropped) {
    useJSONBackend(documentWith(textRecords(5)));
    int publishedWindows = 0;
    QObject::connect(state.get(), &AppState::recordsChanged, [&] { ++publishedWindows; });

    HistoryQuery second = queryWithLimit(3);
    second.cursor = HistoryCursor{at(-1), uuid(1), 1, std::nullopt};
    second.offset = 2;
    (void)state->refreshHistoryPage(queryWithLimit(1));
    (void)state->refreshHistoryPage(second);
    settle();

    EXPECT_EQ(publishedWindows, 1);
    EXPECT_THAT(idsOf(state->records()), ElementsAre(uuid(1), uuid(2), uuid(3)));
    EXPECT_EQ(state->loadedHistoryQuery(), queryWithLimit(3));
    EXPECT_EQ(state->activeHistoryQuery(), queryWithLimit(3));
    EXPECT_EQ(state->historyTotalCount(), 5);
    EXPECT_TRUE(state->historyHasMore());
    EXPECT_EQ(state->historyUsage().recordCount, 5);
}

TEST_F(StateHistoryTest, AFailedRefreshKeepsTheWindowAndSaysWhy) {
    // A JSON document read at each request, which no longer decodes.
    state->databasePersistence().adoptJSONDocument(std::nullopt);
    writeBytes(support / "database.json", "{ not json");
    (void)state->refreshHistoryPage(std::nullopt);
    settle();
    ASSERT_TRUE(state->persistenceMessage());
    EXPECT_THAT(*state->persistenceMessage(), ::testing::StartsWith("读取历史失败："));
    EXPECT_TRUE(state->records().empty());
}

TEST_F(StateHistoryTest, ReadsWithoutAnOpenedStoreLeaveTheStartUpsSentence) {
    AppStateTestAccess::publishSnapshot(
        *state, PersistenceSnapshot{.loadState = PersistenceLoadState::corrupt("start-up sentence"),
                                    .backendMessage = "start-up sentence and detail"});
    settle();
    (void)state->refreshHistoryPage(std::nullopt);
    settle();
    EXPECT_EQ(state->persistenceMessage(), "start-up sentence and detail");
}

struct UseCase {
    bool favoritesOnly;
    std::vector<std::uint64_t> order;
};

class StateMarkUsedTest : public AppStateFixture, public ::testing::WithParamInterface<UseCase> {};

TEST_P(StateMarkUsedTest, MovesTheUsedRecordToTheTopExceptInAFavouritesView) {
    std::vector<ClipboardRecord> records = textRecords(3);
    for (ClipboardRecord& record : records) {
        record.favoritedAt = record.createdAt;
    }
    useJSONBackend(documentWith(records));
    HistoryQuery query = AppState::defaultHistoryQuery();
    query.favoritesOnly = GetParam().favoritesOnly;
    (void)state->refreshHistoryPage(query);
    settle();
    ASSERT_THAT(idsOf(state->records()), ElementsAre(uuid(1), uuid(2), uuid(3)));
    clock->advance(100);

    state->markRecordUsed(uuid(3));

    std::vector<Uuid> expected;
    for (std::uint64_t n : GetParam().order) {
        expected.push_back(uuid(n));
    }
    EXPECT_EQ(idsOf(state->records()), expected);
    const auto used = std::find_if(state->records().begin(), state->records().end(),
                                   [](const ClipboardRecord& record) { return record.id == uuid(3); });
    EXPECT_EQ(used->createdAt, at(100));
    EXPECT_EQ(used->lastUsedAt, at(100));
    EXPECT_EQ(state->historyRevision(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Views, StateMarkUsedTest,
                         ::testing::Values(UseCase{false, {3, 1, 2}}, UseCase{true, {1, 2, 3}}));

TEST_F(StateHistoryTest, MarkingARecordOutsideTheWindowStillRaisesTheRevision) {
    useJSONBackend(documentWith(textRecords(3)));
    state->markRecordUsed(uuid(3));
    EXPECT_TRUE(state->records().empty());
    EXPECT_EQ(state->historyRevision(), 1u);
    EXPECT_FALSE(state->persistenceMessage());
}

TEST_F(StateHistoryTest, TheUsedCardMovesBeforeTheStoreAnswersAndAFailedSaveIsReportedAfter) {
    useJSONBackend(documentWith(textRecords(3)));
    (void)state->refreshHistoryPage(AppState::defaultHistoryQuery());
    settle();
    state->databasePersistence().forceClose();

    state->markRecordUsed(uuid(3));
    EXPECT_EQ(idsOf(state->records()), (std::vector<Uuid>{uuid(3), uuid(1), uuid(2)}));
    EXPECT_FALSE(state->persistenceMessage());
    settle();
    EXPECT_THAT(state->persistenceMessage().value_or(""), ::testing::StartsWith("使用记录更新时间保存失败："));
}

TEST_F(StateHistoryTest, ACleanUpThatRemovesNothingStillRefreshesAndSweeps) {
    useJSONBackend(documentWith(textRecords(2)));
    state->cleanupExpiredRecords();
    while (executor->pendingCount() > 0 || detached.empty()) {
        (void)state->databasePersistence().isUsingSQLite();
        if (executor->drain() == 0 && detached.empty()) {
            break;
        }
    }
    EXPECT_FALSE(detached.empty());
    settle();
    EXPECT_EQ(state->historyRevision(), 0u);
    EXPECT_EQ(state->records().size(), 2u);
}

TEST_F(StateHistoryTest, AQuickActionBeyondTheHistoryFindsNothing) {
    useJSONBackend(documentWith(textRecords(2)));
    QuickActionBinding binding = QuickActionBinding::defaults()[2];
    ASSERT_EQ(binding.position, 3);
    std::optional<std::optional<ClipboardRecord>> found;

    QCoro::Task<std::optional<ClipboardRecord>> task = state->quickActionRecord(binding);
    auto done = task.then([&](std::optional<ClipboardRecord> record) { found = std::move(record); });
    settle();

    ASSERT_TRUE(found);
    EXPECT_FALSE(*found);
}

TEST_F(StateHistoryTest, FoldersArePublishedOnlyWhenTheyChangeAndAVanishedCollectingFolderIsCleared) {
    useSQLiteBackend(textRecords(2));
    std::optional<PersistenceResult<void>> created;
    state->databasePersistence().createGroup(ClipboardGroup{uuid(50), "文件夹", 1, at(0), at(0)}, {uuid(1)},
                                             [&](PersistenceResult<void> result) { created.emplace(result); });
    settle();
    ASSERT_TRUE(created && created->succeeded());

    int groupSignals = 0;
    int membershipSignals = 0;
    QObject::connect(state.get(), &AppState::groupsChanged, [&] { ++groupSignals; });
    QObject::connect(state.get(), &AppState::groupMembershipChanged, [&] { ++membershipSignals; });

    (void)state->refreshGroups();
    settle();
    ASSERT_EQ(state->groups().size(), 1u);
    EXPECT_EQ(state->groupMembership().at(uuid(1)), std::vector<Uuid>{uuid(50)});
    EXPECT_EQ(groupSignals, 1);
    EXPECT_EQ(membershipSignals, 1);

    AppStateTestAccess::setCollectingGroupID(*state, uuid(51));
    (void)state->refreshGroups();
    settle();
    EXPECT_EQ(groupSignals, 1);
    EXPECT_EQ(membershipSignals, 1);
    EXPECT_FALSE(state->collectingGroupID());
}

} // namespace
} // namespace tavrilune::testing
