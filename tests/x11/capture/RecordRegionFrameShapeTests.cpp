// The ring around a recorded or scrolled region as the X server shapes its window.

#include <memory>

#include <QWindow>

#include <gtest/gtest.h>

#include "app/capture/overlay/QtRecordingChrome.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "app/platform/linux/XcbSupport.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/X11Windows.h"

namespace tavrilune::testing {
namespace {

TEST(RecordRegionFrameX11, ItsShapeIsTheRingOutsideTheSelectionAndItTakesNoPointer) {
    (void)x11::application();
    QtRecordingChrome chrome(
        std::make_shared<XcbPanelWindowSystem>(), [] { XcbSupport::roundTrip(XcbSupport::applicationConnection()); },
        nullptr);
    // Root pixels (300, 200) 400 × 250 on the 1080-pixel-high screen, grown by 3 points
    // as the controller grows it.
    const QRect selection(300, 200, 400, 250);
    const std::unique_ptr<QWindow> frame = chrome.showRegionFrame({297, 1080 - 200 - 250 - 3.0, 406, 256});
    ASSERT_NE(frame, nullptr);
    const auto window = static_cast<xcb_window_t>(frame->winId());
    ASSERT_TRUE(processEventsUntil([&] { return frame->isExposed(); }));
    EXPECT_EQ(x11::serverGeometry(window), selection.adjusted(-3, -3, 3, 3));

    const QRect inside = selection.translated(-selection.topLeft() + QPoint(3, 3));
    QRegion shape;
    ASSERT_TRUE(processEventsUntil([&] {
        shape = x11::area(x11::shapeRectangles(window, XCB_SHAPE_SK_BOUNDING));
        return !shape.isEmpty();
    }));
    EXPECT_FALSE(shape.intersects(inside));
    // The line runs along the whole outline: three pixels on each side's middle.
    for (const QRect& band : {QRect(0, 128, 3, 1), QRect(403, 128, 3, 1), QRect(203, 0, 1, 3), QRect(203, 253, 1, 3)}) {
        EXPECT_TRUE(shape.contains(band)) << band.x() << "," << band.y();
    }
    EXPECT_TRUE(x11::shapeRectangles(window, XCB_SHAPE_SK_INPUT).empty());
}

} // namespace
} // namespace tavrilune::testing
