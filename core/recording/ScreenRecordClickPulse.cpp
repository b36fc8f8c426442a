#include "core/recording/ScreenRecordClickPulse.h"

#include <algorithm>

namespace tavrilune {

std::optional<double> ScreenRecordClickPulse::progress(double time) const {
    const double elapsed = time - startedAt;
    if (!(elapsed >= 0 && elapsed <= lifetime)) {
        return std::nullopt;
    }
    return std::clamp(elapsed / lifetime, 0.0, 1.0);
}

namespace ScreenRecordClickPulseLogic {

std::vector<ActivePulse> active(const std::vector<ScreenRecordClickPulse>& pulses, double time) {
    std::vector<ActivePulse> result;
    for (const ScreenRecordClickPulse& pulse : pulses) {
        if (const auto progress = pulse.progress(time)) {
            result.push_back({pulse, *progress});
        }
    }
    return result;
}

double ringRadius(double progress, double maxRadius) { return maxRadius * (0.25 + 0.75 * progress); }

double ringOpacity(double progress) { return std::max(0.0, 0.75 * (1 - progress)); }

} // namespace ScreenRecordClickPulseLogic

} // namespace tavrilune
