#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/storage/SQLiteDatabaseStore.h"
#include "tests/core/storage/RecordStoreTestSupport.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using testing::errorOf;

class SQLiteGroupTest : public testing::RecordStoreFixture {
protected:
    void SetUp() override {
        RecordStoreFixture::SetUp();
        for (std::uint64_t id = 1; id <= 4; ++id) {
            upsert(textRecord(id, "record " + std::to_string(id), 100.0 - static_cast<double>(id)));
        }
    }

    Date at(double secondsAgo) const { return clock_.now().addingSeconds(-secondsAgo); }

    void createGroup(std::uint64_t id, double secondsAgo, const std::vector<Uuid>& members = {}) {
        store_->createGroup(ClipboardGroup(uuid(id), "folder " + std::to_string(id), 0, at(secondsAgo)), members);
    }

    std::vector<Uuid> memberIDs(std::uint64_t group, std::int64_t limit = 10) {
        std::vector<Uuid> ids;
        for (const ClipboardRecord& record : store_->fetchGroupMembers(uuid(group), limit)) {
            ids.push_back(record.id);
        }
        return ids;
    }

    std::string groupColumn(std::uint64_t id, const std::string& name) {
        return store_
            ->queryRows("SELECT " + name + " FROM clipboard_groups WHERE id = ?",
                        {SQLiteBinding::text(uuid(id).uuidString())})
            .at(0)
            .text(0);
    }
};

TEST_F(SQLiteGroupTest, MembersKeepTheOrderOfTheCallAndTheirEarlierPlaceAndFavouriteDate) {
    store_->setFavorite(uuid(2), at(500));
    createGroup(50, 60, {uuid(3)});
    store_->setGroupMembership({uuid(1), uuid(2), uuid(99), uuid(3)}, uuid(50), true, at(10));

    EXPECT_EQ(memberIDs(50), (std::vector<Uuid>{uuid(1), uuid(2), uuid(3)}));
    EXPECT_DOUBLE_EQ(std::stod(column(uuid(1), "favorited_at")), at(10).secondsSince1970);
    EXPECT_DOUBLE_EQ(std::stod(column(uuid(2), "favorited_at")), at(500).secondsSince1970);
    const auto addedAt = store_->queryRows("SELECT added_at FROM clipboard_group_members ORDER BY added_at DESC");
    ASSERT_EQ(addedAt.size(), 3u);
    EXPECT_NEAR(addedAt[0].date(0).secondsSince(addedAt[1].date(0)), 0.000001, 1e-7);
    EXPECT_DOUBLE_EQ(std::stod(groupColumn(50, "updated_at")), at(10).secondsSince1970);
    EXPECT_EQ(memberIDs(50, 0).size(), 1u);
}

TEST_F(SQLiteGroupTest, ADeletedFolderRefusesMembershipChangesAndKeepsItsFavourites) {
    createGroup(50, 60, {uuid(1)});
    store_->deleteGroup(uuid(50));
    EXPECT_EQ(column(uuid(1), "favorited_at") != "NULL", true);
    EXPECT_EQ(count("clipboard_group_members"), 0);

    const std::int64_t before = changeCount();
    for (const bool adding : {true, false}) {
        const auto error = errorOf<SQLiteDatabaseError>(
            [&] { store_->setGroupMembership({uuid(2)}, uuid(50), adding, clock_.now()); });
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, SQLiteDatabaseError::invalidRow("分组已被删除"));
    }
    store_->setGroupMembership({}, uuid(50), true, clock_.now());
    EXPECT_EQ(changeCount(), before);
    EXPECT_EQ(column(uuid(2), "favorited_at"), "NULL");
}

TEST_F(SQLiteGroupTest, RenamingAndRecolouring) {
    createGroup(50, 60);
    const struct {
        std::optional<std::string> name;
        std::optional<std::int64_t> color;
        std::string storedName;
        std::string storedColor;
    } steps[] = {
        {"  旅行 \n", 8, "旅行", "0"},
        {" \n\t", -1, "旅行", "7"},
        {std::nullopt, 12, "旅行", "4"},
    };
    double secondsAgo = 30;
    for (const auto& step : steps) {
        const std::int64_t before = changeCount();
        store_->updateGroup(uuid(50), step.name, step.color, at(secondsAgo));
        EXPECT_EQ(groupColumn(50, "name"), step.storedName);
        EXPECT_EQ(groupColumn(50, "color_index"), step.storedColor);
        EXPECT_DOUBLE_EQ(std::stod(groupColumn(50, "updated_at")), at(secondsAgo).secondsSince1970);
        EXPECT_EQ(changeCount(), before + 1);
        secondsAgo -= 10;
    }
    // An older date never moves the folder back.
    store_->updateGroup(uuid(50), std::nullopt, std::nullopt, at(1000));
    EXPECT_DOUBLE_EQ(std::stod(groupColumn(50, "updated_at")), at(10).secondsSince1970);
}

