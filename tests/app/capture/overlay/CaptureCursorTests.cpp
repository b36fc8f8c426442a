// The capture session's own cursor shapes.

#include <gtest/gtest.h>

#include "app/capture/overlay/QtCursorControl.h"
#include "tests/app/panels/design/DesignTestSupport.h"

namespace tavrilune {
namespace {

// A crosshair white under black, open in the middle so the picked pixel stays visible.
TEST(CaptureCursor, TheEyedropperIsAnOpenCrosshairWithItsHotSpotInTheMiddle) {
    const QCursor cursor = QtCursorControl::cursor(CaptureCursor::eyedropper);
    EXPECT_EQ(cursor.hotSpot(), QPoint(8, 8));
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(17, 17));
    test::keepRender(image.scaled(170, 170), QStringLiteral("capture-cursor-eyedropper"));

    EXPECT_EQ(image.pixelColor(8, 8).alpha(), 0) << "the centre is open";
    EXPECT_EQ(image.pixelColor(8, 7).alpha(), 0);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // The lines lie on pixel edges: each arm is two rows of black over white, edged by
    // half-covered white.
    for (const QPoint arm : {QPoint(3, 8), QPoint(3, 7), QPoint(13, 8), QPoint(8, 3), QPoint(7, 13)}) {
        SCOPED_TRACE(::testing::Message() << arm.x() << "," << arm.y());
        const QColor line = image.pixelColor(arm);
        EXPECT_GT(line.alpha(), 240);
        EXPECT_LT(line.red(), 160) << "darkened by the black line";
    }
    for (const QPoint edge : {QPoint(3, 6), QPoint(3, 9), QPoint(6, 3)}) {
        SCOPED_TRACE(::testing::Message() << edge.x() << "," << edge.y());
        const QColor halo = image.pixelColor(edge);
        EXPECT_GT(halo.alpha(), 60);
        EXPECT_GT(halo.red(), 240) << "white";
    }
    EXPECT_EQ(image.pixelColor(3, 4).alpha(), 0);
}

} // namespace
} // namespace tavrilune
