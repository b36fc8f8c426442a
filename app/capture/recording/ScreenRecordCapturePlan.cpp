#include "app/capture/recording/ScreenRecordCapturePlan.h"

#include <algorithm>

#include "core/recording/ScreenRecordAutoZoom.h"

namespace tavrilune {

namespace {

// Oversampling for automatic zoom stops here: beyond it frames cost more than they give.
constexpr double kLargestCaptureEdge = 3840;

ScreenCaptureGeometry::PixelSize fitted(const ScreenCaptureGeometry::PixelSize& native, double maxEdge) {
    const auto fit =
        ScreenRecordExportScale::fit(static_cast<double>(native.width), static_cast<double>(native.height), maxEdge);
    return {std::max<std::int64_t>(fit.width, 2), std::max<std::int64_t>(fit.height, 2)};
}

} // namespace

ScreenRecordCapturePlan ScreenRecordCapturePlan::make(const ScreenRecordSettings& settings, double selectionWidth,
                                                      double selectionHeight, double scale) {
    const bool isGIF = settings.exportFormat == ScreenRecordFileFormat::gif;
    const bool autoZoom = !isGIF && settings.autoZoomEnabled;
    ScreenRecordCapturePlan plan;
    plan.native = {ScreenCaptureGeometry::evenPixelSide(selectionWidth, scale),
                   ScreenCaptureGeometry::evenPixelSide(selectionHeight, scale)};
    const double outputEdge = isGIF ? ScreenRecordSettings::gifMaxEdge : mp4MaxEdge(settings.quality);
    plan.output = fitted(plan.native, outputEdge);
    const double captureEdge =
        autoZoom ? std::min(outputEdge * maxScale(settings.autoZoomIntensity), kLargestCaptureEdge) : outputEdge;
    plan.capture = fitted(plan.native, captureEdge);
    plan.framesPerSecond =
        isGIF ? std::min(settings.framesPerSecond, ScreenRecordSettings::gifMaxFPS) : settings.framesPerSecond;
    plan.minFrameInterval = 1.0 / static_cast<double>(std::max<std::int64_t>(plan.framesPerSecond, 1));
    if (!isGIF) {
        plan.bitrate =
            averageBitrate(settings.quality, plan.capture.width, plan.capture.height, settings.framesPerSecond);
    }
    return plan;
}

} // namespace tavrilune
