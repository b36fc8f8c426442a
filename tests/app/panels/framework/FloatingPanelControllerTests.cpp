#include "app/panels/framework/FloatingPanelController.h"

#include <memory>
#include <string>
#include <vector>

#include <QQmlEngine>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "app/platform/fake/FakePanelWindowSystem.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "core/support/fake/ManualClock.h"

namespace tavrilune {
namespace {

using test::FakePanelDesktop;
using test::FakePanelWindow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class FloatingPanelControllerTest : public ::testing::Test {
protected:
    void build(std::optional<PanelPresentation> presentation = PanelPresentation::todoDefault()) {
        auto window = std::make_unique<FakePanelWindow>();
        window_ = window.get();
        FloatingPanelController::Services services;
        services.clock = clock_;
        services.accessibility = accessibility_;
        services.desktop = desktop_;
        services.windowSystem = windowSystem_;
        services.makeTimer = timers_.factory();
        services.themeApplier = &themes_;
        services.log = [this](const std::string& line) { lines_.push_back(line); };
        controller_ = std::make_unique<FloatingPanelController>(std::move(window), presentation,
                                                                PanelBackgroundStyle::clear, std::move(services));
    }

    // The newest show probe runs its whole second, one tick every 4 ms.
    void runProbe() {
        ASSERT_FALSE(timers_.created.empty());
        test::ManualPanelTimer& timer = *timers_.created.back();
        for (int tick = 0; tick < 300 && timer.running; ++tick) {
            clock_->advance(0.004);
            timer.fire();
        }
        ASSERT_FALSE(timer.running);
    }

    std::vector<std::string> hideLines() const {
        std::vector<std::string> result;
        for (const auto& line : lines_) {
            if (line.rfind("hide ", 0) == 0) {
                result.push_back(line);
            }
        }
        return result;
    }

    void enableAutoHide() {
        controller_->setRequestedAutoHideEnabled(true);
        controller_->show(std::nullopt, false);
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<FakeSystemAccessibility> accessibility_ = std::make_shared<FakeSystemAccessibility>();
    std::shared_ptr<FakePanelDesktop> desktop_ = std::make_shared<FakePanelDesktop>();
    std::shared_ptr<FakePanelWindowSystem> windowSystem_ = std::make_shared<FakePanelWindowSystem>();
    test::ManualTimers timers_;
    test::RecordingThemeApplier themes_;
    std::vector<std::string> lines_;
    FakePanelWindow* window_ = nullptr;
    std::unique_ptr<FloatingPanelController> controller_;
};

// MARK: Showing

TEST_F(FloatingPanelControllerTest, RepeatedShowsOfAVisiblePanelOnlyBringItForwardUntilTheyPause) {
    build();
    controller_->show(std::nullopt, true);
    const auto id = controller_->transitionId();
    const auto animations = window_->animations.size();
    const auto fronts = window_->fronts;

    for (int request = 0; request < 2; ++request) {
        clock_->advance(0.2);
        controller_->show(std::nullopt, true);
        EXPECT_EQ(controller_->transitionId(), id);
        EXPECT_EQ(window_->animations.size(), animations);
        EXPECT_EQ(timers_.created.size(), 1u);
    }
    EXPECT_EQ(window_->fronts, fronts + 2);

    clock_->advance(0.35);
    controller_->show(std::nullopt, true);
    EXPECT_NE(controller_->transitionId(), id);
    EXPECT_EQ(timers_.created.size(), 2u);
    // Already visible: re-framed without animation.
    EXPECT_EQ(window_->animations.size(), animations);
}

TEST_F(FloatingPanelControllerTest, HiddenPanelIsShownWhateverTheInterval) {
    build();
    controller_->show(std::nullopt, false);
    controller_->hide(false, "escape");
    clock_->advance(0.01);
    const auto id = controller_->transitionId();

    controller_->show(std::nullopt, false);

    EXPECT_NE(controller_->transitionId(), id);
    EXPECT_TRUE(window_->shown);
    EXPECT_TRUE(controller_->contentVisibility().isVisible());
}

TEST_F(FloatingPanelControllerTest, DrawerSlidesInFromItsEdgeAtItsFinalFrame) {
    build();
    controller_->show(std::nullopt, true);

    // The todo drawer on 1440 × 875: 34 % of the width, within 380 to 560.
    const double width = 1440 * 0.34;
    EXPECT_EQ(window_->currentFrame, (PanelScreenFrame{1440 - width, 0, width, 875}));
    ASSERT_THAT(window_->animations, SizeIs(1));
    EXPECT_EQ(window_->animations[0].from, (PanelContentState{PanelEdge::right, 1, 1}));
    EXPECT_EQ(window_->animations[0].target, PanelContentState::resting(PanelEdge::right));
    EXPECT_DOUBLE_EQ(window_->animations[0].seconds, 0.16);
}

struct MotionCase {
    const char* name;
    bool reduceMotion;
    bool screenBelow;
    bool slides;
};

class DrawerMotionTest : public FloatingPanelControllerTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(DrawerMotionTest, SlidesOnlyWhereNothingWouldShowBeyondTheEdge) {
    const MotionCase& motion = GetParam();
    accessibility_->reduceMotionValue = motion.reduceMotion;
    if (motion.screenBelow) {
        desktop_->screenList.push_back(PanelScreen{2, {0, -900, 1440, 900}, {0, -900, 1440, 900}});
    }
    build(PanelPresentation::historyDefault());

    controller_->show(std::nullopt, true);
    ASSERT_THAT(window_->animations, SizeIs(1));
    const auto fadeIn = PanelContentState{PanelEdge::bottom, 0, 0};
    const auto slideIn = PanelContentState{PanelEdge::bottom, 1, 1};
    EXPECT_EQ(window_->animations[0].from, motion.slides ? slideIn : fadeIn);
    EXPECT_DOUBLE_EQ(window_->animations[0].seconds, 0.16);

    window_->completeAnimation();
    controller_->hide(true, "escape");
    ASSERT_THAT(window_->animations, SizeIs(2));
    const auto fadeOut = PanelContentState{PanelEdge::bottom, 0, 0};
    const auto slideOut = PanelContentState{PanelEdge::bottom, 1, 1};
    EXPECT_EQ(window_->animations[1].target, motion.slides ? slideOut : fadeOut);
    EXPECT_DOUBLE_EQ(window_->animations[1].seconds, 0.125);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawerMotionTest,
                         ::testing::Values(MotionCase{"SingleScreen", false, false, true},
                                           MotionCase{"ReduceMotion", true, false, false},
                                           MotionCase{"ScreenBelow", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FloatingPanelControllerTest, DrawerGoesToTheScreenUnderThePointerOrThePreferredOne) {
    desktop_->screenList = {PanelScreen{1, {0, 0, 1440, 900}, {0, 0, 1440, 875}},
                            PanelScreen{2, {1440, 0, 1920, 1080}, {1440, 0, 1920, 1050}}};
    build();

    desktop_->pointer = {1440, 10}; // on the seam: the screen whose left edge it is
    EXPECT_EQ(controller_->targetScreenVisibleFrame(std::nullopt), (PanelScreenFrame{1440, 0, 1920, 1050}));
    desktop_->pointer = {1439.5, 10};
    EXPECT_EQ(controller_->targetScreenVisibleFrame(std::nullopt), (PanelScreenFrame{0, 0, 1440, 875}));
    EXPECT_EQ(controller_->targetScreenVisibleFrame(2), (PanelScreenFrame{1440, 0, 1920, 1050}));
    // A screen that is gone counts for nothing.
    EXPECT_EQ(controller_->targetScreenVisibleFrame(7), (PanelScreenFrame{0, 0, 1440, 875}));

    desktop_->pointer = {2000, 500};
    controller_->show(std::nullopt, false);
    EXPECT_EQ(window_->currentFrame, (PanelScreenFrame{1440 + 1920 - 560, 0, 560, 1050}));
}

TEST_F(FloatingPanelControllerTest, DrawerWithoutScreensKeepsItsFrame) {
    desktop_->screenList.clear();
    desktop_->mainIndex.reset();
    build();
    const auto frame = window_->currentFrame;

    controller_->show(std::nullopt, true);

    EXPECT_TRUE(window_->shown);
    EXPECT_EQ(window_->currentFrame, frame);
}

TEST_F(FloatingPanelControllerTest, PlainPanelIsCentredWhenItLeftTheScreen) {
    build(std::nullopt);
    EXPECT_EQ(window_->centerings, 1); // at construction

    controller_->show(std::nullopt, true);
    EXPECT_EQ(window_->centerings, 1);
    EXPECT_THAT(window_->animations, IsEmpty());

    controller_->hide(true, "escape");
    window_->currentFrame = {3000, 0, 520, 900};
    controller_->show(std::nullopt, true);
    EXPECT_EQ(window_->centerings, 2);
    EXPECT_THAT(hideLines(), IsEmpty());
}

// MARK: Hiding and the hide line

TEST_F(FloatingPanelControllerTest, AnimatedDrawerHideWritesOneLineWhenItCompletes) {
    build();
    controller_->show(std::nullopt, false);
    controller_->hide(true, "outsideClick");
    EXPECT_TRUE(controller_->isAnimatingHide());
    EXPECT_TRUE(window_->shown);
    EXPECT_TRUE(controller_->contentVisibility().isVisible());

    clock_->advance(0.131);
    window_->completeAnimation();

    EXPECT_FALSE(window_->shown);
    EXPECT_FALSE(controller_->isAnimatingHide());
    EXPECT_FALSE(controller_->contentVisibility().isVisible());
    EXPECT_EQ(window_->state, PanelContentState::resting(PanelEdge::right));
    EXPECT_THAT(hideLines(),
                ElementsAre("hide title=待办 reason=outsideClick style=opaque size=489x875 duration=131ms"));
}

TEST_F(FloatingPanelControllerTest, ShowDuringAHideCancelsItWithoutAHideLine) {
    build();
    controller_->show(std::nullopt, false);
    clock_->advance(0.05);
    controller_->hide(true, "outsideClick");
    clock_->advance(0.05);

    // Within 0.3 s of the first show, yet a hiding panel counts as not visible.
    controller_->show(std::nullopt, true);
    window_->completeAnimation(0); // the hide's completion, arriving late

    EXPECT_TRUE(window_->shown);
    EXPECT_FALSE(controller_->isAnimatingHide());
    EXPECT_TRUE(controller_->contentVisibility().isVisible());
    EXPECT_THAT(hideLines(), IsEmpty());
}

TEST_F(FloatingPanelControllerTest, SecondHideKeepsTheFirstReasonAndTimesFromItself) {
    build();
    controller_->show(std::nullopt, false);
    controller_->hide(true, "outsideClick");
    clock_->advance(0.06);
    controller_->hide(true, "hotkeyToggle");
    clock_->advance(0.125);

    window_->completeAnimation(0); // dropped: a newer hide runs
    EXPECT_TRUE(window_->shown);
    window_->completeAnimation(1);

    EXPECT_EQ(controller_->hideReason(), "outsideClick");
    EXPECT_THAT(hideLines(),
                ElementsAre("hide title=待办 reason=outsideClick style=opaque size=489x875 duration=125ms"));
}

TEST_F(FloatingPanelControllerTest, HidesWithoutAnimationWriteNoLine) {
    build();
    controller_->show(std::nullopt, false);
    controller_->hide(false, "escape");
    EXPECT_FALSE(window_->shown);
    EXPECT_FALSE(controller_->contentVisibility().isVisible());
    EXPECT_THAT(hideLines(), IsEmpty());
}

TEST_F(FloatingPanelControllerTest, HideOfAHiddenPanelOnlyClearsItsFlags) {
    build();
    int recoveries = 0;
    controller_->setDragRecovery([&] { ++recoveries; });
    controller_->setMouseEventSuspended(true);
    const auto id = controller_->transitionId();

    controller_->hide(true, "escape");
    controller_->hide(true, "escape");

    EXPECT_EQ(recoveries, 1);
    EXPECT_FALSE(controller_->isMouseEventSuspended());
    EXPECT_EQ(controller_->transitionId(), id);
    EXPECT_EQ(controller_->hideReason(), "-");
}

TEST_F(FloatingPanelControllerTest, ClosingAPlainPanelForgetsItsTransition) {
    build(std::nullopt);
    controller_->show(std::nullopt, false);
    const auto id = controller_->transitionId();

    window_->shown = false; // the user closed it
    window_->onClose();

    EXPECT_NE(controller_->transitionId(), id);
    EXPECT_FALSE(controller_->contentVisibility().isVisible());
}

TEST_F(FloatingPanelControllerTest, ContentLearnsWhetherItsPanelIsVisible) {
    build();
    QQmlEngine engine;
    auto content = test::loadItem(engine, "import QtQuick\nItem { property bool isPanelVisible: true }");
    ASSERT_TRUE(content);
    controller_->setContent(content.get(), false);
    EXPECT_FALSE(content->property("isPanelVisible").toBool());

    controller_->show(std::nullopt, false);
    EXPECT_TRUE(content->property("isPanelVisible").toBool());
    controller_->hide(false, "escape");
    EXPECT_FALSE(content->property("isPanelVisible").toBool());
}

TEST_F(FloatingPanelControllerTest, ContentBuiltOnFirstShowIsBuiltOnceAndKnowsItIsVisible) {
    build();
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> content;
    int builds = 0;
    controller_->setContentOnFirstShow(
        [&] {
            ++builds;
            content = test::loadItem(engine, "import QtQuick\nItem { property bool isPanelVisible: false }");
            return content.get();
        },
        false);
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(window_->hosted, nullptr);

    controller_->show(std::nullopt, false);
    ASSERT_EQ(builds, 1);
    EXPECT_EQ(window_->hosted, content.get());
    EXPECT_TRUE(content->property("isPanelVisible").toBool());

    controller_->hide(false, "escape");
    controller_->show(std::nullopt, false);
    EXPECT_EQ(builds, 1);
}

// MARK: Show probe line

TEST_F(FloatingPanelControllerTest, AcceptedShowWritesOneShowLineAfterASecond) {
    build();
    controller_->show(std::nullopt, true);
    EXPECT_THAT(lines_, IsEmpty());

    runProbe();

    // The size is the frame the window had before this show framed it.
    EXPECT_THAT(lines_, ElementsAre("show title=待办 style=opaque size=520x900 firstIdle=4ms maxStall=4ms "
                                    "stalls>33ms=0"));
}

TEST_F(FloatingPanelControllerTest, OnlyTheNewestShowWithinASecondWritesALine) {
    build();
    controller_->show(std::nullopt, false);
    controller_->hide(false, "escape");
    controller_->show(std::nullopt, false);

    runProbe();
    EXPECT_THAT(lines_, SizeIs(1));
}

// MARK: Auto-hide

TEST_F(FloatingPanelControllerTest, ClickOutsideAnAutoHidingDrawerHidesIt) {
    build();
    enableAutoHide();
    ASSERT_TRUE(controller_->isWatchingOutsideClicks());
    const auto frame = window_->currentFrame; // (950.4, 0, 489.6, 875)

    windowSystem_->press({1000, 500}); // inside
    EXPECT_FALSE(controller_->isAnimatingHide());
    windowSystem_->press({1000, 0}); // the bottom edge belongs to the frame
    EXPECT_FALSE(controller_->isAnimatingHide());
    windowSystem_->press({1000, int(frame.maxY())}); // the top edge does not
    EXPECT_TRUE(controller_->isAnimatingHide());
    EXPECT_EQ(controller_->hideReason(), "outsideClick");
    EXPECT_FALSE(controller_->isWatchingOutsideClicks());
}

TEST_F(FloatingPanelControllerTest, NothingHidesTheDrawerWhileSomethingMustNotBeInterrupted) {
    build();
    enableAutoHide();

    controller_->menuTrackingBegan();
    windowSystem_->press({10, 10});
    EXPECT_FALSE(controller_->isAnimatingHide());
    controller_->menuTrackingEnded();

    controller_->setExplicitAutoHideSuspended(true);
    windowSystem_->press({10, 10});
    desktop_->pointer = {10, 10};
    window_->onResignKey();
    EXPECT_FALSE(controller_->isAnimatingHide());
    controller_->setExplicitAutoHideSuspended(false);

    windowSystem_->press({10, 10});
    EXPECT_TRUE(controller_->isAnimatingHide());
}

TEST_F(FloatingPanelControllerTest, PinningStopsWatchingAndUnpinningWatchesAgainAtOnce) {
    build();
    enableAutoHide();

    controller_->setPinned(true);
    EXPECT_FALSE(controller_->autoHideEnabled());
    EXPECT_FALSE(controller_->isWatchingOutsideClicks());
    EXPECT_EQ(windowSystem_->watcherCount(), 0u);
    desktop_->pointer = {10, 10};
    window_->onResignKey();
    EXPECT_FALSE(controller_->isAnimatingHide());

    controller_->setPinned(false);
    EXPECT_TRUE(controller_->isWatchingOutsideClicks());
    windowSystem_->press({10, 10});
    EXPECT_TRUE(controller_->isAnimatingHide());
}

TEST_F(FloatingPanelControllerTest, PlainPanelsAndPanelsWithoutAutoHideNeverWatchClicks) {
    build(std::nullopt);
    enableAutoHide();
    EXPECT_FALSE(controller_->isWatchingOutsideClicks());

    build();
    controller_->show(std::nullopt, false);
    EXPECT_FALSE(controller_->isWatchingOutsideClicks());
}

TEST_F(FloatingPanelControllerTest, LosingTheKeyboardHidesOnlyWithThePointerOutside) {
    build();
    enableAutoHide();

    desktop_->pointer = {1000, 500};
    window_->onResignKey();
    EXPECT_FALSE(controller_->isAnimatingHide());

    desktop_->pointer = {10, 10};
    desktop_->modal = true;
    window_->onResignKey();
    EXPECT_FALSE(controller_->isAnimatingHide());

    desktop_->modal = false;
    window_->onResignKey();
    EXPECT_TRUE(controller_->isAnimatingHide());
    EXPECT_EQ(controller_->hideReason(), "resignKey");
}

TEST_F(FloatingPanelControllerTest, MenuTrackingCountsOnlyWhenItBeginsOverAVisiblePanel) {
    build();
    controller_->menuTrackingBegan();
    EXPECT_FALSE(controller_->isMenuTracking());
    controller_->show(std::nullopt, false);
    controller_->menuTrackingBegan();
    EXPECT_TRUE(controller_->isMenuTracking());
    controller_->menuTrackingEnded();
    EXPECT_FALSE(controller_->isMenuTracking());
}

// MARK: Click-through

TEST_F(FloatingPanelControllerTest, ClickThroughWindowTakesThePointerOnlyOverItsRegions) {
    build(PanelPresentation::historyClothesline());
    ClotheslineHitRegionStore store;
    auto content = std::make_unique<QQuickItem>();
    int recoveries = 0;
    controller_->setDragRecovery([&] { ++recoveries; });

    controller_->setClickThroughContent(content.get(), store);
    EXPECT_EQ(recoveries, 1);
    EXPECT_EQ(window_->inputRegion, std::optional<std::vector<QRectF>>(std::vector<QRectF>{}));

    store.update({{QRectF(10, 20, 100, 200), ClotheslineHitRegionKind::content},
                  {QRectF(300, 0, 40, 40), ClotheslineHitRegionKind::control}});
    EXPECT_EQ(window_->inputRegion, std::optional<std::vector<QRectF>>(
                                        std::vector<QRectF>{QRectF(10, 20, 100, 200), QRectF(300, 0, 40, 40)}));
    const int writes = window_->inputRegionWrites;
    store.update(store.regions());
    EXPECT_EQ(window_->inputRegionWrites, writes);

    controller_->setMouseEventSuspended(true);
    EXPECT_EQ(window_->inputRegion, std::optional<std::vector<QRectF>>(std::vector<QRectF>{}));
    controller_->show(std::nullopt, false);
    controller_->hide(false, "escape"); // clears the suspension
    EXPECT_THAT(*window_->inputRegion, SizeIs(2));

    runProbe();
    EXPECT_THAT(lines_.back(), ::testing::StartsWith("show title=待办 style=clickThrough "));

    controller_->setContent(nullptr, false);
    EXPECT_EQ(window_->inputRegion, std::nullopt);
    EXPECT_FALSE(store.onRegionsChange);
}

TEST_F(FloatingPanelControllerTest, WithoutACompositorAClickThroughWindowShowsOnlyItsRegionsAndToolTips) {
    using Rects = std::optional<std::vector<QRectF>>;
    build(PanelPresentation::historyClothesline());
    ClotheslineHitRegionStore store;
    auto content = std::make_unique<QQuickItem>();
    controller_->setClickThroughContent(content.get(), store);
    store.update({{QRectF(0, 46, 800, 224), ClotheslineHitRegionKind::content}});
    EXPECT_EQ(window_->visibleRegion, std::nullopt) << "a compositor draws the clear window as it is";

    windowSystem_->compositing = false;
    controller_->show(std::nullopt, false);
    EXPECT_EQ(window_->visibleRegion, Rects(std::vector<QRectF>{QRectF(0, 46, 800, 224)}));
    store.updateDecorations({QRectF(40, 60, 120, 24)});
    EXPECT_EQ(window_->visibleRegion, Rects(std::vector<QRectF>{QRectF(0, 46, 800, 224), QRectF(40, 60, 120, 24)}));
    EXPECT_EQ(window_->inputRegion, Rects(std::vector<QRectF>{QRectF(0, 46, 800, 224)})) << "a tool tip takes no input";

    controller_->setMouseEventSuspended(true);
    EXPECT_EQ(window_->inputRegion, Rects(std::vector<QRectF>{}));
    EXPECT_THAT(*window_->visibleRegion, SizeIs(2)) << "a lifted card's panel still shows, faded";

    controller_->hide(false, "close");
    windowSystem_->compositing = true;
    controller_->show(std::nullopt, false);
    EXPECT_EQ(window_->visibleRegion, std::nullopt) << "the compositor is asked again at each show";
}

} // namespace
} // namespace tavrilune