TEST_F(SQLiteGroupTest, FolderListsAndTheMembershipIndex) {
    createGroup(50, 60, {uuid(1), uuid(2), uuid(3), uuid(4)});
    createGroup(51, 50);
    createGroup(52, 40, {uuid(1)});
    store_->createGroup(ClipboardGroup(uuid(53), "x", 9, at(70), at(80)), {});

    const std::vector<ClipboardGroupSummary> groups = store_->fetchGroups();
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].group.id, uuid(52));
    EXPECT_EQ(groups[1].group.id, uuid(51));
    EXPECT_EQ(groups[1].memberCount, 0);
    EXPECT_TRUE(groups[1].previewRecords.empty());
    EXPECT_EQ(groups[2].group.id, uuid(50));
    EXPECT_EQ(groups[2].memberCount, 4);
    EXPECT_EQ(groups[2].previewRecords.size(), 4u);
    EXPECT_EQ(groups[3].group.colorIndex, 1);

    auto index = store_->fetchGroupMembershipIndex();
    EXPECT_EQ(index[uuid(1)], (std::vector<Uuid>{uuid(50), uuid(52)}));
    store_->setFavorite(uuid(1), std::nullopt);
    index = store_->fetchGroupMembershipIndex();
    EXPECT_FALSE(index.contains(uuid(1)));
    EXPECT_EQ(index.size(), 3u);

    store_->execute("INSERT INTO clipboard_groups VALUES('not-a-uuid', 'n', 0, 0, 0)");
    const auto error = errorOf<SQLiteDatabaseError>([&] { store_->fetchGroups(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, SQLiteDatabaseError::invalidRow("group"));
}

TEST_F(SQLiteGroupTest, CreatingAnExistingFolderStoresNothing) {
    createGroup(50, 60);
    const auto error = errorOf<SQLiteDatabaseError>([&] { createGroup(50, 10, {uuid(2)}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(column(uuid(2), "favorited_at"), "NULL");
    EXPECT_EQ(groupColumn(50, "name"), "folder 50");
}

class SQLiteTodoAndQRCodeTest : public testing::RecordStoreFixture {};

TEST_F(SQLiteTodoAndQRCodeTest, TodosAreReplacedWhole) {
    TodoItem todo;
    todo.id = uuid(7);
    todo.title = "first";
    todo.isCompleted = true;
    todo.priority = TodoPriority::high;
    todo.dueDate = clock_.now();
    todo.sourceRecordID = uuid(1);
    todo.createdAt = clock_.now();
    store_->saveTodo(todo);

    todo.title = "second";
    todo.isCompleted = false;
    todo.dueDate.reset();
    todo.createdAt = clock_.now().addingSeconds(-100);
    const std::int64_t before = changeCount();
    store_->saveTodo(todo);
    EXPECT_EQ(changeCount(), before + 1);

    const auto rows =
        store_->queryRows("SELECT title, is_completed, due_date, priority, source_record_id, created_at FROM todos");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text(0), "second");
    EXPECT_EQ(rows[0].int64(1), 0);
    EXPECT_TRUE(rows[0].isAbsent(2));
    EXPECT_EQ(rows[0].text(3), "high");
    EXPECT_EQ(rows[0].text(4), uuid(1).uuidString());
    EXPECT_EQ(rows[0].date(5), todo.createdAt);

    store_->deleteTodo(uuid(7));
    store_->deleteTodo(uuid(7));
    EXPECT_EQ(count("todos"), 0);
    EXPECT_EQ(changeCount(), before + 3);
}

TEST_F(SQLiteTodoAndQRCodeTest, QRCodesStoreManagedImagesByNameAndOutliveTheirSource) {
    const fs::path codes = folder() / "QRCodes";
    fs::create_directories(codes);
    testing::writeBytes(codes / "code.png", "png");
    upsert(textRecord(1, "source"));

    QRCodeRecord code{uuid(8), "https://example.org", "code.png", uuid(1), clock_.now()};
    store_->saveQRCode(code);
    code.imagePath = (codes / "code.png").string();
    store_->saveQRCode(code);
    EXPECT_EQ(store_->referencedQRCodePaths(), std::set<std::string>{"code.png"});

    store_->deleteRecord(uuid(1));
    EXPECT_EQ(store_->queryRows("SELECT source_record_id FROM qr_codes").at(0).text(0), uuid(1).uuidString());
    store_->deleteQRCode(uuid(8));
    EXPECT_EQ(count("qr_codes"), 0);
    EXPECT_TRUE(fs::exists(codes / "code.png"));
}

} // namespace
} // namespace tavrilune
