#include "core/capture/ScreenshotSelectionGeometry.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using H = ScreenshotResizeHandle;

// The same area with both sizes negative: the origin at the opposite corner.
ScreenshotRect flipped(const ScreenshotRect& r) {
    return ScreenshotRect{r.x + r.width, r.y + r.height, -r.width, -r.height};
}

TEST(ScreenshotRect, DerivedValuesUseTheStandardizedForm) {
    const ScreenshotRect raw{100, 80, -40, -30};
    EXPECT_EQ(raw.standardized(), (ScreenshotRect{60, 50, 40, 30}));
    EXPECT_EQ(raw.minX(), 60);
    EXPECT_EQ(raw.maxX(), 100);
    EXPECT_EQ(raw.minY(), 50);
    EXPECT_EQ(raw.maxY(), 80);
    EXPECT_EQ(raw.midX(), 80);
    EXPECT_EQ(raw.midY(), 65);
    EXPECT_EQ(raw.area(), 1200);
}

TEST(ScreenshotRect, ContainsIsHalfOpenOnTheRightAndTop) {
    const ScreenshotRect r{0, 0, 10, 10};
    EXPECT_TRUE(r.contains(0, 0));
    EXPECT_TRUE(r.contains(9.999, 9.999));
    EXPECT_FALSE(r.contains(10, 5));
    EXPECT_FALSE(r.contains(5, 10));
    EXPECT_TRUE(flipped(r).contains(0, 0));
}

TEST(ScreenshotRect, RectanglesTouchingAlongAnEdgeOrCornerDoNotIntersect) {
    const ScreenshotRect a{0, 0, 10, 10};
    EXPECT_FALSE(a.intersection({10, 0, 10, 10}));
    EXPECT_FALSE(a.intersection({10, 10, 5, 5}));
    EXPECT_EQ(a.intersection({5, -5, 10, 10}), (ScreenshotRect{5, 0, 5, 5}));
    EXPECT_EQ(a.intersection(flipped({5, -5, 10, 10})), (ScreenshotRect{5, 0, 5, 5}));
}

TEST(ScreenshotRect, JsonNeedsAllFourNumbersAndKeepsRawValues) {
    const ScreenshotRect raw{1.5, -2, -30, 40};
    EXPECT_EQ(Json::write(toJson(raw)), R"({"height":40,"width":-30,"x":1.5,"y":-2})");
    EXPECT_EQ(fromJson<ScreenshotRect>(Json::parse(Json::write(toJson(raw)))), raw);

    EXPECT_THROW(fromJson<ScreenshotRect>(Json::parse(R"({"x":1,"y":2,"width":3})")), JsonDecodingError);
    EXPECT_THROW(fromJson<ScreenshotRect>(Json::parse(R"({"x":1,"y":2,"width":3,"height":"4"})")), JsonDecodingError);
}

TEST(ScreenshotResizeHandle, RawValuesAreTheCaseNamesInDeclaredOrder) {
    EXPECT_EQ(allScreenshotResizeHandles().front(), H::top);
    EXPECT_EQ(allScreenshotResizeHandles().back(), H::bottomRight);
    for (const H handle : allScreenshotResizeHandles()) {
        EXPECT_EQ(fromRawValue<H>(rawValue(handle)), handle);
    }
    EXPECT_EQ(rawValue(H::bottomLeft), "bottomLeft");
    EXPECT_FALSE(fromRawValue<H>("TopLeft"));
}

TEST(ScreenshotSelectionPolicy, ClampSlidesInsideAndCutsOnlyWhatDoesNotFit) {
    const ScreenshotRect bounds{0, 0, 100, 50};
    const struct {
        ScreenshotRect rect;
        ScreenshotRect expected;
    } cases[] = {
        {{0, 0, 200, 100}, {0, 0, 100, 50}},   {{90, 10, 20, 20}, {80, 10, 20, 20}},
        {{120, 60, 10, 10}, {90, 40, 10, 10}}, {{-30, -30, 10, 10}, {0, 0, 10, 10}},
        {{10, 10, 20, 20}, {10, 10, 20, 20}},  {{-50, 10, 300, 20}, {0, 10, 100, 20}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenshotSelectionPolicy::clamp(c.rect, bounds), c.expected);
        EXPECT_EQ(ScreenshotSelectionPolicy::clamp(flipped(c.rect), flipped(bounds)), c.expected);
    }
}

TEST(ScreenshotSelectionPolicy, ValidSelectionNeedsBothSidesOfAtLeastFourPoints) {
    EXPECT_TRUE(ScreenshotSelectionPolicy::isValidSelection({0, 0, 4, 4}));
    EXPECT_TRUE(ScreenshotSelectionPolicy::isValidSelection({0, 0, -4, -4}));
    EXPECT_FALSE(ScreenshotSelectionPolicy::isValidSelection({0, 0, 3.99, 100}));
    EXPECT_FALSE(ScreenshotSelectionPolicy::isValidSelection({0, 0, std::nan(""), 100}));
}

