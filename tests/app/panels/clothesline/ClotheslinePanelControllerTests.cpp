#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <string>

#include "app/panels/design/PanelThemeController.h"
#include "app/panels/history/HistoryKeyCodes.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "app/state/AppState.h"
#include "tests/app/panels/clothesline/ClotheslinePanelTestSupport.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using ID = HistoryPanelItemID;

// Reduce Motion for one test; the shared theme controller is the program's one.
class ReducedMotion {
public:
    explicit ReducedMotion(bool reduce) { apply(reduce); }
    ~ReducedMotion() { apply(false); }

private:
    static void apply(bool reduce) {
        FakeSystemAccessibility accessibility;
        accessibility.reduceMotionValue = reduce;
        PanelThemeController::shared().readAccessibility(accessibility);
    }
};

class ClotheslinePanelTest : public ClotheslinePanelFixture {
protected:
    ClotheslinePanelTest() { startClothesline(textRecords(5)); }

    ClotheslinePanelController& panel() { return *clothesline; }
    void hover(bool inside) { panel().handleToolbarHover(inside); }
};

// ---- The toolbar

struct ToolbarCase {
    const char* name;
    // Brings the toolbar into the row's starting state.
    std::function<void()> arrange;
    std::function<void()> event;
    bool expanded;
    bool collapsePending;
};

TEST_F(ClotheslinePanelTest, TheToolbarMovesBetweenCollapsedExpandedAndCollapsingAsTheRowsOfItsMachineSay) {
    const auto nothing = [] {};
    const auto expand = [this] { hover(true); };
    const auto collapsing = [this] {
        hover(true);
        hover(false);
    };
    const ToolbarCase cases[] = {
        {"collapsed, the pointer enters", nothing, expand, true, false},
        {"expanded, the pointer leaves", expand, [this] { hover(false); }, true, true},
        {"expanded, the pointer leaves while a form is open",
         [this] {
             hover(true);
             cm().openInspector(HistoryInspectorMode::todo());
         },
         [this] { hover(false); }, true, false},
        {"collapsing, the pointer comes back within 1.5 s", collapsing,
         [this] {
             scheduler->advance(1.4);
             hover(true);
             scheduler->advance(1);
         },
         true, false},
        {"collapsing, 1.5 s pass", collapsing, [this] { scheduler->advance(1.5); }, false, false},
        {"collapsing, 1.5 s pass with the delete dialog open meanwhile", collapsing,
         [this] {
             cm().requestDeleteConfirmation();
             scheduler->advance(1.5);
         },
         true, false},
        {"collapsing, a form opens", collapsing,
         [this] {
             cm().openInspector(HistoryInspectorMode::qrCode());
             scheduler->advance(2);
         },
         true, false},
        {"collapsing, multi-selection starts", collapsing,
         [this] {
             cm().enterMultiSelect();
             scheduler->advance(2);
         },
         true, false},
        {"collapsed, a form opens", nothing, [this] { cm().openInspector(HistoryInspectorMode::todo()); }, true, false},
        {"collapsed, multi-selection starts", nothing, [this] { cm().enterMultiSelect(); }, true, false},
    };
    for (const ToolbarCase& row : cases) {
        SCOPED_TRACE(row.name);
        clothesline.reset();
        clothesline = std::make_unique<ClotheslinePanelController>(dependencies(), clotheslineCallbacks(), drop());
        clothesline->viewAppeared();
        settle();
        cm().setSelectedItemID(ID::record(uuid(1)));
        row.arrange();
        row.event();
        EXPECT_EQ(panel().isToolbarExpanded(), row.expanded);
        EXPECT_EQ(panel().hasPendingCollapse(), row.collapsePending);
    }
}

TEST_F(ClotheslinePanelTest, NothingCollapsesTheToolbarWhenAFormEndsUntilThePointerLeavesAgain) {
    cm().setSelectedItemID(ID::record(uuid(1)));
    hover(true);
    cm().openInspector(HistoryInspectorMode::todo());
    hover(false);
    EXPECT_FALSE(panel().hasPendingCollapse());

    cm().setInspectorMode(std::nullopt);
    scheduler->advance(5);
    EXPECT_TRUE(panel().isToolbarExpanded());

    hover(true);
    hover(false);
    scheduler->advance(ClotheslinePanelController::collapseDelaySeconds);
    EXPECT_FALSE(panel().isToolbarExpanded());
}

