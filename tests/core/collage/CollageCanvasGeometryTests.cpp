#include "core/collage/CollageCanvasGeometry.h"

#include <ostream>

#include <gtest/gtest.h>

namespace tavrilune {

void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "(" << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << ", " << rect.size.height << ")";
}

namespace {

TEST(CollageCanvasGeometryTest, CanvasTakesTheLargestRectangleOfItsRatioInTheColumn) {
    const Rect area = CollageCanvasGeometry::availableArea(700, 600);
    EXPECT_EQ(area, Rect(28, 24, 644, 504));
    struct Case {
        double aspect;
        Rect canvas;
    };
    for (const Case& c : {Case{1, Rect(98, 24, 504, 504)}, Case{16.0 / 9, Rect(28, 94.875, 644, 362.25)},
                          Case{9.0 / 16, Rect(208.25, 24, 283.5, 504)}, Case{0, Rect()}, Case{-1, Rect()}}) {
        SCOPED_TRACE(c.aspect);
        EXPECT_EQ(CollageCanvasGeometry::letterboxedRect(area, c.aspect), c.canvas);
    }
    EXPECT_DOUBLE_EQ(CollageCanvasGeometry::previewScale(504), 504.0 / 1080);
}

TEST(CollageCanvasGeometryTest, NarrowOrShortColumnsKeepAnAreaOfOnePoint) {
    EXPECT_EQ(CollageCanvasGeometry::availableArea(56, 96), Rect(28, 24, 1, 1));
    EXPECT_EQ(CollageCanvasGeometry::availableArea(57, 600).size.width, 1);
    EXPECT_EQ(CollageCanvasGeometry::availableArea(58, 600).size.width, 2);
    EXPECT_EQ(CollageCanvasGeometry::letterboxedRect(Rect(0, 0, 0, 10), 1), Rect());
}

} // namespace
} // namespace tavrilune
