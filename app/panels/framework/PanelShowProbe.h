#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/panels/framework/PanelTimer.h"
#include "core/support/Clock.h"

namespace tavrilune {

// Watches how responsive the main loop is right after a panel was shown: a timer ticks
// every 4 ms for `window` seconds and the gaps between ticks tell how long the loop
// was busy. Reports once, when the window has passed, and stops.
class PanelShowProbe {
public:
    struct Result {
        int firstIdle = 0;  // milliseconds from the start to the first tick
        int maxStall = 0;   // longest gap between two ticks, milliseconds
        int longStalls = 0; // gaps longer than 33 ms

        friend bool operator==(const Result&, const Result&) = default;
    };

    static constexpr double tickInterval = 0.004;
    static constexpr double longStallThreshold = 0.033;

    // Starts probing at once; `clock` gives the monotonic time.
    PanelShowProbe(double window, std::shared_ptr<const Clock> clock, std::unique_ptr<PanelTimer> timer,
                   std::function<void(const Result&)> report);
    ~PanelShowProbe();
    PanelShowProbe(const PanelShowProbe&) = delete;
    PanelShowProbe& operator=(const PanelShowProbe&) = delete;

    // Stops without reporting.
    void cancel();
    bool isRunning() const { return timer_ != nullptr; }

private:
    void tick();

    double window_;
    std::shared_ptr<const Clock> clock_;
    std::unique_ptr<PanelTimer> timer_;
    std::unique_ptr<PanelTimer> stoppedTimer_;
    double start_;
    std::optional<double> last_;
    std::optional<double> firstIdle_;
    double maxGap_ = 0;
    int longStalls_ = 0;
    std::function<void(const Result&)> report_;
};

} // namespace tavrilune
