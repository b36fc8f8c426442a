#pragma once

#include <QPointF>

#include "core/history/HistoryPanelItem.h"

namespace tavrilune {

class ClotheslinePanelController;

// One drag of a card or folder tile out of the clothesline panel, run by the panel
// rather than by the card: a drag runs the event loop, during which the card may be
// dropped by the lazy rail or rebuilt, and the whole content may go with a change of
// style. So it reports its end to the panel whatever became of the card, and nothing at
// all once the panel is gone (the panel ended the lift when it went). Main thread only.
namespace ClotheslineDragSession {

// Lifts `item`, drags its data out and reports the end reason, then the end, through
// the panel's slot actions. `position` is the pointer in the card's surface and
// `surfaceHeight` that surface's height, in points. An item without data to offer
// reports dragFailed and starts nothing; a folder, which has none to paste, starts
// nothing at all. True only when a drag ran and the panel outlived it.
bool run(ClotheslinePanelController& panel, const HistoryPanelItem& item, QPointF position, double surfaceHeight);

// Where the drag image's top-left corner stands in the surface: half the image's width
// to the left of the surface, 24 points above its bottom.
QPointF imageCorner(double imageWidth, double surfaceHeight);

} // namespace ClotheslineDragSession

} // namespace tavrilune
