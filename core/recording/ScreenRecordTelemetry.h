#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/recording/ScreenRecordInputEvent.h"
#include "core/support/Geometry.h"

namespace tavrilune {

// Where the pointer was and what the user pressed during one recording; kept in memory
// only. Positions are normalised to the selection (top-left origin, y down).
struct ScreenRecordTelemetry {
    std::vector<ScreenRecordCursorSample> cursor;
    // In arrival order, which is not always time order.
    std::vector<ScreenRecordInputEvent> events;
    double duration = 0;
    double selectionWidth = 0;
    double selectionHeight = 0;

    // The same telemetry on a timeline that starts `start` seconds later and lasts
    // `duration`: times are shifted by -start and only those within 0...duration stay.
    ScreenRecordTelemetry retimed(double start, double duration) const;

    friend bool operator==(const ScreenRecordTelemetry&, const ScreenRecordTelemetry&) = default;
};

// The bookkeeping of a running recording: the selection, the time that counts as 0, and
// the samples and events taken while it runs. The platform's event and timer sources feed
// it; times are seconds of the same monotonic clock, points global desktop points.
class ScreenRecordTelemetryLog {
public:
    static constexpr std::size_t maxEvents = 50000;
    static constexpr std::size_t maxSamples = 200000;

    // Forgets what an earlier run recorded and starts taking input.
    void start(const Rect& selection, double startedAt);
    // Stops taking input; what was recorded stays.
    void stop();
    // Stops and hands over what was recorded up to the duration, in recorded order; the
    // log is empty afterwards.
    ScreenRecordTelemetry finish(double duration);

    bool isRunning() const { return running_; }
    const Rect& selection() const { return selection_; }

    // A global point relative to the selection. A side of one point or less divides by 1,
    // so a degenerate selection never divides by zero; nothing is clamped.
    Point normalise(double px, double py) const;

    // An input event at a time of the clock. Ignored without a kind (an event type that is
    // not recorded), before the start, once the cap is reached or while stopped.
    void recordEvent(std::optional<ScreenRecordInputEventKind> kind, std::optional<ScreenRecordClickButton> button,
                     double time, Point globalPoint);
    // The pointer position at a time of the clock, under the same rules.
    void sampleCursor(double time, Point globalPoint);

    const std::vector<ScreenRecordCursorSample>& cursor() const { return cursor_; }
    const std::vector<ScreenRecordInputEvent>& events() const { return events_; }

private:
    Rect selection_{0, 0, 0, 0};
    double startedAt_ = 0;
    std::vector<ScreenRecordCursorSample> cursor_;
    std::vector<ScreenRecordInputEvent> events_;
    bool running_ = false;
};

} // namespace tavrilune
