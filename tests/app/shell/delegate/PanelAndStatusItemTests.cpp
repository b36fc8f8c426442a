#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DelegateTestSupport.h"
#include "app/shell/delegate/StatusItem.h"
#include "app/shell/delegate/WorkingScreen.h"

namespace tavrilune::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::optional<std::string> kBusy(AppDelegate::captureBusyNotice);

class LaunchedTest : public DelegateTest {
protected:
    LaunchedTest() { launch(); }

    bool anythingOpen() {
        for (const char* title : {"复制历史", "待办", "设置", "拼图"}) {
            if (isShown(title)) {
                return true;
            }
        }
        return dropdown->visible;
    }

    void useHistoryStyle(HistoryPanelStyle style) {
        state->updateSettings([style](AppSettings& settings) { settings.historyPanelStyle = style; });
    }
};

// MARK: Capture-busy guard

TEST_F(LaunchedTest, WhileACaptureCountsDownExportsScrollsOrSavesEveryOpeningActionIsRefused) {
    struct Busy {
        const char* name;
        CaptureInteractionState phase;
        bool savePanel;
    };
    const Busy busyStates[] = {
        {"countdown", CaptureInteractionState::countdown, false},
        {"exporting", CaptureInteractionState::exporting, false},
        {"scrolling capture", CaptureInteractionState::scrollingCapture, false},
        {"save panel", CaptureInteractionState::annotating, true},
    };
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"history", [this] { delegate->showHistoryPanel(); }},
        {"todo", [this] { delegate->showTodoPanel(); }},
        {"collage", [this] { delegate->showCollagePanel(); }},
        {"dropdown", [this] { delegate->toggleMenuBarDropdown(); }},
        {"quick action", [this] { delegate->performQuickAction(state->settings().quickActions.front()); }},
        {"screenshot", [this] { delegate->startScreenshot(false); }},
    };
    for (const Busy& busy : busyStates) {
        capture->currentPhase = busy.phase;
        capture->savePanelOpen = busy.savePanel;
        for (const auto& [name, action] : actions) {
            SCOPED_TRACE(std::string(busy.name) + " / " + name);
            state->setPermissionMessage(std::nullopt);
            action();
            settle();
            EXPECT_EQ(state->permissionMessage(), kBusy);
            EXPECT_FALSE(anythingOpen());
        }
    }
    EXPECT_THAT(capture->starts, IsEmpty());
    EXPECT_EQ(beeps, 0);
    // Settings are never refused.
    delegate->showSettingsPanelAction();
    EXPECT_TRUE(isShown("设置"));
}

TEST_F(LaunchedTest, DuringARecordingPanelsStillOpenButAScreenshotDoesNot) {
    capture->currentPhase = CaptureInteractionState::recording;

    delegate->showHistoryPanel();
    EXPECT_TRUE(isShown("复制历史"));
    delegate->startScreenshot(false);
    EXPECT_EQ(state->permissionMessage(), kBusy);
    EXPECT_THAT(capture->starts, IsEmpty());

    capture->currentPhase = CaptureInteractionState::idle;
    delegate->startScreenshot(true);
    EXPECT_THAT(capture->starts, ElementsAre(true));
    EXPECT_THAT(messages(DiagnosticLogCategory::screenshot),
                ElementsAre("start blocked=recording ocr=false phase=recording", "start requested ocr=true"));
}

// MARK: Opening and closing panels

TEST_F(LaunchedTest, TheHistoryKeyOpensAndClosesThePanelAndForgetsTheTargetOnClosing) {
    delegate->showHistoryPanel();
    EXPECT_TRUE(isShown("复制历史"));
    EXPECT_EQ(state->historyPresentationID(), 1);
    ASSERT_TRUE(delegate->pasteTargetApplication().has_value());
    EXPECT_EQ(delegate->pasteTargetApplication()->window, editorApplication().window);

    delegate->showHistoryPanel();
    EXPECT_EQ(delegate->pasteTargetApplication(), std::nullopt);
    // Pressed again while it fades out, it opens again.
    delegate->showHistoryPanel();
    EXPECT_EQ(state->historyPresentationID(), 2);
    EXPECT_THAT(hides(), IsEmpty());
    EXPECT_TRUE(isShown("复制历史"));

    delegate->showHistoryPanel();
    EXPECT_THAT(hides(), ElementsAre("复制历史 hotkey"));
    EXPECT_FALSE(isShown("复制历史"));
}

TEST_F(LaunchedTest, PanelsGiveWayToEachOtherAsTheirPinsAllow) {
    delegate->showTodoPanel();
    delegate->showHistoryPanel();
    EXPECT_THAT(hides(), ElementsAre("待办 -"));

    delegate->showTodoPanel();
    EXPECT_THAT(hides(), ElementsAre("待办 -", "复制历史 todo"));
    delegate->todoPanel()->setPinned(true);
    delegate->showHistoryPanel();
    EXPECT_TRUE(isShown("待办"));

    delegate->showCollagePanel();
    delegate->toggleMenuBarDropdown();
    EXPECT_THAT(hides(), ElementsAre("待办 -", "复制历史 todo", "复制历史 collage"));
    // The status item's dropdown leaves a pinned todo panel, settings and collage alone.
    EXPECT_TRUE(isShown("待办"));
    EXPECT_TRUE(isShown("拼图"));
    EXPECT_TRUE(dropdown->visible);
}

