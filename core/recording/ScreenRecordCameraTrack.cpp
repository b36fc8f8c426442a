#include "core/recording/ScreenRecordCameraTrack.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <utility>

#include <fmt/format.h>

#include "core/support/SaturatingMath.h"

namespace tavrilune {

namespace {

// Scales this close to 1 count as unzoomed when choosing how long a move takes.
constexpr double kUnzoomed = 1.0001;

double bezierX(double a) {
    const double b = 1 - a;
    return 1.05 * a * b * b + 0.45 * a * a * b + a * a * a;
}

double bezierY(double a) { return 3 * a * a * (1 - a) + a * a * a; }

bool isFiniteSample(const ScreenRecordCursorSample& sample) {
    return std::isfinite(sample.time) && std::isfinite(sample.x) && std::isfinite(sample.y);
}

// Moves `target` just enough that `pointer` lies within `margin` of it.
double dragged(double target, double pointer, double margin) {
    if (target - margin > pointer) {
        target = pointer + margin;
    }
    if (target + margin < pointer) {
        target = pointer - margin;
    }
    return target;
}

// One step of a critically damped spring towards the target.
void springStep(double& position, double& velocity, double target, double omega, double dt) {
    const double decay = std::exp(-omega * dt);
    const double a = dt * (velocity + omega * (position - target));
    position = target + decay * (position - target + a);
    velocity = decay * (velocity - omega * a);
}

double nominalPan(const ScreenRecordAutoZoom::Camera& camera, const ScreenRecordZoomShot& shot,
                  const ScreenRecordAutoZoom::Tuning& tuning, double& arc) {
    const double distance = std::hypot(shot.centerX - camera.x, shot.centerY - camera.y);
    const double sMin = std::min(camera.scale, shot.scale);
    const double sMax = std::max(camera.scale, shot.scale);
    const double nominal =
        std::min(tuning.panBaseDuration + sMin * distance * tuning.panDurationPerView, tuning.maxPanDuration);
    if (sMin * distance > tuning.panHopThreshold) {
        const double hop = 1 / (1 / sMax + distance);
        const double mid = std::max(std::min(sMin, hop), 1.0);
        arc = std::min(std::max(std::log(sMin) - std::log(mid), 0.0), 0.5 * std::log(sMin));
    }
    return nominal;
}

} // namespace

Rect ScreenRecordCameraKeyframe::visibleRect() const {
    const double side = 1 / (scale > 1 ? scale : 1);
    return Rect(centerX - side / 2, centerY - side / 2, side, side);
}

ScreenRecordCameraTrack::ScreenRecordCameraTrack(std::int64_t framesPerSecond,
                                                 std::vector<ScreenRecordCameraKeyframe> keyframes)
    : framesPerSecond(std::max<std::int64_t>(framesPerSecond, 1)), keyframes(std::move(keyframes)) {}

ScreenRecordCameraKeyframe ScreenRecordCameraTrack::sample(double time) const {
    if (keyframes.empty()) {
        return ScreenRecordCameraKeyframe::identity(time);
    }
    // A NaN time takes the first keyframe.
    if (!(time > keyframes.front().time)) {
        return keyframes.front();
    }
    if (time >= keyframes.back().time) {
        return keyframes.back();
    }
    const std::int64_t last = static_cast<std::int64_t>(keyframes.size()) - 1;
    const std::int64_t i = std::clamp<std::int64_t>(
        SaturatingMath::toInt64(std::floor(time * static_cast<double>(framesPerSecond))), 0, last);
    const std::int64_t j = std::min(i + 1, last);
    const ScreenRecordCameraKeyframe& a = keyframes[static_cast<std::size_t>(i)];
    const ScreenRecordCameraKeyframe& b = keyframes[static_cast<std::size_t>(j)];
    const double span = b.time - a.time;
    const double u = span > 0 ? std::clamp((time - a.time) / span, 0.0, 1.0) : 0.0;
    return ScreenRecordCameraKeyframe{time, std::lerp(a.scale, b.scale, u), std::lerp(a.centerX, b.centerX, u),
                                      std::lerp(a.centerY, b.centerY, u)};
}

std::string ScreenRecordAutoZoomPlan::summary() const {
    if (shots.empty()) {
        return "shots=0";
    }
    std::string text = fmt::format("shots={} frames={} [", shots.size(), track.keyframes.size());
    for (std::size_t index = 0; index < shots.size(); ++index) {
        const ScreenRecordZoomShot& shot = shots[index];
        if (index > 0) {
            text += "; ";
        }
        text += fmt::format("{:.2f}-{:.2f} x{:.2f} @({:.2f},{:.2f})", shot.start, shot.end, shot.scale, shot.centerX,
                            shot.centerY);
    }
    return text + "]";
}

namespace ScreenRecordAutoZoom {

double cameraEase(double progress) {
    const double x = progress > 0 ? std::min(progress, 1.0) : 0.0;
    double a = x;
    double low = 0;
    double high = 1;
    for (int step = 0; step < 40; ++step) {
        const double current = bezierX(a);
        if (std::abs(current - x) < 0.0000001) {
            break;
        }
        if (current < x) {
            low = a;
        } else {
            high = a;
        }
        a = (low + high) / 2;
    }
    return bezierY(a);
}

std::optional<Point> cursorPosition(const std::vector<ScreenRecordCursorSample>& samples, double time) {
    if (samples.empty()) {
        return std::nullopt;
    }
    const auto next =
        std::lower_bound(samples.begin(), samples.end(), time,
                         [](const ScreenRecordCursorSample& sample, double t) { return sample.time < t; });
    const auto positionOf = [](const ScreenRecordCursorSample& sample) -> std::optional<Point> {
        if (!sample.isInsideSelection()) {
            return std::nullopt;
        }
        return Point{sample.x, sample.y};
    };
    if (next == samples.begin()) {
        return positionOf(samples.front());
    }
    if (next == samples.end()) {
        return positionOf(samples.back());
    }
    const ScreenRecordCursorSample& previous = *std::prev(next);
    if (!previous.isInsideSelection() || !next->isInsideSelection()) {
        return std::nullopt;
    }
    const double u = (time - previous.time) / (next->time - previous.time);
    return Point{previous.x + (next->x - previous.x) * u, previous.y + (next->y - previous.y) * u};
}

void startMove(CameraState& state, const CameraFrame& frame, std::size_t shotIndex) {
    const ScreenRecordZoomShot& shot = frame.shots[shotIndex];
    const Tuning& tuning = frame.tuning;
    double arc = 0;
    double nominal = tuning.zoomInDuration;
    if (shot.scale <= kUnzoomed) {
        nominal = tuning.zoomOutDuration;
    } else if (!state.idle && state.camera.scale > kUnzoomed) {
        nominal = nominalPan(state.camera, shot, tuning, arc);
    }
    const double duration = std::min(std::max(shot.anchorTime - frame.time, tuning.minMoveDuration), nominal);
    state.move = CameraMove{state.camera, Camera{shot.scale, shot.centerX, shot.centerY}, frame.time, duration, arc};
    state.followTarget = Point{shot.centerX, shot.centerY};
    state.idle = false;
    state.activeShot = shotIndex;
}

ScreenRecordCameraKeyframe advanceMove(CameraState& state, const CameraFrame& frame) {
    const CameraMove& move = *state.move;
    const double u = (frame.time - move.start) / std::max(move.duration, 0.001);
    if (!(u < 1)) {
        state.camera = move.to;
        state.springPosition = Point{move.to.x, move.to.y};
        state.springVelocity = Point{0, 0};
        state.move.reset();
        return state.idle ? emit(state, frame.time) : follow(state, frame);
    }
    const double e = cameraEase(std::max(u, 0.0));
    const double logScale = std::log(move.from.scale) + (std::log(move.to.scale) - std::log(move.from.scale)) * e +
                            move.arc * std::sin(-std::numbers::pi * e);
    state.camera = Camera{std::exp(logScale), move.from.x + (move.to.x - move.from.x) * e,
                          move.from.y + (move.to.y - move.from.y) * e};
    return emit(state, frame.time);
}

ScreenRecordCameraKeyframe follow(CameraState& state, const CameraFrame& frame) {
    const ScreenRecordZoomShot& shot = frame.shots[state.activeShot];
    const auto pointer = frame.time < shot.anchorTime ? std::nullopt : cursorPosition(frame.samples, frame.time);
    if (!pointer) {
        return emit(state, frame.time);
    }
    const double inset = std::clamp(frame.tuning.safeZoneInset, 0.0, 0.49);
    const double view = state.camera.scale > 1 ? 1 / state.camera.scale : 1;
    const double margin = 0.5 * view - inset * view;
    state.followTarget = clampCenter(dragged(state.followTarget.x, pointer->x, margin),
                                     dragged(state.followTarget.y, pointer->y, margin), state.camera.scale);

    const double omega = frame.tuning.followStiffness;
    springStep(state.springPosition.x, state.springVelocity.x, state.followTarget.x, omega, frame.dt);
    springStep(state.springPosition.y, state.springVelocity.y, state.followTarget.y, omega, frame.dt);
    state.camera.x = state.springPosition.x;
    state.camera.y = state.springPosition.y;
    return emit(state, frame.time);
}

ScreenRecordCameraKeyframe emit(CameraState& state, double time) {
    const double scale = state.camera.scale >= 1 ? state.camera.scale : 1;
    const Point clamped = clampCenter(state.camera.x, state.camera.y, scale);
    if (clamped.x != state.camera.x) {
        state.springVelocity.x = 0;
        state.springPosition.x = clamped.x;
    }
    if (clamped.y != state.camera.y) {
        state.springVelocity.y = 0;
        state.springPosition.y = clamped.y;
    }
    state.camera = Camera{scale, clamped.x, clamped.y};
    return ScreenRecordCameraKeyframe{time, scale, clamped.x, clamped.y};
}

ScreenRecordCameraKeyframe step(CameraState& state, const CameraFrame& frame) {
    const std::vector<ScreenRecordZoomShot>& shots = frame.shots;
    while (state.searchIndex < shots.size() && shots[state.searchIndex].end <= frame.time) {
        ++state.searchIndex;
    }
    const bool hasCurrent = state.searchIndex < shots.size() && shots[state.searchIndex].start <= frame.time;
    if (hasCurrent && (state.idle || state.searchIndex != state.activeShot)) {
        startMove(state, frame, state.searchIndex);
        return advanceMove(state, frame);
    }
    if (hasCurrent) {
        return state.move ? advanceMove(state, frame) : follow(state, frame);
    }
    if (!state.idle) {
        state.move = CameraMove{state.camera, Camera{1, state.camera.x, state.camera.y}, frame.time,
                                frame.tuning.zoomOutDuration, 0};
        state.followTarget = Point{state.camera.x, state.camera.y};
        state.idle = true;
        state.activeShot = 0;
        return advanceMove(state, frame);
    }
    return state.move ? advanceMove(state, frame) : emit(state, frame.time);
}

ScreenRecordCameraTrack cameraTrack(const ScreenRecordTelemetry& telemetry,
                                    const std::vector<ScreenRecordZoomShot>& shots, std::int64_t framesPerSecond,
                                    const Tuning& tuning) {
    const std::int64_t fps = std::max<std::int64_t>(framesPerSecond, 1);
    const double duration = telemetry.duration;
    // The frame count must fit a 64-bit index (the literal is 2^63).
    const double frames = std::ceil(duration * static_cast<double>(fps));
    if (shots.empty() || !(std::isfinite(duration) && duration > 0) || !(frames < 9223372036854775807.0)) {
        return ScreenRecordCameraTrack(fps, {});
    }
    const auto n = static_cast<std::int64_t>(frames);

    std::vector<ScreenRecordCursorSample> samples;
    samples.reserve(telemetry.cursor.size());
    std::copy_if(telemetry.cursor.begin(), telemetry.cursor.end(), std::back_inserter(samples), isFiniteSample);
    std::stable_sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) { return a.time < b.time; });

    const double dt = 1 / static_cast<double>(fps);
    std::vector<ScreenRecordCameraKeyframe> keyframes;
    keyframes.reserve(static_cast<std::size_t>(n) + 1);
    CameraState state;
    for (std::int64_t k = 0; k <= n; ++k) {
        // Each time comes from its index, never from a running sum, so that sampling
        // finds keyframe k at k / fps.
        const double time = std::min(duration, static_cast<double>(k) * dt);
        keyframes.push_back(step(state, CameraFrame{time, dt, shots, samples, tuning}));
    }
    return ScreenRecordCameraTrack(fps, std::move(keyframes));
}

ScreenRecordAutoZoomPlan plan(const ScreenRecordTelemetry& telemetry, ScreenRecordAutoZoomIntensity intensity,
                              std::int64_t framesPerSecond, const Tuning& tuning) {
    std::vector<ScreenRecordZoomShot> zoomShots = shots(telemetry, intensity, tuning);
    ScreenRecordCameraTrack track = cameraTrack(telemetry, zoomShots, framesPerSecond, tuning);
    return ScreenRecordAutoZoomPlan{std::move(zoomShots), std::move(track)};
}

} // namespace ScreenRecordAutoZoom

} // namespace tavrilune
