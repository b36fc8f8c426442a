#include "core/recording/ScreenRecordAutoZoom.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using namespace ScreenRecordAutoZoom;
using Kind = ScreenRecordInputEventKind;
using Button = ScreenRecordClickButton;

constexpr double kTolerance = 1e-9;

ScreenRecordInputEvent press(double time, double x, double y, Button button = Button::left) {
    return {time, Kind::mouseDown, x, y, button};
}

ScreenRecordInputEvent release(double time, double x, double y, Button button = Button::left) {
    return {time, Kind::mouseUp, x, y, button};
}

ScreenRecordInputEvent other(Kind kind, double time) { return {time, kind, 0.5, 0.5, std::nullopt}; }

// A press released 0.1 s later at the same place.
void click(std::vector<ScreenRecordInputEvent>& events, double time, double x, double y) {
    events.push_back(press(time, x, y));
    events.push_back(release(time + 0.1, x, y));
}

ScreenRecordTelemetry eventTelemetry(std::vector<ScreenRecordInputEvent> events, double duration = 20,
                                     double width = 1440, double height = 900) {
    return ScreenRecordTelemetry{{}, std::move(events), duration, width, height};
}

std::vector<ScreenRecordZoomShot> plannedShots(const ScreenRecordTelemetry& input,
                                               const Tuning& tuning = Tuning::defaults()) {
    return shots(input, ScreenRecordAutoZoomIntensity::standard, tuning);
}

void expectShot(const ScreenRecordZoomShot& actual, const ScreenRecordZoomShot& expected,
                double tolerance = kTolerance) {
    EXPECT_NEAR(actual.start, expected.start, tolerance);
    EXPECT_NEAR(actual.end, expected.end, tolerance);
    EXPECT_NEAR(actual.anchorTime, expected.anchorTime, tolerance);
    EXPECT_NEAR(actual.centerX, expected.centerX, tolerance);
    EXPECT_NEAR(actual.centerY, expected.centerY, tolerance);
    EXPECT_NEAR(actual.scale, expected.scale, tolerance);
}

TEST(ScreenRecordAutoZoomPlannerTest, WorkedExamples) {
    std::vector<ScreenRecordInputEvent> close;
    click(close, 5.0, 0.30, 0.30);
    click(close, 6.9, 0.35, 0.32);
    auto result = plannedShots(eventTelemetry(close));
    ASSERT_EQ(result.size(), 1u);
    expectShot(result[0], {4.3, 8.1, 5.0, 0.325, 0.31, 1.8});

    std::vector<ScreenRecordInputEvent> apart;
    click(apart, 5.0, 0.30, 0.30);
    click(apart, 7.1, 0.35, 0.32);
    const std::vector<ScreenRecordInputEvent> sorted = sortedEvents(apart);
    const auto groups = clusters(attentionPoints(sorted, 20, Tuning::defaults()), {}, {}, Tuning::defaults());
    ASSERT_EQ(groups.size(), 2u);
    expectShot(shot(groups[0], 1.8, 20, {}, Tuning::defaults()).shot, {4.3, 6.2, 5.0, 0.3, 0.3, 1.8});
    expectShot(shot(groups[1], 1.8, 20, {}, Tuning::defaults()).shot, {6.4, 8.3, 7.1, 0.35, 0.32, 1.8});
    result = plannedShots(eventTelemetry(apart));
    ASSERT_EQ(result.size(), 2u);
    EXPECT_NEAR(result[0].end, 6.4, kTolerance);
    EXPECT_NEAR(result[1].start, 6.4, kTolerance);

    std::vector<ScreenRecordInputEvent> corner;
    click(corner, 5.0, 0.05, 0.95);
    result = plannedShots(eventTelemetry(corner));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_NEAR(result[0].centerX, 1 / 3.6, kTolerance);
    EXPECT_NEAR(result[0].centerY, 1 - 1 / 3.6, kTolerance);
    EXPECT_NEAR(result[0].centerX, 0.2778, 1e-4);

    result = plannedShots(eventTelemetry({press(5.0, 0.2, 0.2), release(5.5, 0.6, 0.25)}));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_NEAR(result[0].scale, 1 / 0.56, kTolerance);
    EXPECT_NEAR(result[0].end, 5.5 + 1.2, kTolerance);

    // Scrolling from 5.5 s to 6.7 s is a burst that parts the two clicks and cuts the first shot.
    std::vector<ScreenRecordInputEvent> scrolled;
    click(scrolled, 5.0, 0.4, 0.4);
    for (int i = 0; i <= 6; ++i) {
        scrolled.push_back(other(Kind::scroll, 5.5 + 0.2 * i));
    }
    click(scrolled, 6.9, 0.4, 0.4);
    EXPECT_EQ(scrollBurstStarts(sortedEvents(scrolled), Tuning::defaults()), std::vector<double>{5.5});
    result = plannedShots(eventTelemetry(scrolled));
    ASSERT_EQ(result.size(), 2u);
    expectShot(result[0], {4.3, 6.2, 5.0, 0.4, 0.4, 1.8});
    expectShot(result[1], {6.2, 8.1, 6.9, 0.4, 0.4, 1.8});
}

