#include "core/recording/ScreenCaptureGeometry.h"

#include <algorithm>
#include <cmath>

#include "core/support/SaturatingMath.h"

namespace tavrilune {

namespace {

// max(value, floor) that also turns a NaN into the floor.
double atLeast(double value, double floor) { return value >= floor ? value : floor; }

} // namespace

namespace ScreenCaptureGeometry {

PixelSize nativePixelSize(double pointWidth, double pointHeight, double backingScale) {
    const double scale = backingScale <= 0 ? 0 : backingScale;
    return PixelSize{
        std::max<std::int64_t>(2, SaturatingMath::rounded(pointWidth * scale)),
        std::max<std::int64_t>(2, SaturatingMath::rounded(pointHeight * scale)),
    };
}

std::int64_t evenPixelSide(double points, double scale) {
    const double rounded = std::round(std::abs(points) * scale);
    if (!(rounded > 2)) {
        return 2;
    }
    const auto pixels = static_cast<std::int64_t>(std::min(rounded, 1e9));
    return pixels - pixels % 2;
}

Rect sourceRect(const Rect& selection, const Rect& screenFrame) {
    const double minX = selection.minX();
    const double minY = selection.minY();
    const double width = selection.width();
    const double height = selection.height();
    const double screenTop = screenFrame.origin.y + screenFrame.size.height;
    return Rect(minX - screenFrame.origin.x, screenTop - (minY + height), width, height);
}

std::optional<Point> selectionLocalPoint(double globalX, double globalY, const Rect& selection) {
    const double minX = selection.minX();
    const double minY = selection.minY();
    const double maxX = minX + selection.width();
    const double maxY = minY + selection.height();
    if (!(minX <= globalX && globalX < maxX && minY <= globalY && globalY < maxY)) {
        return std::nullopt;
    }
    return Point{globalX - minX, maxY - globalY};
}

} // namespace ScreenCaptureGeometry

namespace ScreenRecordExportScale {

Fit fit(double width, double height, double maxEdge) {
    const double w = atLeast(width, 1);
    const double h = atLeast(height, 1);
    const double longest = std::max(w, h);
    const double scale = maxEdge < longest ? maxEdge / longest : 1.0;
    const auto evenSide = [](double side) {
        const std::int64_t rounded = std::max<std::int64_t>(1, SaturatingMath::rounded(side));
        return rounded & ~std::int64_t{1};
    };
    return Fit{evenSide(w * scale), evenSide(h * scale), scale};
}

} // namespace ScreenRecordExportScale

} // namespace tavrilune
