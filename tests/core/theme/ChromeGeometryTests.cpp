#include "core/theme/ChromeGeometry.h"

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using ChromeGeometry::Outline;

double chamferCut(const Outline& outline) { return outline.polygon.at(0).x - outline.rect.minX(); }

TEST(ChromeGeometryTests, ShapesInsetToNothingDrawNothing) {
    for (ThemeShapeStyle style : {ThemeShapeStyle::rounded, ThemeShapeStyle::chamfered, ThemeShapeStyle::square}) {
        EXPECT_EQ(ChromeGeometry::outline(style, PanelShapeRole::card, 10, 5, Rect(0, 0, 10, 40)).kind,
                  Outline::Kind::empty);
        EXPECT_EQ(ChromeGeometry::outline(style, PanelShapeRole::card, 10, 6, Rect(0, 0, 10, 40)).kind,
                  Outline::Kind::empty);
        EXPECT_EQ(ChromeGeometry::outline(style, PanelShapeRole::card, 10, 0, Rect(0, 0, 0, 40)).kind,
                  Outline::Kind::empty);
    }
}

TEST(ChromeGeometryTests, RoundedShapesInsetTheirRadiusAndCapsulesAreStadiums) {
    const Outline card =
        ChromeGeometry::outline(ThemeShapeStyle::rounded, PanelShapeRole::card, 12, 2, Rect(0, 0, 100, 50));
    EXPECT_EQ(card.kind, Outline::Kind::roundedRect);
    EXPECT_EQ(card.rect, Rect(2, 2, 96, 46));
    EXPECT_EQ(card.radius, 10);
    EXPECT_EQ(ChromeGeometry::outline(ThemeShapeStyle::rounded, PanelShapeRole::card, 1, 3, Rect(0, 0, 100, 50)).radius,
              0);
    for (double corner : {0.0, 9.0, 500.0}) {
        EXPECT_EQ(
            ChromeGeometry::outline(ThemeShapeStyle::rounded, PanelShapeRole::capsule, corner, 0, Rect(0, 0, 120, 32))
                .radius,
            16);
    }
}

TEST(ChromeGeometryTests, ChamfersStayBetweenOnePointAndHalfTheShorterSide) {
    struct Case {
        double corner, inset, width, height, cut;
    } cases[] = {
        {7, 0, 100, 40, 7},       // a blueprint control
        {16, 10, 200, 200, 12.5}, // the cut shrinks by 0.35 of the inset
        {0, 0, 100, 40, 1},       // never below one point
        {2, 10, 200, 200, 1},     // nor when the inset eats the corner
        {30, 0, 100, 20, 10},     // never beyond half the shorter side
    };
    for (const Case& c : cases) {
        const Outline shape = ChromeGeometry::outline(ThemeShapeStyle::chamfered, PanelShapeRole::control, c.corner,
                                                      c.inset, Rect(0, 0, c.width, c.height));
        ASSERT_EQ(shape.kind, Outline::Kind::polygon);
        ASSERT_EQ(shape.polygon.size(), 8u);
        EXPECT_DOUBLE_EQ(chamferCut(shape), c.cut) << c.corner << " " << c.inset;
        EXPECT_EQ(shape.polygon[3], (Point{shape.rect.maxX(), shape.rect.maxY() - c.cut}));
    }
    const Outline capsule =
        ChromeGeometry::outline(ThemeShapeStyle::chamfered, PanelShapeRole::capsule, 7, 0, Rect(0, 0, 100, 40));
    EXPECT_EQ(chamferCut(capsule), 7);
}

TEST(ChromeGeometryTests, SquareThemesDrawPlainRectanglesWhateverTheCorner) {
    const Outline shape =
        ChromeGeometry::outline(ThemeShapeStyle::square, PanelShapeRole::capsule, 12, 1, Rect(10, 10, 30, 20));
    EXPECT_EQ(shape.kind, Outline::Kind::rect);
    EXPECT_EQ(shape.rect, Rect(11, 11, 28, 18));
}

