#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/recording/ScreenRecordAutoZoom.h"
#include "core/recording/ScreenRecordTelemetry.h"
#include "core/support/Geometry.h"

namespace tavrilune {

// The camera at one time: zoom and the centre of the visible square, normalised to the
// selection with y down.
struct ScreenRecordCameraKeyframe {
    double time = 0;
    double scale = 1;
    double centerX = 0.5;
    double centerY = 0.5;

    static ScreenRecordCameraKeyframe identity(double time) { return {time, 1, 0.5, 0.5}; }

    // The visible square as origin (its top-left corner, y down) and side, unclamped; a
    // scale below 1 counts as 1.
    Rect visibleRect() const;

    friend bool operator==(const ScreenRecordCameraKeyframe&, const ScreenRecordCameraKeyframe&) = default;
};

// One keyframe per frame, keyframe k at min(k / framesPerSecond, duration), so that a
// time finds its keyframes by index.
struct ScreenRecordCameraTrack {
    std::int64_t framesPerSecond = 1;
    std::vector<ScreenRecordCameraKeyframe> keyframes;

    ScreenRecordCameraTrack() = default;
    // A frame rate below 1 counts as 1.
    ScreenRecordCameraTrack(std::int64_t framesPerSecond, std::vector<ScreenRecordCameraKeyframe> keyframes);

    // The camera at a time, interpolated between the two keyframes around it; the first or
    // last keyframe as it is outside them, the identity camera for an empty track.
    ScreenRecordCameraKeyframe sample(double time) const;

    friend bool operator==(const ScreenRecordCameraTrack&, const ScreenRecordCameraTrack&) = default;
};

struct ScreenRecordAutoZoomPlan {
    std::vector<ScreenRecordZoomShot> shots;
    ScreenRecordCameraTrack track;

    bool isIdentity() const { return shots.empty(); }
    // One line for the diagnostic log: "shots=1 frames=601 [4.30-8.10 x1.80 @(0.32,0.31)]".
    std::string summary() const;

    friend bool operator==(const ScreenRecordAutoZoomPlan&, const ScreenRecordAutoZoomPlan&) = default;
};

namespace ScreenRecordAutoZoom {

// The camera's timing curve: a cubic Bezier through (0.35, 0) and (0.15, 1), slow at both
// ends; the input is clamped into 0...1.
double cameraEase(double progress);

// The pointer at a time, interpolated between the samples around it (sorted by time); no
// value when a sample it needs lies outside the selection, or without samples.
std::optional<Point> cursorPosition(const std::vector<ScreenRecordCursorSample>& samples, double time);

// The camera for every frame of the recording along the shots (in time order).
ScreenRecordCameraTrack cameraTrack(const ScreenRecordTelemetry& telemetry,
                                    const std::vector<ScreenRecordZoomShot>& shots, std::int64_t framesPerSecond,
                                    const Tuning& tuning);

ScreenRecordAutoZoomPlan plan(const ScreenRecordTelemetry& telemetry, ScreenRecordAutoZoomIntensity intensity,
                              std::int64_t framesPerSecond, const Tuning& tuning);

// The steps of `cameraTrack`, walked once per frame over one CameraState.

struct Camera {
    double scale = 1;
    double x = 0.5;
    double y = 0.5;

    friend bool operator==(const Camera&, const Camera&) = default;
};

struct CameraMove {
    Camera from;
    Camera to;
    double start = 0;
    double duration = 0;
    // How far (in log zoom) a long pan backs out half way.
    double arc = 0;

    friend bool operator==(const CameraMove&, const CameraMove&) = default;
};

struct CameraState {
    Camera camera;
    bool idle = true;
    std::size_t activeShot = 0;
    std::size_t searchIndex = 0;
    std::optional<CameraMove> move;
    Point followTarget{0.5, 0.5};
    Point springPosition{0.5, 0.5};
    Point springVelocity{0, 0};
};

// What every step of one frame reads.
struct CameraFrame {
    double time = 0;
    double dt = 0;
    const std::vector<ScreenRecordZoomShot>& shots;
    const std::vector<ScreenRecordCursorSample>& samples;
    const Tuning& tuning;
};

// Begins the move from the camera into shot j at the frame's time.
void startMove(CameraState& state, const CameraFrame& frame, std::size_t shotIndex);
// Moves the camera along the move in progress; at its end, follows the pointer in the
// same frame when a shot is active.
ScreenRecordCameraKeyframe advanceMove(CameraState& state, const CameraFrame& frame);
// Inside a shot, lets the camera trail the pointer once it leaves the dead zone.
ScreenRecordCameraKeyframe follow(CameraState& state, const CameraFrame& frame);
// The keyframe of the camera, kept inside the selection; the camera keeps those values.
ScreenRecordCameraKeyframe emit(CameraState& state, double time);
// One frame: the shot lookup and the case that applies.
ScreenRecordCameraKeyframe step(CameraState& state, const CameraFrame& frame);

} // namespace ScreenRecordAutoZoom

} // namespace tavrilune
