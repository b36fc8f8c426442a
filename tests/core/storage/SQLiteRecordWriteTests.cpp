#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/storage/SQLiteDatabaseStore.h"
#include "tests/core/storage/RecordStoreTestSupport.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using testing::errorOf;

class SQLiteRecordWriteTest : public testing::RecordStoreFixture {
protected:
    ClipboardGroup group(std::uint64_t id, double secondsAgo = 0) const {
        const Date date = clock_.now().addingSeconds(-secondsAgo);
        return ClipboardGroup(uuid(id), "收藏", 0, date, date);
    }

    // The rejection message; "" when the record is stored.
    std::string rejection(const ClipboardRecord& record, const ClipboardHistoryLimits& limits) {
        try {
            store_->upsertRecord(record, limits);
        } catch (const SQLiteDatabaseError& error) {
            EXPECT_EQ(error.errorCase(), SQLiteDatabaseError::Case::recordRejected);
            EXPECT_EQ(column(record.id, "id"), "");
            return error.message();
        }
        return "";
    }
};

TEST_F(SQLiteRecordWriteTest, RecopyingAFavoriteInAFolderKeepsItsIdentityAndMovesItToTheTop) {
    upsert(textRecord(1, "kept", 300));
    upsert(textRecord(2, "other", 200));
    store_->createGroup(group(50, 100), {uuid(1)});
    const std::string favoriteDate = column(uuid(1), "favorited_at");
    ASSERT_NE(favoriteDate, "NULL");

    ClipboardRecord again = textRecord(3, "kept");
    again.preview = "new preview";
    const std::int64_t before = changeCount();
    upsert(again);

    EXPECT_EQ(storedIDs(), (std::vector<std::string>{uuid(1).uuidString(), uuid(2).uuidString()}));
    EXPECT_EQ(column(uuid(1), "favorited_at"), favoriteDate);
    EXPECT_EQ(column(uuid(1), "preview"), "new preview");
    EXPECT_DOUBLE_EQ(std::stod(column(uuid(1), "created_at")), clock_.now().secondsSince1970);
    EXPECT_EQ(store_->fetchGroupMembers(uuid(50), 10).at(0).id, uuid(1));
    EXPECT_EQ(changeCount(), before + 1);
}

// The database file deleted or moved away while open: SQLite would write on into a file
// nobody finds again, so nothing is written and the write says why.
TEST_F(SQLiteRecordWriteTest, AWriteAfterTheFileWasDeletedOrMovedIsRefused) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> takeAway;
    };
    const std::vector<Case> cases = {
        {"deleted with its folder", [](const fs::path& database) { fs::remove_all(database.parent_path()); }},
        {"moved", [](const fs::path& database) { fs::rename(database, database.string() + ".moved"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_->close();
        fs::remove_all(folder());
        fs::create_directories(imagesFolder());
        store_ = makeRecordStore();
        store_->open();
        upsert(textRecord(1, "before"));

        c.takeAway(databasePath());
        const std::optional<SQLiteDatabaseError> error = errorOf<SQLiteDatabaseError>(
            [&] { store_->upsertRecord(textRecord(2, "after"), ClipboardHistoryLimits::defaults()); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->resultCode(), std::optional<int>(1032)); // SQLITE_READONLY_DBMOVED
        EXPECT_EQ(error->description(), "SQLite 操作失败：the database file was deleted or moved while open");
        EXPECT_TRUE(errorOf<SQLiteDatabaseError>([&] { store_->saveSettings(AppSettings::defaults()); }).has_value());
    }
}

TEST_F(SQLiteRecordWriteTest, DuplicateMergeTakesStoredStateWhereTheCaptureHasNone) {
    writeImage("a.png", 10);
    ClipboardRecord stored = imageRecord(1, "a.png", 100);
    stored.contentHash = "same";
    stored.lastUsedAt = clock_.now().addingSeconds(-50);
    upsert(stored);

    ClipboardRecord incoming = imageRecord(2, "a.png");
    incoming.contentHash = "same";
    incoming.imagePath.reset();
    incoming.favoritedAt = clock_.now();
    upsert(incoming);

    EXPECT_EQ(storedIDs(), std::vector<std::string>{uuid(1).uuidString()});
    EXPECT_EQ(column(uuid(1), "favorited_at"), "NULL");
    EXPECT_EQ(column(uuid(1), "image_path"), "a.png");
    EXPECT_EQ(column(uuid(1), "image_bytes"), "10");
    EXPECT_DOUBLE_EQ(std::stod(column(uuid(1), "last_used_at")), clock_.now().secondsSince1970 - 50);
}

// A kind written by a later version must not make the record unreachable: its folder
// still lists it and a new copy of the same content still merges into it.
TEST_F(SQLiteRecordWriteTest, AnUnknownKindReadsAsTextInItsFolderAndAsTheStoredDuplicate) {
    upsert(textRecord(1, "odd", 100));
    store_->createGroup(group(50), {uuid(1)});
    store_->execute("UPDATE clipboard_records SET kind = 'sticker' WHERE id = ?",
                    {SQLiteBinding::text(uuid(1).uuidString())});

    const std::vector<ClipboardRecord> members = store_->fetchGroupMembers(uuid(50), 10);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].id, uuid(1));
    EXPECT_EQ(members[0].kind, ClipboardKind::text);
    const std::vector<ClipboardGroupSummary> groups = store_->fetchGroups();
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].previewRecords.size(), 1u);
    EXPECT_EQ(groups[0].previewRecords[0].kind, ClipboardKind::text);

    upsert(textRecord(2, "odd"));
    EXPECT_EQ(storedIDs(), std::vector<std::string>{uuid(1).uuidString()});
    EXPECT_EQ(column(uuid(1), "kind"), "text");
    EXPECT_NE(column(uuid(1), "favorited_at"), "NULL");
    EXPECT_EQ(store_->fetchGroupMembers(uuid(50), 10).size(), 1u);
}

