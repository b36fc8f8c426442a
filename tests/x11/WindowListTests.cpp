#include <unistd.h>

#include <algorithm>

#include <QWindow>

#include <gtest/gtest.h>

#include "app/capture/ScreenshotWindowCandidates.h"
#include "app/platform/ScreenGeometry.h"
#include "app/platform/linux/X11WindowList.h"
#include "tests/x11/ScreenGrabTestSupport.h"

namespace tavrilune::testing {
namespace {

std::optional<OnScreenWindow> find(const std::vector<OnScreenWindow>& windows, xcb_window_t window) {
    const auto found = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.window == window; });
    return found != windows.end() ? std::optional(*found) : std::nullopt;
}

std::ptrdiff_t positionOf(const std::vector<OnScreenWindow>& windows, xcb_window_t window) {
    const auto found = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.window == window; });
    return found != windows.end() ? found - windows.begin() : -1;
}

class X11WindowListTest : public ::testing::Test {
protected:
    X11WindowListTest() { x11::application(); }

    // Polls the list until the condition holds of it (the window manager works on its own time).
    template <class Condition>
    std::vector<OnScreenWindow> listWhen(Condition condition) {
        std::vector<OnScreenWindow> windows;
        EXPECT_TRUE(processEventsUntil([&] {
            windows = list.onScreenWindows().value_or(std::vector<OnScreenWindow>{});
            return condition(windows);
        }));
        return windows;
    }

    // The frame the window manager put around a client, in root pixels.
    static Rect decoratedFrame(xcb_window_t window) {
        auto own = XcbSupport::OwnConnection::open();
        xcb_connection_t* c = own.connection.get();
        const auto extents = XcbSupport::cardinals(XcbSupport::awaitProperty(
            c, XcbSupport::requestProperty(c, window, XcbSupport::internAtoms(c, {"_NET_FRAME_EXTENTS"})[0])));
        XcbSupport::Pointer<xcb_get_geometry_reply_t> size(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        XcbSupport::Pointer<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, own.root, 0, 0), nullptr));
        EXPECT_EQ(extents.size(), 4u);
        if (extents.size() != 4 || !size || !origin) {
            return Rect();
        }
        return Rect(origin->dst_x - double(extents[0]), origin->dst_y - double(extents[2]),
                    size->width + double(extents[0] + extents[1]), size->height + double(extents[2] + extents[3]));
    }

    static PanelScreenFrame desktopFrame(const Rect& rootPixels) {
        const Rect desktop = ScreenGeometry(Rect(0, 0, 1920, 1080)).toDesktop(rootPixels);
        return PanelScreenFrame{desktop.origin.x, desktop.origin.y, desktop.size.width, desktop.size.height};
    }

    X11WindowList list;
};

TEST_F(X11WindowListTest, WindowsRunFrontToBackWithTheirOwnersAndDecoratedFrames) {
    const auto back = startPatternWindow({"--geometry", "300x200+100+100", "--color", "ff0000"});
    const auto front = startPatternWindow({"--geometry", "300x200+250+180", "--color", "00ff00"});
    // A new window is not always put on top: a window manager that keeps the focus where
    // it is stacks it below the focused window. Raised, it is in front.
    front.command("raise");
    auto windows = listWhen([&](const auto& w) {
        return find(w, back.window) && find(w, front.window) &&
               positionOf(w, front.window) < positionOf(w, back.window);
    });

    back.command("raise");
    windows = listWhen([&](const auto& w) { return positionOf(w, back.window) < positionOf(w, front.window); });
    const auto raised = find(windows, back.window);
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->processIdentifier, back.process->processId());
    EXPECT_TRUE(raised->isOrdinary);
    const Rect frame = decoratedFrame(back.window);
    EXPECT_GT(frame.size.height, 200) << "openbox puts a title bar above the window";
    EXPECT_EQ(raised->frame, desktopFrame(frame));

    back.command("iconify");
    windows = listWhen([&](const auto& w) { return !find(w, back.window); });
    EXPECT_TRUE(find(windows, front.window));
}

