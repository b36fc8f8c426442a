#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/storage/JSONDatabaseStore.h"
#include "tests/app/persistence/PersistenceTestSupport.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

class RecordWriteTest : public CoordinatorFixture {
protected:
    PersistenceResult<HistoryCleanupPreview> upsert(const ClipboardRecord& record, ClipboardHistoryLimits limits,
                                                    std::optional<Uuid> group = std::nullopt) {
        return await<HistoryCleanupPreview>(
            [&](auto done) { coordinator->upsertRecord(record, limits, {}, group, done); });
    }

    static ClipboardHistoryLimits recordLimit(std::int64_t count) {
        ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
        limits.maximumRecordCount = count;
        return limits;
    }

    // The document as written to disk.
    PersistentDatabase stored() { return JSONDatabaseStore(support / "database.json", posix, clock, uuids).load(); }

    static std::vector<Uuid> ids(const PersistentDatabase& document) {
        std::vector<Uuid> result;
        for (const PersistentClipboardRecord& record : document.records) {
            result.push_back(record.id);
        }
        return result;
    }
};

TEST_F(RecordWriteTest, JSONUpsertMergesDuplicatesAndReportsEvictionsOnly) {
    ClipboardRecord favorite = textRecord(1);
    favorite.favoritedAt = at(1);
    coordinator->adoptJSONDocument(documentWith({textRecord(4), textRecord(3), textRecord(2), favorite}));

    // Same content as record 3: it takes over that record's id, and the folder is ignored.
    ClipboardRecord again = textRecord(9, 50);
    again.contentHash = textRecord(3).contentHash;
    const HistoryCleanupPreview merged = upsert(again, recordLimit(100), uuid(70)).value();
    EXPECT_EQ(merged, (HistoryCleanupPreview{0, 0, 0, "", 0}));
    EXPECT_EQ(ids(stored()), (std::vector<Uuid>{uuid(3), uuid(4), uuid(2), uuid(1)}));
    EXPECT_EQ(jsonRevision(), 1);

    // Favourites never count or go.
    const HistoryCleanupPreview evicted = upsert(textRecord(10, 60), recordLimit(1)).value();
    EXPECT_EQ(evicted, (HistoryCleanupPreview{3, 0, 0, "记录预算", 0}));
    EXPECT_EQ(ids(stored()), (std::vector<Uuid>{uuid(10), uuid(1)}));
    EXPECT_EQ(jsonCache(), stored());
    EXPECT_EQ(jsonRevision(), 2);
}

TEST_F(RecordWriteTest, JSONUpsertStoresShortPathsAndRemovesOnlyUnsharedEvictedImages) {
    for (const char* name : {"old.png", "shared.png", "new.png"}) {
        writeBytes(images / name, "png");
    }
    writeBytes(support / "outside.png", "png");
    PersistentDatabase document = documentWith(
        {imageRecord(3, "shared.png"), imageRecord(2, "old.png"), imageRecord(1, (support / "outside.png").string())});
    document.records[0].kindRawValue = "sticker";
    coordinator->adoptJSONDocument(document);

    ClipboardRecord incoming = imageRecord(10, (images / "new.png").string());
    incoming.createdAt = at(100);
    ClipboardHistoryLimits limits = recordLimit(2);
    ASSERT_EQ(upsert(incoming, limits).value().recordCount, 2);

    const PersistentDatabase written = stored();
    ASSERT_EQ(written.records.size(), 2u);
    EXPECT_EQ(written.records[0].imagePath, "new.png");
    EXPECT_EQ(written.records[1].kindRawValue, "text");
    EXPECT_FALSE(fs::exists(images / "old.png"));
    EXPECT_TRUE(fs::exists(support / "outside.png"));

    // An evicted record whose file a remaining one still shows keeps the file.
    ClipboardRecord sharing = imageRecord(11, (images / "." / "shared.png").string());
    sharing.createdAt = at(200);
    ASSERT_EQ(upsert(sharing, recordLimit(1)).value().recordCount, 2);
    EXPECT_TRUE(fs::exists(images / "shared.png"));
    EXPECT_FALSE(fs::exists(images / "new.png"));
}

