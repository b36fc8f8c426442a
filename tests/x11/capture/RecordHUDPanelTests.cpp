#include <cstdlib>
#include <memory>
#include <vector>

#include <QProcess>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "app/capture/overlay/RecordHUDPanel.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/X11Windows.h"
#include "tests/x11/Xdotool.h"

namespace tavrilune::testing {
namespace {

// A panel of 300 × 80 at root pixel (200, 200) whose whole background drags it.
struct DraggablePanel {
    DraggablePanel() {
        auto content = std::make_unique<QQuickItem>();
        auto* background = new RecordHUDWindowDragView(content.get());
        background->setSize(QSizeF(300, 80));
        panel.setContent(std::move(content));
        panel.setKeyHandler([this](const KeyEvent& key) {
            keys.push_back(key);
            return key.keyCode == 53;
        });
        // Desktop space: y up from the bottom of the 1080-pixel-high primary screen.
        panel.setDesktopFrame({200, 1080 - 200 - 80, 300, 80});
    }

    bool started = (x11::application(), true);
    RecordHUDPanel panel{std::make_shared<XcbPanelWindowSystem>()};
    std::vector<KeyEvent> keys;
};

TEST(RecordHUDPanelX11, TakesTheKeyboardAndHandsItsKeysToTheHandler) {
    DraggablePanel hud;
    hud.panel.present();
    ASSERT_TRUE(processEventsUntil([&] { return hud.panel.isExposed() && hud.panel.isActive(); }));
    EXPECT_EQ(hud.panel.geometry(), QRect(200, 200, 300, 80));
    EXPECT_TRUE(hud.panel.flags().testFlag(Qt::Tool));

    xdotool({"key", "Escape"});
    ASSERT_TRUE(processEventsUntil([&] {
        return std::any_of(hud.keys.begin(), hud.keys.end(), [](const KeyEvent& key) { return key.keyCode == 53; });
    }));
    xdotool({"key", "space"});
    ASSERT_TRUE(processEventsUntil([&] { return !hud.keys.empty() && hud.keys.back().keyCode == 49; }));
}

// The scrolling HUD: a click into another program moves the focus there, yet the
// panel's keys still come to it, and none reaches that program until the panel lets go.
TEST(RecordHUDPanelX11, AHeldPanelKeepsTheKeysOnceAnotherProgramHasTheFocus) {
    DraggablePanel hud;
    std::unique_ptr<PeerProcess> field = startClipboardPeer({"--field"});
    hud.panel.setHoldsKeyboard(true);
    hud.panel.present();
    ASSERT_TRUE(processEventsUntil([&] { return hud.panel.isExposed() && hud.panel.grabsKeyboard(); }));

    // The field may not be mapped yet when it says it is ready.
    xdotool({"search", "--sync", "--onlyvisible", "--name", "^clipboard_peer field$", "windowactivate", "--sync"});
    EXPECT_TRUE(hud.panel.grabsKeyboard());
    xdotool({"type", "q"});
    xdotool({"key", "Escape"});
    ASSERT_TRUE(processEventsUntil([&] { return !hud.keys.empty() && hud.keys.back().keyCode == 53; }));

    // Let go, the keys reach the field: the first it gets is the one typed now.
    hud.panel.setHoldsKeyboard(false);
    EXPECT_FALSE(hud.panel.grabsKeyboard());
    // Qt sends the ungrab with its next flush; a round trip makes the server have it
    // before anything below is typed.
    std::free(xcb_get_input_focus_reply(x11::connection(), xcb_get_input_focus(x11::connection()), nullptr));
    // The X focus stayed with the field, but a toolkit may hear of it only through the
    // focus change the grab's end brings, which it may ignore; with no window manager
    // here to activate the field again, the test does.
    xdotool({"search", "--sync", "--onlyvisible", "--name", "^clipboard_peer field$", "windowactivate", "--sync"});
    // Typed while this process runs its loop, which sends the release to the server.
    xdotoolLive({"type", "z"});
    EXPECT_TRUE(field->waitForLine("text:z")) << field->lines().join('\n').toStdString();
}

TEST(RecordHUDPanelX11, ADragOnItsBackgroundMovesIt) {
    DraggablePanel hud;
    hud.panel.present();
    ASSERT_TRUE(processEventsUntil([&] { return hud.panel.isExposed(); }));
    xdotoolLive({"mousemove", "220", "230", "mousedown", "1", "sleep", "0.1", "mousemove", "300", "280", "sleep", "0.1",
                 "mousemove", "420", "330", "sleep", "0.1", "mouseup", "1"});
    ASSERT_TRUE(processEventsUntil([&] { return hud.panel.position() == QPoint(400, 300); }))
        << hud.panel.position().x() << "," << hud.panel.position().y();
    EXPECT_EQ(hud.panel.desktopFrame(), (ScreenshotRect{400, 1080 - 300 - 80, 300, 80}));
}

// A click on the background that moves nothing starts no move of the window manager's,
// which would wait for the release it missed and take the next key to end itself.
TEST(RecordHUDPanelX11, AClickOnItsBackgroundLeavesTheNextKeyToIt) {
    DraggablePanel hud;
    hud.panel.present();
    ASSERT_TRUE(processEventsUntil([&] { return hud.panel.isExposed() && hud.panel.isActive(); }));
    xdotoolLive({"mousemove", "220", "230", "click", "1"});
    xdotoolLive({"key", "Escape"});
    ASSERT_TRUE(processEventsUntil([&] { return !hud.keys.empty() && hud.keys.back().keyCode == 53; }));
    EXPECT_EQ(hud.panel.position(), QPoint(200, 200));
}

} // namespace
} // namespace tavrilune::testing
