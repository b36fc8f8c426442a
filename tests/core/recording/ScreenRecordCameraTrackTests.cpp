#include "core/recording/ScreenRecordCameraTrack.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

using namespace ScreenRecordAutoZoom;

ScreenRecordTelemetry cursorTelemetry(double duration, std::vector<ScreenRecordCursorSample> cursor = {}) {
    return ScreenRecordTelemetry{std::move(cursor), {}, duration, 1440, 900};
}

void expectKeyframe(const ScreenRecordCameraKeyframe& actual, double scale, double x, double y, double tolerance) {
    EXPECT_NEAR(actual.scale, scale, tolerance);
    EXPECT_NEAR(actual.centerX, x, tolerance);
    EXPECT_NEAR(actual.centerY, y, tolerance);
}

TEST(ScreenRecordCameraTrackTest, WorkedExampleZoomsInHoldsAndZoomsOut) {
    const std::vector<ScreenRecordZoomShot> shots{{4.3, 8.1, 5.0, 0.325, 0.31, 1.8}};
    const ScreenRecordCameraTrack track = cameraTrack(cursorTelemetry(20), shots, 30, Tuning::defaults());
    ASSERT_EQ(track.keyframes.size(), 601u);
    EXPECT_EQ(track.framesPerSecond, 30);
    for (const auto& keyframe : track.keyframes) {
        if (keyframe.time < 4.3) {
            EXPECT_EQ(keyframe, ScreenRecordCameraKeyframe::identity(keyframe.time));
        }
    }
    // Part way in, the zoom and the centre are both between the two cameras.
    const ScreenRecordCameraKeyframe& moving = track.keyframes[140];
    EXPECT_GT(moving.scale, 1);
    EXPECT_LT(moving.scale, 1.8);
    EXPECT_LT(moving.centerX, 0.5);
    EXPECT_GT(moving.centerX, 0.325);
    // Without a pointer the camera holds the shot.
    expectKeyframe(track.keyframes[150], 1.8, 0.325, 0.31, 1e-9);
    expectKeyframe(track.keyframes[240], 1.8, 0.325, 0.31, 1e-9);
    expectKeyframe(track.sample(8.9), 1, 0.5, 0.5, 1e-3);
    EXPECT_EQ(track.keyframes[270], (ScreenRecordCameraKeyframe{9, 1, 0.5, 0.5}));
    EXPECT_EQ(track.keyframes.back(), (ScreenRecordCameraKeyframe{20, 1, 0.5, 0.5}));
}

TEST(ScreenRecordCameraTrackTest, MovesTakeTheirDurationFromTheAnchorAndTheDistance) {
    const Tuning& tuning = Tuning::defaults();
    const std::vector<ScreenRecordCursorSample> noSamples;
    const std::vector<ScreenRecordZoomShot> shots{{1, 5, 1.1, 0.4, 0.4, 1.8}, {1, 5, 3, 0.4, 0.4, 1.8}};
    for (const auto& [index, duration] : {std::pair<std::size_t, double>{0, 0.35}, {1, 0.7}}) {
        CameraState state;
        startMove(state, CameraFrame{1, 1.0 / 30, shots, noSamples, tuning}, index);
        ASSERT_TRUE(state.move);
        EXPECT_DOUBLE_EQ(state.move->duration, duration);
        EXPECT_EQ(state.move->arc, 0);
        EXPECT_FALSE(state.idle);
        EXPECT_EQ(state.activeShot, index);
    }

    const std::vector<ScreenRecordZoomShot> pan{{0, 10, 0, 0.3, 0.3, 1.8}, {10, 15, 12, 0.7, 0.7, 1.8}};
    CameraState state;
    state.camera = Camera{1.8, 0.3, 0.3};
    state.idle = false;
    startMove(state, CameraFrame{10, 1.0 / 30, pan, noSamples, tuning}, 1);
    ASSERT_TRUE(state.move);
    EXPECT_NEAR(state.move->duration, 0.45 + 1.8 * std::hypot(0.4, 0.4) * 0.25, 1e-12);
    EXPECT_NEAR(state.move->duration, 0.7046, 1e-4);
    EXPECT_NEAR(state.move->arc, 0.5 * std::log(1.8), 1e-12);
    EXPECT_EQ(state.move->to, (Camera{1.8, 0.7, 0.7}));
    EXPECT_EQ(state.followTarget, (Point{0.7, 0.7}));

    // Half way the arc backs the zoom out below both ends, and the end restores it.
    const auto halfway =
        advanceMove(state, CameraFrame{10 + state.move->duration / 2, 1.0 / 30, pan, noSamples, tuning});
    EXPECT_LT(halfway.scale, 1.6);
    const auto arrived = advanceMove(state, CameraFrame{11, 1.0 / 30, pan, noSamples, tuning});
    EXPECT_EQ(arrived, (ScreenRecordCameraKeyframe{11, 1.8, 0.7, 0.7}));
    EXPECT_FALSE(state.move);
}

