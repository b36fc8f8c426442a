#pragma once

#include <optional>
#include <vector>

#include "core/recording/ScreenRecordInputEvent.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// One click drawn as an expanding ring. Times are seconds on the clock of the recording
// (uptime while capturing, the video's timeline once the session has shifted them).
struct ScreenRecordClickPulse {
    static constexpr double lifetime = 0.22;

    Uuid id;
    // Points from the selection's left edge, and downwards from its top edge.
    double x = 0;
    double y = 0;
    ScreenRecordClickButton button = ScreenRecordClickButton::left;
    double startedAt = 0;

    // 0 at the click, 1 at the end of its lifetime; no value before the click or after.
    std::optional<double> progress(double time) const;

    friend bool operator==(const ScreenRecordClickPulse&, const ScreenRecordClickPulse&) = default;
};

// The theme's accent as sRGB components 0...1; it colours left-click rings and every
// pulse's centre dot.
struct ScreenRecordAccent {
    double red = 0;
    double green = 0;
    double blue = 0;

    friend bool operator==(const ScreenRecordAccent&, const ScreenRecordAccent&) = default;
};

namespace ScreenRecordClickPulseLogic {

struct ActivePulse {
    ScreenRecordClickPulse pulse;
    double progress = 0;

    friend bool operator==(const ActivePulse&, const ActivePulse&) = default;
};

// The pulses alive at the time, in input order.
std::vector<ActivePulse> active(const std::vector<ScreenRecordClickPulse>& pulses, double time);

// A ring starts at a quarter of its final size.
double ringRadius(double progress, double maxRadius);
double ringOpacity(double progress);

} // namespace ScreenRecordClickPulseLogic

} // namespace tavrilune
