#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/panels/history/HistoryCardValues.h"
#include "tests/app/panels/history/HistoryPanelTestSupport.h"

namespace tavrilune::testing {
namespace {

using ID = HistoryPanelItemID;
using ::testing::ElementsAre;

class HistoryPanelControllerTest : public HistoryPanelFixture {
protected:
    HistoryPanelControllerTest() { startPanel(textRecords(5)); }

    // Where the rail shows the card of `id`.
    int place(const ID& id) const { return panel->displayedIndex(id).value_or(-1); }

    // Every scroll the rail was asked for: (index, whether for new results).
    std::vector<std::pair<int, bool>> scrolls;
    void recordScrolls() {
        QObject::connect(panel.get(), &HistoryPanelController::railScrollRequested,
                         [this](int index, bool isNewResults) { scrolls.emplace_back(index, isNewResults); });
    }
};

TEST_F(HistoryPanelControllerTest, ASearchIsAskedForOnce220MillisecondsAfterTheLastKeyAndItsPageSelectsTheFirstCard) {
    recordScrolls();
    vm().setSelectedItemID(ID::record(uuid(4)));
    scrolls.clear();
    int applied = 0;
    QObject::connect(&vm(), &HistoryPanelViewModel::debouncedSearchTextChanged, [&] { ++applied; });
    const std::int64_t revision = vm().resultsRevision();

    vm().setSearchText("text");
    scheduler->advance(0.1);
    vm().setSearchText("text 2");
    scheduler->advance(0.219);
    EXPECT_EQ(applied, 0);
    EXPECT_FALSE(state->pendingHistoryQuery());
    scheduler->advance(0.001);
    EXPECT_EQ(applied, 1);
    ASSERT_TRUE(state->pendingHistoryQuery());
    EXPECT_EQ(state->pendingHistoryQuery()->query, "text 2");

    settle();
    EXPECT_EQ(vm().displayedItems().size(), 1u);
    EXPECT_EQ(vm().resultsRevision(), revision + 1);
    EXPECT_EQ(vm().selectedItemID(), ID::record(uuid(2)));
    EXPECT_THAT(scrolls, ElementsAre(std::pair(0, true))) << "the new list scrolls to its start, once";
    scheduler->advance(1);
    EXPECT_EQ(applied, 1);
}

TEST_F(HistoryPanelControllerTest, APageArrivingWhilePastingChangesNothing) {
    vm().setSearchText("text 3");
    scheduler->advance(HistoryPanelViewModel::searchDebounceSeconds);
    vm().activate(vm().displayedItems()[1]);
    ASSERT_EQ(pasted.size(), 1u);
    const std::int64_t revision = vm().resultsRevision();

    settle();
    EXPECT_EQ(state->loadedHistoryQuery().query, "text 3");
    EXPECT_EQ(vm().displayedItems().size(), 5u);
    EXPECT_EQ(vm().resultsRevision(), revision);
    EXPECT_EQ(vm().selectedItemID(), ID::record(uuid(1)));
}

TEST_F(HistoryPanelControllerTest, AShowingClearsTheSearchAtOnceReturnsToAllAndAsksForTheSearchField) {
    vm().setSearchText("text 3");
    scheduler->advance(HistoryPanelViewModel::searchDebounceSeconds);
    settle();
    vm().setSelectedFilter(HistoryFilter::text);
    vm().setSearchText("text");
    const std::int64_t focusRequests = vm().searchFocusRequestID();

    state->raiseHistoryPresentationID();
    EXPECT_EQ(vm().searchText(), "");
    EXPECT_EQ(vm().debouncedSearchText(), "");
    EXPECT_FALSE(vm().hasPendingSearchDebounce());
    EXPECT_EQ(vm().selectedFilter(), HistoryFilter::all);
    EXPECT_EQ(vm().searchFocusRequestID(), focusRequests + 1);
    settle();
    EXPECT_EQ(vm().displayedItems().size(), 5u);
    EXPECT_EQ(vm().selectedItemID(), ID::record(uuid(1)));
}

TEST_F(HistoryPanelControllerTest, TheTodosFilterEndsMultiSelection) {
    vm().enterMultiSelect();
    ASSERT_TRUE(vm().isMultiSelecting());
    vm().setSelectedFilter(HistoryFilter::text);
    EXPECT_TRUE(vm().isMultiSelecting());
    vm().setSelectedFilter(HistoryFilter::todos);
    EXPECT_FALSE(vm().isMultiSelecting());
}

TEST_F(HistoryPanelControllerTest, AutomaticHidingWaitsWhileAFormTheDialogOrAFolderIsOpen) {
    const std::optional<ClipboardGroup> folder = createFolder("工作", {uuid(1)});
    ASSERT_TRUE(folder);
    suspensions.clear();

    vm().openInspector(HistoryInspectorMode::todo());
    vm().requestDeleteConfirmation();
    HistoryDeleteConfirmation edited = *vm().deleteConfirmation();
    edited.toggleFocus();
    vm().setDeleteConfirmation(edited);
    vm().openFolder(folder->id);
    settle();
    EXPECT_THAT(suspensions, ElementsAre(true, true, true)) << "an option of the dialog is no new dialog";
    EXPECT_TRUE(panel->isAutoHideSuspended());

    vm().setInspectorMode(std::nullopt);
    vm().setDeleteConfirmation(std::nullopt);
    EXPECT_THAT(suspensions, ElementsAre(true, true, true, true, true)) << "the folder still holds it";
    panel->panelVisibilityChanged(false);
    EXPECT_EQ(suspensions.back(), false) << "hiding closes the folder";
    EXPECT_FALSE(vm().folderGrid().openFolderID());

    suspensions.clear();
    vm().setSelectedItemID(ID::record(uuid(2)));
    vm().openInspector(HistoryInspectorMode::qrCode());
    panel.reset();
    EXPECT_THAT(suspensions, ElementsAre(true, false)) << "the view going lifts it";
}

TEST_F(HistoryPanelControllerTest, TheRailScrollsToEverySelectionChangeButNotAtFirstAppearance) {
    panel = std::make_unique<HistoryPanelController>(dependencies(), callbacks());
    recordScrolls();
    panel->viewAppeared();
    settle();
    ASSERT_TRUE(scrolls.empty());
    ASSERT_EQ(vm().selectedItemID(), ID::record(uuid(1)));
    panel->click(place(ID::record(uuid(3))), Qt::NoModifier);
    EXPECT_TRUE(panel->handleKey(KeyEvent{125, 0, {}, false}, {}));
    vm().moveSelection(-4);
    vm().setSelectedItemID(std::nullopt);
    EXPECT_THAT(scrolls, ElementsAre(std::pair(2, false), std::pair(3, false), std::pair(0, false)));

    // A new result list goes back to its first card in its own animation, which the
    // selection of that card does not replace.
    vm().setSelectedItemID(ID::record(uuid(3)));
    scrolls.clear();
    vm().setSelectedFilter(HistoryFilter::text);
    settle();
    EXPECT_EQ(vm().selectedItemID(), ID::record(uuid(1)));
    EXPECT_THAT(scrolls, ElementsAre(std::pair(0, true)));
}

// Each showing stands the rail at once at the selection the showing makes, the newest
// card, wherever the wheel or the selection had left it.
TEST_F(HistoryPanelControllerTest, EachShowingStandsTheRailAtTheSelectedNewestCardAtOnce) {
    std::vector<int> places;
    QObject::connect(panel.get(), &HistoryPanelController::railPlaceRequested,
                     [&](int index) { places.push_back(index); });
    vm().setSelectedItemID(ID::record(uuid(4)));

    state->raiseHistoryPresentationID();
    EXPECT_EQ(vm().selectedItemID(), ID::record(uuid(1)));
    EXPECT_THAT(places, ElementsAre(0));
    settle();

    // Shown again with the same card selected: the rail is placed all the same.
    state->raiseHistoryPresentationID();
    EXPECT_THAT(places, ElementsAre(0, 0));
}

TEST_F(HistoryPanelControllerTest, ClicksHandTheirModifiersOnAndADoubleClickPastesButOnlyTogglesWhileMultiSelecting) {
    panel->click(place(ID::record(uuid(2))), Qt::ControlModifier);
    EXPECT_TRUE(vm().isMultiSelecting());
    EXPECT_EQ(vm().multiSelection(), (std::vector<Uuid>{uuid(1), uuid(2)}));
    panel->click(place(ID::record(uuid(4))), Qt::ShiftModifier);
    EXPECT_EQ(vm().multiSelection(), (std::vector<Uuid>{uuid(1), uuid(2), uuid(3), uuid(4)}));

    // The first press of a double click is a click; its second only activates.
    panel->click(place(ID::record(uuid(5))), Qt::NoModifier);
    panel->doubleClick(place(ID::record(uuid(5))));
    EXPECT_THAT(vm().multiSelection(), ::testing::Contains(uuid(5)));
    EXPECT_TRUE(pasted.empty());
    // Quick Ctrl-clicks at a resting pointer, the rail bringing the next card under it:
    // Qt makes a double click of the second, which toggles the card it came on.
    panel->click(place(ID::record(uuid(5))), Qt::ControlModifier);
    panel->doubleClick(place(ID::record(uuid(4))), Qt::ControlModifier);
    EXPECT_THAT(vm().multiSelection(), ::testing::UnorderedElementsAre(uuid(1), uuid(2), uuid(3)));
    EXPECT_TRUE(pasted.empty());

    vm().exitMultiSelect();
    panel->click(place(ID::record(uuid(3))), Qt::NoModifier);
    panel->doubleClick(place(ID::record(uuid(3))));
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].id, uuid(3));
}