TEST_F(ClotheslinePanelTest, OnlyTheHoverAndTheFormsAnimateTheToolbarAndReduceMotionAnimatesNothing) {
    std::vector<bool> animated;
    QObject::connect(&panel(), &ClotheslinePanelController::isToolbarExpandedChanged, &panel(),
                     [&] { animated.push_back(panel().toolbarAnimates()); });
    hover(true);
    state->raiseHistoryPresentationID();
    EXPECT_THAT(animated, ElementsAre(true, false)) << "a new showing collapses at once";

    const ReducedMotion reduced(true);
    animated.clear();
    hover(true);
    EXPECT_THAT(animated, ElementsAre(false));
}

// ---- Showing, the intro and appearing

TEST_F(ClotheslinePanelTest, EachShowingCollapsesTheToolbarAtOnceAndAnEarlierIntroTimerCannotEndItsIntro) {
    EXPECT_TRUE(panel().playsIntro());
    scheduler->advance(ClotheslinePanelController::introSeconds);
    EXPECT_FALSE(panel().playsIntro()) << "the first appearance's intro ends after 900 ms";

    hover(true);
    state->raiseHistoryPresentationID();
    EXPECT_FALSE(panel().isToolbarExpanded());
    EXPECT_TRUE(panel().playsIntro());
    scheduler->advance(0.5);
    hover(true);
    hover(false);
    state->raiseHistoryPresentationID();
    EXPECT_FALSE(panel().isToolbarExpanded());
    EXPECT_FALSE(panel().hasPendingCollapse());

    scheduler->advance(0.5);
    EXPECT_TRUE(panel().playsIntro()) << "the first showing's timer is gone";
    scheduler->advance(0.4);
    EXPECT_FALSE(panel().playsIntro());
}

