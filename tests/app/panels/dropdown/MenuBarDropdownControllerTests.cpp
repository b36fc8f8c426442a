#include "app/panels/dropdown/MenuBarDropdownController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QQmlEngine>
#include <QWindow>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/platform/fake/FakePanelWindowSystem.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "app/platform/fake/ManualScheduler.h"
#include "core/support/fake/ManualClock.h"
#include "tests/app/panels/framework/PanelTestSupport.h"

namespace tavrilune {
namespace {

using test::FakePanelDesktop;
using test::FakePanelWindow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The status item of a top panel at the right: the dropdown opens at (1054, 427).
constexpr PanelScreenFrame kStatusItem{1196, 873, 36, 32};
constexpr PanelWindowSystem::PixelPoint kFarAway{100, 100};

class MenuBarDropdownControllerTest : public ::testing::Test {
public:
    MenuBarDropdownControllerTest() {
        auto window = std::make_unique<FakePanelWindow>();
        window->title = "Tavrilune";
        window_ = window.get();
        MenuBarDropdownController::Services services;
        services.desktop = desktop_;
        services.windowSystem = windowSystem_;
        services.accessibility = accessibility_;
        services.clock = clock_;
        services.scheduler = scheduler_;
        services.themeApplier = &themes_;
        services.log = [this](const std::string& line) { lines_.push_back(line); };
        services.makeContent = [this](MenuBarDropdownController& controller,
                                      const MenuBarDropdownCallbacks& callbacks) {
            return makeContent ? makeContent(controller.session(), callbacks) : nullptr;
        };
        controller_ = std::make_unique<MenuBarDropdownController>(std::move(window), std::move(services));
    }

    // The window loses the keyboard; the check runs 120 ms later.
    void loseKeyboard() {
        window_->key = false;
        window_->onResignKey();
        scheduler_->advance(MenuBarDropdownController::resignKeyCheckDelay);
    }

    bool faded() const { return controller_->isAnimatingHide() || !window_->shown; }