// The first click's selection scrolls the rail, so the second press of a double click
// can come on the card that moved under the pointer; and the list can change between
// the two presses.
TEST_F(HistoryPanelControllerTest, ADoubleClickPastesTheCardItsFirstClickChose) {
    panel->click(place(ID::record(uuid(2))), Qt::NoModifier);
    panel->doubleClick(place(ID::record(uuid(4))));
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].id, uuid(2));

    panel->click(place(ID::record(uuid(3))), Qt::NoModifier);
    (void)started(state->insertClipboardPayload(ClipboardPayload::text("copied meanwhile"), std::nullopt, std::nullopt,
                                                std::stop_token()));
    settle();
    panel->doubleClick(place(ID::record(uuid(3))) - 1);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[1].id, uuid(3));
}

TEST_F(HistoryPanelControllerTest, PinningClosesThePanelOnlyWhenTheRecordWasPinned) {
    struct Case {
        const char* name;
        std::optional<ID> selection;
        bool pinSucceeds;
        int pins;
        int closes;
    };
    const Case cases[] = {
        {"nothing selected", std::nullopt, true, 0, 0},
        {"the board refuses", ID::record(uuid(2)), false, 1, 0},
        {"pinned", ID::record(uuid(2)), true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pinned.clear();
        closes = 0;
        vm().showFeedback(HistoryFeedback::of(HistoryFeedback::Case::todoCreated));
        pinSucceeds = c.pinSucceeds;
        vm().setSelectedItemID(c.selection);
        panel->pinSelectedRecord();
        EXPECT_EQ(static_cast<int>(pinned.size()), c.pins);
        EXPECT_EQ(closes, c.closes);
        if (c.closes == 0) {
            EXPECT_EQ(vm().banner()->message(), "无法贴图，请选择有效的记录");
        }
    }
}

TEST_F(HistoryPanelControllerTest, MenusFollowTheSelectionAndNoCardMenuOpensWhileMultiSelecting) {
    panel->showMoreMenu();
    panel->showFolderMenu();
    panel->showContextMenu(place(ID::record(uuid(3))));
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0].style, HistoryMenuPresenter::Style::view);
    EXPECT_EQ(menus[1].style, HistoryMenuPresenter::Style::native);
    EXPECT_EQ(menus[1].entries.back().title, "新建收藏夹…");

    menus.clear();
    vm().setSelectedItemID(std::nullopt);
    panel->showMoreMenu();
    panel->showFolderMenu();
    vm().setSelectedItemID(ID::record(uuid(1)));
    vm().enterMultiSelect();
    panel->showContextMenu(place(ID::record(uuid(3))));
    panel->showMultiSelectionFolderMenu();
    ASSERT_EQ(menus.size(), 1u) << "only the bar's folder list";
    EXPECT_EQ(menus[0].style, HistoryMenuPresenter::Style::native);
}