TEST(ScreenRecordCameraTrackTest, FollowingTrailsThePointerOnlyOutsideTheDeadZone) {
    const Tuning& tuning = Tuning::defaults();
    const std::vector<ScreenRecordZoomShot> shots{{0, 10, 2, 0.4, 0.4, 1.8}};
    const auto following = [&](std::vector<ScreenRecordCursorSample> samples, double time) {
        CameraState state;
        state.camera = Camera{1.8, 0.4, 0.4};
        state.idle = false;
        state.followTarget = Point{0.4, 0.4};
        state.springPosition = Point{0.4, 0.4};
        const auto keyframe = follow(state, CameraFrame{time, 1.0 / 30, shots, samples, tuning});
        return std::pair{keyframe, state};
    };

    const auto [outside, outsideState] = following({{0, 1.2, 0.4}, {10, 1.2, 0.4}}, 5);
    EXPECT_EQ(outside, (ScreenRecordCameraKeyframe{5, 1.8, 0.4, 0.4}));

    // The dead zone's half-width at 1.8 is 0.5/1.8 - 0.25/1.8 = 0.1389.
    const auto [within, withinState] = following({{0, 0.4 + 0.138, 0.4 - 0.138}}, 5);
    EXPECT_EQ(within, (ScreenRecordCameraKeyframe{5, 1.8, 0.4, 0.4}));
    EXPECT_EQ(withinState.followTarget, (Point{0.4, 0.4}));

    const auto [beforeAnchor, beforeState] = following({{0, 0.9, 0.4}}, 1.5);
    EXPECT_EQ(beforeAnchor, (ScreenRecordCameraKeyframe{1.5, 1.8, 0.4, 0.4}));

    const auto [left, leftState] = following({{0, 0.7, 0.4}}, 5);
    EXPECT_NEAR(leftState.followTarget.x, 0.7 - 0.25 / 1.8, 1e-12);
    EXPECT_EQ(leftState.followTarget.y, 0.4);
    EXPECT_GT(left.centerX, 0.4);
    EXPECT_LT(left.centerX, leftState.followTarget.x);
    EXPECT_GT(leftState.springVelocity.x, 0);
    EXPECT_EQ(left.centerY, 0.4);
}

TEST(ScreenRecordCameraTrackTest, EmittingKeepsTheCameraInsideAndStopsTheSpringThere) {
    CameraState state;
    state.camera = Camera{1.8, 0.1, 0.5};
    state.springPosition = Point{0.1, 0.5};
    state.springVelocity = Point{-0.3, 0.2};
    EXPECT_EQ(emit(state, 3), (ScreenRecordCameraKeyframe{3, 1.8, 1 / 3.6, 0.5}));
    EXPECT_EQ(state.springPosition, (Point{1 / 3.6, 0.5}));
    EXPECT_EQ(state.springVelocity, (Point{0, 0.2}));
    EXPECT_EQ(state.camera, (Camera{1.8, 1 / 3.6, 0.5}));

    state.camera = Camera{NAN, 0.2, 0.9};
    EXPECT_EQ(emit(state, 4), (ScreenRecordCameraKeyframe{4, 1, 0.5, 0.5}));
}

TEST(ScreenRecordCameraTrackTest, FramesAreTimedFromTheirIndexAndEndAtTheDuration) {
    const std::vector<ScreenRecordZoomShot> shots{{0.2, 0.9, 0.5, 0.5, 0.5, 1.5}};
    const auto track = cameraTrack(cursorTelemetry(1.01), shots, 30, Tuning::defaults());
    ASSERT_EQ(track.keyframes.size(), 32u);
    EXPECT_EQ(track.keyframes.back().time, 1.01);
    EXPECT_EQ(track.keyframes[30].time, 30 * (1.0 / 30));

    for (const std::int64_t rate : {0, -5}) {
        const auto slow = cameraTrack(cursorTelemetry(2), shots, rate, Tuning::defaults());
        EXPECT_EQ(slow.framesPerSecond, 1);
        EXPECT_EQ(slow.keyframes.size(), 3u);
        EXPECT_EQ(ScreenRecordCameraTrack(rate, {}).framesPerSecond, 1);
    }

    const struct {
        const char* name;
        double duration;
        std::vector<ScreenRecordZoomShot> shots;
    } empty[] = {{"no shots", 20, {}},         {"no duration", 0, shots},     {"negative", -1, shots},
                 {"not a number", NAN, shots}, {"infinite", INFINITY, shots}, {"beyond 64 bits", 1e300, shots}};
    for (const auto& c : empty) {
        SCOPED_TRACE(c.name);
        const auto none = cameraTrack(cursorTelemetry(c.duration), c.shots, 30, Tuning::defaults());
        EXPECT_EQ(none, ScreenRecordCameraTrack(30, {}));
        EXPECT_EQ(none.sample(2.5), (ScreenRecordCameraKeyframe{2.5, 1, 0.5, 0.5}));
    }
}

