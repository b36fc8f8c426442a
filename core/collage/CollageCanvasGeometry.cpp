#include "core/collage/CollageCanvasGeometry.h"

#include <algorithm>

#include "core/collage/CollageStyle.h"

namespace tavrilune::CollageCanvasGeometry {

namespace {

constexpr double kSideInset = 28;
constexpr double kTopInset = 24;
constexpr double kBottomInset = 72;

} // namespace

Rect availableArea(double columnWidth, double columnHeight) {
    return Rect(kSideInset, kTopInset, std::max(columnWidth - 2 * kSideInset, 1.0),
                std::max(columnHeight - kTopInset - kBottomInset, 1.0));
}

Rect letterboxedRect(const Rect& area, double aspect) {
    if (area.size.width <= 0 || area.size.height <= 0 || !(aspect > 0)) {
        return Rect();
    }
    double width = area.size.width;
    double height = width / aspect;
    if (aspect < area.size.width / area.size.height) {
        height = area.size.height;
        width = aspect * height;
    }
    return Rect(area.midX() - width / 2, area.midY() - height / 2, width, height);
}

double previewScale(double canvasHeight) { return canvasHeight / static_cast<double>(CollageExportSize::baseHeight); }

} // namespace tavrilune::CollageCanvasGeometry
