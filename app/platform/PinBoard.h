#pragma once

#include <QImage>
#include <QSizeF>
#include <optional>

#include "app/platform/PanelScreen.h"
#include "core/model/ClipboardRecord.h"
#include "core/model/PanelPlacement.h"

namespace tavrilune {

// The board of screenshots pinned to the screen as floating windows: whether any is on
// screen (an update waits while one is), and pinning a picture.
class PinBoard {
public:
    virtual ~PinBoard() = default;
    virtual bool hasPins() const = 0;
    // Shows `image` at `displaySize` points in a floating window centred on
    // `anchorCenter` (desktop space) on `screen`; false when the board refuses because
    // its count or picture-memory budget is reached.
    virtual bool pin(const QImage& image, QSizeF displaySize, PanelPoint anchorCenter,
                     const std::optional<PanelScreen>& screen) = 0;
};

// Pins a history record on screen as a floating window under the pointer.
class RecordPinning {
public:
    virtual ~RecordPinning() = default;
    // False when the record cannot be shown or the board's count or memory budget is
    // reached.
    virtual bool pin(const ClipboardRecord& record) = 0;
};

} // namespace tavrilune
