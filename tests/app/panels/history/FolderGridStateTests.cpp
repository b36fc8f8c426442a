#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/panels/history/HistoryTestSupport.h"

namespace tavrilune::testing {
namespace {

using ID = HistoryPanelItemID;

class FolderGridTest : public HistoryModelFixture {
protected:
    FolderGridTest() {
        start(textRecords(8));
        a = *createFolder("A", {uuid(1), uuid(2)});
        b = *createFolder("B", {uuid(3)});
        seven = *createFolder("Seven", {});
        // Added one by one, newest member first: 7, 6, ..., 1.
        for (std::uint64_t n = 1; n <= 7; ++n) {
            clock->advance(1);
            (void)started(state->setGroupMembership({uuid(n)}, seven.id, true));
            settle();
        }
    }

    FolderGridState& grid() { return model->folderGrid(); }

    void openSeven(std::size_t selectedIndex) {
        grid().open(seven.id, ID::group(seven.id));
        settle();
        ASSERT_EQ(grid().members().size(), 7u);
        grid().setSelectedRecordID(grid().members()[selectedIndex].id);
    }

    std::size_t selectedIndex() {
        const auto& members = grid().members();
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i].id == grid().selectedRecordID()) {
                return i;
            }
        }
        return members.size();
    }

    ClipboardGroup a;
    ClipboardGroup b;
    ClipboardGroup seven;
};

TEST_F(FolderGridTest, OnlyTheLastOfTwoQuickOpensIsShown) {
    std::vector<std::size_t> memberCounts;
    QObject::connect(&grid(), &FolderGridState::changed, [&] { memberCounts.push_back(grid().members().size()); });
    grid().open(a.id, ID::group(a.id));
    grid().open(b.id, ID::group(b.id));
    settle();
    EXPECT_THAT(memberCounts, ::testing::Each(::testing::Le(1u))) << "A's two members never showed";
    EXPECT_EQ(grid().openFolderID(), b.id);
    EXPECT_EQ(idsOf(grid().members()), (std::vector<Uuid>{uuid(3)}));
    EXPECT_TRUE(grid().isLoaded());
    EXPECT_EQ(grid().selectedRecordID(), uuid(3));
    EXPECT_TRUE(grid().isAnchor(ID::group(b.id)));
    EXPECT_FALSE(grid().isAnchor(b.id)) << "another kind of anchor never matches";
}

TEST_F(FolderGridTest, AFolderDeletedMeanwhileClosesTheGridAndCountsAsDismissed) {
    grid().open(a.id, ID::group(a.id));
    (void)started(state->deleteGroup(a.id));
    settle();
    EXPECT_FALSE(grid().openFolderID());

    clock->advance(0.1);
    grid().click(a.id, ID::group(a.id));
    EXPECT_FALSE(grid().openFolderID()) << "the dismissal is kept";
}

TEST_F(FolderGridTest, AClickOnTheFolderJustDismissedOpensItOnlyAfterTheGuard) {
    grid().open(a.id, ID::group(a.id));
    settle();
    grid().close();
    clock->advance(0.399);
    grid().click(a.id, ID::group(a.id));
    EXPECT_FALSE(grid().openFolderID());
    grid().click(b.id, ID::group(b.id));
    EXPECT_EQ(grid().openFolderID(), b.id) << "another folder is never held back";
    grid().close();

    clock->advance(0.001);
    grid().click(b.id, ID::group(b.id));
    EXPECT_FALSE(grid().openFolderID());
    clock->advance(0.4);
    grid().click(b.id, ID::group(b.id));
    EXPECT_EQ(grid().openFolderID(), b.id);
    grid().click(b.id, ID::record(uuid(1)));
    EXPECT_TRUE(grid().isAnchor(ID::group(b.id))) << "a click on the open folder changes nothing";
}

TEST_F(FolderGridTest, ArrowsMoveOverTheGridWithoutWrapping) {
    struct Row {
        std::size_t from;
        std::uint32_t key;
        std::size_t to;
    };
    const Row rows[] = {
        {2, 125, 6}, {2, 126, 0}, {6, 126, 1}, {0, 123, 0}, {6, 124, 6}, {3, 124, 4},
    };
    for (const Row& row : rows) {
        openSeven(row.from);
        EXPECT_TRUE(grid().handleKey(key(row.key), 5));
        EXPECT_EQ(selectedIndex(), row.to) << "from " << row.from << " key " << row.key;
    }
}

TEST_F(FolderGridTest, ReturnPastesTheSelectedMemberAfterClosing) {
    openSeven(1);
    const ClipboardRecord member = grid().members()[1];
    EXPECT_TRUE(grid().handleKey(key(36), 5));
    EXPECT_FALSE(grid().openFolderID());
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].id, member.id);

    openSeven(0);
    grid().setSelectedRecordID(std::nullopt);
    EXPECT_TRUE(grid().handleKey(key(76), 5));
    EXPECT_EQ(pasted.size(), 1u) << "nothing selected: nothing pasted";
    EXPECT_TRUE(grid().openFolderID());
}

TEST_F(FolderGridTest, AnArrowInAnEmptyFolderIsStillUsed) {
    const ClipboardGroup empty = *createFolder("Empty", {});
    grid().open(empty.id, ID::group(empty.id));
    settle();
    EXPECT_TRUE(grid().isLoaded());
    EXPECT_TRUE(grid().handleKey(key(125), 5));
    EXPECT_FALSE(grid().selectedRecordID());
}

TEST_F(FolderGridTest, TheFavouriteKeyTogglesTheSelectedMember) {
    openSeven(0);
    const ClipboardRecord member = grid().members()[0];
    ASSERT_TRUE(member.isFavorite());
    EXPECT_FALSE(grid().handleKey(key(2, HotKey::commandFlag | HotKey::shiftFlag), 5)) << "Ctrl+Shift+D";
    EXPECT_TRUE(grid().handleKey(key(2, HotKey::commandFlag), 5)) << "Ctrl+D";
    settle();
    const auto& records = state->records();
    const auto found = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.id == member.id; });
    ASSERT_NE(found, records.end());
    EXPECT_FALSE(found->isFavorite());

    grid().setSelectedRecordID(std::nullopt);
    EXPECT_FALSE(grid().handleKey(key(2, HotKey::commandFlag), 5));
}

TEST_F(FolderGridTest, EscapeClosesAndReloadKeepsASelectionStillInTheFolder) {
    openSeven(3);
    const Uuid selected = *grid().selectedRecordID();
    grid().reload();
    settle();
    EXPECT_EQ(grid().selectedRecordID(), selected);

    (void)started(state->setGroupMembership({selected}, seven.id, false));
    settle();
    EXPECT_EQ(grid().members().size(), 6u) << "every store write reloads the open folder";
    EXPECT_EQ(grid().selectedRecordID(), grid().members().front().id);

    EXPECT_TRUE(grid().handleKey(key(53), 5));
    EXPECT_FALSE(grid().openFolderID());
    EXPECT_FALSE(grid().anchor());
}

} // namespace
} // namespace tavrilune::testing
