#pragma once

#include <vector>

#include "core/support/Geometry.h"

namespace tavrilune {

// The one bridge between the window system's coordinates (Qt and X11: y grows downward,
// origin at the top left of the virtual screen, rectangles given by their top-left
// corner) and the desktop space of core (origin at the bottom left of the primary
// screen, y grows upward, rectangles given by their bottom-left corner). Both use the
// same unit, Qt's logical pixel, which is core's point.
class ScreenGeometry {
public:
    // `primaryScreen` is the primary screen's rectangle in window-system coordinates.
    explicit ScreenGeometry(const Rect& primaryScreen);

    Rect toDesktop(const Rect& windowSystemRect) const;
    Rect toWindowSystem(const Rect& desktopRect) const;

    // Geometric points (corners, edges), not pixels.
    Point toDesktop(Point windowSystemPoint) const;
    Point toWindowSystem(Point desktopPoint) const;

    // Where the pointer on pixel (x, y) stands in the desktop space: the pixel's centre.
    // A corner would fall on the wrong side of a half-open edge once y is flipped (the
    // top row of a window would count as outside it, the row below as inside).
    Point pointerToDesktop(Point windowSystemPixel) const;

private:
    double originX_;
    // The primary screen's bottom edge in window-system coordinates: desktop y = 0.
    double bottomY_;
};

// A screen as the X server lays it out: its rectangle in root pixels, and the ratio Qt
// divides its sizes by. Qt keeps a screen's logical origin at its native origin, so on a
// scaled screen only the distances from that origin shrink.
struct NativeScreen {
    Rect pixels;
    double devicePixelRatio = 1;

    friend bool operator==(const NativeScreen&, const NativeScreen&) = default;
};

// Root pixels to Qt's logical pixels and back, by the rule of the screen they lie on.
// The result of toLogical goes on through ScreenGeometry into the desktop space.
namespace NativePixels {

Rect toLogical(const Rect& rootPixels, const NativeScreen& screen);
Point toLogical(Point rootPixel, const NativeScreen& screen);
Rect toRootPixels(const Rect& logical, const NativeScreen& screen);
Point toRootPixels(Point logical, const NativeScreen& screen);
// The screen holding the pixel (half-open), else `fallback`.
const NativeScreen& screenAt(Point rootPixel, const std::vector<NativeScreen>& screens, const NativeScreen& fallback);

} // namespace NativePixels

// Root pixels and the desktop space for one layout of the screens, each through its own
// screen's rule. A plain value, so it may be used away from the main thread.
class RootPixelGeometry {
public:
    RootPixelGeometry(const ScreenGeometry& geometry, std::vector<NativeScreen> screens, NativeScreen primary);

    // By the rule of the screen holding the rectangle's top-left pixel (the primary
    // screen's when none does).
    Rect toDesktop(const Rect& rootPixels) const;
    // The root position of a desktop point, by the rule of the screen showing it (the
    // primary screen's when none does).
    Point toRootPixels(Point desktopPoint) const;

private:
    ScreenGeometry geometry_;
    std::vector<NativeScreen> screens_;
    NativeScreen primary_;
};

} // namespace tavrilune
