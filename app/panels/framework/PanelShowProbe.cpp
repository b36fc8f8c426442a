#include "app/panels/framework/PanelShowProbe.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavrilune {

namespace {

int roundedMilliseconds(double seconds) { return static_cast<int>(std::lround(seconds * 1000)); }

// Compared in whole microseconds: a gap read as the difference of two clock values is
// never exact, and a gap of exactly the threshold must not count.
bool isLongStall(double gap) {
    return std::llround(gap * 1e6) > std::llround(PanelShowProbe::longStallThreshold * 1e6);
}

} // namespace

PanelShowProbe::PanelShowProbe(double window, std::shared_ptr<const Clock> clock, std::unique_ptr<PanelTimer> timer,
                               std::function<void(const Result&)> report)
    : window_(window),
      clock_(std::move(clock)),
      timer_(std::move(timer)),
      start_(clock_->monotonicSeconds()),
      report_(std::move(report)) {
    timer_->start(tickInterval, [this] { tick(); });
}

PanelShowProbe::~PanelShowProbe() { cancel(); }

void PanelShowProbe::cancel() {
    if (timer_) {
        timer_->stop();
        timer_.reset();
    }
}

void PanelShowProbe::tick() {
    if (!timer_) {
        return;
    }
    const double now = clock_->monotonicSeconds();
    if (!firstIdle_) {
        firstIdle_ = now - start_;
    } else if (last_) {
        const double gap = now - *last_;
        maxGap_ = std::max(maxGap_, gap);
        if (isLongStall(gap)) {
            ++longStalls_;
        }
    }
    last_ = now;
    if (now - start_ < window_) {
        return;
    }
    // The timer is inside its own callback here, so it is kept, stopped, until the
    // probe goes.
    timer_->stop();
    stoppedTimer_ = std::move(timer_);
    report_(Result{roundedMilliseconds(firstIdle_.value_or(0)), roundedMilliseconds(maxGap_), longStalls_});
}

} // namespace tavrilune
