#include "core/recording/ScreenRecordTelemetry.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using Kind = ScreenRecordInputEventKind;
using Button = ScreenRecordClickButton;

void recordSome(ScreenRecordTelemetryLog& log) {
    log.sampleCursor(10.5, {300, 350});
    log.recordEvent(Kind::mouseDown, Button::left, 11, {100, 500});
    log.recordEvent(Kind::scroll, std::nullopt, 11.25, {550, 100});
}

TEST(ScreenRecordTelemetryTest, PositionsAreRelativeToTheStandardisedSelection) {
    ScreenRecordTelemetryLog upright;
    upright.start(Rect(100, 200, 400, 300), 10);
    recordSome(upright);
    ScreenRecordTelemetryLog flipped;
    flipped.start(Rect(500, 500, -400, -300), 10);
    recordSome(flipped);

    EXPECT_EQ(flipped.cursor(), upright.cursor());
    EXPECT_EQ(flipped.events(), upright.events());
    EXPECT_EQ(upright.cursor(), (std::vector<ScreenRecordCursorSample>{{0.5, 0.5, 0.5}}));
    // The top-left corner is (0, 0); above and beyond the selection stay outside 0...1.
    EXPECT_EQ(upright.events(), (std::vector<ScreenRecordInputEvent>{{1, Kind::mouseDown, 0, 0, Button::left},
                                                                     {1.25, Kind::scroll, 1.125, 4.0 / 3}}));
    EXPECT_EQ(upright.normalise(300, 520).y, -20.0 / 300);

    const ScreenRecordTelemetry telemetry = flipped.finish(5);
    EXPECT_EQ(telemetry.selectionWidth, 400);
    EXPECT_EQ(telemetry.selectionHeight, 300);
}

TEST(ScreenRecordTelemetryTest, ASelectionOfAPointOrLessDividesByOne) {
    ScreenRecordTelemetryLog log;
    log.start(Rect(10, 10, 1, 0.5), 0);
    EXPECT_EQ(log.normalise(12, 9), (Point{2, 1.5}));
    log.start(Rect(10, 10, 0, 0), 0);
    EXPECT_EQ(log.normalise(12, 9), (Point{2, 1}));
}

TEST(ScreenRecordTelemetryTest, TakesInputOnlyWhileRunningWithinItsLimits) {
    ScreenRecordTelemetryLog log;
    log.recordEvent(Kind::keyDown, std::nullopt, 1, {0, 0});
    log.sampleCursor(1, {0, 0});
    EXPECT_TRUE(log.events().empty());
    EXPECT_TRUE(log.cursor().empty());

    log.start(Rect(0, 0, 100, 100), 100);
    log.recordEvent(std::nullopt, std::nullopt, 101, {0, 0});
    log.recordEvent(Kind::keyDown, std::nullopt, 99.9, {0, 0});
    log.recordEvent(Kind::keyDown, std::nullopt, std::nan(""), {0, 0});
    log.sampleCursor(99.9, {0, 0});
    log.sampleCursor(std::nan(""), {0, 0});
    EXPECT_TRUE(log.events().empty());
    EXPECT_TRUE(log.cursor().empty());

    for (std::size_t i = 0; i <= ScreenRecordTelemetryLog::maxEvents; ++i) {
        log.recordEvent(Kind::keyDown, std::nullopt, 100 + i * 1e-3, {0, 0});
    }
    for (std::size_t i = 0; i <= ScreenRecordTelemetryLog::maxSamples; ++i) {
        log.sampleCursor(100 + i * 1e-3, {0, 0});
    }
    ASSERT_EQ(log.events().size(), 50000u);
    ASSERT_EQ(log.cursor().size(), 200000u);
    EXPECT_NEAR(log.events().back().time, 49.999, 1e-9);
    EXPECT_NEAR(log.cursor().back().time, 199.999, 1e-9);

    log.start(Rect(0, 0, 100, 100), 0);
    log.sampleCursor(1, {50, 50});
    log.stop();
    EXPECT_FALSE(log.isRunning());
    log.sampleCursor(2, {50, 50});
    log.recordEvent(Kind::keyDown, std::nullopt, 2, {50, 50});
    EXPECT_EQ(log.cursor(), (std::vector<ScreenRecordCursorSample>{{1, 0.5, 0.5}}));
    EXPECT_TRUE(log.events().empty());
}

TEST(ScreenRecordTelemetryTest, FinishKeepsWhatLiesWithinTheDurationAndEmptiesTheLog) {
    ScreenRecordTelemetryLog log;
    log.start(Rect(0, 0, 100, 100), 0);
    log.sampleCursor(3.01, {0, 0});
    log.sampleCursor(3.0, {0, 0});
    log.recordEvent(Kind::mouseUp, Button::right, 3.01, {0, 0});
    log.recordEvent(Kind::mouseDown, Button::right, 2, {0, 0});

    const ScreenRecordTelemetry telemetry = log.finish(3);
    EXPECT_FALSE(log.isRunning());
    ASSERT_EQ(telemetry.cursor.size(), 1u);
    EXPECT_EQ(telemetry.cursor[0].time, 3.0);
    ASSERT_EQ(telemetry.events.size(), 1u);
    EXPECT_EQ(telemetry.events[0].kind, Kind::mouseDown);
    EXPECT_EQ(telemetry.duration, 3);

    const ScreenRecordTelemetry again = log.finish(3);
    EXPECT_TRUE(again.cursor.empty());
    EXPECT_TRUE(again.events.empty());
}

TEST(ScreenRecordTelemetryTest, RetimingShiftsAndKeepsTheVideosSpan) {
    ScreenRecordTelemetry telemetry;
    telemetry.selectionWidth = 640;
    telemetry.selectionHeight = 480;
    telemetry.duration = 4;
    for (const double time : {0.5, 0.4, 2.6, 2.5}) {
        telemetry.events.push_back({time, Kind::mouseDown, 0.25, 0.75, Button::left});
        telemetry.cursor.push_back({time, 0.1, 0.2});
    }
    const ScreenRecordTelemetry retimed = telemetry.retimed(0.5, 2);
    EXPECT_EQ(retimed.events, (std::vector<ScreenRecordInputEvent>{{0, Kind::mouseDown, 0.25, 0.75, Button::left},
                                                                   {2, Kind::mouseDown, 0.25, 0.75, Button::left}}));
    EXPECT_EQ(retimed.cursor, (std::vector<ScreenRecordCursorSample>{{0, 0.1, 0.2}, {2, 0.1, 0.2}}));
    EXPECT_EQ(retimed.duration, 2);
    EXPECT_EQ(retimed.selectionWidth, 640);
    EXPECT_EQ(retimed.selectionHeight, 480);
}

} // namespace
} // namespace tavrilune