TEST_F(ClotheslinePanelTest, AppearingAsksForTheSearchFieldOnceOnALaterTurnAndOnlyTheFirstTime) {
    clothesline.reset();
    clothesline = std::make_unique<ClotheslinePanelController>(dependencies(), clotheslineCallbacks(), drop());
    const std::int64_t before = cm().searchFocusRequestID();
    clothesline->viewAppeared();
    clothesline->viewAppeared();
    EXPECT_EQ(cm().searchFocusRequestID(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(cm().searchFocusRequestID(), before + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(cm().searchFocusRequestID(), before + 1);
}

TEST_F(ClotheslinePanelTest, APressOnACardEndsTheIntroAtOnceAndSelectsIt) {
    ASSERT_TRUE(panel().playsIntro());
    panel().slotActions()->select(shownItem(2), 0);
    EXPECT_FALSE(panel().playsIntro());
    EXPECT_EQ(cm().selectedItemID(), ID::record(uuid(3)));
}

TEST_F(ClotheslinePanelTest, UnderReduceMotionTheCardsNeverPlayTheirIntro) {
    const ReducedMotion reduced(true);
    clothesline.reset();
    clothesline = std::make_unique<ClotheslinePanelController>(dependencies(), clotheslineCallbacks(), drop());
    EXPECT_FALSE(panel().playsIntro());
    clothesline->viewAppeared();
    state->raiseHistoryPresentationID();
    EXPECT_FALSE(panel().playsIntro());
}

// ---- Auto-hide, the lift and the keys

TEST_F(ClotheslinePanelTest, AutoHideWaitsForAFolderAFormTheDialogAndALift) {
    const std::optional<ClipboardGroup> folder = createFolder("工作", {uuid(1)});
    ASSERT_TRUE(folder);
    struct Holder {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
    };
    const Holder holders[] = {
        {"folder", [&] { cm().openFolder(folder->id); }, [&] { cm().folderGrid().close(); }},
        {"form", [&] { cm().openInspector(HistoryInspectorMode::todo()); },
         [&] { cm().setInspectorMode(std::nullopt); }},
        {"dialog", [&] { cm().requestDeleteConfirmation(); }, [&] { cm().setDeleteConfirmation(std::nullopt); }},
        {"lift",
         [&] {
             panel().beginLift(shownItem(0), Point{10, 10});
         },
         [&] { dragRecovery(); }},
    };
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.name);
        cm().setSelectedItemID(ID::record(uuid(1)));
        suspensions.clear();
        holder.open();
        settle();
        EXPECT_TRUE(panel().isAutoHideSuspended());
        EXPECT_THAT(suspensions, ElementsAre(true));
        holder.close();
        settle();
        EXPECT_FALSE(panel().isAutoHideSuspended());
        EXPECT_THAT(suspensions, ElementsAre(true, false));
    }
}

TEST_F(ClotheslinePanelTest, ALiftFadesThePanelThroughTheShellAndDisappearingEndsItBeforeReleasingAutoHide) {
    panel().beginLift(shownItem(1), Point{300, 40});
    EXPECT_THAT(events, ElementsAre("autoHide:1", "dragWindow:1"));
    EXPECT_TRUE(panel().dragState()->isDragging());
    EXPECT_EQ(panel().dragState()->liftedItemID(), ID::record(uuid(2)));
    EXPECT_EQ(panel().dragState()->liftedRotation(), -4);
    EXPECT_EQ(panel().dragState()->dragOrigin(), (Point{300, 40}));
    ASSERT_TRUE(dragRecovery);

    events.clear();
    ClotheslineDragState* liftState = panel().dragState();
    QObject::connect(liftState, &ClotheslineDragState::isDraggingChanged, liftState,
                     [this, liftState] { note("dragging", liftState->isDragging()); });
    clothesline.reset();
    EXPECT_THAT(events, ElementsAre("dragging:0", "dragWindow:0", "autoHide:0"));
    dragRecovery(); // the panel runs it later on: nothing is left to touch
}

TEST_F(ClotheslinePanelTest, EscapeDuringALiftClosesNothingThoughTheOpenDialogStillTakesIt) {
    cm().setSearchText("text");
    cm().openInspector(HistoryInspectorMode::todo());
    panel().beginLift(shownItem(0), Point{});
    const KeyEvent escape = key(HistoryKeyCodes::escape);
    EXPECT_FALSE(panel().handleKey(escape, {}));
    EXPECT_TRUE(cm().inspectorMode());
    EXPECT_EQ(cm().searchText(), "text");
    EXPECT_EQ(closes, 0);

    cm().setInspectorMode(std::nullopt);
    cm().requestDeleteConfirmation();
    EXPECT_TRUE(panel().handleKey(escape, {}));
    EXPECT_FALSE(cm().deleteConfirmation()) << "the dialog cancels on Escape";
}

TEST_F(ClotheslinePanelTest, ThePinKeyPinsThroughThisPanelAndClosesIt) {
    cm().setSelectedItemID(ID::record(uuid(2)));
    const HotKey pin = state->settings().pinHotKey;
    EXPECT_TRUE(panel().handleKey(key(pin.keyCode, pin.modifierFlags), {}));
    ASSERT_EQ(pinned.size(), 1u);
    EXPECT_EQ(pinned.front().id, uuid(2));
    EXPECT_EQ(closes, 1);
}

// ---- The slot actions

TEST_F(ClotheslinePanelTest, AFailedDragSaysWhyInTheClipboardBannerAndNoMenuOpensWhileMultiSelecting) {
    panel().slotActions()->dragFailed();
    ASSERT_TRUE(state->clipboardFeedback());
    EXPECT_EQ(state->clipboardFeedback()->message,
              "无法拖放：原始数据不可用，或文件已被移动或删除。请重新复制后再试。");

    EXPECT_FALSE(panel().slotActions()->contextMenuItems(shownItem(0)).empty());
    cm().enterMultiSelect();
    EXPECT_TRUE(panel().slotActions()->contextMenuItems(shownItem(0)).empty());
}

TEST_F(ClotheslinePanelTest, TheDragEndReasonIsKeptUntilTheNextReport) {
    EXPECT_EQ(panel().dragEndReason(), ClotheslineDropPolicy::EndReason::rejectedByTarget);
    panel().slotActions()->dragEndReason(ClotheslineDropPolicy::EndReason::cancelledByUser);
    EXPECT_EQ(panel().dragEndReason(), ClotheslineDropPolicy::EndReason::cancelledByUser);
}

class ClotheslinePagingTest : public ClotheslinePanelFixture {};

TEST_F(ClotheslinePagingTest, OnePageIsFetchedAtATimeAndNoneWhenNothingMoreExists) {
    startClothesline(textRecords(260));
    ASSERT_TRUE(state->historyHasMore());
    clothesline->slotActions()->loadMore();
    clothesline->slotActions()->loadMore();
    EXPECT_TRUE(clothesline->isLoadingMore());
    // Every fetch queued so far has answered once this returns.
    (void)state->databasePersistence().isUsingSQLite();
    EXPECT_EQ(executor->pendingCount(), 1u) << "one fetch, not two";
    settle();
    EXPECT_FALSE(clothesline->isLoadingMore());
    EXPECT_EQ(state->records().size(), 260u);
    ASSERT_FALSE(state->historyHasMore());

    clothesline->slotActions()->loadMore();
    EXPECT_FALSE(clothesline->isLoadingMore());
    (void)state->databasePersistence().isUsingSQLite();
    EXPECT_EQ(executor->pendingCount(), 0u);
}

} // namespace
} // namespace tavrilune::testing
