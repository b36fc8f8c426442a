#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/Scheduler.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/support/Clock.h"

namespace tavrilune {

// The timings of one paste, written as one diagnostic line when it ends:
// "result=pasted source=quickAction kind=text target=org.example.Editor
// frontBefore=local.tavrilune appActive=true input=35ms write=1ms activate=2ms
// notified=60ms mainQueue=0ms total=61ms". Times are monotonic seconds. Main thread.
class PasteTrace {
public:
    using LogSink = std::function<void(DiagnosticLogLevel, std::string_view message)>;

    struct Start {
        std::string source;
        std::string kind;
        // Bundle identifiers, "-" when absent.
        std::string target;
        std::string frontmostBefore;
        // Whether this program was in front when the paste began.
        bool wasActive = false;
        // When the input that triggered the paste arrived, if known.
        std::optional<double> inputEventTime;
    };

    PasteTrace(Start start, std::shared_ptr<const Clock> clock, LogSink log);

    // Appends "<name>=<ms since start>".
    void mark(std::string_view name);
    // Measures how long a main-thread job scheduled now waits before it runs.
    void probeMainQueue(Scheduler& scheduler);
    // Writes the line: level info for "pasted", warn otherwise.
    void finish(std::string_view result);

    // round(seconds × 1000) followed by "ms".
    static std::string milliseconds(double seconds);

    // Input older than this, or from the future, was not what triggered the paste.
    static constexpr double maximumInputLag = 10.0;

    const std::optional<double>& inputLag() const { return inputLag_; }

private:
    Start start_;
    std::shared_ptr<const Clock> clock_;
    LogSink log_;
    double startedAt_;
    std::optional<double> inputLag_;
    std::vector<std::string> marks_;
    std::optional<double> mainQueueLag_;
    std::unique_ptr<ScheduledTask> probe_;
};

} // namespace tavrilune
