#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/storage/JSONDatabaseStore.h"
#include "tests/app/persistence/PersistenceTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

class BudgetAndFolderTest : public CoordinatorFixture {
protected:
    PersistenceResult<HistoryCleanupPreview> preview(ClipboardHistoryLimits limits) {
        return await<HistoryCleanupPreview>([&](auto done) { coordinator->previewCleanup(limits, done); });
    }
    PersistenceResult<HistoryCleanupPreview> apply(AppSettings settings, std::optional<std::int64_t> revision) {
        return await<HistoryCleanupPreview>(
            [&](auto done) { coordinator->applyHistoryLimits(settings, revision, done); });
    }
    PersistenceResult<HistoryCleanupPreview> enforce(ClipboardHistoryLimits limits) {
        return await<HistoryCleanupPreview>([&](auto done) { coordinator->enforceBudgets(limits, done); });
    }
    void capture(const ClipboardRecord& record) {
        await<HistoryCleanupPreview>([&](auto done) {
            coordinator->upsertRecord(record, ClipboardHistoryLimits::defaults(), {}, std::nullopt, done);
        }).value();
    }

    static ClipboardHistoryLimits recordLimit(std::int64_t count) {
        ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
        limits.maximumRecordCount = count;
        return limits;
    }
    static AppSettings settingsWith(ClipboardHistoryLimits limits) {
        AppSettings settings = AppSettings::defaults();
        settings.historyLimits = limits;
        return settings;
    }

    PersistentDatabase stored() { return JSONDatabaseStore(support / "database.json", posix, clock, uuids).load(); }

    // A favourite and three plain records, newest first.
    static std::vector<ClipboardRecord> history() {
        ClipboardRecord favorite = textRecord(1);
        favorite.favoritedAt = at(1);
        return {textRecord(4), textRecord(3), textRecord(2), favorite};
    }
};

TEST_F(BudgetAndFolderTest, AnApplyAfterAnyWriteSinceItsPreviewIsStale) {
    for (const bool sqlite : {false, true}) {
        SCOPED_TRACE(sqlite ? "SQLite" : "JSON");
        if (sqlite) {
            adoptSQLite();
            for (const ClipboardRecord& record : history()) {
                capture(record);
            }
        } else {
            coordinator->adoptJSONDocument(documentWith(history()));
        }

        const HistoryCleanupPreview before = preview(recordLimit(1)).value();
        EXPECT_EQ(before.recordCount, 2);
        capture(textRecord(5, 50));
        const auto stale = apply(settingsWith(recordLimit(1)), before.revision);
        EXPECT_TRUE(holds<HistoryCleanupError>(stale.error()));
        EXPECT_EQ(preview(recordLimit(1)).value().recordCount, 3) << "nothing was evicted";

        const HistoryCleanupPreview fresh = preview(recordLimit(1)).value();
        const HistoryCleanupPreview applied = apply(settingsWith(recordLimit(1)), fresh.revision).value();
        EXPECT_EQ(applied.recordCount, 3);
        // The store counts the settings and the eviction as one change each; the
        // document is saved once.
        EXPECT_EQ(applied.revision, fresh.revision + (sqlite ? 2 : 1));
    }
    EXPECT_EQ(stored().settings.historyLimits.maximumRecordCount, 1);
}

TEST_F(BudgetAndFolderTest, JSONEnforcementWritesEvenWhenNothingGoesAndSparesFavourites) {
    coordinator->adoptJSONDocument(documentWith(history()));

    EXPECT_EQ(enforce(recordLimit(0)).value(), (HistoryCleanupPreview{3, 0, 0, "记录预算", 0}));
    EXPECT_EQ(jsonRevision(), 1);
    ASSERT_EQ(stored().records.size(), 1u);
    EXPECT_EQ(stored().records[0].id, uuid(1));

    EXPECT_EQ(enforce(recordLimit(0)).value(), (HistoryCleanupPreview{0, 0, 0, "", 0}));
    EXPECT_EQ(jsonRevision(), 2);
}

TEST_F(BudgetAndFolderTest, JSONPreviewReadsTheFileWithoutKeepingIt) {
    JSONDatabaseStore(support / "database.json", posix, clock, uuids).save(documentWith(history()));
    coordinator->adoptJSONDocument(std::nullopt);

    const HistoryCleanupPreview estimate = preview(recordLimit(1)).value();
    EXPECT_EQ(estimate.recordCount, 2);
    EXPECT_GT(estimate.textBytes, 0);
    EXPECT_EQ(estimate.revision, 0);
    EXPECT_FALSE(jsonCache());
}

