#include "app/clipboard/PasteTrace.h"

#include <cmath>

#include <fmt/format.h>

namespace tavrilune {

PasteTrace::PasteTrace(Start start, std::shared_ptr<const Clock> clock, LogSink log)
    : start_(std::move(start)), clock_(std::move(clock)), log_(std::move(log)), startedAt_(clock_->monotonicSeconds()) {
    if (start_.inputEventTime) {
        const double lag = startedAt_ - *start_.inputEventTime;
        if (lag >= 0 && lag < maximumInputLag) {
            inputLag_ = lag;
        }
    }
}

void PasteTrace::mark(std::string_view name) {
    marks_.push_back(fmt::format("{}={}", name, milliseconds(clock_->monotonicSeconds() - startedAt_)));
}

void PasteTrace::probeMainQueue(Scheduler& scheduler) {
    const double scheduledAt = clock_->monotonicSeconds();
    // The handle lives in the trace, so the job never runs after the trace is gone.
    probe_ = scheduler.schedule(0, [this, scheduledAt] { mainQueueLag_ = clock_->monotonicSeconds() - scheduledAt; });
}

void PasteTrace::finish(std::string_view result) {
    std::string line =
        fmt::format("result={} source={} kind={} target={} frontBefore={} appActive={} input={}", result, start_.source,
                    start_.kind, start_.target, start_.frontmostBefore, start_.wasActive ? "true" : "false",
                    inputLag_ ? milliseconds(*inputLag_) : std::string("-"));
    for (const std::string& mark : marks_) {
        line += " " + mark;
    }
    line += fmt::format(" mainQueue={} total={}", mainQueueLag_ ? milliseconds(*mainQueueLag_) : std::string("-"),
                        milliseconds(clock_->monotonicSeconds() - startedAt_));
    log_(result == "pasted" ? DiagnosticLogLevel::info : DiagnosticLogLevel::warn, line);
}

std::string PasteTrace::milliseconds(double seconds) { return fmt::format("{}ms", std::llround(seconds * 1000)); }

} // namespace tavrilune