TEST_F(RecordWriteTest, FailedJSONSaveChangesNothingAndReportsTheError) {
    writeBytes(images / "old.png", "png");
    coordinator->adoptJSONDocument(documentWith({textRecord(2), imageRecord(1, "old.png")}));
    coordinator->saveSettings(AppSettings::defaults());
    const std::string mainBefore = readBytes(support / "database.json");
    const std::string backupBefore = readBytes(support / "database.json.bak");
    const std::optional<PersistentDatabase> cacheBefore = jsonCache();
    ASSERT_EQ(jsonRevision(), 1);

    faults.failCall("writeAtomically", 1, ENOSPC);
    const PersistenceResult<HistoryCleanupPreview> failed = upsert(textRecord(3), recordLimit(1));

    ASSERT_FALSE(failed.succeeded());
    try {
        std::rethrow_exception(failed.error());
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.errorNumber(), ENOSPC);
    }
    EXPECT_EQ(jsonRevision(), 1);
    EXPECT_EQ(jsonCache(), cacheBefore);
    EXPECT_EQ(readBytes(support / "database.json"), mainBefore);
    EXPECT_EQ(readBytes(support / "database.json.bak"), backupBefore);
    EXPECT_TRUE(fs::exists(images / "old.png"));
}

TEST_F(RecordWriteTest, JSONReadFailureLeavesTheCacheEmpty) {
    writeBytes(support / "database.json", "{ damaged");
    coordinator->adoptJSONDocument(std::nullopt);
    EXPECT_FALSE(upsert(textRecord(1), recordLimit(10)).succeeded());
    EXPECT_THROW(coordinator->saveSettings(AppSettings::defaults()), JsonDecodingError);
    EXPECT_FALSE(jsonCache());
    EXPECT_EQ(jsonRevision(), 0);
    EXPECT_EQ(readBytes(support / "database.json"), "{ damaged");
}

TEST_F(RecordWriteTest, JSONUseMovesTheRecordToTheTop) {
    coordinator->adoptJSONDocument(
        documentWith({textRecord(6), textRecord(5), textRecord(4), textRecord(3), textRecord(2), textRecord(1)}));

    ASSERT_TRUE(await<void>([&](auto done) { coordinator->updateLastUsed(uuid(1), at(500), done); }).succeeded());
    const PersistentDatabase written = stored();
    EXPECT_EQ(ids(written), (std::vector<Uuid>{uuid(1), uuid(6), uuid(5), uuid(4), uuid(3), uuid(2)}));
    EXPECT_EQ(written.records[0].createdAt, at(500));
    EXPECT_EQ(written.records[0].lastUsedAt, at(500));

    ASSERT_TRUE(await<void>([&](auto done) { coordinator->updateLastUsed(uuid(99), at(600), done); }).succeeded());
    EXPECT_EQ(jsonRevision(), 1);
}

TEST_F(RecordWriteTest, JSONFavouritesAndSingleDeletion) {
    ClipboardRecord favorite = textRecord(1);
    favorite.favoritedAt = at(1);
    coordinator->adoptJSONDocument(documentWith({favorite, textRecord(2)}));

    ASSERT_TRUE(await<void>([&](auto done) { coordinator->setFavorite(uuid(1), std::nullopt, done); }).succeeded());
    ASSERT_TRUE(await<void>([&](auto done) { coordinator->setFavorite(uuid(2), at(9), done); }).succeeded());
    EXPECT_FALSE(stored().records[0].favoritedAt);
    EXPECT_EQ(stored().records[1].favoritedAt, at(9));

    const PersistenceResult<void> missing =
        await<void>([&](auto done) { coordinator->setFavorite(uuid(99), at(9), done); });
    try {
        missing.value();
        ADD_FAILURE() << "favouriting a missing record succeeded";
    } catch (const SQLiteDatabaseError& error) {
        EXPECT_EQ(error, SQLiteDatabaseError::invalidRow("记录已被删除"));
        EXPECT_EQ(error.description(), "SQLite 数据行无效：记录已被删除");
    }
    EXPECT_EQ(jsonRevision(), 2);

    // Deleting an unknown id still writes the document.
    ASSERT_TRUE(await<bool>([&](auto done) { coordinator->deleteRecord(uuid(99), std::nullopt, done); }).succeeded());
    EXPECT_EQ(jsonRevision(), 3);
    ASSERT_TRUE(await<bool>([&](auto done) { coordinator->deleteRecord(uuid(2), std::nullopt, done); }).succeeded());
    EXPECT_EQ(ids(stored()), std::vector<Uuid>{uuid(1)});
}

