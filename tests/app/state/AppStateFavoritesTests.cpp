#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

using ::testing::StartsWith;

class StateFavoritesTest : public AppStateFixture {
protected:
    void show(const std::vector<ClipboardRecord>& records) {
        useJSONBackend(documentWith(records));
        (void)state->refreshHistoryPage(std::nullopt);
        settle();
    }

    int documentWrites() const { return counting->writes(support / "database.json"); }

    PersistentDatabase stored() { return PersistentDatabase::decode(readBytes(support / "database.json")); }

    std::optional<Date> storedFavoriteDate(const Uuid& id) {
        for (const PersistentClipboardRecord& record : stored().records) {
            if (record.id == id) {
                return record.favoritedAt;
            }
        }
        ADD_FAILURE() << "no stored record " << id.uuidString();
        return std::nullopt;
    }

    ClipboardRecord shown(const Uuid& id) const {
        for (const ClipboardRecord& record : state->records()) {
            if (record.id == id) {
                return record;
            }
        }
        ADD_FAILURE() << "not shown: " << id.uuidString();
        return ClipboardRecord{};
    }
};

TEST_F(StateFavoritesTest, ASecondToggleWhileTheFirstRunsSucceedsWithoutWriting) {
    show(textRecords(2));
    clock->advance(10);

    auto first = started(state->toggleFavorite(shown(uuid(1))));
    auto second = started(state->toggleFavorite(shown(uuid(1))));
    EXPECT_EQ(*second, true);
    settle();

    EXPECT_EQ(*first, true);
    EXPECT_EQ(documentWrites(), 1);
    EXPECT_EQ(storedFavoriteDate(uuid(1)), at(10));
    EXPECT_TRUE(shown(uuid(1)).isFavorite());
    EXPECT_EQ(state->historyRevision(), 1u);

    // Decided from the record as shown: a stale copy without the mark marks it again.
    ClipboardRecord stale = shown(uuid(1));
    stale.favoritedAt.reset();
    clock->advance(5);
    auto third = started(state->toggleFavorite(stale));
    settle();
    EXPECT_EQ(*third, true);
    EXPECT_EQ(storedFavoriteDate(uuid(1)), at(15));
}

TEST_F(StateFavoritesTest, MarkingSeveralGivesThemOneDateAndSkipsThoseAlreadyMarked) {
    std::vector<ClipboardRecord> records = textRecords(4);
    records[3].favoritedAt = at(-50);
    show(records);
    clock->advance(20);

    auto marked = started(state->setFavorite(state->records(), true));
    settle();
    EXPECT_EQ(*marked, true);
    for (std::uint64_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(storedFavoriteDate(uuid(n)), at(20)) << n;
    }
    EXPECT_EQ(storedFavoriteDate(uuid(4)), at(-50));
    EXPECT_EQ(documentWrites(), 3);

    // Nothing to change still counts as a change of the history and reloads it.
    auto unchanged = started(state->setFavorite({}, false));
    settle();
    EXPECT_EQ(*unchanged, true);
    EXPECT_EQ(documentWrites(), 3);
    EXPECT_EQ(state->historyRevision(), 2u);
}

TEST_F(StateFavoritesTest, AnImageFileGoesWithTheLastRecordThatUsesIt) {
    const fs::path shared = support / "Images" / "shared.png";
    writeBytes(shared, "image");
    writeBytes(shared.string() + ".pasteboard", "snapshot");
    std::vector<ClipboardRecord> records = textRecords(3);
    records[0].kind = ClipboardKind::image;
    records[0].imagePath = shared.string();
    records[1].kind = ClipboardKind::image;
    records[1].imagePath = shared.string();
    show(records);

    const auto first = started(state->deleteRecord(shown(uuid(1))));
    settle();
    ASSERT_EQ(*first, true);
    EXPECT_TRUE(fs::exists(shared));
    EXPECT_EQ(idsOf(state->records()), (std::vector<Uuid>{uuid(2), uuid(3)}));
    EXPECT_EQ(state->historyTotalCount(), 2);
    EXPECT_EQ(state->historyUsage().recordCount, 2);

    // Passed as the store's own element, which the deletion replaces before it removes the file.
    const auto deleted = started(state->deleteRecord(state->records().front()));
    settle();
    ASSERT_EQ(*deleted, true);
    EXPECT_FALSE(fs::exists(shared));
    EXPECT_FALSE(fs::exists(shared.string() + ".pasteboard"));
    EXPECT_FALSE(state->persistenceMessage());
    settle();
    EXPECT_EQ(idsOf(state->records()), std::vector<Uuid>{uuid(3)});
    EXPECT_EQ(state->historyRevision(), 2u);
}

