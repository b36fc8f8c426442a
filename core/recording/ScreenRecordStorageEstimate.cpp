#include "core/recording/ScreenRecordStorageEstimate.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/recording/ScreenCaptureGeometry.h"
#include "core/support/SaturatingMath.h"

namespace tavrilune {

ScreenRecordStorageEstimate::ScreenRecordStorageEstimate(std::int64_t bytes, bool isGIFTemp)
    : bytes(std::max<std::int64_t>(bytes, 0)), isGIFTemp(isGIFTemp) {}

ScreenRecordStorageEstimate ScreenRecordStorageEstimate::estimate(const ScreenRecordSettings& settings,
                                                                  double pointWidth, double pointHeight,
                                                                  double backingScale) {
    return estimate(settings.durationSeconds, settings.framesPerSecond, settings.exportFormat, settings.quality,
                    pointWidth, pointHeight, backingScale);
}

ScreenRecordStorageEstimate ScreenRecordStorageEstimate::estimate(double durationSeconds, std::int64_t framesPerSecond,
                                                                  ScreenRecordFileFormat format,
                                                                  ScreenRecordQuality quality, double pointWidth,
                                                                  double pointHeight, double backingScale) {
    using namespace SaturatingMath;
    const double duration = ScreenRecordSettings::clampDuration(durationSeconds);
    const std::int64_t fps = ScreenRecordSettings::clampFPS(framesPerSecond);
    const auto native = ScreenCaptureGeometry::nativePixelSize(pointWidth, pointHeight, backingScale);
    const auto nativeWidth = static_cast<double>(native.width);
    const auto nativeHeight = static_cast<double>(native.height);

    if (format == ScreenRecordFileFormat::gif) {
        const std::int64_t gifFPS = std::min(fps, ScreenRecordSettings::gifMaxFPS);
        const std::int64_t frames = toInt64(std::ceil(duration * static_cast<double>(gifFPS)));
        const auto size = ScreenRecordExportScale::fit(nativeWidth, nativeHeight, ScreenRecordSettings::gifMaxEdge);
        // Four bytes per pixel of every raw spooled frame.
        const std::int64_t bytes =
            multiply(multiply(multiply(std::max<std::int64_t>(size.width, 1), std::max<std::int64_t>(size.height, 1)),
                              std::max<std::int64_t>(frames, 1)),
                     4);
        return ScreenRecordStorageEstimate(bytes, true);
    }

    const auto size = ScreenRecordExportScale::fit(nativeWidth, nativeHeight, mp4MaxEdge(quality));
    const std::int64_t bitrate =
        averageBitrate(quality, std::max<std::int64_t>(size.width, 2), std::max<std::int64_t>(size.height, 2), fps);
    const std::int64_t bytes = rounded(duration * static_cast<double>(bitrate) / 8);
    return ScreenRecordStorageEstimate(bytes, false);
}

std::string ScreenRecordStorageEstimate::formatBytes(std::int64_t bytes) {
    constexpr std::int64_t kilo = 1024;
    constexpr std::int64_t mega = kilo * 1024;
    constexpr std::int64_t giga = mega * 1024;
    const std::int64_t v = std::max<std::int64_t>(bytes, 0);
    const auto value = static_cast<double>(v);
    if (v >= giga) {
        const double tenths = std::round(value / static_cast<double>(giga) * 10);
        return fmt::format("{:.1f} GB", tenths / 10);
    }
    if (v >= mega) {
        return fmt::format("{} MB", std::max<std::int64_t>(1, SaturatingMath::rounded(value / mega)));
    }
    if (v >= kilo) {
        return fmt::format("{} KB", std::max<std::int64_t>(1, SaturatingMath::rounded(value / kilo)));
    }
    return fmt::format("{} B", v);
}

std::string ScreenRecordStorageEstimate::byteLabel() const { return formatBytes(bytes); }

std::string ScreenRecordStorageEstimate::caption() const { return "约占用 " + formatBytes(bytes); }

} // namespace tavrilune
