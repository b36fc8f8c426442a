#pragma once

#include <cstdint>
#include <functional>

#include "core/model/HotKey.h"

namespace tavrilune {

// Registers key combinations that reach this program while any application is in
// front, and reports their presses by the id given at registration. Main thread only.
class GlobalHotKeyBackend {
public:
    // An opaque handle of one registration in force.
    using Registration = std::uint64_t;

    // Status of a backend that cannot offer global hot keys at all (no display).
    static constexpr int unavailableStatus = -1;

    struct RegisterResult {
        // 0 when the combination is now registered, otherwise the system's error code.
        int status = 0;
        Registration registration = 0;
    };

    virtual ~GlobalHotKeyBackend() = default;

    // Starts delivering presses to `onPressed`. Each press is handed over later, in its
    // own main-thread call, never from inside this or any other backend call. A held
    // key is one press. Answers 0, or a non-zero status when presses cannot be received.
    virtual int installHandler(std::function<void(std::uint32_t id)> onPressed) = 0;

    // Registers one combination under `id`. The modifier bits outside shift, control,
    // option and command play no part.
    virtual RegisterResult registerHotKey(const HotKey& hotKey, std::uint32_t id) = 0;

    // Releases a registration; unknown handles are ignored.
    virtual void unregisterHotKey(Registration registration) = 0;
};

} // namespace tavrilune