struct BulkDeletionCase {
    const char* name;
    std::size_t selected;
    // Which deletion fails to be written; 0 for none.
    int failingDeletion;
    std::optional<std::int64_t> result;
    std::vector<std::uint64_t> remaining;
};

class StateBulkDeletionTest : public StateFavoritesTest, public ::testing::WithParamInterface<BulkDeletionCase> {};

TEST_P(StateBulkDeletionTest, StopsAtTheFirstFailureButAlwaysReloads) {
    const BulkDeletionCase& c = GetParam();
    show(textRecords(5));
    const std::vector<ClipboardRecord> selection(state->records().begin(), state->records().begin() + c.selected);
    if (c.failingDeletion > 0) {
        // Each save writes the backup, then the document.
        faults->failCall("writeAtomically", 2 * c.failingDeletion - 1, EIO);
    }

    auto deleted = started(state->deleteRecords(selection));
    settle();

    EXPECT_EQ(**deleted, c.result);
    std::vector<Uuid> remaining;
    for (std::uint64_t n : c.remaining) {
        remaining.push_back(uuid(n));
    }
    EXPECT_EQ(idsOf(state->records()), remaining);
    EXPECT_EQ(state->historyRevision(), 1u);
    if (c.failingDeletion > 0) {
        EXPECT_THAT(state->persistenceMessage().value_or(""), StartsWith("删除失败："));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StateBulkDeletionTest,
                         ::testing::Values(BulkDeletionCase{"Nothing", 0, 0, 0, {1, 2, 3, 4, 5}},
                                           BulkDeletionCase{"All", 5, 0, 5, {}},
                                           BulkDeletionCase{"FirstFails", 5, 1, std::nullopt, {1, 2, 3, 4, 5}},
                                           BulkDeletionCase{"ThirdFails", 5, 3, 2, {3, 4, 5}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateFavoritesTest, UnderTheCorruptionGuardNothingIsMarkedOrDeleted) {
    const fs::path image = support / "Images" / "a.png";
    writeBytes(image, "image");
    std::vector<ClipboardRecord> records = textRecords(2);
    records[0].kind = ClipboardKind::image;
    records[0].imagePath = image.string();
    show(records);
    AppStateTestAccess::blockWrites(*state);
    const std::vector<ClipboardRecord> before = state->records();

    EXPECT_EQ(*started(state->toggleFavorite(before[0])), false);
    EXPECT_EQ(state->persistenceMessage(), "数据库处于损坏保护状态，本次收藏未写入磁盘。");
    AppStateTestAccess::clearPersistenceMessage(*state);
    EXPECT_EQ(*started(state->setFavorite(before, true)), false);
    EXPECT_EQ(state->persistenceMessage(), "数据库处于损坏保护状态，本次收藏未写入磁盘。");
    AppStateTestAccess::clearPersistenceMessage(*state);
    auto deleted = started(state->deleteRecords(before));
    ASSERT_TRUE(*deleted);
    EXPECT_FALSE(**deleted);
    EXPECT_EQ(state->persistenceMessage(), "数据库处于损坏保护状态，本次删除未写入磁盘。");
    AppStateTestAccess::clearPersistenceMessage(*state);
    EXPECT_EQ(*started(state->deleteRecord(before[0])), false);
    EXPECT_EQ(state->persistenceMessage(), "数据库处于损坏保护状态，本次删除未写入磁盘。");
    settle();

    EXPECT_EQ(state->records(), before);
    EXPECT_EQ(state->historyRevision(), 0u);
    EXPECT_EQ(documentWrites(), 0);
    EXPECT_TRUE(fs::exists(image));
}

} // namespace
} // namespace tavrilune::testing
