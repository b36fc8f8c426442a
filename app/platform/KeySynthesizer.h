#pragma once

#include "app/platform/WindowServer.h"

namespace tavrilune {

// Posts synthesised key strokes to other applications. Main thread only.
class KeySynthesizer {
public:
    virtual ~KeySynthesizer() = default;

    // Whether the system lets this program post key events at all.
    virtual bool isTrusted() = 0;

    // Types the paste shortcut of the application (whose window is active), with the
    // key that types "v" in the current keyboard layout. Modifiers the user still holds
    // take no part in it.
    virtual void postPaste(const RunningApplication& target) = 0;
};

} // namespace tavrilune
