#pragma once

#include <QCursor>

#include "app/capture/session/CursorControl.h"

namespace tavrilune {

// Cursors as one application-wide override that the arrow removes again.
class QtCursorControl final : public CursorControl {
public:
    void set(CaptureCursor cursor) override;

    // The Qt cursor shown for a capture cursor.
    static QCursor cursor(CaptureCursor cursor);

private:
    bool overriding_ = false;
};

} // namespace tavrilune
