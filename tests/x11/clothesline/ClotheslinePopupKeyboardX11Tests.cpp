// The clothesline's folder popover closed by Escape in a real drawer, over another
// program's window: the keyboard comes back to the drawer, not to that program.

#include <xcb/xcb.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/panels/history/FolderGridPopoverModel.h"
#include "app/panels/history/FolderPopoverWindow.h"
#include "app/platform/linux/XcbSupport.h"
#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/Xdotool.h"
#include "tests/x11/clothesline/ClotheslineDrawerSupport.h"

namespace tavrilune::testing {
namespace {

using x11::processUntil;

xcb_window_t keyboardWindow() {
    xcb_connection_t* c = x11::connection();
    const XcbSupport::Pointer<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return focus ? focus->focus : XCB_NONE;
}

class ClotheslinePopupKeyboardX11Test : public ClotheslineDrawerX11Fixture {};

TEST_F(ClotheslinePopupKeyboardX11Test, EscapeOnTheFolderPopoverGivesTheKeyboardBackToTheDrawer) {
    const PatternWindowProcess other =
        startPatternWindow({"--geometry", "1920x1080+0+0", "--color", "406080", "--title", "其他程序"});
    const std::vector<ClipboardRecord> records = textRecords(6);
    showFirstPage(records);
    ASSERT_TRUE(createFolder("设计稿", idsOf(records)));
    // The user was working in the other program.
    clickAt(960, 200);
    ASSERT_TRUE(processUntil([&] { return keyboardWindow() == other.window; }));
    makeDrawer();
    show(ClotheslinePanelContent::make(engine, dependencies(), clotheslineCallbacks(), drop()));
    state->raiseHistoryPresentationID();
    const auto drawerWindow = static_cast<xcb_window_t>(window()->winId());
    ASSERT_TRUE(processUntil([&] {
        settle();
        return keyboardWindow() == drawerWindow && panel->model()->isSearchFocused();
    })) << "the drawer never took the keyboard";

    panel->model()->setSelectedFilter(HistoryFilter::favorites);
    ASSERT_TRUE(processUntil([&] {
        settle();
        const std::optional<HistoryPanelItem> selected = panel->model()->selectedItem();
        return selected && selected->asGroup() != nullptr;
    }));
    xdotool({"key", "Return"});
    ASSERT_TRUE(processUntil([&] {
        settle();
        const FolderPopoverWindow* popover = panel->folderPopover();
        return popover && popover->isExposed() && keyboardWindow() == static_cast<xcb_window_t>(popover->winId());
    })) << "the popover never took the keyboard";

    xdotool({"key", "Escape"});
    ASSERT_TRUE(processUntil([&] { return !panel->folderPopover()->isVisible(); }));
    ASSERT_TRUE(processUntil([&] { return keyboardWindow() == drawerWindow; }))
        << "the keyboard went to window 0x" << std::hex << keyboardWindow();
    xdotool({"type", "zq"});
    EXPECT_TRUE(processUntil([&] { return panel->model()->searchText() == "zq"; }));
    xdotool({"key", "Escape"});
    ASSERT_TRUE(processUntil([&] {
        settle();
        return panel->model()->searchText().empty();
    }));
    xdotool({"key", "Escape"});
    EXPECT_TRUE(processUntil([&] { return closes == 1; })) << "the second Escape never closed the drawer";
    for (const QString& line : other.process->lines()) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("key "))) << "the other program got " << line.toStdString();
    }
}

} // namespace
} // namespace tavrilune::testing