// A window partly over another is hit whole wherever it shows, over the other one too,
// and the one beneath whole where only it shows: each with the window manager's frame.
TEST_F(X11WindowListTest, TheHitTestFindsTheFrontWindowsWholeFrameOverAnotherWindow) {
    const auto back = startPatternWindow({"--geometry", "400x300+100+100", "--color", "ff0000"});
    const auto front = startPatternWindow({"--geometry", "250x120+400+200", "--color", "00ff00"});
    // A window manager that keeps the focus where it is may stack a new window below.
    front.command("raise");
    const auto windows = listWhen([&](const auto& w) {
        return find(w, back.window) && find(w, front.window) &&
               positionOf(w, front.window) < positionOf(w, back.window);
    });
    std::vector<ScreenshotRect> rects;
    for (const ScreenshotWindowCandidate& candidate :
         collectWindowCandidates(windows, ::getpid(), PanelScreenFrame{0, 0, 1920, 1080})) {
        rects.push_back(candidate.rect);
    }
    const auto wholeFrame = [](const Rect& root) {
        const PanelScreenFrame frame = desktopFrame(root);
        return ScreenshotRect{frame.x, frame.y, frame.width, frame.height};
    };
    const Rect frontRoot = decoratedFrame(front.window);
    const ScreenshotRect frontFrame = wholeFrame(frontRoot);
    const ScreenshotRect backFrame = wholeFrame(decoratedFrame(back.window));
    ASSERT_LT(frontFrame.minX(), backFrame.maxX()) << "the front window lies partly over the back one";
    ASSERT_GT(frontFrame.maxX(), backFrame.maxX());

    struct Case {
        const char* where;
        Point root;
        ScreenshotRect hit;
    };
    const Case cases[] = {
        {"the front window over the back one", {450, 250}, frontFrame},
        {"the front window's title bar over the back one", {450, frontRoot.origin.y + 3}, frontFrame},
        {"the front window beside the back one", {600, 250}, frontFrame},
        {"the back window alone", {200, 200}, backFrame},
    };
    const ScreenGeometry screen(Rect(0, 0, 1920, 1080));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const Point point = screen.pointerToDesktop(c.root);
        EXPECT_EQ(ScreenshotWindowHitTest::windowUnderPoint(point.x, point.y, rects), c.hit);
    }
}

TEST_F(X11WindowListTest, OwnerIsKnownWithoutTheWindowsPidProperty) {
    const auto pattern = startPatternWindow({"--geometry", "200x200+300+300", "--color", "0000ff", "--no-pid"});
    const auto windows = listWhen([&](const auto& w) { return find(w, pattern.window).has_value(); });
    EXPECT_EQ(find(windows, pattern.window)->processIdentifier, pattern.process->processId());
}

TEST_F(X11WindowListTest, CandidatesLeaveOutOurOwnWindowsAndWindowsBelowFortyPoints) {
    QWindow own;
    own.setGeometry(600, 400, 300, 200);
    own.show();
    const auto probe = startPatternWindow({"--geometry", "200x200+50+600", "--color", "ffffff"});
    const Rect probeFrame = decoratedFrame(probe.window);
    const double extraWidth = probeFrame.size.width - 200;
    const double extraHeight = probeFrame.size.height - 200;
    const auto clientSize = [&](double frameWidth, double frameHeight) {
        return QString("%1x%2").arg(frameWidth - extraWidth).arg(frameHeight - extraHeight);
    };
    const auto narrow = startPatternWindow({"--geometry", clientSize(39, 100) + "+1000+100", "--color", "ffff00"});
    const auto smallest = startPatternWindow({"--geometry", clientSize(40, 40) + "+1200+100", "--color", "00ffff"});

    const auto windows = listWhen([&](const auto& w) {
        return find(w, narrow.window) && find(w, smallest.window) &&
               std::any_of(w.begin(), w.end(),
                           [](const auto& window) { return window.processIdentifier == ::getpid(); });
    });
    ASSERT_EQ(find(windows, narrow.window)->frame.width, 39);
    ASSERT_EQ(find(windows, smallest.window)->frame.width, 40);
    ASSERT_EQ(find(windows, smallest.window)->frame.height, 40);

    const auto candidates = collectWindowCandidates(windows, ::getpid(), PanelScreenFrame{0, 0, 1920, 1080});
    const auto hasOwner = [&](qint64 process) {
        return std::any_of(candidates.begin(), candidates.end(),
                           [&](const auto& candidate) { return candidate.processID == process; });
    };
    EXPECT_FALSE(hasOwner(::getpid()));
    EXPECT_FALSE(hasOwner(narrow.process->processId()));
    EXPECT_TRUE(hasOwner(smallest.process->processId()));
    EXPECT_TRUE(hasOwner(probe.process->processId()));
}

} // namespace
} // namespace tavrilune::testing
