#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

// Points, sizes and rectangles of the desktop space: points, origin at the bottom left
// of the primary screen, y growing upward. Rectangles follow the semantics the rest of
// core was written against: a negative size describes the same area as its standardised
// form, "null" is the absence of a rectangle (what the intersection of disjoint
// rectangles gives) and differs from an empty rectangle, which has a position.
namespace tavrilune {

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point origin, Size size) : origin(origin), size(size) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    // The absence of a rectangle: infinite origin, zero size. Operations on it give it
    // back (union treats it as the identity).
    static constexpr Rect null() {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return Rect(inf, inf, 0, 0);
    }

    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    // Null, or no area: a zero width or height. A negative size is not empty.
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }

    // The same area with a non-negative size.
    Rect standardized() const {
        if (isNull()) {
            return null();
        }
        return Rect(minX(), minY(), width(), height());
    }

    // Half-open: the left and bottom borders belong to the rectangle, the right and top
    // borders do not, so neighbouring screens never both contain a point.
    bool contains(Point point) const {
        if (isEmpty()) {
            return false;
        }
        return minX() <= point.x && point.x < maxX() && minY() <= point.y && point.y < maxY();
    }

    // The common area; null when the rectangles are apart. Rectangles that only touch
    // give a zero-width (or zero-height) rectangle along the shared border, which is
    // empty but not null.
    Rect intersection(const Rect& other) const {
        if (isNull() || other.isNull()) {
            return null();
        }
        const double x1 = std::max(minX(), other.minX());
        const double x2 = std::min(maxX(), other.maxX());
        const double y1 = std::max(minY(), other.minY());
        const double y2 = std::min(maxY(), other.maxY());
        if (!(x1 <= x2) || !(y1 <= y2)) {
            return null();
        }
        return Rect(x1, y1, x2 - x1, y2 - y1);
    }

    // Whether the interiors overlap; touching along a border is not intersecting.
    bool intersects(const Rect& other) const { return !intersection(other).isEmpty(); }

    // The smallest rectangle holding both; null is the identity.
    Rect unionWith(const Rect& other) const {
        if (isNull()) {
            return other.standardized();
        }
        if (other.isNull()) {
            return standardized();
        }
        const double x1 = std::min(minX(), other.minX());
        const double x2 = std::max(maxX(), other.maxX());
        const double y1 = std::min(minY(), other.minY());
        const double y2 = std::max(maxY(), other.maxY());
        return Rect(x1, y1, x2 - x1, y2 - y1);
    }

    // Shrinks each side by dx and dy (grows for negative values); an inset larger than
    // the rectangle leaves nothing, which is null.
    Rect insetBy(double dx, double dy) const {
        if (isNull()) {
            return null();
        }
        const Rect r = standardized();
        const double w = r.size.width - 2 * dx;
        const double h = r.size.height - 2 * dy;
        if (!(w >= 0) || !(h >= 0)) {
            return null();
        }
        return Rect(r.origin.x + dx, r.origin.y + dy, w, h);
    }

    Rect offsetBy(double dx, double dy) const {
        if (isNull()) {
            return null();
        }
        return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
    }

    // Memberwise: a rectangle and its standardised form are different values.
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace tavrilune
