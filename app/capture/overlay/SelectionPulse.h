#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/platform/Scheduler.h"
#include "core/support/Uuid.h"

namespace tavrilune {

// The brief dip of the selected annotation when a press selects it: each new feedback
// identifier sets the opacity to 0.7 (0.9 when the desktop asks for reduced motion) for
// 120 ms and then back to 1, with no value in between; a newer identifier restarts it,
// and none leaves 1. Main thread only.
class SelectionPulse {
public:
    static constexpr double dippedOpacity = 0.7;
    static constexpr double reducedMotionOpacity = 0.9;
    static constexpr double durationSeconds = 0.12;

    // `changed` is told after every change of the opacity.
    SelectionPulse(std::shared_ptr<Scheduler> scheduler, std::function<bool()> reduceMotion,
                   std::function<void()> changed);

    double opacity() const { return opacity_; }
    // A pulse for an identifier other than the last one given.
    void feedback(const std::optional<Uuid>& id);

private:
    void setOpacity(double opacity);

    std::shared_ptr<Scheduler> scheduler_;
    std::function<bool()> reduceMotion_;
    std::function<void()> changed_;
    std::optional<Uuid> lastID_;
    std::unique_ptr<ScheduledTask> restore_;
    double opacity_ = 1;
};

} // namespace tavrilune