TEST(ScreenRecordCameraTrackTest, SamplingFindsItsKeyframesByIndex) {
    const ScreenRecordCameraTrack track(
        2, {{0, 1, 0.5, 0.5}, {0.5, 2, 0.25, 0.75}, {1, 1.5, 0.5, 0.5}, {1.25, 1, 0.5, 0.5}});
    EXPECT_EQ(track.sample(0.5), (ScreenRecordCameraKeyframe{0.5, 2, 0.25, 0.75}));
    EXPECT_EQ(track.sample(0.25), (ScreenRecordCameraKeyframe{0.25, 1.5, 0.375, 0.625}));
    EXPECT_EQ(track.sample(1.125), (ScreenRecordCameraKeyframe{1.125, 1.25, 0.5, 0.5}));
    EXPECT_EQ(track.sample(-1), track.keyframes.front());
    EXPECT_EQ(track.sample(NAN), track.keyframes.front());
    EXPECT_EQ(track.sample(7), track.keyframes.back());

    EXPECT_EQ((ScreenRecordCameraKeyframe{0, 2, 0.25, 0.25}).visibleRect(), Rect(0, 0, 0.5, 0.5));
    EXPECT_EQ((ScreenRecordCameraKeyframe{0, 0.5, 0.9, 0.5}).visibleRect(), Rect(0.4, 0, 1, 1));
}

TEST(ScreenRecordCameraTrackTest, EaseAndPointerPosition) {
    EXPECT_EQ(cameraEase(0), 0);
    EXPECT_EQ(cameraEase(-2), 0);
    EXPECT_NEAR(cameraEase(1), 1, 1e-12);
    EXPECT_EQ(cameraEase(7), cameraEase(1));
    EXPECT_GT(cameraEase(0.5), 0.5);
    EXPECT_LT(cameraEase(0.1), cameraEase(0.2));

    const std::vector<ScreenRecordCursorSample> samples{{1, 0.2, 0.2}, {2, 0.4, 0.6}, {3, 1.5, 0.6}};
    EXPECT_EQ(cursorPosition({}, 1), std::nullopt);
    EXPECT_EQ(cursorPosition(samples, 0), (Point{0.2, 0.2}));
    EXPECT_EQ(cursorPosition(samples, 1.5), (Point{0.30000000000000004, 0.4}));
    EXPECT_EQ(cursorPosition(samples, 2), (Point{0.4, 0.6}));
    EXPECT_EQ(cursorPosition(samples, 2.5), std::nullopt);
    EXPECT_EQ(cursorPosition(samples, 4), std::nullopt);
    EXPECT_EQ(cursorPosition({{1, -0.1, 0.5}}, 0), std::nullopt);
}

TEST(ScreenRecordCameraTrackTest, PlanAndItsSummary) {
    ScreenRecordTelemetry input = cursorTelemetry(20);
    input.events = {{5.0, ScreenRecordInputEventKind::mouseDown, 0.30, 0.30, ScreenRecordClickButton::left},
                    {6.9, ScreenRecordInputEventKind::mouseDown, 0.35, 0.32, ScreenRecordClickButton::left}};
    const ScreenRecordAutoZoomPlan planned =
        plan(input, ScreenRecordAutoZoomIntensity::standard, 30, Tuning::defaults());
    EXPECT_FALSE(planned.isIdentity());
    EXPECT_EQ(planned.summary(), "shots=1 frames=601 [4.30-8.10 x1.80 @(0.32,0.31)]");
    EXPECT_EQ(planned.track, cameraTrack(input, planned.shots, 30, Tuning::defaults()));

    const ScreenRecordAutoZoomPlan two{{{1.0, 3.5, 1.5, 0.4, 0.5, 1.8}, {4.0, 6.0, 4.5, 0.6, 0.45, 1.5}},
                                       ScreenRecordCameraTrack(30, std::vector<ScreenRecordCameraKeyframe>(301))};
    EXPECT_EQ(two.summary(), "shots=2 frames=301 [1.00-3.50 x1.80 @(0.40,0.50); 4.00-6.00 x1.50 @(0.60,0.45)]");

    const ScreenRecordAutoZoomPlan none =
        plan(cursorTelemetry(20), ScreenRecordAutoZoomIntensity::standard, 30, Tuning::defaults());
    EXPECT_TRUE(none.isIdentity());
    EXPECT_EQ(none.summary(), "shots=0");
    EXPECT_TRUE(none.track.keyframes.empty());
}

} // namespace
} // namespace tavrilune
