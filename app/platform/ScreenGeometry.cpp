#include "app/platform/ScreenGeometry.h"

namespace tavrilune {

ScreenGeometry::ScreenGeometry(const Rect& primaryScreen)
    : originX_(primaryScreen.minX()), bottomY_(primaryScreen.maxY()) {}

Rect ScreenGeometry::toDesktop(const Rect& windowSystemRect) const {
    const Rect r = windowSystemRect.standardized();
    return Rect(r.origin.x - originX_, bottomY_ - r.maxY(), r.size.width, r.size.height);
}

Rect ScreenGeometry::toWindowSystem(const Rect& desktopRect) const {
    const Rect r = desktopRect.standardized();
    return Rect(r.origin.x + originX_, bottomY_ - r.maxY(), r.size.width, r.size.height);
}

Point ScreenGeometry::toDesktop(Point windowSystemPoint) const {
    return Point{windowSystemPoint.x - originX_, bottomY_ - windowSystemPoint.y};
}

Point ScreenGeometry::toWindowSystem(Point desktopPoint) const {
    return Point{desktopPoint.x + originX_, bottomY_ - desktopPoint.y};
}

Point ScreenGeometry::pointerToDesktop(Point windowSystemPixel) const {
    return toDesktop(Point{windowSystemPixel.x + 0.5, windowSystemPixel.y + 0.5});
}

} // namespace tavrilune
