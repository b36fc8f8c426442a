#include "app/capture/recording/ScreenRecordTelemetryRecorder.h"

namespace tavrilune {

namespace {

struct Kind {
    std::optional<ScreenRecordInputEventKind> kind;
    std::optional<ScreenRecordClickButton> button;
};

Kind kindOf(const InputEvent& event) {
    using Type = InputEvent::Type;
    using Event = ScreenRecordInputEventKind;
    switch (event.type) {
    case Type::leftMouseDown: return {Event::mouseDown, ScreenRecordClickButton::left};
    case Type::leftMouseUp: return {Event::mouseUp, ScreenRecordClickButton::left};
    case Type::rightMouseDown: return {Event::mouseDown, ScreenRecordClickButton::right};
    case Type::rightMouseUp: return {Event::mouseUp, ScreenRecordClickButton::right};
    case Type::scroll: return {Event::scroll, std::nullopt};
    case Type::keyDown:
        // Modifier keys on their own are not key presses of the recording.
        if (event.isModifierOnly) {
            return {};
        }
        return {Event::keyDown, std::nullopt};
    }
    return {};
}

} // namespace

ScreenRecordTelemetryRecorder::ScreenRecordTelemetryRecorder(std::shared_ptr<InputEventMonitor> monitor,
                                                             std::shared_ptr<Scheduler> scheduler,
                                                             std::shared_ptr<const Clock> clock)
    : monitor_(std::move(monitor)), scheduler_(std::move(scheduler)), clock_(std::move(clock)) {}

void ScreenRecordTelemetryRecorder::start(const ScreenshotRect& selection, double startedAt) {
    stop();
    const ScreenshotRect standard = selection.standardized();
    log_.start(Rect{standard.x, standard.y, standard.width, standard.height}, startedAt);
    subscription_ = monitor_->watch([this](const InputEvent& event) { record(event); });
    timer_ = scheduler_->scheduleRepeating(sampleInterval, 0, [this] { sampleCursor(); });
    sampleCursor();
}

void ScreenRecordTelemetryRecorder::stop() {
    log_.stop();
    timer_.reset();
    subscription_.reset();
}

ScreenRecordTelemetry ScreenRecordTelemetryRecorder::finish(double duration) {
    stop();
    return log_.finish(duration);
}

void ScreenRecordTelemetryRecorder::record(const InputEvent& event) {
    const Kind kind = kindOf(event);
    log_.recordEvent(kind.kind, kind.button, event.time, event.location);
}

void ScreenRecordTelemetryRecorder::sampleCursor() {
    log_.sampleCursor(clock_->monotonicSeconds(), monitor_->pointerLocation());
}

} // namespace tavrilune
