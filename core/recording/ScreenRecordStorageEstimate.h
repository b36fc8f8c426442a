#pragma once

#include <cstdint>
#include <string>

#include "core/recording/ScreenRecordSettings.h"

namespace tavrilune {

// The disk space a recording is expected to take, shown before it starts.
struct ScreenRecordStorageEstimate {
    // A decimal billion, not 2^30.
    static constexpr std::int64_t largeThresholdBytes = 1000000000;

    std::int64_t bytes = 0; // never negative
    // The figure is the raw-frame spool of a GIF recording, not the finished file.
    bool isGIFTemp = false;

    ScreenRecordStorageEstimate() = default;
    ScreenRecordStorageEstimate(std::int64_t bytes, bool isGIFTemp);

    // Only the duration, frame rate, format and quality of the settings take part; audio
    // and container overhead are ignored.
    static ScreenRecordStorageEstimate estimate(const ScreenRecordSettings& settings, double pointWidth,
                                                double pointHeight, double backingScale);
    static ScreenRecordStorageEstimate estimate(double durationSeconds, std::int64_t framesPerSecond,
                                                ScreenRecordFileFormat format, ScreenRecordQuality quality,
                                                double pointWidth, double pointHeight, double backingScale);

    // "1023 B", "2 KB", "30 MB", "1.4 GB": powers of 1024; a negative count reads 0 B.
    static std::string formatBytes(std::int64_t bytes);

    bool isLarge() const { return bytes >= largeThresholdBytes; }
    std::string byteLabel() const;
    std::string caption() const;

    friend bool operator==(const ScreenRecordStorageEstimate&, const ScreenRecordStorageEstimate&) = default;
};

} // namespace tavrilune
