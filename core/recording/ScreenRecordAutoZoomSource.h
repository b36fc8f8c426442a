#pragma once

#include <cstdint>
#include <vector>

#include "core/recording/ScreenRecordClickPulse.h"
#include "core/recording/ScreenRecordKeyChip.h"
#include "core/recording/ScreenRecordSettings.h"
#include "core/recording/ScreenRecordTelemetry.h"

namespace tavrilune {

// What a finished recording hands to the zoom planner and renderer. All times are on the
// video's timeline.
struct ScreenRecordAutoZoomSource {
    // Retimed; its selection size (points) scales the redrawn overlays.
    ScreenRecordTelemetry telemetry;
    ScreenRecordAutoZoomIntensity intensity = ScreenRecordAutoZoomIntensity::standard;
    ScreenRecordAutoZoomSensitivity sensitivity = ScreenRecordAutoZoomSensitivity::standard;
    std::int64_t framesPerSecond = 0;
    ScreenRecordQuality quality = ScreenRecordQuality::high;
    // Pixels, before the renderer makes them even.
    std::int64_t outputWidth = 0;
    std::int64_t outputHeight = 0;
    // Positions in selection points with a top-left origin.
    std::vector<ScreenRecordClickPulse> pulses;
    // Oldest first.
    std::vector<ScreenRecordKeyChip> keys;
    ScreenRecordAccent accent;

    friend bool operator==(const ScreenRecordAutoZoomSource&, const ScreenRecordAutoZoomSource&) = default;
};

} // namespace tavrilune
