#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/support/Geometry.h"

namespace tavrilune {

// One press the user made anywhere on the desktop, our own windows included.
struct InputEvent {
    enum class Type { leftMouseDown, leftMouseUp, rightMouseDown, rightMouseUp, scroll, keyDown };

    Type type = Type::leftMouseDown;
    // Seconds of Clock::monotonicSeconds() when the event arrived (or, for a key repeat,
    // when the repeat was due).
    double time = 0;
    // The pointer, read when the event was handled, in desktop points.
    Point location;
    // Stored modifier bits held at the time.
    std::uint32_t modifierFlags = 0;
    // Key presses only: the stored key code, the characters the key types without
    // modifiers, and whether the key only modifies (Shift, Ctrl, Alt, Super, Caps Lock...).
    std::uint32_t keyCode = 0;
    std::string characters;
    bool isModifierOnly = false;
    bool isRepeat = false;
};

// Watching stops when the subscription is destroyed; no event arrives after that.
class InputSubscription {
public:
    virtual ~InputSubscription() = default;
};

// Global mouse, scroll and key presses while a recording runs. Events reach the handler
// on the main thread, later than the press and never re-entrantly, each exactly once.
class InputEventMonitor {
public:
    virtual ~InputEventMonitor() = default;

    virtual std::unique_ptr<InputSubscription> watch(std::function<void(const InputEvent&)> handler) = 0;
    // False when key presses of other programs cannot be seen at all.
    virtual bool keyCaptureAvailable() const = 0;
    // The pointer now, in desktop points. Main thread.
    virtual Point pointerLocation() const = 0;
};

} // namespace tavrilune