TEST_F(RecordWriteTest, JSONBulkDeletionCountsAndDeletesTheSameRecords) {
    writeBytes(images / "a.png", "png");
    writeBytes(images / "b.png", "png");
    ClipboardRecord favoriteImage = imageRecord(3, "b.png");
    favoriteImage.favoritedAt = at(3);
    JSONDatabaseStore(support / "database.json", posix, clock, uuids)
        .save(documentWith({textRecord(4), imageRecord(2, "a.png"), favoriteImage, textRecord(1)}));
    coordinator->adoptJSONDocument(std::nullopt);

    const HistoryDeletion images{HistoryQuery::Kind::image, false, false};
    const auto count = [&](const HistoryDeletion& deletion) {
        return await<std::int64_t>([&](auto done) { coordinator->deletionCount(deletion, done); }).value();
    };
    const auto remove = [&](const HistoryDeletion& deletion) {
        return await<std::int64_t>([&](auto done) { coordinator->deleteRecords(deletion, done); }).value();
    };
    EXPECT_EQ(count(images), 1);
    EXPECT_FALSE(jsonCache());

    EXPECT_EQ(remove(HistoryDeletion{HistoryQuery::Kind::file, false, true}), 0);
    EXPECT_EQ(jsonRevision(), 0);

    EXPECT_EQ(remove(images), 1);
    EXPECT_EQ(ids(stored()), (std::vector<Uuid>{uuid(4), uuid(3), uuid(1)}));
    EXPECT_FALSE(fs::exists(this->images / "a.png"));
    EXPECT_TRUE(fs::exists(this->images / "b.png"));
    EXPECT_EQ(jsonRevision(), 1);
    EXPECT_EQ(count(HistoryDeletion::all(true)), 3);
}

TEST_F(RecordWriteTest, SettingsKeepTheCollageBackgroundByShortName) {
    AppSettings settings = AppSettings::defaults();
    settings.collageStyle.backgroundImagePath = (images / "paper.png").string();

    coordinator->adoptJSONDocument(PersistentDatabase{});
    coordinator->saveSettings(settings);
    EXPECT_EQ(stored().settings.collageStyle.backgroundImagePath, "paper.png");

    SQLiteDatabaseStore* store = adoptSQLite();
    coordinator->saveSettings(settings);
    EXPECT_EQ(store->loadSettings().collageStyle.backgroundImagePath, "paper.png");
}

// The write itself succeeds, so only the log tells that the backup has gone stale.
TEST_F(RecordWriteTest, ABackupTheDiskRefusesAfterACommittedWriteIsLoggedOncePerSpell) {
    adoptSQLite();
    const auto write = [&] {
        EXPECT_NO_THROW(coordinator->saveSettings(AppSettings::defaults()));
        const std::lock_guard lock(logMutex);
        return loggedLines.size();
    };
    faults.failCall("createExclusive", 1, ENOSPC);
    faults.failCall("createExclusive", 2, ENOSPC);
    EXPECT_EQ(write(), 1u);
    EXPECT_EQ(write(), 1u);
    // This backup succeeds; the next one, a day later, fails afresh.
    EXPECT_EQ(write(), 1u);
    clock.advance(86'400);
    faults.failCall("createExclusive", 1, ENOSPC);
    EXPECT_EQ(write(), 2u);

    const std::lock_guard lock(logMutex);
    for (const std::string& line : loggedLines) {
        EXPECT_THAT(line,
                    ::testing::MatchesRegex("backup failed error=createExclusive .*database\\.sqlite3\\.bak\\.tmp-"
                                            ".*: No space left on device \\(errno 28\\)"));
    }
}

TEST_F(RecordWriteTest, SQLiteWritesGoThroughTheStore) {
    SQLiteDatabaseStore* store = adoptSQLite();
    writeBytes(images / "a.png", "png");

    const HistoryCleanupPreview preview = upsert(imageRecord(1, (images / "a.png").string()), recordLimit(10)).value();
    EXPECT_EQ(preview.recordCount, 0);
    EXPECT_EQ(store->referencedImagePaths(), std::set<std::string>{"a.png"});
    ASSERT_TRUE(upsert(textRecord(2), recordLimit(10)).succeeded());

    ASSERT_TRUE(await<void>([&](auto done) { coordinator->updateLastUsed(uuid(1), at(900), done); }).succeeded());
    EXPECT_EQ(store->fetchRecentRecords(HistoryQuery::Kind::all, 1).at(0).id, uuid(1));

    const PersistenceResult<void> missing =
        await<void>([&](auto done) { coordinator->setFavorite(uuid(99), at(1), done); });
    EXPECT_FALSE(missing.succeeded());

    EXPECT_EQ(
        await<std::int64_t>([&](auto done) { coordinator->deletionCount(HistoryDeletion::all(false), done); }).value(),
        2);
    ASSERT_TRUE(await<bool>([&](auto done) { coordinator->deleteRecord(uuid(2), std::nullopt, done); }).succeeded());
    EXPECT_EQ(
        await<std::int64_t>([&](auto done) { coordinator->deleteRecords(HistoryDeletion::all(false), done); }).value(),
        1);
    EXPECT_EQ(store->fetchUsage().recordCount, 0);
}

} // namespace
} // namespace tavrilune::testing
