#pragma once

#include <functional>
#include <memory>

namespace tavrilune {

// A repeating main-thread timer, injected so that tests fire it by hand.
class PanelTimer {
public:
    virtual ~PanelTimer() = default;
    // Calls `onFire` every `intervalSeconds` until stopped; a second start replaces the
    // first.
    virtual void start(double intervalSeconds, std::function<void()> onFire) = 0;
    virtual void stop() = 0;
};

using PanelTimerFactory = std::function<std::unique_ptr<PanelTimer>()>;

// Timers on the Qt event loop, precise to the millisecond.
std::unique_ptr<PanelTimer> makeQtPanelTimer();

} // namespace tavrilune
