#pragma once

#include <vector>

#include "app/panels/framework/ClotheslineHitRegion.h"

class QQuickItem;
class QWheelEvent;

namespace tavrilune {

// Turns vertical wheel movements into sideways scrolling of a horizontal rail, for
// panels whose content scrolls only sideways while most mice only turn up and down.
namespace HorizontalWheelScrolling {

// A wheel movement as the rules read it: precise movements (touchpads) are in points,
// line-based ones in lines, where one notch (120 in Qt's angle units) is one line.
struct Delta {
    double x = 0;
    double y = 0;
    bool isPrecise = false;
};

// One line of a line-based wheel moves the rail this many points.
inline constexpr double pointsPerLine = 10;

Delta delta(const QWheelEvent& event);

// The first horizontally scrollable view at or under `item` (depth first, in child
// order): a Flickable whose content is more than one point wider than itself.
QQuickItem* scrollView(QQuickItem& item);

// Scrolls `flickable` sideways by the movement (the vertical one when there is no
// sideways one), held within its content. True when the movement counts as used, also
// when the rail already stood at its end; false for no movement at all.
bool scroll(QQuickItem& flickable, const Delta& delta);

// The panels with ordinary content: a vertical wheel over the content's horizontal
// rail scrolls it. Sideways movements, and positions outside the rail, are left alone.
// `scenePosition` is in the window's coordinates.
bool forwardOverContent(QQuickItem& content, QPointF scenePosition, const Delta& delta);

// Click-through content: the hit region under the pointer decides (see
// ClotheslineHitRegions::forwardsWheel), then the rail scrolls.
bool forwardOverHitRegions(QQuickItem& root, const std::vector<ClotheslineHitRegion>& regions, QPointF scenePosition,
                           const Delta& delta);

} // namespace HorizontalWheelScrolling

} // namespace tavrilune
