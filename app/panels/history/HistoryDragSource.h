#pragma once

#include <functional>

#include <QPointF>
#include <QString>

namespace tavrilune {

struct HistoryPanelItem;

// Where a mouse surface hands the drag of its item: told of every press first, then
// asked to drag once the pointer has moved far enough. Implemented by QObjects, which the
// surface takes as a plain object property.
class HistoryDragSource {
public:
    virtual ~HistoryDragSource() = default;
    // A press on the item of `key`: what its drag will show can start loading.
    virtual void dragMayStart(const QString& key) = 0;
    // Drags the item of `key` out and returns once the drag has ended. `position` is the
    // pointer in the surface, `surfaceHeight` the surface's height, both in points. The
    // surface may be gone by the time this returns.
    virtual void dragItem(const QString& key, QPointF position, double surfaceHeight) = 0;
};

// Where a host that drags a folder's tiles out takes them: a press on the member's item,
// then its drag with the pointer in the tile and the tile's height. Empty: tiles stay.
struct HistoryTileDrag {
    std::function<void(const HistoryPanelItem&)> mayStart;
    std::function<void(const HistoryPanelItem&, QPointF, double)> drag;
};

} // namespace tavrilune
