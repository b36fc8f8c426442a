#include "app/panels/framework/HorizontalWheelScrolling.h"

#include <algorithm>
#include <cmath>

#include <QQuickItem>
#include <QWheelEvent>

namespace tavrilune::HorizontalWheelScrolling {

namespace {

constexpr double noMovement = 0.01;
constexpr double angleUnitsPerNotch = 120;

bool isHorizontallyScrollable(const QQuickItem& item) {
    if (!item.inherits("QQuickFlickable")) {
        return false;
    }
    return item.property("contentWidth").toDouble() > item.width() + 1;
}

double pointsPerNotch(const QQuickItem& flickable) {
    const double step = flickable.property(notchStepProperty).toDouble();
    return step > 0 ? step : defaultPointsPerNotch;
}

} // namespace

Delta delta(const QWheelEvent& event) {
    if (!event.pixelDelta().isNull()) {
        return Delta{double(event.pixelDelta().x()), double(event.pixelDelta().y()), true};
    }
    return Delta{event.angleDelta().x() / angleUnitsPerNotch, event.angleDelta().y() / angleUnitsPerNotch, false};
}

QQuickItem* scrollView(QQuickItem& item) {
    if (isHorizontallyScrollable(item)) {
        return &item;
    }
    for (QQuickItem* child : item.childItems()) {
        if (QQuickItem* found = scrollView(*child)) {
            return found;
        }
    }
    return nullptr;
}

bool scroll(QQuickItem& flickable, const Delta& delta) {
    const double movement = std::abs(delta.x) < noMovement ? delta.y : delta.x;
    if (std::abs(movement) <= noMovement) {
        return false;
    }
    const double step = delta.isPrecise ? movement : movement * pointsPerNotch(flickable);
    const double start = flickable.property("originX").toDouble() - flickable.property("leftMargin").toDouble();
    const double end =
        std::max(start, flickable.property("originX").toDouble() + flickable.property("contentWidth").toDouble() +
                            flickable.property("rightMargin").toDouble() - flickable.width());
    const double current = flickable.property("contentX").toDouble();
    const double target = std::clamp(current - step, start, end);
    if (std::abs(target - current) > 0.001) {
        flickable.setProperty("contentX", target);
    }
    return true;
}

bool forwardOverContent(QQuickItem& content, QPointF scenePosition, const Delta& delta) {
    if (std::abs(delta.x) >= noMovement) {
        return false;
    }
    QQuickItem* rail = scrollView(content);
    if (rail == nullptr || !rail->contains(rail->mapFromScene(scenePosition))) {
        return false;
    }
    return scroll(*rail, delta);
}

bool forwardOverHitRegions(QQuickItem& root, const std::vector<ClotheslineHitRegion>& regions, QPointF scenePosition,
                           const Delta& delta) {
    if (!ClotheslineHitRegions::forwardsWheel(regions, root.mapFromScene(scenePosition), delta.x)) {
        return false;
    }
    QQuickItem* rail = scrollView(root);
    return rail != nullptr && scroll(*rail, delta);
}

} // namespace tavrilune::HorizontalWheelScrolling
