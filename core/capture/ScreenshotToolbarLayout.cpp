#include "core/capture/ScreenshotToolbarLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/support/SaturatingMath.h"

namespace tavrilune {

namespace ScreenshotToolbarLayout {

double width(double canvasWidth, double selectionWidth) {
    return std::min(std::max(canvasWidth - 2 * sideMargin, 1.0), std::max(std::abs(selectionWidth), minimumWidth));
}

double centerX(double canvasWidth, double selectionMidX, double toolbarWidth) {
    const double half = toolbarWidth / 2;
    const double lowest = half + sideMargin;
    const double highest = canvasWidth - sideMargin - half;
    if (lowest > highest) {
        return canvasWidth / 2;
    }
    return std::clamp(selectionMidX, lowest, highest);
}

double centerY(double canvasHeight, double selectionMaxY, double contentPadding) {
    return std::min(canvasHeight - bottomClearance, selectionMaxY + std::max(contentPadding, 0.0) + gapBelowSelection);
}

ScreenshotRect desktopRect(const ScreenshotViewRect& rect, const ScreenshotRect& screenFrame) {
    const ScreenshotRect frame = screenFrame.standardized();
    return {frame.x + rect.x, frame.y + frame.height - rect.maxY(), rect.width, rect.height};
}

} // namespace ScreenshotToolbarLayout

namespace ScreenshotColorPickHUDLayout {

namespace {

// The panel's half size, which the pointer offset and the edges keep clear of.
constexpr double halfWidth = 90;
constexpr double bottomClearance = 48;
constexpr double topClearance = 56;
constexpr double pointerOffsetX = 72;
constexpr double pointerOffsetY = 68;

} // namespace

Point center(double canvasWidth, double canvasHeight, Point pointer, const ScreenshotRect& screenFrame) {
    const ScreenshotRect frame = screenFrame.standardized();
    return {std::min(canvasWidth - halfWidth, std::max(pointer.x - frame.x + pointerOffsetX, halfWidth)),
            std::min(canvasHeight - bottomClearance,
                     std::max(frame.y + frame.height - pointer.y + pointerOffsetY, topClearance))};
}

} // namespace ScreenshotColorPickHUDLayout

namespace ScreenshotTextFieldLayout {

double fontSize(double width, double height, double fontSizeNormalized) {
    return std::max(std::min(width, height) * fontSizeNormalized, minimumFontSize);
}

ScreenshotViewRect field(const ScreenshotViewRect& box, double selectionHeight) {
    return {box.x - horizontalInset, box.y - verticalInset, box.width + 2 * horizontalInset,
            std::min(box.height + 2 * verticalInset, selectionHeight)};
}

} // namespace ScreenshotTextFieldLayout

namespace ScreenshotOCRPopoverLayout {

Size size(double canvasWidth, double canvasHeight) {
    return {std::min(std::max(canvasWidth - 2 * margin, 280.0), 390.0),
            std::min(std::max(canvasHeight - 2 * margin, 260.0), 350.0)};
}

namespace {

// Raised to the low bound, then lowered to the high one, which wins when both cannot hold.
double held(double value, double low, double high) { return std::min(std::max(value, low), high); }

} // namespace

Point center(const ScreenshotViewRect& selection, Size panel, Size canvas) {
    const double w = panel.width;
    const double h = panel.height;
    const double y0 = held(selection.midY(), h / 2 + margin, canvas.height - margin - h / 2);
    if (selection.maxX() + gap + w <= canvas.width - margin) {
        return {selection.maxX() + gap + w / 2, y0};
    }
    if (selection.x - gap - w >= margin) {
        return {selection.x - gap - w / 2, y0};
    }
    const double x0 = held(selection.midX(), w / 2 + margin, canvas.width - margin - w / 2);
    if (selection.y - gap - h >= margin) {
        return {x0, selection.y - gap - h / 2};
    }
    if (selection.maxY() + gap + h <= canvas.height - margin) {
        return {x0, selection.maxY() + gap + h / 2};
    }
    return {x0, y0};
}

namespace {

ScreenshotViewRect frameAt(Point centre, Size panel) {
    return {centre.x - panel.width / 2, centre.y - panel.height / 2, panel.width, panel.height};
}

bool meet(const ScreenshotViewRect& a, const ScreenshotViewRect& b) {
    return a.x < b.maxX() && b.x < a.maxX() && a.y < b.maxY() && b.y < a.maxY();
}

} // namespace

Point center(const ScreenshotViewRect& selection, Size panel, Size canvas, const ScreenshotViewRect& toolbar) {
    const Point usual = center(selection, panel, canvas);
    if (toolbar.width <= 0 || toolbar.height <= 0 || !meet(frameAt(usual, panel), toolbar)) {
        return usual;
    }
    const double w = panel.width;
    const double h = panel.height;
    const double y0 = held(selection.midY(), h / 2 + margin, canvas.height - margin - h / 2);
    const double x0 = held(selection.midX(), w / 2 + margin, canvas.width - margin - w / 2);
    std::vector<Point> places;
    const bool rightFirst = usual.x >= selection.midX();
    for (const bool right : {rightFirst, !rightFirst}) {
        if (right && toolbar.maxX() + gap + w <= canvas.width - margin) {
            places.push_back({toolbar.maxX() + gap + w / 2, y0});
        } else if (!right && toolbar.x - gap - w >= margin) {
            places.push_back({toolbar.x - gap - w / 2, y0});
        }
    }
    if (selection.y - gap - h >= margin) {
        places.push_back({x0, selection.y - gap - h / 2});
    }
    if (toolbar.maxY() + gap + h <= canvas.height - margin) {
        places.push_back({x0, toolbar.maxY() + gap + h / 2});
    }
    places.push_back({x0, y0});
    for (const bool clearOfSelection : {true, false}) {
        for (const Point& place : places) {
            const ScreenshotViewRect frame = frameAt(place, panel);
            if (!meet(frame, toolbar) && !(clearOfSelection && meet(frame, selection))) {
                return place;
            }
        }
    }
    return usual;
}

} // namespace ScreenshotOCRPopoverLayout

namespace ScreenshotOptionValueText {

std::string strokeWidth(double normalized) { return rounded(normalized * 400); }

std::string rounded(double value) { return std::to_string(SaturatingMath::rounded(value)); }

} // namespace ScreenshotOptionValueText

} // namespace tavrilune
