#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::StartsWith;

class StateFoldersTest : public AppStateFixture {
protected:
    StateFoldersTest() { useSQLiteBackend(textRecords(3)); }

    std::optional<ClipboardGroup> create(std::string name, std::int64_t color, std::vector<Uuid> members = {},
                                         bool collecting = false) {
        auto created = started(state->createGroup(std::move(name), color, std::move(members), collecting));
        settle();
        return created->value_or(std::nullopt);
    }

    template <typename T>
    T run(QCoro::Task<T> task) {
        auto result = started(std::move(task));
        settle();
        return result->value();
    }
};

TEST_F(StateFoldersTest, ABlankNameBecomesTheDefaultAndTheNewFolderCollects) {
    const std::optional<ClipboardGroup> folder = create(" \n\t ", 3, {uuid(1)}, true);

    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->name, "新收藏夹");
    EXPECT_EQ(state->collectingGroupID(), folder->id);
    ASSERT_EQ(state->groups().size(), 1u);
    EXPECT_EQ(state->groups()[0].group.name, "新收藏夹");
    EXPECT_EQ(state->groupColorIndexes(uuid(1)), std::vector<std::int64_t>{3});
    EXPECT_TRUE(state->records()[0].isFavorite()) << "members become favourites";
    EXPECT_EQ(state->historyRevision(), 1u);
}

TEST_F(StateFoldersTest, TheOfferedColourFollowsTheNewestFolderAndWrapsAfterTheLast) {
    EXPECT_EQ(state->nextGroupColorIndex(), 0);
    ASSERT_TRUE(create("一", 2));
    EXPECT_EQ(state->nextGroupColorIndex(), 3);
    clock->advance(1);
    ASSERT_TRUE(create("二", 7));
    EXPECT_EQ(state->nextGroupColorIndex(), 0);
}

TEST_F(StateFoldersTest, UpdateMembershipAndDeleteAreVisibleAfterTheirRefresh) {
    const std::optional<ClipboardGroup> folder = create("旧名", 1, {}, true);
    ASSERT_TRUE(folder);

    EXPECT_TRUE(run(state->updateGroup(folder->id, std::string("新名"), std::nullopt)));
    ASSERT_TRUE(state->group(folder->id));
    EXPECT_EQ(state->group(folder->id)->name, "新名");
    EXPECT_EQ(state->group(folder->id)->colorIndex, 1);

    EXPECT_TRUE(run(state->setGroupMembership({uuid(2), uuid(3)}, folder->id, true)));
    EXPECT_EQ(state->groupMembership().at(uuid(2)), std::vector<Uuid>{folder->id});
    EXPECT_TRUE(run(state->setGroupMembership({uuid(2)}, folder->id, false)));
    EXPECT_FALSE(state->groupMembership().contains(uuid(2)));
    EXPECT_EQ(state->groupMembership().at(uuid(3)), std::vector<Uuid>{folder->id});

    auto deleted = started(state->deleteGroup(folder->id));
    EXPECT_FALSE(state->collectingGroupID()) << "cleared before the deletion is stored";
    settle();
    EXPECT_EQ(*deleted, true);
    EXPECT_TRUE(state->groups().empty());
    EXPECT_TRUE(state->groupMembership().empty());
    EXPECT_EQ(state->historyRevision(), 5u);
}

TEST_F(StateFoldersTest, UnderTheCorruptionGuardEveryFolderWriteIsRefused) {
    const std::optional<ClipboardGroup> folder = create("保留", 4, {uuid(1)}, true);
    ASSERT_TRUE(folder);
    const std::uint64_t revision = state->historyRevision();
    AppStateTestAccess::blockWrites(*state);
    constexpr const char* refusal = "数据库处于损坏保护状态，本次收藏夹修改未写入磁盘。";

    EXPECT_FALSE(create("新", 0));
    EXPECT_EQ(state->persistenceMessage(), refusal);
    AppStateTestAccess::clearPersistenceMessage(*state);
    EXPECT_FALSE(run(state->updateGroup(folder->id, std::string("改"), 5)));
    EXPECT_EQ(state->persistenceMessage(), refusal);
    AppStateTestAccess::clearPersistenceMessage(*state);
    EXPECT_FALSE(run(state->setGroupMembership({uuid(2)}, folder->id, true)));
    EXPECT_EQ(state->persistenceMessage(), refusal);
    AppStateTestAccess::clearPersistenceMessage(*state);
    EXPECT_FALSE(run(state->deleteGroup(folder->id)));
    EXPECT_EQ(state->persistenceMessage(), refusal);
    EXPECT_FALSE(state->collectingGroupID()) << "new captures stop joining the folder all the same";

    (void)state->refreshGroups();
    settle();
    ASSERT_EQ(state->groups().size(), 1u);
    EXPECT_EQ(state->groups()[0].group, *folder);
    EXPECT_EQ(state->groupMembership().size(), 1u);
    EXPECT_EQ(state->historyRevision(), revision);
}

TEST_F(StateFoldersTest, TheLegacyDocumentRefusesFoldersWithTheStorageReason) {
    useJSONBackend();
    EXPECT_FALSE(create("文件夹", 0));
    EXPECT_THAT(state->persistenceMessage().value_or(""), StartsWith("收藏夹保存失败："));
    EXPECT_FALSE(run(state->deleteGroup(uuid(9))));
    EXPECT_THAT(state->persistenceMessage().value_or(""), StartsWith("收藏夹保存失败："));
    EXPECT_EQ(state->historyRevision(), 0u);
}

} // namespace
} // namespace tavrilune::testing
