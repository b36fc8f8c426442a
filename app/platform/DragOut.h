#pragma once

#include <memory>

#include <QImage>
#include <QPoint>

#include "core/model/PanelPlacement.h"

class QMimeData;

namespace tavrilune {

// Drags data out of the program to wherever the user drops it, as a copy. Main thread
// only.
class DragOut {
public:
    struct Result {
        // A target took the data.
        bool accepted = false;
        // The user pressed Escape during the drag.
        bool cancelledByUser = false;
        // Where the pointer was when the drag ended, in the desktop space.
        PanelPoint endPoint;

        friend bool operator==(const Result&, const Result&) = default;
    };

    virtual ~DragOut() = default;

    // Runs one drag of `data` with `image` under the pointer, `hotSpot` (points, from the
    // image's top-left corner, outside it too) at the pointer. Returns when the drag has
    // ended. Events go on being handled meanwhile, so anything the caller holds may have
    // changed or gone by then.
    virtual Result run(std::unique_ptr<QMimeData> data, const QImage& image, QPoint hotSpot) = 0;
    // Shows `image` under the pointer in place of the running drag's picture, `hotSpot`
    // as run takes it. Nothing when no drag runs.
    virtual void replaceImage(const QImage& image, QPoint hotSpot) = 0;
};

} // namespace tavrilune
