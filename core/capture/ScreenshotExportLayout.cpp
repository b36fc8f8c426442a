#include "core/capture/ScreenshotExportLayout.h"

#include <algorithm>
#include <cmath>

#include "core/support/SaturatingMath.h"

namespace tavrilune::ScreenshotExportLayout {

double pointsToPixels(double imageWidth, double selectionWidthPoints) {
    return selectionWidthPoints > 0.5 ? imageWidth / selectionWidthPoints : 1.0;
}

double shadowBlurPoints(const ScreenshotStyle& style) {
    if (!(style.contentPadding >= 0)) {
        return 0;
    }
    return std::min(style.contentPadding * shadowBlurPerPadding, maxShadowBlurPoints);
}

double scaledShadowBlur(const ScreenshotStyle& style, double pointsToPixels) {
    return std::max(0.0, pointsToPixels) * shadowBlurPoints(style);
}

double shadowBleedPixels(const ScreenshotStyle& style, double pointsToPixels) {
    if (!style.shadowEnabled) {
        return 0;
    }
    return scaledShadowBlur(style, pointsToPixels) * 1.75 + 10;
}

double totalPaddingPixels(const ScreenshotStyle& style, double pointsToPixels) {
    return std::max(0.0, pointsToPixels * style.contentPadding);
}

double contentPaddingPixels(const ScreenshotStyle& style, double pointsToPixels) {
    return totalPaddingPixels(style, pointsToPixels);
}

CanvasLayout canvasSize(double imageWidth, double imageHeight, const ScreenshotStyle& style,
                        double selectionWidthPoints) {
    const double scale = pointsToPixels(imageWidth, selectionWidthPoints);
    const double padding = totalPaddingPixels(style, scale);
    return CanvasLayout{imageWidth + 2 * padding,       imageHeight + 2 * padding, padding, padding, padding, padding,
                        shadowBleedPixels(style, scale)};
}

PixelCanvas pixelAlignedCanvas(std::int64_t imageWidth, std::int64_t imageHeight, const ScreenshotStyle& style,
                               double selectionWidthPoints) {
    const std::int64_t width = std::max<std::int64_t>(imageWidth, 0);
    const std::int64_t height = std::max<std::int64_t>(imageHeight, 0);
    const double scale = pointsToPixels(static_cast<double>(width), selectionWidthPoints);
    // An absurd scale or padding must not reach the integer conversion; no real image
    // comes near a padding of 2^30 pixels.
    constexpr double maximumPadding = 1 << 30;
    const double exact = SaturatingMath::clamped(totalPaddingPixels(style, scale), 0, maximumPadding);
    const std::int64_t padding = SaturatingMath::rounded(exact);
    return PixelCanvas{SaturatingMath::add(width, 2 * padding), SaturatingMath::add(height, 2 * padding), padding,
                       padding, padding};
}

double scaledCornerRadius(const ScreenshotStyle& style, double imageWidth, double imageHeight,
                          double selectionWidthPoints) {
    const double scale = pointsToPixels(imageWidth, selectionWidthPoints);
    return std::min(std::max(0.0, style.cornerRadius * scale), std::min(imageWidth, imageHeight) * 0.5);
}

} // namespace tavrilune::ScreenshotExportLayout
