#pragma once

#include <cstdint>

#include "core/recording/ScreenCaptureGeometry.h"
#include "core/recording/ScreenRecordSettings.h"

namespace tavrilune {

// The pixel sizes, frame rate and bitrate of one recording, fixed when it starts.
struct ScreenRecordCapturePlan {
    // The selection at the display's backing scale.
    ScreenCaptureGeometry::PixelSize native;
    // The finished video (before an automatic-zoom render makes its sides even).
    ScreenCaptureGeometry::PixelSize output;
    // What the stream delivers and the encoder writes: larger than the output only when
    // automatic zoom needs room to zoom into.
    ScreenCaptureGeometry::PixelSize capture;
    // The rate frames are kept at: GIFs at 15 at most.
    std::int64_t framesPerSecond = 15;
    double minFrameInterval = 1.0 / 15;
    // Video bit/s of an MP4, from the capture size and the chosen rate.
    std::int64_t bitrate = 0;

    // `selectionWidth` and `selectionHeight` in points (any sign), `scale` in pixels a point.
    static ScreenRecordCapturePlan make(const ScreenRecordSettings& settings, double selectionWidth,
                                        double selectionHeight, double scale);

    friend bool operator==(const ScreenRecordCapturePlan&, const ScreenRecordCapturePlan&) = default;
};

} // namespace tavrilune