TEST_F(BudgetAndFolderTest, JSONModeHasNoFolders) {
    coordinator->adoptJSONDocument(documentWith(history()));
    const auto listing =
        await<DatabasePersistenceCoordinator::GroupListing>([&](auto done) { coordinator->fetchGroups(done); }).value();
    EXPECT_THAT(listing.groups, IsEmpty());
    EXPECT_THAT(listing.membership, IsEmpty());
    EXPECT_THAT(await<std::vector<ClipboardRecord>>([&](auto done) {
                    coordinator->fetchGroupMembers(uuid(1), 10, done);
                }).value(),
                IsEmpty());

    const ClipboardGroup group(uuid(50), "收藏", 0, at(0));
    const std::vector<std::function<void(PersistenceCompletion<void>)>> writes = {
        [&](auto done) { coordinator->createGroup(group, {uuid(1)}, done); },
        [&](auto done) { coordinator->updateGroup(uuid(50), "新名字", std::nullopt, done); },
        [&](auto done) { coordinator->deleteGroup(uuid(50), done); },
        [&](auto done) { coordinator->setGroupMembership({uuid(1)}, uuid(50), true, done); },
    };
    for (const auto& write : writes) {
        const PersistenceResult<void> refused = await<void>(write);
        try {
            refused.value();
            ADD_FAILURE() << "folder write accepted";
        } catch (const SQLiteDatabaseError& error) {
            EXPECT_EQ(error.description(), "SQLite 事务失败：数据库处于兜底模式，暂时不能使用收藏夹");
        }
    }
    EXPECT_EQ(jsonRevision(), 0);

    coordinator->forceClose();
    EXPECT_TRUE(isNotInitialized(await<void>(writes[0]).error()));
}

TEST_F(BudgetAndFolderTest, SQLiteFolderPreviewsCarryAbsoluteImagePaths) {
    adoptSQLite();
    writeBytes(images / "a.png", "png");
    capture(imageRecord(1, (images / "a.png").string()));
    await<void>([&](auto done) {
        coordinator->createGroup(ClipboardGroup(uuid(50), "收藏", 0, at(0)), {uuid(1)}, done);
    }).value();

    const auto listing =
        await<DatabasePersistenceCoordinator::GroupListing>([&](auto done) { coordinator->fetchGroups(done); }).value();
    ASSERT_EQ(listing.groups.size(), 1u);
    ASSERT_EQ(listing.groups[0].previewRecords.size(), 1u);
    EXPECT_EQ(listing.groups[0].previewRecords[0].imagePath, (images / "a.png").string());
    EXPECT_EQ(listing.membership.at(uuid(1)), std::vector<Uuid>{uuid(50)});
}

TEST_F(BudgetAndFolderTest, JSONTodosAndQRCodesKeepTheirPlaces) {
    coordinator->adoptJSONDocument(PersistentDatabase{});
    TodoItem first;
    first.id = uuid(1);
    TodoItem second;
    second.id = uuid(2);
    coordinator->saveTodo(first);
    coordinator->saveTodo(second);
    first.title = "changed";
    coordinator->saveTodo(first);
    ASSERT_EQ(stored().todos.size(), 2u);
    EXPECT_EQ(stored().todos[0].title, "changed");

    QRCodeRecord code;
    code.id = uuid(10);
    code.imagePath = (qrCodes / "c.png").string();
    coordinator->saveQRCode(code);
    EXPECT_EQ(stored().qrCodes.at(0).imagePath, "c.png");
    EXPECT_EQ(coordinator->referencedManagedResourcePaths().qrCodes, std::set<std::string>{code.imagePath});

    const std::int64_t revision = jsonRevision();
    coordinator->deleteQRCode(uuid(99));
    EXPECT_EQ(jsonRevision(), revision + 1);
}

TEST_F(BudgetAndFolderTest, JSONReferenceCheckComparesStandardisedPaths) {
    ClipboardRecord record = imageRecord(1, "ab.png");
    coordinator->adoptJSONDocument(documentWith({record, textRecord(2)}));
    const std::string absolute = (images / "ab.png").string();
    const std::string dotted = (images / "." / "ab.png").string();

    EXPECT_TRUE(coordinator->isImagePathReferenced(absolute, std::nullopt));
    EXPECT_TRUE(coordinator->isImagePathReferenced(dotted, uuid(2)));
    EXPECT_FALSE(coordinator->isImagePathReferenced(absolute, uuid(1)));
    EXPECT_EQ(coordinator->referencedManagedResourcePaths().images, std::set<std::string>{absolute});
}

} // namespace
} // namespace tavrilune::testing