TEST(ChromeGeometryTests, DefaultCornersFollowTheRole) {
    const ThemeMetrics metrics{16, 10, 7, 30};
    EXPECT_EQ(ChromeGeometry::defaultCorner(metrics, PanelShapeRole::panel), 16);
    EXPECT_EQ(ChromeGeometry::defaultCorner(metrics, PanelShapeRole::card), 10);
    EXPECT_EQ(ChromeGeometry::defaultCorner(metrics, PanelShapeRole::control), 7);
    EXPECT_EQ(ChromeGeometry::defaultCorner(metrics, PanelShapeRole::capsule), 7);
}

TEST(ChromeGeometryTests, SignalCornersAppearAboutTwentyThreePointsWideAndStopGrowing) {
    EXPECT_FALSE(ChromeGeometry::cornerSignals(PanelShapeRole::card, 10, 40));
    EXPECT_FALSE(ChromeGeometry::cornerSignals(PanelShapeRole::card, 23.1, 40));
    EXPECT_TRUE(ChromeGeometry::cornerSignals(PanelShapeRole::card, 23.2, 40));

    struct Case {
        PanelShapeRole role;
        double width, length, lineWidth;
    } cases[] = {
        {PanelShapeRole::card, 66, 14, 1.4},     {PanelShapeRole::card, 90, 20, 1.4},
        {PanelShapeRole::control, 500, 20, 1.4}, {PanelShapeRole::panel, 116, 28, 2},
        {PanelShapeRole::panel, 137.5, 34, 2},   {PanelShapeRole::panel, 720, 34, 2},
    };
    for (const Case& c : cases) {
        const auto signals = ChromeGeometry::cornerSignals(c.role, c.width, 50);
        ASSERT_TRUE(signals) << c.width;
        EXPECT_NEAR(signals->hazard.to.x - signals->hazard.from.x, c.length, 1e-9) << c.width;
        EXPECT_EQ(signals->hazard.from, (Point{8, 1}));
        EXPECT_NEAR(signals->alert.to.x - signals->alert.from.x, 0.58 * c.length, 1e-9);
        EXPECT_EQ(signals->alert.to, (Point{c.width - 8, 49}));
        EXPECT_EQ(signals->lineWidth, c.lineWidth);
    }
}

TEST(ChromeGeometryTests, BevelEdgesFrameThePieceAndNeverTurnNegative) {
    const auto bevel = ChromeGeometry::pixelBevel(40, 20);
    EXPECT_EQ(bevel.top, Rect(0, 0, 40, 2));
    EXPECT_EQ(bevel.left, Rect(0, 2, 2, 18));
    EXPECT_EQ(bevel.bottom, Rect(2, 18, 38, 2));
    EXPECT_EQ(bevel.right, Rect(38, 2, 2, 18));
    const auto tiny = ChromeGeometry::pixelBevel(1, 1);
    EXPECT_EQ(tiny.bottom, Rect(2, 0, 0, 2));
    EXPECT_EQ(tiny.right, Rect(0, 2, 2, 0));
}

TEST(ChromeGeometryTests, GridsIncludeTheLastPositionWithinTheExtent) {
    EXPECT_EQ(ChromeGeometry::gridPositions(96, 24), (std::vector<double>{0, 24, 48, 72, 96}));
    EXPECT_EQ(ChromeGeometry::gridPositions(95.9, 24), (std::vector<double>{0, 24, 48, 72}));
    EXPECT_EQ(ChromeGeometry::gridPositions(0, 16), (std::vector<double>{0}));
    EXPECT_TRUE(ChromeGeometry::gridPositions(-1, 16).empty());
    // Markers sit where column + 3 × row is even: a checkerboard of 64-point tiles.
    EXPECT_EQ(ChromeGeometry::pixelTileMarkers(130, 70),
              (std::vector<Rect>{Rect(5, 5, 4, 4), Rect(69, 69, 4, 4), Rect(133, 5, 4, 4)}));
    EXPECT_EQ(ChromeGeometry::gridOpacity(ThemeBackdropStyle::pixelGrid, PanelBackdropLevel::sidebar), 0.24);
    EXPECT_EQ(ChromeGeometry::gridOpacity(ThemeBackdropStyle::draftingGrid, PanelBackdropLevel::elevated), 0.045);
    EXPECT_EQ(ChromeGeometry::gridOpacity(ThemeBackdropStyle::plain, PanelBackdropLevel::base), 0);
}

} // namespace
} // namespace tavrilune