TEST_F(SQLiteRecordWriteTest, DerivedColumnsAndStoredPaths) {
    ClipboardRecord text = textRecord(1, "Élan Vital\n");
    upsert(text);
    EXPECT_EQ(column(uuid(1), "search_text"), "elanvital");
    EXPECT_EQ(column(uuid(1), "text_bytes"), std::to_string(std::string("Élan Vital\n").size()));
    EXPECT_EQ(column(uuid(1), "image_bytes"), "0");

    writeImage("inside.png", 30, 12);
    upsert(imageRecord(2, (imagesFolder() / "inside.png").string()));
    EXPECT_EQ(column(uuid(2), "image_path"), "inside.png");
    EXPECT_EQ(column(uuid(2), "image_bytes"), "42");

    const fs::path outside = temporary_.path() / "outside.png";
    testing::writeBytes(outside, std::string(20, 'o'));
    upsert(imageRecord(3, outside.string()));
    EXPECT_EQ(column(uuid(3), "image_path"), outside.string());
    EXPECT_EQ(column(uuid(3), "image_bytes"), "0");
}

TEST_F(SQLiteRecordWriteTest, PerItemBudgetsRejectInOrder) {
    ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
    const std::int64_t textLimit = limits.maximumTextItemBytes;
    EXPECT_EQ(rejection(textRecord(1, std::string(static_cast<std::size_t>(textLimit) + 1, 'x')), limits),
              "文本超过单条预算");
    store_->upsertRecord(textRecord(2, std::string(static_cast<std::size_t>(textLimit), 'x')), limits);
    EXPECT_EQ(column(uuid(2), "text_bytes"), std::to_string(textLimit));

    limits.maximumImageBytes = ClipboardHistoryLimits::minimumImageBytes;
    writeImage("big.png", static_cast<std::size_t>(limits.maximumImageBytes), 1);
    EXPECT_EQ(rejection(imageRecord(3, "big.png"), limits), "图片超过单张文件预算");

    constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max() / 2;
    const struct {
        std::int64_t width;
        std::int64_t height;
        std::string message;
    } pixels[] = {
        {0, 100, "图片像素信息无效"},
        {100, 0, "图片像素信息无效"},
        {-3, 100, "图片像素信息无效"},
        {huge, 3, "图片像素信息无效"},
        {1, limits.maximumImagePixels + 1, "图片超过像素预算"},
        {1, limits.maximumImagePixels, ""},
    };
    std::uint64_t id = 10;
    for (const auto& size : pixels) {
        const std::string name = "p" + std::to_string(id) + ".png";
        writeImage(name, 8);
        images_.sizes[imagesFolder() / name] = {size.width, size.height};
        EXPECT_EQ(rejection(imageRecord(id, name), limits), size.message) << size.width << "x" << size.height;
        ++id;
    }
}

TEST_F(SQLiteRecordWriteTest, UnmeasurableImagesAreStoredWithoutPixelChecks) {
    writeImage("empty.png", 0);
    images_.sizes[imagesFolder() / "empty.png"] = {0, 0};
    const fs::path outside = temporary_.path() / "outside.png";
    testing::writeBytes(outside, "x");
    images_.sizes[outside] = {0, 0};

    upsert(imageRecord(1, "empty.png"));
    upsert(imageRecord(2, "missing.png"));
    upsert(imageRecord(3, outside.string()));
    for (std::uint64_t id = 1; id <= 3; ++id) {
        EXPECT_EQ(column(uuid(id), "image_bytes"), "0") << id;
    }
}

