#include "core/capture/ScreenshotOverlayGeometry.h"

#include <algorithm>
#include <cmath>

namespace tavrilune::ScreenshotOverlayGeometry {

ScreenshotViewRect viewRect(const ScreenshotRect& rect, const ScreenshotRect& screenFrame) {
    const ScreenshotRect standard = rect.standardized();
    const double x = standard.x - screenFrame.minX();
    const double y = screenFrame.height - (standard.y - screenFrame.minY()) - standard.height;
    return {x, y, standard.width, standard.height};
}

ScreenshotViewRect framed(const ScreenshotViewRect& rect) {
    const double width = std::max(rect.width, 1.0);
    const double height = std::max(rect.height, 1.0);
    return {rect.midX() - width / 2, rect.midY() - height / 2, width, height};
}

std::optional<ScreenshotRect> activeSelection(bool choosing, const std::optional<ScreenshotRect>& selection,
                                              const std::optional<ScreenshotRect>& draftSelection) {
    if (choosing && draftSelection) {
        return draftSelection;
    }
    return selection;
}

double cornerRadius(double width, double height, double styleCornerRadius) {
    const double radius = std::min(std::min(width, height) / 2, std::max(styleCornerRadius, 0.0));
    return std::max(radius, 0.0);
}

double padding(double contentPadding) { return std::max(contentPadding, 0.0); }

bool showsPaddingRing(double contentPadding) { return contentPadding > paddingRingThreshold; }

double ringCornerRadius(double corner, double padding) { return corner + ringCornerPerPadding * padding; }

double frameLineWidth(bool emphasised) { return emphasised ? emphasisedFrameWidth : frameWidth; }

double handleSideLength(bool active) { return active ? activeHandleSide : handleSide; }

Point handleCenter(ScreenshotResizeHandle handle, const ScreenshotViewRect& selection) {
    switch (handle) {
    case ScreenshotResizeHandle::top: return {selection.midX(), selection.y};
    case ScreenshotResizeHandle::bottom: return {selection.midX(), selection.maxY()};
    case ScreenshotResizeHandle::left: return {selection.x, selection.midY()};
    case ScreenshotResizeHandle::right: return {selection.maxX(), selection.midY()};
    case ScreenshotResizeHandle::topLeft: return {selection.x, selection.y};
    case ScreenshotResizeHandle::topRight: return {selection.maxX(), selection.y};
    case ScreenshotResizeHandle::bottomLeft: return {selection.x, selection.maxY()};
    case ScreenshotResizeHandle::bottomRight: break;
    }
    return {selection.maxX(), selection.maxY()};
}

std::string sizeBadgeText(double width, double height) {
    // std::llround rounds halves away from zero; a NaN or huge side reads as 0.
    const auto whole = [](double value) {
        return std::isfinite(value) && std::abs(value) < 9e18 ? std::llround(value) : 0LL;
    };
    return std::to_string(whole(width)) + " \u00D7 " + std::to_string(whole(height));
}

Point sizeBadgeCenter(const ScreenshotViewRect& selection, double padding) {
    return {selection.midX(), std::max(selection.y - padding - sizeBadgeGap, sizeBadgeMinimumY)};
}

Point statusCapsuleCenter(double canvasWidth, double canvasHeight, Size capsule,
                          const std::optional<ScreenshotViewRect>& toolbar) {
    const Point usual{canvasWidth / 2, canvasHeight - statusCapsuleBottomGap};
    if (!toolbar) {
        return usual;
    }
    const ScreenshotViewRect shown{usual.x - capsule.width / 2, usual.y - capsule.height / 2, capsule.width,
                                   capsule.height};
    const bool covers = shown.x < toolbar->maxX() && toolbar->x < shown.maxX() && shown.y < toolbar->maxY() &&
                        toolbar->y < shown.maxY();
    if (!covers) {
        return usual;
    }
    return {usual.x, toolbar->y - statusCapsuleToolbarGap - capsule.height / 2};
}

} // namespace tavrilune::ScreenshotOverlayGeometry
