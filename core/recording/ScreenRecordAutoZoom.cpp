#include "core/recording/ScreenRecordAutoZoom.h"

namespace tavrilune {

namespace ScreenRecordAutoZoom {

const Tuning& Tuning::defaults()
{
    static const Tuning value;
    return value;
}

} // namespace ScreenRecordAutoZoom

double maxScale(ScreenRecordAutoZoomIntensity intensity)
{
    switch (intensity) {
    case ScreenRecordAutoZoomIntensity::light: return 1.5;
    case ScreenRecordAutoZoomIntensity::standard: return 1.8;
    case ScreenRecordAutoZoomIntensity::strong: return 2.2;
    }
    return 1.8;
}

ScreenRecordAutoZoom::Tuning tuning(ScreenRecordAutoZoomSensitivity sensitivity)
{
    ScreenRecordAutoZoom::Tuning result = ScreenRecordAutoZoom::Tuning::defaults();
    switch (sensitivity) {
    case ScreenRecordAutoZoomSensitivity::low:
        result.clusterGap = 3.0;
        result.hold = 2.0;
        result.minShotDuration = 2.0;
        result.connectGap = 1.8;
        break;
    case ScreenRecordAutoZoomSensitivity::standard:
        break;
    case ScreenRecordAutoZoomSensitivity::high:
        result.clusterGap = 1.2;
        result.hold = 0.6;
        result.minShotDuration = 1.2;
        result.connectGap = 0.8;
        break;
    }
    return result;
}

} // namespace tavrilune