TEST(ScreenshotSelectionPolicy, TwoPointRectangleIsSpannedInAnyDirectionAndClamped) {
    const ScreenshotRect bounds{0, 0, 100, 100};
    EXPECT_EQ(ScreenshotSelectionPolicy::rect({50, 40}, {10, 10}, bounds), (ScreenshotRect{10, 10, 40, 30}));
    EXPECT_EQ(ScreenshotSelectionPolicy::rect({90, 90}, {130, 95}, bounds), (ScreenshotRect{60, 90, 40, 5}));
}

TEST(ScreenshotSelectionMove, StaysInsideTheBoundsKeepingItsSize) {
    const ScreenshotRect bounds{0, 0, 200, 100};
    EXPECT_EQ(ScreenshotSelectionMove::move({10, 10, 20, 20}, 5, -3, bounds), (ScreenshotRect{15, 7, 20, 20}));
    EXPECT_EQ(ScreenshotSelectionMove::move({10, 10, 20, 20}, 500, -300, bounds), (ScreenshotRect{180, 0, 20, 20}));
    EXPECT_EQ(ScreenshotSelectionMove::move(flipped({10, 10, 20, 20}), 500, -300, bounds),
              (ScreenshotRect{180, 0, 20, 20}));
}

TEST(ScreenshotSelectionMove, SelectionWiderThanTheScreenKeepsItsWidthWithTheRightEdgeOnTheScreens) {
    const ScreenshotRect bounds{0, 0, 200, 100};
    const ScreenshotRect moved = ScreenshotSelectionMove::move({0, 10, 300, 50}, 10, 5, bounds);
    EXPECT_EQ(moved.width, 300);
    EXPECT_EQ(moved.height, 50);
    EXPECT_EQ(moved.maxX(), 200);
    EXPECT_EQ(moved.y, 15);
}

TEST(ScreenshotSelectionResize, HandleHitTestPrefersCornersThenTopThenLeft) {
    const ScreenshotRect r{100, 100, 200, 100};
    const struct {
        double x, y;
        std::optional<H> expected;
    } cases[] = {
        {92, 208, H::topLeft}, // 8 points from the corner on both axes
        {300, 200, H::topRight},  {100, 100, H::bottomLeft}, {305, 95, H::bottomRight},
        {200, 200, H::top},       {200, 100, H::bottom},     {100, 150, H::left},
        {300, 150, H::right},     {200, 150, std::nullopt}, // inside, far from every edge
        {309, 150, std::nullopt},                           // 9 points outside an edge
        {200, 209, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenshotSelectionResize::handle(c.x, c.y, r, 8), c.expected) << c.x << "," << c.y;
        EXPECT_EQ(ScreenshotSelectionResize::handle(c.x, c.y, flipped(r), 8), c.expected) << c.x << "," << c.y;
    }
    // A thin selection puts the point near every edge: the top-left corner wins.
    EXPECT_EQ(ScreenshotSelectionResize::handle(105, 105, {100, 100, 10, 10}, 8), H::topLeft);
}

TEST(ScreenshotSelectionResize, MovesOnlyTheHandlesEdgesWithinBoundsAndNeverFlips) {
    const ScreenshotRect bounds{0, 0, 1000, 1000};
    const ScreenshotRect r{100, 100, 200, 100};
    const struct {
        H handle;
        double x, y;
        ScreenshotRect expected;
    } cases[] = {
        {H::left, 400, 999, {296, 100, 4, 100}}, // past the right edge: stops at minimumSide
        {H::right, 50, 0, {100, 100, 4, 100}},       {H::top, 0, -50, {100, 100, 200, 4}},
        {H::bottom, 0, 150, {100, 150, 200, 50}},    {H::topRight, 2000, 2000, {100, 100, 900, 900}},
        {H::bottomLeft, -10, -10, {0, 0, 300, 200}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenshotSelectionResize::resize(r, c.handle, c.x, c.y, bounds, 4), c.expected)
            << rawValue(c.handle);
        EXPECT_EQ(ScreenshotSelectionResize::resize(flipped(r), c.handle, c.x, c.y, flipped(bounds), 4), c.expected)
            << rawValue(c.handle);
    }
}

TEST(ScreenshotSelectionResize, MinimumIsTheScreenSpanOnANarrowScreenAndNeverNegative) {
    const ScreenshotRect narrow{0, 0, 3, 1000};
    EXPECT_EQ(ScreenshotSelectionResize::resize({0, 100, 3, 100}, H::left, 10, 0, narrow, 4),
              (ScreenshotRect{0, 100, 3, 100}));
    EXPECT_EQ(ScreenshotSelectionResize::resize({100, 100, 200, 100}, H::left, 400, 0, {0, 0, 1000, 1000}, -5),
              (ScreenshotRect{300, 100, 0, 100}));
}