TEST_F(SQLiteRecordWriteTest, UpsertIntoAFolderFavouritesTheRecordAndProtectsIt) {
    store_->createGroup(group(50, 10), {});
    ClipboardHistoryLimits limits = ClipboardHistoryLimits::defaults();
    limits.retentionDays = 1;
    ClipboardRecord old = textRecord(1, "old", 3 * 86400);
    store_->upsertRecord(old, limits, uuid(50));
    EXPECT_EQ(std::stod(column(uuid(1), "favorited_at")), old.createdAt.secondsSince1970);
    EXPECT_EQ(store_->fetchGroupMembers(uuid(50), 5).size(), 1u);

    const auto error =
        errorOf<SQLiteDatabaseError>([&] { store_->upsertRecord(textRecord(2, "x"), limits, uuid(51)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), SQLiteDatabaseError::Case::sqlFailed);
    EXPECT_EQ(column(uuid(2), "id"), "");
}

TEST_F(SQLiteRecordWriteTest, FavouritesAndUse) {
    upsert(textRecord(1, "a", 20));
    upsert(textRecord(2, "b", 10));
    store_->createGroup(group(50), {uuid(1)});

    const std::int64_t before = changeCount();
    const auto missing = errorOf<SQLiteDatabaseError>([&] { store_->setFavorite(uuid(9), clock_.now()); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, SQLiteDatabaseError::invalidRow("记录已被删除"));
    EXPECT_EQ(changeCount(), before);

    store_->setFavorite(uuid(1), std::nullopt);
    EXPECT_EQ(changeCount(), before + 1);
    EXPECT_EQ(column(uuid(1), "favorited_at"), "NULL");
    EXPECT_EQ(count("clipboard_group_members"), 0);

    clock_.advance(5);
    store_->updateLastUsed(uuid(1), clock_.now());
    EXPECT_EQ(storedIDs().front(), uuid(1).uuidString());
    EXPECT_EQ(column(uuid(1), "last_used_at"), column(uuid(1), "created_at"));
}

TEST_F(SQLiteRecordWriteTest, BulkDeletionScopes) {
    upsert(textRecord(1, "plain"));
    upsert(textRecord(2, "favourite"));
    store_->setFavorite(uuid(2), clock_.now());
    upsert(textRecord(3, "member"));
    store_->createGroup(group(50), {uuid(3)});
    writeImage("i.png", 4);
    upsert(imageRecord(4, "i.png"));

    const HistoryDeletion plain{};
    EXPECT_EQ(store_->deletionCount(plain), 2);
    EXPECT_EQ(store_->deletionCount(HistoryDeletion{HistoryQuery::Kind::textAndLink, false, false}), 1);
    EXPECT_EQ(store_->deletionCount(HistoryDeletion{HistoryQuery::Kind::all, true, true}), 2);

    const std::int64_t before = changeCount();
    EXPECT_EQ(store_->deleteRecords(HistoryDeletion{HistoryQuery::Kind::file, false, false}), 0);
    EXPECT_EQ(changeCount(), before);

    EXPECT_EQ(store_->deleteRecords(plain), 2);
    EXPECT_EQ(changeCount(), before + 1);
    EXPECT_EQ(count("clipboard_groups"), 1);
    EXPECT_FALSE(fs::exists(imagesFolder() / "i.png"));

    EXPECT_EQ(store_->deleteAllRecords(true), 2);
    EXPECT_EQ(changeCount(), before + 3);
    EXPECT_EQ(count("clipboard_groups"), 0);
    EXPECT_EQ(count("clipboard_records"), 0);
}

TEST_F(SQLiteRecordWriteTest, FoldersGoOnlyWhenEverythingIncludingFavouritesIsDeleted) {
    struct Case {
        const char* name;
        HistoryDeletion deletion;
        std::int64_t deleted;
        std::vector<std::uint64_t> remaining;
        std::int64_t folders;
        std::int64_t memberships;
    };
    const std::vector<Case> cases = {
        {"default scope", HistoryDeletion{HistoryQuery::Kind::all, false, false}, 1, {3, 2}, 1, 1},
        {"favourites only", HistoryDeletion{HistoryQuery::Kind::all, true, false}, 2, {1}, 1, 0},
        {"including favourites", HistoryDeletion{HistoryQuery::Kind::all, false, true}, 3, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_->deleteAllRecords(true);
        upsert(textRecord(1, "plain", 300));
        upsert(textRecord(2, "favourite", 200));
        store_->setFavorite(uuid(2), clock_.now());
        upsert(textRecord(3, "in a folder", 100));
        store_->createGroup(group(50), {uuid(3)});

        EXPECT_EQ(store_->deletionCount(c.deletion), c.deleted);
        EXPECT_EQ(store_->deleteRecords(c.deletion), c.deleted);
        std::vector<std::string> remaining;
        for (const std::uint64_t id : c.remaining) {
            remaining.push_back(uuid(id).uuidString());
        }
        EXPECT_EQ(storedIDs(), remaining);
        EXPECT_EQ(count("clipboard_groups"), c.folders);
        EXPECT_EQ(count("clipboard_group_members"), c.memberships);
    }
}

TEST_F(SQLiteRecordWriteTest, BulkDeletionRemovesOnlyFilesNoRowStillUses) {
    writeImage("shared.png", 4, 2);
    writeImage("alone.png", 4, 2);
    upsert(imageRecord(1, "shared.png"));
    upsert(imageRecord(2, "shared.png"));
    store_->setFavorite(uuid(2), clock_.now());
    upsert(imageRecord(3, "alone.png"));

    EXPECT_EQ(store_->deleteRecords(HistoryDeletion{HistoryQuery::Kind::image, false, false}), 2);
    EXPECT_TRUE(fs::exists(imagesFolder() / "shared.png"));
    EXPECT_FALSE(fs::exists(imagesFolder() / "alone.png"));
    EXPECT_FALSE(fs::exists(imagesFolder() / "alone.png.pasteboard"));

    EXPECT_TRUE(store_->isImagePathReferenced((imagesFolder() / "shared.png").string()));
    EXPECT_FALSE(store_->isImagePathReferenced("shared.png", uuid(2)));
    EXPECT_EQ(store_->referencedImagePaths(), std::set<std::string>{"shared.png"});
}

TEST_F(SQLiteRecordWriteTest, RemovalNeverFollowsALinkOutOfTheImageFolder) {
    const fs::path outside = temporary_.path() / "outside";
    fs::create_directories(outside);
    testing::writeBytes(outside / "victim.png", "v");
    testing::writeBytes(outside / "victim.png.pasteboard", "v");
    testing::writeBytes(outside / "deep.png", "d");
    fs::create_symlink(outside / "victim.png", imagesFolder() / "link.png");
    fs::create_symlink(outside, imagesFolder() / "sub");
    testing::writeBytes(imagesFolder() / "real.png", "r");
    fs::create_symlink(outside / "victim.png.pasteboard", imagesFolder() / "real.png.pasteboard");

    upsert(imageRecord(1, "link.png"));
    upsert(imageRecord(2, "sub/deep.png"));
    upsert(imageRecord(3, "real.png"));
    EXPECT_EQ(store_->deleteAllRecords(false), 3);

    EXPECT_TRUE(fs::exists(outside / "victim.png"));
    EXPECT_TRUE(fs::exists(outside / "victim.png.pasteboard"));
    EXPECT_TRUE(fs::exists(outside / "deep.png"));
    EXPECT_TRUE(fs::is_symlink(imagesFolder() / "link.png"));
    // The file inside goes; its companion link goes as a link, not what it points to.
    EXPECT_FALSE(fs::exists(imagesFolder() / "real.png"));
    EXPECT_FALSE(fs::is_symlink(imagesFolder() / "real.png.pasteboard"));
}

TEST_F(SQLiteRecordWriteTest, RemovalLeavesAnImageFolderThatIsALinkAlone) {
    const fs::path elsewhere = temporary_.path() / "elsewhere";
    fs::create_directories(elsewhere);
    testing::writeBytes(elsewhere / "a.png", "a");
    fs::remove_all(imagesFolder());
    fs::create_directory_symlink(elsewhere, imagesFolder());

    upsert(imageRecord(1, "a.png"));
    EXPECT_EQ(column(uuid(1), "image_bytes"), "1");
    EXPECT_EQ(store_->deleteAllRecords(false), 1);
    EXPECT_TRUE(fs::exists(elsewhere / "a.png"));
}

TEST_F(SQLiteRecordWriteTest, ClosedStoreRefusesEveryWrite) {
    store_->close();
    const std::vector<std::function<void()>> writes = {
        [&] { upsert(textRecord(1, "a")); },
        [&] { store_->setFavorite(uuid(1), std::nullopt); },
        [&] { store_->deleteRecords(HistoryDeletion{}); },
        [&] { store_->setGroupMembership({}, uuid(2), true, clock_.now()); },
        [&] { store_->enforceBudgets(ClipboardHistoryLimits::defaults()); },
        [&] { store_->saveTodo(TodoItem{}); },
    };
    for (const auto& write : writes) {
        const auto error = errorOf<SQLiteDatabaseError>(write);
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, SQLiteDatabaseError::notOpen());
    }
}

} // namespace
} // namespace tavrilune
