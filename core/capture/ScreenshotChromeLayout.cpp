#include "core/capture/ScreenshotChromeLayout.h"

#include <algorithm>

namespace tavrilune::ScreenshotChromeLayout {

namespace {

// Raised to the lower limit, then lowered to the upper one, which wins.
double clampInto(double value, double lowest, double highest) { return std::min(std::max(value, lowest), highest); }

struct PreviewBounds {
    double minX;
    double maxX;
    double minY;
    double maxY;

    explicit PreviewBounds(const ScreenshotRect& bounds)
        : minX(bounds.minX() + previewInset),
          maxX(bounds.maxX() - previewWidth - previewInset),
          minY(bounds.minY() + previewInset),
          maxY(bounds.maxY() - previewHeight - previewInset) {}

    ScreenshotRect at(double x, double y) const {
        return {clampInto(x, minX, maxX), clampInto(y, minY, maxY), previewWidth, previewHeight};
    }
};

bool rightHasRoom(const ScreenshotRect& s, const ScreenshotRect& bounds) {
    return !(bounds.maxX() - previewInset < s.maxX() + previewGap + previewWidth);
}

double rightOf(const ScreenshotRect& s) { return s.maxX() + previewGap; }
double leftOf(const ScreenshotRect& s) { return s.minX() - previewGap - previewWidth; }

} // namespace

bool meetsSelection(const ScreenshotRect& frame, const ScreenshotRect& selection) {
    const ScreenshotRect s = selection.standardized();
    const ScreenshotRect grown{s.x - clearance, s.y - clearance, s.width + 2 * clearance, s.height + 2 * clearance};
    return frame.standardized().intersection(grown).has_value();
}

ScreenshotRect besideSelection(const ScreenshotRect& selection, double width, double height,
                               const ScreenshotRect& bounds) {
    constexpr double m = besideMargin;
    ScreenshotRect s = selection.standardized();
    s.width = std::max(s.width, 1.0);
    s.height = std::max(s.height, 1.0);

    double x = s.midX() - width / 2;
    double y = s.maxY() + m;
    if (y + height > bounds.maxY() - m) {
        y = s.minY() - m - height;
    }
    if (y < bounds.minY() + m) {
        y = std::min(bounds.maxY() - m - height, std::max(bounds.minY() + m, s.midY() - height / 2));
        if (s.maxX() + m + width <= bounds.maxX() - m) {
            x = s.maxX() + m;
        } else if (s.minX() - m - width >= bounds.minX() + m) {
            x = s.minX() - m - width;
        }
    }
    x = clampInto(x, bounds.minX() + m, bounds.maxX() - m - width);
    y = clampInto(y, bounds.minY() + m, bounds.maxY() - m - height);
    return {x, y, width, height};
}

ScreenshotRect besideSelection(const ScreenshotRect& selection, double width, double height,
                               const ScreenshotRect& bounds, const ScreenshotRect& toolbar) {
    const ScreenshotRect usual = besideSelection(selection, width, height, bounds);
    const ScreenshotRect bar = toolbar.standardized();
    const auto covers = [&](const ScreenshotRect& frame) { return frame.intersection(bar).has_value(); };
    if (bar.width <= 0 || bar.height <= 0 || !covers(usual)) {
        return usual;
    }
    constexpr double m = besideMargin;
    const ScreenshotRect s = selection.standardized();
    const double level = clampInto(s.midY() - height / 2, bounds.minY() + m, bounds.maxY() - m - height);
    std::vector<ScreenshotRect> places;
    const auto fitsAcross = [&](double x) { return x >= bounds.minX() + m && x + width <= bounds.maxX() - m; };
    for (const double x : {bar.maxX() + m, bar.minX() - m - width, s.maxX() + m, s.minX() - m - width}) {
        if (fitsAcross(x)) {
            places.push_back({x, level, width, height});
        }
    }
    if (bar.minY() - m - height >= bounds.minY() + m) {
        places.push_back({clampInto(s.midX() - width / 2, bounds.minX() + m, bounds.maxX() - m - width),
                          bar.minY() - m - height, width, height});
    }
    for (const bool clearOfSelection : {true, false}) {
        for (const ScreenshotRect& place : places) {
            if (!covers(place) && !(clearOfSelection && meetsSelection(place, s))) {
                return place;
            }
        }
    }
    return usual;
}

ScreenshotRect topCentre(const ScreenshotRect& visibleFrame, double width, double height) {
    return {visibleFrame.midX() - width / 2, visibleFrame.maxY() - height - hudTopInset, width, height};
}

std::optional<ScreenshotRect> hudFrame(const ScreenshotRect& selection, double width, double height,
                                       const ScreenshotRect& bounds, const std::vector<ScreenshotRect>& visibleFrames) {
    std::vector<ScreenshotRect> places{topCentre(bounds, width, height),
                                       besideSelection(selection, width, height, bounds)};
    for (const ScreenshotRect& visibleFrame : visibleFrames) {
        places.push_back(topCentre(visibleFrame, width, height));
    }
    for (const ScreenshotRect& place : places) {
        if (!meetsSelection(place, selection)) {
            return place;
        }
    }
    return std::nullopt;
}

ScreenshotRect scrollPreviewFrame(const ScreenshotRect& selection, const ScreenshotRect& bounds) {
    const ScreenshotRect s = selection.standardized();
    const double x = rightHasRoom(s, bounds) ? rightOf(s) : leftOf(s);
    return PreviewBounds(bounds).at(x, s.midY() - previewHeight / 2);
}

std::optional<ScreenshotRect> scrollPreviewPlacement(const ScreenshotRect& selection, const ScreenshotRect& bounds,
                                                     const std::vector<ScreenshotRect>& visibleFrames) {
    const ScreenshotRect s = selection.standardized();
    const PreviewBounds inside(bounds);
    const double centredX = s.midX() - previewWidth / 2;
    std::vector<ScreenshotRect> places{
        scrollPreviewFrame(s, bounds),
        inside.at(rightHasRoom(s, bounds) ? leftOf(s) : rightOf(s), s.midY() - previewHeight / 2),
        inside.at(centredX, s.maxY() + previewGap),
        inside.at(centredX, s.minY() - previewGap - previewHeight),
    };
    for (const ScreenshotRect& visibleFrame : visibleFrames) {
        places.push_back(scrollPreviewFrame(s, visibleFrame));
    }
    for (const ScreenshotRect& place : places) {
        if (!meetsSelection(place, s)) {
            return place;
        }
    }
    return std::nullopt;
}

} // namespace tavrilune::ScreenshotChromeLayout