TEST(ScreenshotScreenMapping, CarriesProportionallyAndClampsForADegenerateSource) {
    EXPECT_EQ(ScreenshotScreenMapping::map({10, 10, 100, 50}, {0, 0, 1000, 500}, {0, 0, 2000, 1000}),
              (ScreenshotRect{20, 20, 200, 100}));
    EXPECT_EQ(ScreenshotScreenMapping::map(flipped({10, 10, 100, 50}), flipped({0, 0, 1000, 500}), {0, 0, 2000, 1000}),
              (ScreenshotRect{20, 20, 200, 100}));
    EXPECT_EQ(ScreenshotScreenMapping::map({10, 10, 100, 50}, {1000, 0, 1000, 500}, {-500, 0, 500, 250}),
              (ScreenshotRect{-995, 5, 50, 25}));
    // Not clamped into the target.
    EXPECT_EQ(ScreenshotScreenMapping::map({900, 0, 200, 50}, {0, 0, 1000, 500}, {0, 0, 1000, 500}),
              (ScreenshotRect{900, 0, 200, 50}));

    EXPECT_EQ(ScreenshotScreenMapping::map({10, 10, 100, 50}, {0, 0, 0, 500}, {0, 0, 50, 50}),
              (ScreenshotRect{0, 0, 50, 50}));
    EXPECT_EQ(ScreenshotScreenMapping::map({10, 10, 20, 20}, {0, 0, 100, std::nan("")}, {0, 0, 50, 50}),
              (ScreenshotRect{10, 10, 20, 20}));
}

TEST(ScreenshotSnapPolicy, EachEdgeSnapsToTheNearestWindowEdgeWithinTheThreshold) {
    const ScreenshotRect proposed{100, 100, 200, 100};
    // Equally near on either side: the later window wins.
    EXPECT_EQ(ScreenshotSnapPolicy::snapRect(proposed, {{97, 500, 10, 10}, {103, 600, 10, 10}}, 8).x, 103);
    EXPECT_EQ(ScreenshotSnapPolicy::snapRect(proposed, {{103, 500, 10, 10}, {97, 600, 10, 10}}, 8).x, 97);
    // Exactly at the threshold snaps, just beyond it does not.
    EXPECT_EQ(ScreenshotSnapPolicy::snapRect(proposed, {{0, 0, 92, 10}}, 8).x, 92);
    EXPECT_EQ(ScreenshotSnapPolicy::snapRect(proposed, {{0, 0, 91.99, 10}}, 8).x, 100);
    // All four edges, to windows that do not overlap on the other axis.
    EXPECT_EQ(ScreenshotSnapPolicy::snapRect(proposed, {{95, 900, 210, 10}, {900, 96, 10, 107}}, 8),
              (ScreenshotRect{95, 96, 210, 107}));
    EXPECT_EQ(ScreenshotSnapPolicy::snapRect(flipped(proposed), {{95, 900, 210, 10}, {900, 96, 10, 107}}, 8),
              (ScreenshotRect{95, 96, 210, 107}));
}

TEST(ScreenshotSnapPolicy, NoThresholdOrNoWindowsGivesTheStandardizedProposal) {
    const ScreenshotRect proposed{300, 200, -200, -100};
    const ScreenshotRect standardized{100, 100, 200, 100};
    EXPECT_EQ(ScreenshotSnapPolicy::snapRect(proposed, {{97, 0, 10, 10}}, 0), standardized);
    EXPECT_EQ(ScreenshotSnapPolicy::snapRect(proposed, {{97, 0, 10, 10}}, std::nan("")), standardized);
    EXPECT_EQ(ScreenshotSnapPolicy::snapRect(proposed, {}, 8), standardized);
}

TEST(ScreenshotWindowHitTest, FrontMostWindowHoldingThePointWinsWithHalfOpenEdges) {
    const ScreenshotRect front{100, 100, 200, 100};
    const ScreenshotRect back{0, 0, 400, 400};
    const ScreenshotRect flipped{500, 300, -100, -100}; // covers 400..500 × 200..300
    const std::vector<ScreenshotRect> windows{front, back, flipped};
    EXPECT_EQ(ScreenshotWindowHitTest::windowUnderPoint(150, 150, windows), front);
    EXPECT_EQ(ScreenshotWindowHitTest::windowUnderPoint(100, 100, windows), front); // left and bottom edges inside
    EXPECT_EQ(ScreenshotWindowHitTest::windowUnderPoint(300, 150, windows), back);  // right edge outside
    EXPECT_EQ(ScreenshotWindowHitTest::windowUnderPoint(150, 200, windows), back);  // top edge outside
    EXPECT_EQ(ScreenshotWindowHitTest::windowUnderPoint(450, 250, windows), flipped);
    EXPECT_EQ(ScreenshotWindowHitTest::windowUnderPoint(500, 250, windows), std::nullopt);
    EXPECT_EQ(ScreenshotWindowHitTest::windowUnderPoint(150, 150, {}), std::nullopt);
}

} // namespace
} // namespace tavrilune