TEST_F(HistoryPanelControllerTest, TheBannerShowsACaptureProblemBeforeThePanelsOwnAndOffersTodosAfterATodo) {
    vm().showFeedback(HistoryFeedback::of(HistoryFeedback::Case::todoCreated));
    EXPECT_EQ(vm().banner()->message(), "待办已创建");
    EXPECT_EQ(vm().banner()->actionTitle(), "查看待办");
    vm().performBannerAction();
    EXPECT_EQ(todoViews, 1);

    state->showClipboardFeedback("图片太大，未保存");
    EXPECT_EQ(vm().banner()->message(), "图片太大，未保存");
    EXPECT_EQ(vm().banner()->tint(), "warning");
    EXPECT_EQ(vm().banner()->actionTitle(), "");
    vm().dismissBanner();
    EXPECT_EQ(vm().banner()->message(), "待办已创建") << "the panel's own banner comes back";
    vm().dismissBanner();
    EXPECT_EQ(vm().banner()->kind(), "");
    EXPECT_FALSE(vm().feedback());
}

TEST_F(HistoryPanelControllerTest, StoppingTheCollectingFolderClearsItAndSaysWhichFolderStopped) {
    const std::optional<ClipboardGroup> folder = createFolder("很长很长的收藏夹名字", {uuid(1)});
    ASSERT_TRUE(folder);
    state->setCollectingGroupID(folder->id);
    EXPECT_EQ(vm().collectingGroupValue().toMap().value("name").toString(), "很长很长的收藏夹名字");

    panel->stopCollecting();
    EXPECT_FALSE(state->collectingGroupID());
    EXPECT_TRUE(vm().collectingGroupValue().isNull());
    EXPECT_EQ(vm().banner()->message(), "已停止收集到「很长很长的收藏夹名字」");
}

} // namespace
} // namespace tavrilune::testing
