#include "app/panels/framework/PanelPopupFocus.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QRect>
#include <QWindow>
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "app/panels/framework/RecentPress.h"
#include "app/platform/fake/FakePanelWindowSystem.h"
#include "core/support/fake/ManualClock.h"

namespace tavrilune {
namespace {

using NativeWindow = PanelWindowSystem::NativeWindow;

template <class Condition>
bool processUntil(Condition condition) {
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
    return condition();
}

// A panel at (100, 100) 400 × 200 with a popup above it that holds the keyboard, and
// the keyboard requests the window system was asked for.
class PanelPopupFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel.setGeometry(100, 100, 400, 200);
        popup.setTransientParent(&panel);
        popup.setGeometry(100, 20, 200, 60);
        focus = std::make_unique<PanelPopupFocus>(
            panel, PanelPopupFocus::Services{windowSystem, desktop, clock},
            PanelPopupFocus::Hooks{
                [this] { return panelStays; },
                [](PanelPoint point) { return QRect(100, 100, 400, 200).contains(QPoint(point.x, point.y)); }});
        show(panel);
        show(popup);
        windowSystem->activations.clear();
    }

    static void show(QWindow& window) {
        window.show();
        window.requestActivate();
        ASSERT_TRUE(processUntil([&] { return QGuiApplication::focusWindow() == &window; }));
    }

    // The window system's requests once the step that hid `window` is over: the hide
    // posts the decision, and the next turn of the event loop takes it.
    std::vector<NativeWindow> activationsAfterHiding(QWindow& window) {
        window.hide();
        QCoreApplication::processEvents();
        return windowSystem->activations;
    }

    std::shared_ptr<FakePanelWindowSystem> windowSystem = std::make_shared<FakePanelWindowSystem>();
    std::shared_ptr<test::FakePanelDesktop> desktop = std::make_shared<test::FakePanelDesktop>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    bool panelStays = true;
    QWindow panel;
    QWindow popup;
    std::unique_ptr<PanelPopupFocus> focus;
};

TEST_F(PanelPopupFocusTest, APopupThatGoesWithTheKeyboardGivesItBackOnlyWhereTheUserLeftIt) {
    struct Case {
        const char* name;
        std::function<void()> before;
        bool givesBack;
    };
    const std::vector<Case> cases{
        {"closed by a key or its own action", [] {}, true},
        {"closed by a press on the panel",
         [this] {
             windowSystem->press({300, 150});
         },
         true},
        {"closed by a press on the popup itself",
         [this] {
             const PanelScreenFrame frame = QtDesktopSpace::frame(popup.geometry());
             windowSystem->press({static_cast<int>(frame.midX()), static_cast<int>(frame.y + frame.height / 2)});
         },
         true},
        {"closed by a press in another program",
         [this] {
             windowSystem->press({900, 600});
         },
         false},
        {"another program was pressed long ago",
         [this] {
             windowSystem->press({900, 600});
             clock->advance(RecentPress::windowSeconds);
         },
         true},
        {"the panel is on its way out", [this] { panelStays = false; }, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SetUp();
        each.before();
        const std::vector<NativeWindow> expected =
            each.givesBack ? std::vector<NativeWindow>{panel.winId()} : std::vector<NativeWindow>{};
        EXPECT_EQ(activationsAfterHiding(popup), expected);
        panelStays = true;
    }
}

TEST_F(PanelPopupFocusTest, AKeyboardTheUserTookElsewhereBeforeTheCloseStaysThere) {
    QWindow elsewhere;
    elsewhere.setGeometry(700, 500, 100, 100);
    show(elsewhere);
    EXPECT_TRUE(activationsAfterHiding(popup).empty());
}

TEST_F(PanelPopupFocusTest, APopupOfAPopupGivesTheKeyboardToTheOneStillShown) {
    QWindow nested;
    nested.setTransientParent(&popup);
    nested.setGeometry(320, 20, 100, 60);
    show(nested);
    EXPECT_EQ(activationsAfterHiding(nested), std::vector<NativeWindow>{popup.winId()});
}

TEST_F(PanelPopupFocusTest, WindowsOfAnotherPanelAreNotItsPopups) {
    QWindow stranger;
    stranger.setGeometry(600, 20, 100, 60);
    show(stranger);
    windowSystem->activations.clear();
    EXPECT_TRUE(activationsAfterHiding(stranger).empty());
}

} // namespace
} // namespace tavrilune
