#include "core/capture/ScreenshotExportLayout.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

namespace Layout = ScreenshotExportLayout;

ScreenshotStyle style(double padding, bool shadow = true, double cornerRadius = 0) {
    ScreenshotStyle s;
    s.contentPadding = padding;
    s.shadowEnabled = shadow;
    s.cornerRadius = cornerRadius;
    return s;
}

TEST(ScreenshotExportLayout, PixelsPerPointFallBackToOneForTinySelections) {
    EXPECT_EQ(Layout::pointsToPixels(1000, 500), 2);
    EXPECT_EQ(Layout::pointsToPixels(1000, 0.5), 1);
    EXPECT_EQ(Layout::pointsToPixels(1000, 0), 1);
    EXPECT_EQ(Layout::pointsToPixels(1000, NAN), 1);
}

TEST(ScreenshotExportLayout, ShadowFollowsThePaddingUpToItsCap) {
    const ScreenshotStyle padded = style(24);
    EXPECT_DOUBLE_EQ(Layout::totalPaddingPixels(padded, 2), 48);
    EXPECT_DOUBLE_EQ(Layout::shadowBlurPoints(padded), 16.8);
    EXPECT_DOUBLE_EQ(Layout::scaledShadowBlur(padded, 2), 33.6);
    EXPECT_DOUBLE_EQ(Layout::shadowBleedPixels(padded, 2), 68.8);
    EXPECT_EQ(Layout::shadowBlurPoints(style(100)), 36);
    EXPECT_EQ(Layout::shadowBleedPixels(style(0), 2), 10);
    EXPECT_EQ(Layout::shadowBleedPixels(style(24, false), 2), 0);
    EXPECT_EQ(Layout::shadowBlurPoints(style(-5)), 0);
    EXPECT_EQ(Layout::totalPaddingPixels(style(-5), 2), 0);

    auto canvas = Layout::canvasSize(200, 100, padded, 100);
    EXPECT_DOUBLE_EQ(canvas.shadowBleed, 68.8);
    canvas.shadowBleed = 0;
    EXPECT_EQ(canvas, (Layout::CanvasLayout{296, 196, 48, 48, 48, 48, 0}));
}

TEST(ScreenshotExportLayout, PixelCanvasRoundsThePaddingHalfAway) {
    // 24.5 pixels of padding: 100 px over 100 pt at padding 24.5.
    EXPECT_EQ(Layout::pixelAlignedCanvas(100, 60, style(24.5), 100), (Layout::PixelCanvas{150, 110, 25, 25, 25}));
    EXPECT_EQ(Layout::pixelAlignedCanvas(-4, 60, style(10), 100), (Layout::PixelCanvas{0, 60, 0, 0, 0}));

    // A padding no real style produces stays a finite, bounded canvas.
    const auto huge = Layout::pixelAlignedCanvas(100, 60, style(std::numeric_limits<double>::infinity()), 100);
    EXPECT_EQ(huge.padding, 1 << 30);
    EXPECT_EQ(Layout::pixelAlignedCanvas(100, 60, style(NAN), 100).padding, 0);
}

TEST(ScreenshotExportLayout, CornerRadiusNeverExceedsHalfTheShorterSide) {
    EXPECT_EQ(Layout::scaledCornerRadius(style(0, false, 12), 200, 100, 100), 24);
    EXPECT_EQ(Layout::scaledCornerRadius(style(0, false, 80), 200, 100, 100), 50);
    EXPECT_EQ(Layout::scaledCornerRadius(style(0, false, 12), 200, 100, 0.4), 12);
    EXPECT_EQ(Layout::scaledCornerRadius(style(0, false, -3), 200, 100, 100), 0);
}

} // namespace
} // namespace tavrilune
