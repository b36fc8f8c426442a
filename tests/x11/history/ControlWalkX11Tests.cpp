// Every control of the card panel tried in turn in a real drawer: clicked, what it opened
// closed with Escape, then letters typed, which reach the search field (or the control's
// own field), never nowhere and never the program beneath.

#include <xcb/xcb.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "tests/x11/ControlWalk.h"
#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/X11Windows.h"
#include "tests/x11/Xdotool.h"
#include "tests/x11/history/HistoryDrawerSupport.h"

namespace tavrilune {
namespace {

using x11::keyboardWindow;
using x11::processUntil;

class DrawerControlWalkX11Test : public testing::HistoryDrawerX11Fixture {
protected:
    void SetUp() override {
        other =
            testing::startPatternWindow({"--geometry", "1920x1080+0+0", "--color", "406080", "--title", "其他程序"});
        buildDrawer(8);
    }

    // As the history key shows it over the program in use; a drawer still shown is reset
    // as each showing resets it, and given the keyboard back.
    void showAnew() {
        if (!drawer->window().isShown()) {
            testing::clickAt(960, 200);
            ASSERT_TRUE(processUntil([&] { return keyboardWindow() == other.window; }));
            drawer->show(std::nullopt, false);
        }
        // Presses from here on are no longer the ones that opened or closed anything.
        clock->advance(1);
        state->raiseHistoryPresentationID();
        window().requestActivate();
        const auto drawerWindow = static_cast<xcb_window_t>(window().winId());
        ASSERT_TRUE(processUntil([&] {
            settle();
            return window().isExposed() && keyboardWindow() == drawerWindow && model().isSearchFocused();
        })) << "the drawer never took the keyboard";
        clock->advance(1);
    }

    testing::PatternWindowProcess other;
};

TEST_F(DrawerControlWalkX11Test, AfterEveryControlTheLettersReachTheSearchFieldOrTheControlsOwnField) {
    const testing::WalkedPanel walked{
        [&] { showAnew(); },
        [&]() -> QQuickItem& { return *content; },
        [&]() -> QQuickWindow& { return window(); },
        [&] {
            return model().inspectorMode().has_value() || model().deleteConfirmation().has_value() ||
                   model().folderGrid().openFolderID().has_value();
        },
        [&] { return model().searchTextQ(); },
        [&] { return pasted.size(); },
        [&] { settle(); },
    };
    const std::vector<QString> controls = testing::walkEveryControl(walked);
    // The header's search field, filter chips and tool buttons at least.
    EXPECT_GE(controls.size(), 12u);
    for (const QString& line : other.process->lines()) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("key "))) << "the program beneath got " << line.toStdString();
    }
}

} // namespace
} // namespace tavrilune
