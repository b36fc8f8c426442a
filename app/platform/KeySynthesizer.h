#pragma once

#include <functional>
#include <string_view>

#include "app/platform/WindowServer.h"

namespace tavrilune {

// How the key strokes of a paste ended: typed into the target, or not typed at all
// because the X server refused a request, the target window is gone, the keyboard
// focus moved to another window while they waited, or the target binds no paste key
// that can be typed (the user pastes there by hand).
enum class KeyStrokeOutcome { typed, requestFailed, targetGone, focusMoved, noPasteKey };

std::string_view rawValue(KeyStrokeOutcome outcome);

// Posts synthesised key strokes to other applications. Main thread only.
class KeySynthesizer {
public:
    virtual ~KeySynthesizer() = default;

    // Whether the system lets this program post key events at all.
    virtual bool isTrusted() = 0;

    // Types the paste shortcut of the application (whose window is active), with the
    // key that types "v" in the current keyboard layout; types nothing into one that
    // has no such shortcut. Modifiers the user still holds
    // take no part in it. The strokes may have to wait for keys the user still holds;
    // `completion` is called once, on the main thread, when they are in the server's
    // hands or could not be typed: inside this call when nothing holds them back.
    // A later postPaste or cancelPendingPaste drops strokes that still wait: nothing is
    // typed for them and their completion is never called.
    virtual void postPaste(const RunningApplication& target, std::function<void(KeyStrokeOutcome)> completion) = 0;
    virtual void cancelPendingPaste() = 0;
};

} // namespace tavrilune
