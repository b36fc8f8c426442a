#pragma once

#include <memory>

#include "app/platform/InputEventMonitor.h"
#include "app/platform/Scheduler.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/recording/ScreenRecordTelemetry.h"
#include "core/support/Clock.h"

namespace tavrilune {

// Samples the pointer sixty times a second and notes presses, releases, scrolls and key
// presses while a recording runs. Main thread only.
class ScreenRecordTelemetryRecorder {
public:
    static constexpr double sampleInterval = 1.0 / 60.0;

    ScreenRecordTelemetryRecorder(std::shared_ptr<InputEventMonitor> monitor, std::shared_ptr<Scheduler> scheduler,
                                  std::shared_ptr<const Clock> clock);

    // `selection` in desktop points; `startedAt` is the monotonic second that counts as 0.
    // Restarting discards what an earlier run recorded. One sample is taken at once.
    void start(const ScreenshotRect& selection, double startedAt);
    // Stops watching and sampling; what was recorded stays.
    void stop();
    ScreenRecordTelemetry finish(double duration);

    bool isRunning() const { return log_.isRunning(); }

private:
    void record(const InputEvent& event);
    void sampleCursor();

    std::shared_ptr<InputEventMonitor> monitor_;
    std::shared_ptr<Scheduler> scheduler_;
    std::shared_ptr<const Clock> clock_;
    ScreenRecordTelemetryLog log_;
    std::unique_ptr<InputSubscription> subscription_;
    std::unique_ptr<ScheduledTask> timer_;
};

} // namespace tavrilune
