#pragma once

#include <vector>

#include "app/panels/framework/ClotheslineHitRegion.h"

class QQuickItem;
class QWheelEvent;

namespace tavrilune {

// Turns vertical wheel movements into sideways scrolling of a horizontal rail, for
// panels whose content scrolls only sideways while most mice only turn up and down.
namespace HorizontalWheelScrolling {

// A wheel movement: precise movements (touchpads that report pixels) in points, the
// others in notches, where one notch is 120 of Qt's angle units; high-resolution wheels
// and touchpads that report angles only send fractions of a notch.
struct Delta {
    double x = 0;
    double y = 0;
    bool isPrecise = false;
};

// A rail moves one card per notch: it names its card's pitch in this property. A rail
// that names none moves defaultPointsPerNotch.
inline constexpr const char* notchStepProperty = "wheelNotchStep";
inline constexpr double defaultPointsPerNotch = 120;

Delta delta(const QWheelEvent& event);

// The first horizontally scrollable view at or under `item` (depth first, in child
// order): a Flickable whose content is more than one point wider than itself.
QQuickItem* scrollView(QQuickItem& item);

// Scrolls `flickable` sideways by the movement (the vertical one when there is no
// sideways one), held within its content and its margins. True when the movement
// counts as used, also when the rail already stood at its end; false for no movement
// at all.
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
