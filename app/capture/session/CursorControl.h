#pragma once

namespace tavrilune {

// The pointer shapes a capture session shows.
enum class CaptureCursor {
    arrow,
    crosshair,
    eyedropper,
    resizeLeftRight,
    resizeUpDown,
    resizeNorthwestSoutheast,
    resizeNortheastSouthwest,
    openHand,
    closedHand,
};

// Sets the pointer shape over the whole program. Main thread only.
class CursorControl {
public:
    virtual ~CursorControl() = default;
    // `arrow` leaves the program's own cursors in force: no override remains.
    virtual void set(CaptureCursor cursor) = 0;
};

} // namespace tavrilune
