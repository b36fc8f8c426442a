#pragma once

#include <optional>
#include <vector>

#include "core/recording/ScreenRecordSettings.h"
#include "core/recording/ScreenRecordTelemetry.h"
#include "core/support/Geometry.h"

namespace tavrilune {

// One stretch of the recording shown zoomed in: the camera starts moving at `start`,
// should have arrived by `anchorTime` (the first activity) and leaves at `end`. The
// centre is normalised to the selection (y down); a scale s shows 1/s of each side.
struct ScreenRecordZoomShot {
    double start = 0;
    double end = 0;
    double anchorTime = 0;
    double centerX = 0.5;
    double centerY = 0.5;
    double scale = 1;

    friend bool operator==(const ScreenRecordZoomShot&, const ScreenRecordZoomShot&) = default;
};

namespace ScreenRecordAutoZoom {

// Planner and camera constants. Positions are normalised to the selection, durations in
// seconds.
struct Tuning {
    double minSelectionEdge = 360;
    double minVisiblePoints = 240;
    double minScale = 1.4;
    double clusterGap = 2.0;
    double focusMargin = 0.08;
    double leadIn = 0.7;
    double hold = 1.2;
    double minShotDuration = 1.5;
    double connectGap = 1.2;
    double dragDistance = 0.03;
    double scrollBurstDuration = 1.0;
    double scrollBurstGap = 0.3;
    double safeZoneInset = 0.25;
    double zoomInDuration = 0.7;
    double zoomOutDuration = 0.8;
    double panBaseDuration = 0.45;
    double panDurationPerView = 0.25;
    double maxPanDuration = 1.0;
    double minMoveDuration = 0.35;
    double panHopThreshold = 1.0;
    double followStiffness = 4.0;

    static const Tuning& defaults();

    friend bool operator==(const Tuning&, const Tuning&) = default;
};

// A press released within this many seconds can be a drag; later releases are not its own.
inline constexpr double releaseWindow = 3.0;

// The zoom ceiling for a selection in points, or no value when it is too small to zoom.
std::optional<double> effectiveMaxScale(double selectionWidth, double selectionHeight,
                                        ScreenRecordAutoZoomIntensity intensity, const Tuning& tuning);

// The centre moved just far enough that the visible square of the scale lies inside the
// selection; a scale below 1 counts as 1.
Point clampCenter(double x, double y, double scale);

// The zoom shots of a recording in time order, possibly none.
std::vector<ScreenRecordZoomShot> shots(const ScreenRecordTelemetry& telemetry, ScreenRecordAutoZoomIntensity intensity,
                                        const Tuning& tuning);

// The steps of `shots`, in the order it takes them.

// One activity: a click (zero-size box at the press) or a drag (box from press to release).
struct Attention {
    double start = 0;
    double end = 0;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

    friend bool operator==(const Attention&, const Attention&) = default;
};

// Activities close in time and place, with the times of the first and last.
struct Cluster {
    double first = 0;
    double last = 0;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

    friend bool operator==(const Cluster&, const Cluster&) = default;
};

// A shot with its cluster's last activity, which joining needs.
struct PlannedShot {
    ScreenRecordZoomShot shot;
    double clusterLast = 0;

    friend bool operator==(const PlannedShot&, const PlannedShot&) = default;
};

// The events with a finite time and position, by time; equal times keep recorded order.
std::vector<ScreenRecordInputEvent> sortedEvents(const std::vector<ScreenRecordInputEvent>& events);

// One point per press inside the selection within the duration, in event order.
std::vector<Attention> attentionPoints(const std::vector<ScreenRecordInputEvent>& sorted, double duration,
                                       const Tuning& tuning);

// The first times of the runs of scroll events that last long enough, in time order.
std::vector<double> scrollBurstStarts(const std::vector<ScreenRecordInputEvent>& sorted, const Tuning& tuning);

// Groups the points (at least one) into clusters; key presses extend a cluster's last
// activity, bursts of scrolling separate clusters.
std::vector<Cluster> clusters(const std::vector<Attention>& points, const std::vector<double>& keyTimes,
                              const std::vector<double>& burstStarts, const Tuning& tuning);

PlannedShot shot(const Cluster& cluster, double ceiling, double duration, const std::vector<double>& burstStarts,
                 const Tuning& tuning);

// Makes overlapping shots meet at a boundary and closes short gaps by extending the earlier
// shot, then drops the shots left without length.
std::vector<ScreenRecordZoomShot> joined(std::vector<PlannedShot> planned, const Tuning& tuning);

} // namespace ScreenRecordAutoZoom

// The highest zoom factor the user allows.
double maxScale(ScreenRecordAutoZoomIntensity intensity);

// The default tuning with the cluster, hold and shot timings of the sensitivity.
ScreenRecordAutoZoom::Tuning tuning(ScreenRecordAutoZoomSensitivity sensitivity);

} // namespace tavrilune
