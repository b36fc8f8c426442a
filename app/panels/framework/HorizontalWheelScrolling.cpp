#include "app/panels/framework/HorizontalWheelScrolling.h"

#include <algorithm>
#include <cmath>

#include <QQuickItem>
#include <QWheelEvent>

namespace tavrilune::HorizontalWheelScrolling {

namespace {

constexpr double noMovement = 0.01;
constexpr double angleUnitsPerLine = 120;

bool isHorizontallyScrollable(const QQuickItem& item) {
    if (!item.inherits("QQuickFlickable")) {
        return false;
    }
    return item.property("contentWidth").toDouble() > item.width() + 1;
}

} // namespace

Delta delta(const QWheelEvent& event) {
    if (!event.pixelDelta().isNull()) {
        return Delta{double(event.pixelDelta().x()), double(event.pixelDelta().y()), true};
    }
    return Delta{event.angleDelta().x() / angleUnitsPerLine, event.angleDelta().y() / angleUnitsPerLine, false};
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
    const double step = delta.isPrecise ? movement : movement * pointsPerLine;
    const double range = std::max(0.0, flickable.property("contentWidth").toDouble() - flickable.width());
    const double current = flickable.property("contentX").toDouble();
    const double target = std::min(std::max(current - step, 0.0), range);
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
