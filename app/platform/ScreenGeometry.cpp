#include "app/platform/ScreenGeometry.h"

#include <utility>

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

namespace NativePixels {

namespace {

double ratioOf(const NativeScreen& screen) { return screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1; }

} // namespace

Rect toLogical(const Rect& rootPixels, const NativeScreen& screen) {
    const Point origin = toLogical(rootPixels.origin, screen);
    const double ratio = ratioOf(screen);
    return Rect(origin.x, origin.y, rootPixels.size.width / ratio, rootPixels.size.height / ratio);
}

Point toLogical(Point rootPixel, const NativeScreen& screen) {
    const double ratio = ratioOf(screen);
    const Point origin = screen.pixels.origin;
    return Point{origin.x + (rootPixel.x - origin.x) / ratio, origin.y + (rootPixel.y - origin.y) / ratio};
}

Rect toRootPixels(const Rect& logical, const NativeScreen& screen) {
    const double ratio = ratioOf(screen);
    const Point origin = screen.pixels.origin;
    return Rect(origin.x + (logical.origin.x - origin.x) * ratio, origin.y + (logical.origin.y - origin.y) * ratio,
                logical.size.width * ratio, logical.size.height * ratio);
}

Point toRootPixels(Point logical, const NativeScreen& screen) {
    const double ratio = ratioOf(screen);
    const Point origin = screen.pixels.origin;
    return Point{origin.x + (logical.x - origin.x) * ratio, origin.y + (logical.y - origin.y) * ratio};
}

const NativeScreen& screenAt(Point rootPixel, const std::vector<NativeScreen>& screens, const NativeScreen& fallback) {
    for (const NativeScreen& screen : screens) {
        const Rect& r = screen.pixels;
        if (rootPixel.x >= r.minX() && rootPixel.x < r.maxX() && rootPixel.y >= r.minY() && rootPixel.y < r.maxY()) {
            return screen;
        }
    }
    return fallback;
}

} // namespace NativePixels

RootPixelGeometry::RootPixelGeometry(const ScreenGeometry& geometry, std::vector<NativeScreen> screens,
                                     NativeScreen primary)
    : geometry_(geometry), screens_(std::move(screens)), primary_(primary) {}

Rect RootPixelGeometry::toDesktop(const Rect& rootPixels) const {
    const NativeScreen& screen = NativePixels::screenAt(rootPixels.origin, screens_, primary_);
    return geometry_.toDesktop(NativePixels::toLogical(rootPixels, screen));
}

Point RootPixelGeometry::toRootPixels(Point desktopPoint) const {
    const Point logical = geometry_.toWindowSystem(desktopPoint);
    for (const NativeScreen& screen : screens_) {
        if (NativePixels::toLogical(screen.pixels, screen).contains(logical)) {
            return NativePixels::toRootPixels(logical, screen);
        }
    }
    return NativePixels::toRootPixels(logical, primary_);
}

} // namespace tavrilune
