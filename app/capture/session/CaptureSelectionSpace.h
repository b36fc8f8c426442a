#pragma once

#include <algorithm>

#include "core/capture/ScreenshotAnnotation.h"
#include "core/capture/ScreenshotSelectionGeometry.h"

namespace tavrilune {

// The selection as annotations see it: normalised from its top-left corner, y down.
struct SelectionSpace {
    double minX = 0;
    double minY = 0;
    double width = 0;
    double height = 0;
    // Never below 1, so that a degenerate selection divides safely.
    double clampedWidth = 1;
    double clampedHeight = 1;

    explicit SelectionSpace(const ScreenshotRect& selection) {
        const ScreenshotRect rect = selection.standardized();
        minX = rect.minX();
        minY = rect.minY();
        width = rect.width;
        height = rect.height;
        clampedWidth = std::max(width, 1.0);
        clampedHeight = std::max(height, 1.0);
    }

    ScreenshotPoint normalized(Point point) const {
        return {(point.x - minX) / clampedWidth, 1 - (point.y - minY) / clampedHeight};
    }
    double shortSide() const { return std::max(1.0, std::min(clampedWidth, clampedHeight)); }
    // The raw width: a selection thinner than a point still hit-tests as thin.
    double aspect() const { return width / clampedHeight; }
    Point clamped(Point point) const {
        return {std::clamp(point.x, minX, minX + width), std::clamp(point.y, minY, minY + height)};
    }
};

} // namespace tavrilune
