#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/storage/SQLiteDatabaseStore.h"
#include "tests/app/panels/history/HistoryTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using ID = HistoryPanelItemID;

constexpr std::uint32_t kCtrl = HistoryPanelViewModel::commandFlag;
constexpr std::uint32_t kShift = HistoryPanelViewModel::shiftFlag;

class MultiSelectionTest : public HistoryModelFixture {
protected:
    MultiSelectionTest() { start(textRecords(6)); }

    void click(std::size_t index, std::uint32_t modifiers) { model->handleClick(shown(index), modifiers); }
};

TEST_F(MultiSelectionTest, ClicksWithCtrlAndShiftCheckRecordsInOrder) {
    struct Row {
        const char* name;
        std::function<void()> clicks;
        std::vector<Uuid> checked;
        std::optional<ID> anchor;
    };
    const Row rows[] = {
        {"Ctrl-click on the selected record",
         [this] {
             model->setSelectedItemID(ID::record(uuid(2)));
             click(1, kCtrl);
         },
         {},
         ID::record(uuid(2))},
        {"Ctrl-click on another",
         [this] {
             model->setSelectedItemID(ID::record(uuid(2)));
             click(4, kCtrl);
         },
         {uuid(2), uuid(5)},
         ID::record(uuid(5))},
        {"Shift-click checks the displayed range upwards",
         [this] {
             model->setSelectedItemID(ID::record(uuid(5)));
             click(1, kShift);
         },
         {uuid(5), uuid(2), uuid(3), uuid(4)},
         ID::record(uuid(5))},
        {"a shorter second range unchecks nothing",
         [this] {
             model->setSelectedItemID(ID::record(uuid(1)));
             click(4, kShift);
             click(2, kShift);
         },
         {uuid(1), uuid(2), uuid(3), uuid(4), uuid(5)},
         ID::record(uuid(1))},
        {"a plain click with the mode on toggles",
         [this] {
             model->setSelectedItemID(ID::record(uuid(1)));
             click(2, kCtrl);
             click(2, 0);
         },
         {uuid(1)},
         ID::record(uuid(3))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        state->raiseHistoryPresentationID();
        settle();
        row.clicks();
        EXPECT_TRUE(model->isMultiSelecting());
        EXPECT_EQ(model->multiSelection(), row.checked);
        EXPECT_EQ(model->selectionAnchor(), row.anchor);
    }
}

TEST_F(MultiSelectionTest, AnAnchorGoneAfterANewSearchChecksOnlyTheTargetAndKeepsTheArmedDelete) {
    model->setSelectedItemID(ID::record(uuid(2)));
    click(5, kCtrl);
    model->deleteMultiSelection();
    ASSERT_TRUE(model->isConfirmingMultiDelete());

    model->setSearchText("text 3");
    scheduler->advance(HistoryPanelViewModel::searchDebounceSeconds);
    settle();
    ASSERT_EQ(shownIDs(), (std::vector<ID>{ID::record(uuid(3))}));
    click(0, kShift);
    EXPECT_EQ(model->multiSelection(), (std::vector<Uuid>{uuid(2), uuid(6), uuid(3)}));
    EXPECT_TRUE(model->isConfirmingMultiDelete());
}

TEST_F(MultiSelectionTest, TodosTakeNoModeAndAFolderCardIsOnlySelectedWhileItIsOn) {
    ASSERT_TRUE(createFolder("工作", {uuid(1)}));
    ASSERT_TRUE(state->addTodo(TodoItem{uuid(90), "t", "", false, "最近待办", std::nullopt, TodoPriority::normal,
                                        std::nullopt, std::nullopt, at(0)}));
    model->setSelectedFilter(HistoryFilter::todos);
    click(0, kCtrl);
    EXPECT_FALSE(model->isMultiSelecting());
    EXPECT_EQ(model->selectedItemID(), ID::todo(uuid(90)));

    model->setSelectedFilter(HistoryFilter::favorites);
    settle();
    ASSERT_TRUE(shown(0).asGroup());
    model->enterMultiSelect();
    click(0, 0);
    EXPECT_EQ(model->selectedItemID(), shownIDs()[0]);
    EXPECT_FALSE(model->folderGrid().openFolderID());
    EXPECT_TRUE(model->multiSelection().empty());
    EXPECT_FALSE(model->isChecked(shown(0)));
}

TEST_F(MultiSelectionTest, DeleteArmsThenDeletesTheCheckedRecords) {
    model->deleteMultiSelection();
    EXPECT_FALSE(model->isConfirmingMultiDelete()) << "nothing checked";
    model->setSelectedItemID(ID::record(uuid(2)));
    click(3, kCtrl);
    model->deleteMultiSelection();
    EXPECT_TRUE(model->isConfirmingMultiDelete());
    settle();
    EXPECT_EQ(state->records().size(), 6u) << "the first request only arms";

    model->deleteMultiSelection();
    settle();
    EXPECT_FALSE(model->isMultiSelecting());
    EXPECT_EQ(model->feedback(), HistoryFeedback::historyDeleted(2));
    EXPECT_EQ(model->feedback()->message(), "已删除 2 条记录");
    SQLiteDatabaseStore reopened(support / "database.sqlite3", support / "Images", support / "QRCodes", *files, *clock,
                                 *uuids);
    reopened.open();
    EXPECT_EQ(idsOf(reopened.fetchHistoryPage(AppState::defaultHistoryQuery()).records),
              (std::vector<Uuid>{uuid(1), uuid(3), uuid(5), uuid(6)}));
}

TEST_F(MultiSelectionTest, ARefusedBulkDeleteStaysArmed) {
    model->setSelectedItemID(ID::record(uuid(2)));
    click(3, kCtrl);
    model->deleteMultiSelection();
    AppStateTestAccess::blockWrites(*state);
    model->deleteMultiSelection();
    settle();
    EXPECT_EQ(model->feedback(), HistoryFeedback::of(HistoryFeedback::Case::persistenceFailed));
    EXPECT_TRUE(model->isConfirmingMultiDelete());
    EXPECT_EQ(model->multiSelection().size(), 2u);
}

TEST_F(MultiSelectionTest, CheckedFavouritesAreUnfavouritedTogether) {
    model->setSelectedItemID(std::nullopt);
    model->enterMultiSelect();
    EXPECT_FALSE(model->multiSelectionFavoritesAll()) << "nothing checked";
    model->favoriteMultiSelection();
    settle();
    EXPECT_FALSE(model->feedback());
    model->exitMultiSelect();

    (void)started(state->setFavorite({state->records()[0], state->records()[1]}, true));
    settle();
    ASSERT_TRUE(shown(0).asRecord()->isFavorite());
    ASSERT_TRUE(shown(1).asRecord()->isFavorite());
    model->setSelectedItemID(ID::record(uuid(1)));
    click(1, kCtrl);
    EXPECT_EQ(model->multiSelection(), (std::vector<Uuid>{uuid(1), uuid(2)}));
    EXPECT_FALSE(model->multiSelectionFavoritesAll());
    model->favoriteMultiSelection();
    settle();
    EXPECT_EQ(model->feedback(), HistoryFeedback::unfavoritedRecords(2));
    EXPECT_FALSE(model->isMultiSelecting());
    EXPECT_FALSE(state->records()[0].isFavorite());
    EXPECT_FALSE(state->records()[1].isFavorite());
}

TEST_F(MultiSelectionTest, CheckMarksAndFolderColoursChangeOnlyTheRowsTheyConcern) {
    ListChanges changes(*model->itemList());
    const QModelIndex second = model->itemList()->index(1);
    EXPECT_FALSE(second.data(HistoryItemListModel::checkStateRole).isValid()) << "no mark outside the mode";

    model->setSelectedItemID(ID::record(uuid(1)));
    click(1, kCtrl);
    EXPECT_EQ(second.data(HistoryItemListModel::checkStateRole), QVariant(true));
    EXPECT_EQ(model->itemList()->index(2).data(HistoryItemListModel::checkStateRole), QVariant(false));
    click(1, 0);
    model->exitMultiSelect();
    EXPECT_THAT(changes.events, ElementsAre("change 0-5", "change 0-0", "change 1-1", "change 1-1", "change 0-5"));

    changes.events.clear();
    const ClipboardGroup folder = *createFolder("Work", {uuid(3)});
    EXPECT_THAT(changes.events, ::testing::Contains("change 2-2"));
    EXPECT_THAT(changes.events, ::testing::Not(::testing::Contains("change 0-5")));
    EXPECT_EQ(model->displayedGroupColors().at(uuid(3)), std::vector<std::int64_t>{folder.colorIndex});
    EXPECT_EQ(model->itemList()->index(2).data(HistoryItemListModel::groupColorsRole).toList().size(), 1);
    EXPECT_FALSE(model->displayedGroupColors().contains(uuid(1)));
}

} // namespace
} // namespace tavrilune::testing