TEST(ScreenRecordAutoZoomPlannerTest, ZoomCeilingNeedsALargeEnoughSelection) {
    for (const auto intensity : allScreenRecordAutoZoomIntensities) {
        EXPECT_EQ(effectiveMaxScale(360, 1000, intensity, Tuning::defaults()), 1.5);
        EXPECT_EQ(effectiveMaxScale(1000, 359, intensity, Tuning::defaults()), std::nullopt);
    }
    EXPECT_EQ(effectiveMaxScale(1440, 900, ScreenRecordAutoZoomIntensity::strong, Tuning::defaults()), 2.2);
    EXPECT_EQ(effectiveMaxScale(600, 340, ScreenRecordAutoZoomIntensity::light, Tuning::defaults()), std::nullopt);
    EXPECT_EQ(effectiveMaxScale(NAN, 900, ScreenRecordAutoZoomIntensity::light, Tuning::defaults()), std::nullopt);
    EXPECT_EQ(effectiveMaxScale(900, NAN, ScreenRecordAutoZoomIntensity::light, Tuning::defaults()), std::nullopt);

    EXPECT_EQ(clampCenter(0.5, 0.9, 2), (Point{0.5, 0.75}));
    EXPECT_EQ(clampCenter(0.1, 0.9, 0.5), (Point{0.5, 0.5}));
}

