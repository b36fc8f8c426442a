#pragma once

#include "app/capture/session/CursorControl.h"

namespace tavrilune {

// Cursors as one application-wide override that the arrow removes again.
class QtCursorControl final : public CursorControl {
public:
    void set(CaptureCursor cursor) override;

private:
    bool overriding_ = false;
};

} // namespace tavrilune