    // A visible window of the program's own, with its centre as a pointer pixel.
    struct Popover {
        std::unique_ptr<QWindow> window = std::make_unique<QWindow>();
        PanelWindowSystem::PixelPoint centre;
    };
    Popover makePopover() {
        Popover popover;
        popover.window->setGeometry(QRect(40, 60, 200, 120));
        popover.window->show();
        const PanelScreenFrame frame = QtDesktopSpace::frame(popover.window->frameGeometry());
        popover.centre = {static_cast<int>(frame.midX()), static_cast<int>(frame.y + frame.height / 2)};
        return popover;
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>(clock_);
    std::shared_ptr<FakeSystemAccessibility> accessibility_ = std::make_shared<FakeSystemAccessibility>();
    std::shared_ptr<FakePanelDesktop> desktop_ = std::make_shared<FakePanelDesktop>();
    std::shared_ptr<FakePanelWindowSystem> windowSystem_ = std::make_shared<FakePanelWindowSystem>();
    test::RecordingThemeApplier themes_;
    std::vector<std::string> lines_;
    std::function<QQuickItem*(MenuBarDropdownSession&, const MenuBarDropdownCallbacks&)> makeContent;
    Popover popover;
    FakePanelWindow* window_ = nullptr;
    std::unique_ptr<MenuBarDropdownController> controller_;
};

// MARK: Outside clicks

struct ClickCase {
    const char* name;
    double after;
    // Run after the opening, before the press; returns where to press.
    std::function<PanelWindowSystem::PixelPoint(MenuBarDropdownControllerTest&)> prepare;
    bool fades;
};

using OutsideClickTest = MenuBarDropdownControllerTest;

TEST_F(OutsideClickTest, OnlyAClickOutsideEverythingTheDropdownOwnsFadesIt) {
    const std::vector<ClickCase> cases = {
        {"too soon after opening", 0.2, [](auto&) { return kFarAway; }, false},
        {"outside", 0.3, [](auto&) { return kFarAway; }, true},
        {"inside the dropdown", 0.3,
         [](auto&) {
             return PanelWindowSystem::PixelPoint{1060, 430};
         },
         false},
        // Within 4 of the status item: the shell's toggle handles it.
        {"beside the status item", 0.3,
         [](auto&) {
             return PanelWindowSystem::PixelPoint{1193, 870};
         },
         false},
        {"in a registered popover", 0.3,
         [](MenuBarDropdownControllerTest& test) {
             auto& self = test;
             self.popover = self.makePopover();
             self.controller_->registerPopover(self.popover.window.get());
             return self.popover.centre;
         },
         false},
        {"while a menu is open", 0.3,
         [](MenuBarDropdownControllerTest& test) {
             test.controller_->menuTrackingBegan();
             return kFarAway;
         },
         false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        controller_->hide(false);
        controller_->menuTrackingEnded();
        popover = {};
        controller_->show(kStatusItem);
        ASSERT_EQ(window_->currentFrame, (PanelScreenFrame{1054, 427, 320, 440}));
        clock_->advance(testCase.after);
        const auto point = testCase.prepare(*this);
        windowSystem_->press(point);
        EXPECT_EQ(faded(), testCase.fades);
    }
}

TEST_F(MenuBarDropdownControllerTest, FadeIsAnEaseInOfTheContentOverATenthOfASecond) {
    controller_->show(kStatusItem);
    clock_->advance(0.3);
    windowSystem_->press(kFarAway);

    ASSERT_EQ(window_->animations.size(), 1u);
    EXPECT_EQ(window_->animations[0].target.opacity, 0);
    EXPECT_EQ(window_->animations[0].curve, PanelAnimationCurve::easeIn());
    EXPECT_DOUBLE_EQ(window_->animations[0].seconds, 0.1);
    EXPECT_TRUE(window_->shown);
    EXPECT_TRUE(controller_->contentVisibility().isVisible());
    EXPECT_FALSE(controller_->isWatchingOutsideClicks());

    window_->completeAnimation();
    EXPECT_FALSE(window_->shown);
    EXPECT_FALSE(controller_->contentVisibility().isVisible());
    EXPECT_FALSE(controller_->isAnimatingHide());
    EXPECT_EQ(window_->state.opacity, 1);
}

TEST_F(MenuBarDropdownControllerTest, MenuBegunWhileHiddenDoesNotStopALaterOutsideClick) {
    controller_->menuTrackingBegan();
    controller_->show(kStatusItem);
    clock_->advance(0.3);
    windowSystem_->press(kFarAway);
    EXPECT_TRUE(controller_->isAnimatingHide());
}

// MARK: Losing the keyboard

struct ResignCase {
    const char* name;
    double after;
    std::function<void(MenuBarDropdownControllerTest&)> prepare;
    std::vector<std::string> lines;
    bool fades;
};

using ResignKeyTest = MenuBarDropdownControllerTest;

TEST_F(ResignKeyTest, KeyboardIsReclaimedSoonAfterOpeningAndLaterTheDropdownFades) {
    const std::vector<ResignCase> cases = {
        {"soon, application active",
         0.5,
         [](MenuBarDropdownControllerTest& test) {
             auto& self = test;
             self.desktop_->applicationActive = true;
             self.desktop_->keyDescription = "PanelWindow(设置)";
         },
         {"dropdown reclaim key from=PanelWindow(设置) sinceOpen=620ms"},
         false},
        {"soon, application inactive",
         0.5,
         [](auto&) {},
         {"dropdown hide reason=resignKey key=none active=false sinceOpen=620ms"},
         true},
        {"later", 1.0, [](auto&) {}, {"dropdown hide reason=resignKey key=none active=false sinceOpen=1120ms"}, true},
        {"later, application active",
         1.0,
         [](MenuBarDropdownControllerTest& test) { test.desktop_->applicationActive = true; },
         {"dropdown hide reason=resignKey key=none active=true sinceOpen=1120ms"},
         true},
        {"during the fade", 1.0, [](MenuBarDropdownControllerTest& test) { test.controller_->hide(true); }, {}, true},
        {"while a menu is open",
         1.0,
         [](MenuBarDropdownControllerTest& test) { test.controller_->menuTrackingBegan(); },
         {},
         false},
        {"pointer on the dropdown",
         1.0,
         [](MenuBarDropdownControllerTest& test) {
             test.desktop_->pointer = {1054, 427};
         },
         {},
         false},
        // The right edge belongs to what lies beyond.
        {"pointer on the right edge",
         1.0,
         [](MenuBarDropdownControllerTest& test) {
             test.desktop_->pointer = {1374, 500};
         },
         {"dropdown hide reason=resignKey key=none active=false sinceOpen=1120ms"},
         true},
        {"modal window", 1.0, [](MenuBarDropdownControllerTest& test) { test.desktop_->modal = true; }, {}, false},
        {"popover holds the keyboard",
         1.0,
         [](MenuBarDropdownControllerTest& test) {
             auto& self = test;
             self.popover = self.makePopover();
             self.controller_->registerPopover(self.popover.window.get());
             self.desktop_->key = self.popover.window.get();
         },
         {},
         false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        controller_->hide(false);
        controller_->menuTrackingEnded();
        *desktop_ = FakePanelDesktop();
        popover = {};
        lines_.clear();
        controller_->show(kStatusItem);
        const int fronts = window_->fronts;
        clock_->advance(testCase.after);
        testCase.prepare(*this);
        loseKeyboard();
        EXPECT_EQ(lines_, testCase.lines);
        EXPECT_EQ(faded(), testCase.fades);
        if (!testCase.lines.empty() && !testCase.fades) {
            EXPECT_EQ(window_->fronts, fronts + 1);
            EXPECT_TRUE(window_->key);
        }
    }
}

TEST_F(MenuBarDropdownControllerTest, CheckDoesNothingOnceTheDropdownHasTheKeyboardAgain) {
    controller_->show(kStatusItem);
    clock_->advance(1.0);
    window_->key = false;
    window_->onResignKey();
    window_->key = true;
    scheduler_->advance(0.12);
    EXPECT_THAT(lines_, IsEmpty());
    EXPECT_TRUE(controller_->isShowing());
}

// A click elsewhere fades the dropdown and takes its keyboard in one go; a click on the
// status item soon after opens it again before that loss has been judged. The check
// belongs to the opening that lost the keyboard, not to the new one, which has not had
// the keyboard yet and whose pointer rests on the status item.
TEST_F(MenuBarDropdownControllerTest, AKeyboardLossOfTheLastOpeningLeavesTheNextOneOpen) {
    controller_->show(kStatusItem);
    clock_->advance(1.0);
    controller_->hide(true);
    window_->key = false;
    window_->onResignKey();
    window_->animations.back().completion();
    ASSERT_FALSE(window_->shown);

    desktop_->pointer = PanelPoint{kStatusItem.midX(), kStatusItem.y + kStatusItem.height / 2};
    controller_->show(kStatusItem);
    window_->key = false; // the window manager has not handed the keyboard over yet
    scheduler_->advance(MenuBarDropdownController::resignKeyCheckDelay);
    EXPECT_THAT(lines_, IsEmpty());
    EXPECT_TRUE(controller_->isShowing());
}

TEST_F(MenuBarDropdownControllerTest, PendingCheckOfAGoneControllerDoesNothing) {
    controller_->show(kStatusItem);
    window_->onResignKey();
    controller_.reset();
    scheduler_->advance(1);
    EXPECT_THAT(lines_, IsEmpty());
}

// MARK: Showing and hiding

TEST_F(MenuBarDropdownControllerTest, ShowDuringTheFadeKeepsItAtFullOpacityAndTheOldCompletionDoesNothing) {
    controller_->show(kStatusItem);
    controller_->hide(true);
    ASSERT_EQ(window_->animations.size(), 1u);

    controller_->show(kStatusItem);
    EXPECT_EQ(window_->state.opacity, 1);
    window_->animations[0].completion();

    EXPECT_TRUE(window_->shown);
    EXPECT_TRUE(controller_->isShowing());
    EXPECT_TRUE(controller_->contentVisibility().isVisible());
    EXPECT_TRUE(controller_->isWatchingOutsideClicks());
}

TEST_F(MenuBarDropdownControllerTest, ReduceMotionHidesAtOnce) {
    accessibility_->reduceMotionValue = true;
    controller_->show(kStatusItem);
    controller_->hide(true);
    EXPECT_THAT(window_->animations, IsEmpty());
    EXPECT_FALSE(window_->shown);
    EXPECT_FALSE(controller_->contentVisibility().isVisible());
}

TEST_F(MenuBarDropdownControllerTest, HideWhileHiddenOnlyClearsTheContentVisibility) {
    controller_->contentVisibility().setVisible(true);
    const auto id = controller_->transitionId();
    controller_->hide(true);
    EXPECT_FALSE(controller_->contentVisibility().isVisible());
    EXPECT_EQ(controller_->transitionId(), id);
    EXPECT_THAT(window_->animations, IsEmpty());
}

TEST_F(MenuBarDropdownControllerTest, WindowManagerCloseResetsAndStrandsThePendingFade) {
    controller_->show(kStatusItem);
    window_->onClose(); // still shown: nothing happens
    EXPECT_TRUE(controller_->isWatchingOutsideClicks());

    controller_->hide(true);
    window_->shown = false; // closed under the fade
    window_->onClose();
    EXPECT_FALSE(controller_->contentVisibility().isVisible());
    EXPECT_FALSE(controller_->isAnimatingHide());
    EXPECT_EQ(windowSystem_->watcherCount(), 0u);

    window_->completeAnimation();         // the window reaches opacity 0 ...
    EXPECT_EQ(window_->state.opacity, 0); // ... and the stale completion leaves it there
}

TEST_F(MenuBarDropdownControllerTest, EveryOpeningPublishesAFreshRequestSayingHowItOpened) {
    controller_->show(kStatusItem);
    const auto first = controller_->session().openRequest();
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->viaKeyboard);

    controller_->showAtCursor({500, 500});
    const auto second = controller_->session().openRequest();
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->viaKeyboard);
    EXPECT_NE(*first, *second);

    controller_->showAtCursor({500, 500});
    EXPECT_NE(*controller_->session().openRequest(), *second);
}

// MARK: Placement

TEST_F(MenuBarDropdownControllerTest, OpensUnderTheStatusItemOrAboveItNearABottomPanel) {
    controller_->show(kStatusItem);
    EXPECT_EQ(window_->currentFrame, (PanelScreenFrame{1054, 427, 320, 440}));
    EXPECT_EQ(controller_->statusButtonFrame(), (PanelScreenFrame{1192, 869, 44, 40}));

    // A 40-high bottom panel; the pointer's stand-in rectangle at (1300, 20).
    desktop_->screenList = {PanelScreen{1, {0, 0, 1440, 900}, {0, 40, 1440, 860}}};
    controller_->show(PanelScreenFrame{1286, 8, 28, 24});
    EXPECT_EQ(window_->currentFrame, (PanelScreenFrame{1120, 38, 320, 440}));
}

TEST_F(MenuBarDropdownControllerTest, WithoutAStatusItemFrameItOpensAtTheTopCentreAndKeepsTheOldRectangle) {
    controller_->show(kStatusItem);
    controller_->show(std::nullopt);
    EXPECT_EQ(window_->currentFrame, (PanelScreenFrame{560, 405, 320, 440}));
    EXPECT_EQ(controller_->statusButtonFrame(), (PanelScreenFrame{1192, 869, 44, 40}));
}

TEST_F(MenuBarDropdownControllerTest, OpensBesideThePointerOnTheScreenThePointerRulePicks) {
    controller_->show(kStatusItem);
    controller_->showAtCursor({500, 500});
    EXPECT_EQ(window_->currentFrame, (PanelScreenFrame{508, 52, 320, 440}));
    EXPECT_EQ(controller_->statusButtonFrame(), PanelScreenFrame{});

    // On the seam of two stacked screens the top edge belongs to the lower screen.
    desktop_->screenList = {PanelScreen{2, {0, 900, 1440, 900}, {0, 900, 1440, 875}},
                            PanelScreen{1, {0, 0, 1440, 900}, {0, 0, 1440, 875}}};
    controller_->showAtCursor({500, 900});
    EXPECT_EQ(window_->currentFrame, (PanelScreenFrame{508, 435, 320, 440}));
}

// MARK: Theme and content

TEST_F(MenuBarDropdownControllerTest, ContentGetsTheSessionAndCallbacksAndFollowsVisibility) {
    QQmlEngine engine;
    MenuBarDropdownSession* givenSession = nullptr;
    bool closed = false;
    makeContent = [&](MenuBarDropdownSession& session, const MenuBarDropdownCallbacks& callbacks) {
        givenSession = &session;
        callbacks.onClose();
        return test::loadItem(engine, "import QtQuick\nItem { property bool isPanelVisible: true }").release();
    };
    controller_->setContent(MenuBarDropdownCallbacks{{}, {}, [&] { closed = true; }});
    ASSERT_NE(window_->hosted, nullptr);
    std::unique_ptr<QQuickItem> content(window_->hosted);

    EXPECT_EQ(givenSession, &controller_->session());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(content->property("isPanelVisible").toBool());
    controller_->show(kStatusItem);
    EXPECT_TRUE(content->property("isPanelVisible").toBool());

    controller_->applyTheme(AppTheme::paper);
    EXPECT_THAT(themes_.applied, ElementsAre(AppTheme::paper));
}

} // namespace
} // namespace tavrilune