TEST(ScreenRecordAutoZoomPlannerTest, EdgeCases) {
    std::vector<ScreenRecordInputEvent> one;
    click(one, 5.0, 0.5, 0.5);
    std::vector<ScreenRecordInputEvent> typing;
    click(typing, 2.0, 0.5, 0.5);
    for (const double key : {3.5, 5.0, 6.5, 8.0}) {
        typing.push_back(other(Kind::keyDown, key));
    }
    std::vector<ScreenRecordInputEvent> corners;
    click(corners, 5.0, 0.1, 0.1);
    click(corners, 5.5, 0.9, 0.9);

    const struct {
        const char* name;
        ScreenRecordTelemetry input;
        std::vector<ScreenRecordZoomShot> expected;
    } cases[] = {
        {"no duration", eventTelemetry(one, 0), {}},
        {"negative duration", eventTelemetry(one, -1), {}},
        {"duration not a number", eventTelemetry(one, NAN), {}},
        {"infinite duration", eventTelemetry(one, INFINITY), {}},
        {"shorter edge 359", eventTelemetry(one, 20, 1000, 359), {}},
        {"shorter edge 360", eventTelemetry(one, 20, 1000, 360), {{4.3, 6.2, 5.0, 0.5, 0.5, 1.5}}},
        {"keys and scrolls only", eventTelemetry({other(Kind::keyDown, 1), other(Kind::scroll, 2)}), {}},
        {"press right of the selection", eventTelemetry({press(5, 1.2, 0.5)}), {}},
        {"press after the end", eventTelemetry({press(20.5, 0.5, 0.5)}), {}},
        {"press on the right edge", eventTelemetry({press(5, 1, 0.5)}), {{4.3, 6.2, 5.0, 1 - 1 / 3.6, 0.5, 1.8}}},
        {"not a number dropped",
         eventTelemetry({press(NAN, 0.5, 0.5), press(5, 0.5, NAN), press(5, 0.5, 0.5)}),
         {{4.3, 6.2, 5.0, 0.5, 0.5, 1.8}}},
        {"click near the start", eventTelemetry({press(0.3, 0.5, 0.5)}, 1.0), {{0, 1.0, 0.3, 0.5, 0.5, 1.8}}},
        {"typing keeps the shot", eventTelemetry(typing), {{1.3, 9.2, 2.0, 0.5, 0.5, 1.8}}},
        {"opposite corners",
         eventTelemetry(corners),
         {{4.3, 5.0, 5.0, 1 / 3.6, 1 / 3.6, 1.8}, {5.0, 6.7, 5.5, 1 - 1 / 3.6, 1 - 1 / 3.6, 1.8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = plannedShots(c.input);
        ASSERT_EQ(result.size(), c.expected.size());
        for (std::size_t i = 0; i < result.size(); ++i) {
            expectShot(result[i], c.expected[i]);
        }
    }
}

TEST(ScreenRecordAutoZoomPlannerTest, PressAndReleaseMakeAClickOrADrag) {
    const struct {
        const char* name;
        std::vector<ScreenRecordInputEvent> events;
        Attention expected;
    } cases[] = {
        {"other button", {press(1, 0.2, 0.2), release(1.5, 0.6, 0.6, Button::right)}, {1, 1, 0.2, 0.2, 0.2, 0.2}},
        {"released too late", {press(1, 0.2, 0.2), release(4.5, 0.6, 0.6)}, {1, 1, 0.2, 0.2, 0.2, 0.2}},
        {"released at the window's end", {press(1, 0.2, 0.2), release(4, 0.6, 0.6)}, {1, 4, 0.2, 0.2, 0.6, 0.6}},
        {"0.029 apart", {press(1, 0, 0.5), release(1.5, 0.029, 0.5)}, {1, 1, 0, 0.5, 0, 0.5}},
        {"0.03 apart", {press(1, 0, 0.5), release(1.5, 0.03, 0.5)}, {1, 1.5, 0, 0.5, 0.03, 0.5}},
        {"release outside is clamped", {press(1, 0.5, 0.5), release(2, 1.4, -0.2)}, {1, 2, 0.5, 0, 1, 0.5}},
        {"only the first release counts",
         {press(1, 0.2, 0.2), release(1.2, 0.2, 0.2), release(1.4, 0.8, 0.8)},
         {1, 1, 0.2, 0.2, 0.2, 0.2}},
        {"release ends at the duration", {press(9.5, 0.2, 0.2), release(11, 0.8, 0.8)}, {9.5, 10, 0.2, 0.2, 0.8, 0.8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto points = attentionPoints(sortedEvents(c.events), 10, Tuning::defaults());
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0], c.expected);
    }

    // Equal times keep their recorded order, so a release logged before its press at the
    // same moment is not the press's release.
    const auto sorted = sortedEvents({release(2, 0.9, 0.9), press(2, 0.1, 0.1), press(1, 0.5, 0.5)});
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].time, 1);
    EXPECT_EQ(sorted[1].kind, Kind::mouseUp);
    EXPECT_EQ(attentionPoints(sorted, 10, Tuning::defaults())[1], (Attention{2, 2, 0.1, 0.1, 0.1, 0.1}));
}

TEST(ScreenRecordAutoZoomPlannerTest, KeysExtendOnlyACloselyFollowedCluster) {
    const Tuning& tuning = Tuning::defaults();
    const std::vector<Attention> points{{1, 1, 0.5, 0.5, 0.5, 0.5}, {6, 6, 0.5, 0.5, 0.5, 0.5}};
    // Keys more than the cluster gap after the last activity are passed over.
    auto result = clusters(points, {3.5, 4.0}, {}, tuning);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].last, 1);
    // A key before the last activity counts for nothing; a chain of close keys bridges the gap.
    result = clusters(points, {0.5, 2.5, 4.0, 5.5}, {}, tuning);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].first, 1);
    EXPECT_EQ(result[0].last, 6);
    // After the last point keys count without an upper bound, unless a burst lies between.
    EXPECT_EQ(clusters({points[0]}, {2.5, 4.0}, {}, tuning)[0].last, 4.0);
    EXPECT_EQ(clusters({points[0]}, {2.5}, {2.0}, tuning)[0].last, 1);
    EXPECT_EQ(clusters({points[0]}, {2.5}, {2.5}, tuning)[0].last, 1);
    EXPECT_EQ(clusters({points[0]}, {2.5}, {1.0}, tuning)[0].last, 2.5);

    std::vector<ScreenRecordInputEvent> scrolls;
    for (const double time : {1.0, 1.25, 1.5, 2.0, 2.25, 2.5, 2.75, 3.0}) {
        scrolls.push_back(other(Kind::scroll, time));
    }
    scrolls.push_back(other(Kind::keyDown, 1.75));
    EXPECT_EQ(scrollBurstStarts(sortedEvents(scrolls), tuning), std::vector<double>{2.0});
}

TEST(ScreenRecordAutoZoomPlannerTest, JoiningDropsShotsLeftWithoutLength) {
    const std::vector<PlannedShot> planned{{{4, 6, 4.7, 0.5, 0.5, 1.8}, 4.7}, {{3, 8, 3.5, 0.5, 0.5, 1.8}, 3.5}};
    const auto result = joined(planned, Tuning::defaults());
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0], (ScreenRecordZoomShot{3.5, 8, 3.5, 0.5, 0.5, 1.8}));

    Tuning noLeadIn = Tuning::defaults();
    noLeadIn.leadIn = 0;
    const auto together = plannedShots(eventTelemetry({press(5, 0.1, 0.1), press(5, 0.9, 0.9)}), noLeadIn);
    ASSERT_EQ(together.size(), 1u);
    EXPECT_EQ(together[0].centerX, 1 - 1 / 3.6);
}

} // namespace
} // namespace tavrilune
