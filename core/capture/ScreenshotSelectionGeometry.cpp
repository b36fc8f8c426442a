#include "core/capture/ScreenshotSelectionGeometry.h"

#include <algorithm>
#include <cmath>

namespace tavrilune {

ScreenshotRect ScreenshotRect::standardized() const {
    return ScreenshotRect{minX(), minY(), std::abs(width), std::abs(height)};
}

double ScreenshotRect::minX() const { return std::min(x, x + width); }
double ScreenshotRect::maxX() const { return std::max(x, x + width); }
double ScreenshotRect::minY() const { return std::min(y, y + height); }
double ScreenshotRect::maxY() const { return std::max(y, y + height); }
double ScreenshotRect::midX() const { return (minX() + maxX()) * 0.5; }
double ScreenshotRect::midY() const { return (minY() + maxY()) * 0.5; }
double ScreenshotRect::area() const { return std::abs(width * height); }

bool ScreenshotRect::contains(double px, double py) const {
    return minX() <= px && px < maxX() && minY() <= py && py < maxY();
}

std::optional<ScreenshotRect> ScreenshotRect::intersection(const ScreenshotRect& other) const {
    const double left = std::max(minX(), other.minX());
    const double bottom = std::max(minY(), other.minY());
    const double right = std::min(maxX(), other.maxX());
    const double top = std::min(maxY(), other.maxY());
    if (!(right - left > 0) || !(top - bottom > 0)) {
        return std::nullopt;
    }
    return ScreenshotRect{left, bottom, right - left, top - bottom};
}

JsonValue toJson(const ScreenshotRect& rect) {
    return JsonValue{{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

template <>
ScreenshotRect fromJson<ScreenshotRect>(const JsonValue& value) {
    return ScreenshotRect{
        Json::readDouble(Json::requiredMember(value, "x"), "x"),
        Json::readDouble(Json::requiredMember(value, "y"), "y"),
        Json::readDouble(Json::requiredMember(value, "width"), "width"),
        Json::readDouble(Json::requiredMember(value, "height"), "height"),
    };
}

namespace {

constexpr RawValueTable<ScreenshotResizeHandle, 8> kHandleRawValues{{
    {ScreenshotResizeHandle::top, "top"},
    {ScreenshotResizeHandle::bottom, "bottom"},
    {ScreenshotResizeHandle::left, "left"},
    {ScreenshotResizeHandle::right, "right"},
    {ScreenshotResizeHandle::topLeft, "topLeft"},
    {ScreenshotResizeHandle::topRight, "topRight"},
    {ScreenshotResizeHandle::bottomLeft, "bottomLeft"},
    {ScreenshotResizeHandle::bottomRight, "bottomRight"},
}};

} // namespace

std::string_view rawValue(ScreenshotResizeHandle handle) { return rawValueIn(kHandleRawValues, handle); }

template <>
std::optional<ScreenshotResizeHandle> fromRawValue<ScreenshotResizeHandle>(std::string_view raw) {
    return caseWithRawValue(kHandleRawValues, raw);
}

const std::array<ScreenshotResizeHandle, 8>& allScreenshotResizeHandles() {
    static constexpr std::array<ScreenshotResizeHandle, 8> handles = casesIn(kHandleRawValues);
    return handles;
}

namespace ScreenshotSelectionPolicy {

ScreenshotRect clamp(const ScreenshotRect& rect, const ScreenshotRect& bounds) {
    const ScreenshotRect r = rect.standardized();
    const ScreenshotRect b = bounds.standardized();

    double x = std::max(b.minX(), std::min(b.maxX(), r.minX()));
    double y = std::max(b.minY(), std::min(b.maxY(), r.minY()));
    double w = std::min(r.width, b.maxX() - x);
    double h = std::min(r.height, b.maxY() - y);
    if (x + w > b.maxX()) {
        w = std::max(b.maxX() - x, 0.0);
    }
    if (y + h > b.maxY()) {
        h = std::max(b.maxY() - y, 0.0);
    }

    // It did not fit where it was: slide it back from the far edge, cutting only what
    // the bounds cannot hold.
    if (w < r.width) {
        x = std::max(b.minX(), b.maxX() - r.width);
        w = std::min(b.maxX() - x, r.width);
    }
    if (h < r.height) {
        y = std::max(b.minY(), b.maxY() - r.height);
        h = std::min(b.maxY() - y, r.height);
    }
    return ScreenshotRect{x, y, std::max(w, 0.0), std::max(h, 0.0)};
}

bool isValidSelection(const ScreenshotRect& rect) {
    return std::abs(rect.width) >= minimumSide && std::abs(rect.height) >= minimumSide;
}

ScreenshotRect rect(Point from, Point to, const ScreenshotRect& bounds) {
    const ScreenshotRect spanned{std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x),
                                 std::abs(to.y - from.y)};
    return clamp(spanned, bounds);
}

} // namespace ScreenshotSelectionPolicy

namespace ScreenshotSelectionMove {

ScreenshotRect move(const ScreenshotRect& rect, double dx, double dy, const ScreenshotRect& bounds) {
    const ScreenshotRect r = rect.standardized();
    const ScreenshotRect b = bounds.standardized();
    const ScreenshotRect proposed{r.x + dx, r.y + dy, r.width, r.height};
    const ScreenshotRect clamped = ScreenshotSelectionPolicy::clamp(proposed, b);
    if (std::abs(clamped.width - r.width) <= 0.5 && std::abs(clamped.height - r.height) <= 0.5) {
        return clamped;
    }

    // Larger than the bounds on some axis: keep the size and pin the far edge.
    const double x = std::min(b.maxX() - r.width, std::max(proposed.x, b.minX()));
    const double y = std::min(b.maxY() - r.height, std::max(proposed.y, b.minY()));
    return ScreenshotRect{x, y, r.width, r.height};
}

} // namespace ScreenshotSelectionMove

namespace ScreenshotSelectionResize {

std::optional<ScreenshotResizeHandle> handle(double x, double y, const ScreenshotRect& rect, double tolerance) {
    const ScreenshotRect r = rect.standardized();
    const double t = tolerance;
    if (x < r.minX() - t || y < r.minY() - t || x > r.maxX() + t || y > r.maxY() + t) {
        return std::nullopt;
    }

    const bool nearLeft = std::abs(x - r.minX()) <= t;
    const bool nearRight = std::abs(x - r.maxX()) <= t;
    const bool nearBottom = std::abs(y - r.minY()) <= t;
    const bool nearTop = std::abs(y - r.maxY()) <= t;

    if (nearLeft && nearTop) {
        return ScreenshotResizeHandle::topLeft;
    }
    if (nearRight && nearTop) {
        return ScreenshotResizeHandle::topRight;
    }
    if (nearLeft && nearBottom) {
        return ScreenshotResizeHandle::bottomLeft;
    }
    if (nearRight && nearBottom) {
        return ScreenshotResizeHandle::bottomRight;
    }
    if (nearTop) {
        return ScreenshotResizeHandle::top;
    }
    if (nearBottom) {
        return ScreenshotResizeHandle::bottom;
    }
    if (nearLeft) {
        return ScreenshotResizeHandle::left;
    }
    if (nearRight) {
        return ScreenshotResizeHandle::right;
    }
    return std::nullopt;
}

ScreenshotRect resize(const ScreenshotRect& rect, ScreenshotResizeHandle handle, double toX, double y,
                      const ScreenshotRect& bounds, double minimumSide) {
    const ScreenshotRect r = rect.standardized();
    const ScreenshotRect b = bounds.standardized();
    const double side = std::max(minimumSide, 0.0);
    const double minW = std::min(b.width, side);
    const double minH = std::min(b.height, side);

    double left = r.minX();
    double right = r.maxX();
    double bottom = r.minY();
    double top = r.maxY();

    using H = ScreenshotResizeHandle;
    if (handle == H::left || handle == H::topLeft || handle == H::bottomLeft) {
        left = std::min(std::max(toX, b.minX()), right - minW);
    }
    if (handle == H::right || handle == H::topRight || handle == H::bottomRight) {
        right = std::max(std::min(toX, b.maxX()), left + minW);
    }
    if (handle == H::top || handle == H::topLeft || handle == H::topRight) {
        top = std::max(std::min(y, b.maxY()), bottom + minH);
    }
    if (handle == H::bottom || handle == H::bottomLeft || handle == H::bottomRight) {
        bottom = std::min(std::max(y, b.minY()), top - minH);
    }

    return ScreenshotRect{left, bottom, right - left, top - bottom};
}

} // namespace ScreenshotSelectionResize

namespace ScreenshotScreenMapping {

ScreenshotRect map(const ScreenshotRect& rect, const ScreenshotRect& from, const ScreenshotRect& to) {
    const ScreenshotRect r = rect.standardized();
    const ScreenshotRect t = to.standardized();
    // A degenerate source frame has no proportions to carry over.
    if (from.width == 0 || from.height == 0 || std::isnan(from.width) || std::isnan(from.height)) {
        return ScreenshotSelectionPolicy::clamp(r, t);
    }

    const ScreenshotRect f = from.standardized();
    return ScreenshotRect{
        t.minX() + (r.minX() - f.minX()) / f.width * t.width,
        t.minY() + (r.minY() - f.minY()) / f.height * t.height,
        r.width / f.width * t.width,
        r.height / f.height * t.height,
    };
}

} // namespace ScreenshotScreenMapping

namespace ScreenshotSnapPolicy {
namespace {

// The later of equally near candidates wins, hence "<=".
double snapEdge(double edge, const std::vector<double>& candidates, double threshold) {
    double best = edge;
    double bestDistance = threshold;
    for (const double candidate : candidates) {
        const double distance = std::abs(candidate - edge);
        if (distance <= bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

ScreenshotRect snapRect(const ScreenshotRect& proposed, const std::vector<ScreenshotRect>& windows, double threshold) {
    const ScreenshotRect p = proposed.standardized();
    if (!(threshold > 0) || windows.empty()) {
        return p;
    }

    std::vector<double> xs;
    std::vector<double> ys;
    xs.reserve(windows.size() * 2);
    ys.reserve(windows.size() * 2);
    for (const ScreenshotRect& window : windows) {
        xs.push_back(window.minX());
        xs.push_back(window.maxX());
        ys.push_back(window.minY());
        ys.push_back(window.maxY());
    }

    const double left = snapEdge(p.minX(), xs, threshold);
    const double right = snapEdge(p.maxX(), xs, threshold);
    const double bottom = snapEdge(p.minY(), ys, threshold);
    const double top = snapEdge(p.maxY(), ys, threshold);
    const double minX = std::min(left, right);
    const double minY = std::min(bottom, top);
    return ScreenshotRect{minX, minY, std::max(left, right) - minX, std::max(bottom, top) - minY};
}

} // namespace ScreenshotSnapPolicy

namespace ScreenshotWindowHitTest {

std::optional<ScreenshotRect> windowUnderPoint(double x, double y, const std::vector<ScreenshotRect>& windows) {
    for (const ScreenshotRect& window : windows) {
        if (window.contains(x, y)) {
            return window;
        }
    }
    return std::nullopt;
}

} // namespace ScreenshotWindowHitTest

} // namespace tavrilune