TEST_F(LaunchedTest, UnderTheCursorStyleTheHistoryKeyTogglesTheDropdownAtThePointer) {
    delegate->showHistoryPanel();
    useHistoryStyle(HistoryPanelStyle::cursor);
    EXPECT_THAT(hides(), ElementsAre("复制历史 styleChanged"));

    delegate->showHistoryPanel();
    EXPECT_TRUE(dropdown->visible);
    EXPECT_EQ(dropdown->calls.back(), "showAtCursor");
    EXPECT_FALSE(isShown("复制历史"));
    delegate->showHistoryPanel();
    EXPECT_FALSE(dropdown->visible);
    EXPECT_EQ(delegate->pasteTargetApplication(), std::nullopt);
}

TEST_F(LaunchedTest, TheTodoPanelOpensOnTheScreenOfTheWindowTheUserWorksIn) {
    desktop->screenList.push_back(PanelScreen{2, {1440, 0, 1440, 900}, {1440, 0, 1440, 875}});
    windowList->windows = std::vector<OnScreenWindow>{
        OnScreenWindow{9, 5555, true, {0, 0, 800, 600}},
        OnScreenWindow{7, editorApplication().processIdentifier, true, {1500, 100, 800, 600}},
    };

    delegate->showTodoPanel();

    EXPECT_GE(window("待办").currentFrame.x, 1440);
}

TEST_F(DelegateTest, TheHiddenHistoryPanelIsFramedASecondAfterLaunchButAnOpenOneIsLeftAlone) {
    launch();
    const PanelScreenFrame before = window("复制历史").currentFrame;
    scheduler->advance(AppDelegate::historyPrewarmDelay);
    const PanelScreenFrame framed = window("复制历史").currentFrame;
    EXPECT_FALSE(framed.x == before.x && framed.y == before.y && framed.width == before.width &&
                 framed.height == before.height);

    // A style change schedules another run, which finds the panel on screen.
    state->updateSettings([](AppSettings& settings) { settings.historyPanelStyle = HistoryPanelStyle::clothesline; });
    delegate->showHistoryPanel();
    window("复制历史").currentFrame = PanelScreenFrame{1, 2, 3, 4};
    scheduler->advance(AppDelegate::historyPrewarmDelay);
    EXPECT_EQ(window("复制历史").currentFrame.width, 3);
}

TEST(WorkingScreenTest, TheFrontmostQualifyingWindowDecidesByTheLargestShare) {
    const std::vector<PanelScreen> screens{{1, {0, 0, 1000, 800}, {}}, {2, {1000, 0, 1000, 800}, {}}};
    const RunningApplication app{7, 42, std::nullopt, std::nullopt};
    struct Case {
        const char* name;
        std::optional<RunningApplication> application;
        std::optional<std::vector<OnScreenWindow>> windows;
        std::optional<std::uintptr_t> expected;
    };
    const Case cases[] = {
        {"no application", std::nullopt, std::vector<OnScreenWindow>{{7, 42, true, {0, 0, 10, 10}}}, std::nullopt},
        {"no window list", app, std::nullopt, std::nullopt},
        {"larger share wins", app, std::vector<OnScreenWindow>{{7, 42, true, {900, 0, 300, 100}}}, 2},
        {"tie goes to the earlier screen", app, std::vector<OnScreenWindow>{{7, 42, true, {900, 0, 200, 100}}}, 1},
        {"others, panels and empty windows are skipped", app,
         std::vector<OnScreenWindow>{{8, 43, true, {0, 0, 100, 100}},
                                     {7, 42, false, {0, 0, 100, 100}},
                                     {7, 42, true, {0, 0, 0, 100}},
                                     {7, 42, true, {1200, 0, 100, 100}}},
         2},
        {"a frontmost window off every screen ends the search", app,
         std::vector<OnScreenWindow>{{7, 42, true, {5000, 0, 100, 100}}, {7, 42, true, {0, 0, 100, 100}}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WorkingScreen::screen(c.application, c.windows, screens), c.expected);
    }
    EXPECT_EQ(WorkingScreen::screen(app, std::vector<OnScreenWindow>{{7, 42, true, {0, 0, 10, 10}}}, {}), std::nullopt);
}

// MARK: Status item

TEST_F(LaunchedTest, TheStatusMenuOffersSettingsUpdatesAndQuit) {
    QMenu& menu = delegate->statusItem()->menu();
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("设置"));
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("检查更新…"));
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("退出"));
    EXPECT_EQ(actions[3]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(delegate->statusItem()->trayIcon().toolTip(), QStringLiteral("Tavrilune 复制历史与待办"));

    actions[0]->trigger();
    EXPECT_TRUE(isShown("设置"));
    EXPECT_FALSE(dropdown->visible);
    actions[3]->trigger();
    EXPECT_EQ(quits, 1);
}

