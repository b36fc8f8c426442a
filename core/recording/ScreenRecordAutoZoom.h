#pragma once

#include "core/recording/ScreenRecordSettings.h"

namespace tavrilune {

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

} // namespace ScreenRecordAutoZoom

// The highest zoom factor the user allows.
double maxScale(ScreenRecordAutoZoomIntensity intensity);

// The default tuning with the cluster, hold and shot timings of the sensitivity.
ScreenRecordAutoZoom::Tuning tuning(ScreenRecordAutoZoomSensitivity sensitivity);

} // namespace tavrilune
