#pragma once

#include <cstdint>

#include "core/capture/ScreenshotStyle.h"

// The size of an exported screenshot: pixels per selection point, the transparent
// padding, the content's corner radius and the reach of its shadow. Pure arithmetic on
// the style (its corner radius, shadow switch and padding) and the image and selection
// sizes; the export shadow's blur follows the padding, not the style's shadowBlur.
namespace tavrilune::ScreenshotExportLayout {

inline constexpr double shadowBlurPerPadding = 0.7;
inline constexpr double maxShadowBlurPoints = 36.0;
// Downward shadow offset per unit of blur.
inline constexpr double shadowOffsetPerBlur = 0.35;

struct CanvasLayout {
    double width = 0;
    double height = 0;
    double contentOriginX = 0;
    double contentOriginY = 0;
    double padding = 0;
    double contentPadding = 0;
    // How far the shadow reaches past the content; it does not enlarge the canvas.
    double shadowBleed = 0;

    friend bool operator==(const CanvasLayout&, const CanvasLayout&) = default;
};

struct PixelCanvas {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t contentOriginX = 0;
    std::int64_t contentOriginY = 0;
    std::int64_t padding = 0;

    friend bool operator==(const PixelCanvas&, const PixelCanvas&) = default;
};

// Image pixels per selection point; 1 for a selection of 0.5 points or less.
double pointsToPixels(double imageWidth, double selectionWidthPoints);
double shadowBlurPoints(const ScreenshotStyle& style);
double scaledShadowBlur(const ScreenshotStyle& style, double pointsToPixels);
// Blur × 1.75 + 10 with the shadow on, else 0.
double shadowBleedPixels(const ScreenshotStyle& style, double pointsToPixels);
double totalPaddingPixels(const ScreenshotStyle& style, double pointsToPixels);
double contentPaddingPixels(const ScreenshotStyle& style, double pointsToPixels);
CanvasLayout canvasSize(double imageWidth, double imageHeight, const ScreenshotStyle& style,
                        double selectionWidthPoints);
// The canvas in whole pixels: the padding rounded, halves away from zero. Negative image
// sizes count as 0.
PixelCanvas pixelAlignedCanvas(std::int64_t imageWidth, std::int64_t imageHeight, const ScreenshotStyle& style,
                               double selectionWidthPoints);
// Never above half the shorter image side.
double scaledCornerRadius(const ScreenshotStyle& style, double imageWidth, double imageHeight,
                          double selectionWidthPoints);

} // namespace tavrilune::ScreenshotExportLayout