// The application closes every open menu as it stops being active. The tray's menu can
// open in the moment between a window of ours giving up the keyboard and the application
// learning of it: then it opens again where it was. Closed by the user, it stays closed.
TEST_F(LaunchedTest, TheStatusMenuClosedByTheApplicationsDeactivationOpensAgainWhereItWas) {
    QMenu& menu = delegate->statusItem()->menu();
    menu.popup(QPoint(300, 200));
    ASSERT_TRUE(menu.isVisible());
    const QPoint where = menu.pos();
    QEvent deactivation(QEvent::ApplicationDeactivate);

    QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivation);
    EXPECT_FALSE(menu.isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), where);

    menu.hide();
    QCoreApplication::processEvents();
    QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivation);
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(LaunchedTest, EachLeftClickOnTheStatusItemTogglesTheDropdownAndARightClickNever) {
    QSystemTrayIcon& tray = delegate->statusItem()->trayIcon();
    delegate->showHistoryPanel();

    Q_EMIT tray.activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(dropdown->visible);

    Q_EMIT tray.activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(dropdown->visible);
    EXPECT_THAT(hides(), ElementsAre("复制历史 menuBar"));
    // No tray here tells where the icon is: an icon-sized rectangle round the pointer,
    // which the click was on, stands in for it.
    ASSERT_TRUE(dropdown->statusItemFrame.has_value());
    EXPECT_EQ(StatusItemPlacement::rectText(*dropdown->statusItemFrame), "{{686, 488}, {28, 24}}");
    EXPECT_TRUE(delegate->pasteTargetApplication().has_value());

    // The second press of a quick pair arrives as a double click.
    Q_EMIT tray.activated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(dropdown->visible);
    EXPECT_EQ(delegate->pasteTargetApplication(), std::nullopt);
}

TEST(StatusItemImageTest, TheBrandImageComesFirstThenTheSymbolThenTheCharacter) {
    QPixmap brandPixmap(18, 18);
    brandPixmap.fill(Qt::black);
    QImage symbol(18, 18, QImage::Format_ARGB32);
    symbol.fill(Qt::transparent);
    symbol.setPixelColor(9, 9, Qt::black);
    QImage blank(18, 18, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);

    struct Case {
        const char* name;
        std::optional<QIcon> brand;
        QImage symbol;
        StatusItemImage::Source expected;
    };
    const Case cases[] = {
        {"brand", QIcon(brandPixmap), symbol, StatusItemImage::Source::brand},
        {"no brand", std::nullopt, symbol, StatusItemImage::Source::symbol},
        {"unreadable brand", QIcon(), symbol, StatusItemImage::Source::symbol},
        {"blank symbol", std::nullopt, blank, StatusItemImage::Source::text},
        {"no symbol", std::nullopt, QImage(), StatusItemImage::Source::text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StatusItemImage::Choice choice = StatusItemImage::choose(c.brand, c.symbol, Qt::white);
        EXPECT_EQ(choice.source, c.expected);
        EXPECT_FALSE(choice.icon.isNull());
    }
}

TEST(StatusItemPlacementTest, ThePlacementLineNamesEveryScreenAndTheItemsWindowWhenKnown) {
    StatusItemPlacementFacts facts;
    facts.isVisible = true;
    facts.savedVisible = "1";
    facts.hasImage = true;
    facts.screens = {{"eDP-1", {0, 0, 1440, 900}, 0, std::nullopt},
                     {"HDMI-1", {1440, 0, 1920, 1080}, 24.5, PanelScreenFrame{3000, 1050, 360, 30}}};
    EXPECT_EQ(StatusItemPlacement::line(facts),
              "statusItem placement: isVisible=true autosave=nil savedVisible=1 savedPosition=nil image=true "
              "window=nil screens=[eDP-1 frame={{0, 0}, {1440, 900}} safeTop=0.0 topRight=nil; HDMI-1 "
              "frame={{1440, 0}, {1920, 1080}} safeTop=24.5 topRight={{3000, 1050}, {360, 30}}]");

    facts.window = StatusItemPlacementFacts::ItemWindow{{1800.5, 1050, 24, 24}, true, "HDMI-1"};
    facts.screens.clear();
    EXPECT_EQ(StatusItemPlacement::line(facts),
              "statusItem placement: isVisible=true autosave=nil savedVisible=1 savedPosition=nil image=true "
              "frame={{1800.5, 1050}, {24, 24}} occlusionVisible=true screen=HDMI-1 screens=[]");
}

} // namespace
} // namespace tavrilune::testing
