#include "core/recording/ScreenRecordTelemetry.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tavrilune {

namespace {

// Keeps the items whose time, shifted, lies in 0...end; a NaN time never does.
template <typename Item>
std::vector<Item> shiftedWithin(const std::vector<Item>& items, double shift, double end) {
    std::vector<Item> result;
    for (Item item : items) {
        item.time -= shift;
        if (item.time >= 0 && item.time <= end) {
            result.push_back(std::move(item));
        }
    }
    return result;
}

template <typename Item>
std::vector<Item> upTo(std::vector<Item>& items, double end) {
    std::vector<Item> result;
    std::copy_if(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()),
                 std::back_inserter(result), [end](const Item& item) { return item.time <= end; });
    items.clear();
    return result;
}

} // namespace

ScreenRecordTelemetry ScreenRecordTelemetry::retimed(double start, double newDuration) const {
    return ScreenRecordTelemetry{shiftedWithin(cursor, start, newDuration), shiftedWithin(events, start, newDuration),
                                 newDuration, selectionWidth, selectionHeight};
}

void ScreenRecordTelemetryLog::start(const Rect& selection, double startedAt) {
    stop();
    selection_ = selection.standardized();
    startedAt_ = startedAt;
    cursor_.clear();
    events_.clear();
    running_ = true;
}

void ScreenRecordTelemetryLog::stop() { running_ = false; }

ScreenRecordTelemetry ScreenRecordTelemetryLog::finish(double duration) {
    stop();
    ScreenRecordTelemetry telemetry;
    telemetry.cursor = upTo(cursor_, duration);
    telemetry.events = upTo(events_, duration);
    telemetry.duration = duration;
    telemetry.selectionWidth = selection_.size.width;
    telemetry.selectionHeight = selection_.size.height;
    return telemetry;
}

Point ScreenRecordTelemetryLog::normalise(double px, double py) const {
    const double width = selection_.size.width;
    const double height = selection_.size.height;
    const double w = width > 1 ? width : 1;
    const double h = height > 1 ? height : 1;
    return Point{(px - selection_.origin.x) / w, ((selection_.origin.y + height) - py) / h};
}

void ScreenRecordTelemetryLog::recordEvent(std::optional<ScreenRecordInputEventKind> kind,
                                           std::optional<ScreenRecordClickButton> button, double time,
                                           Point globalPoint) {
    if (!running_ || !kind || events_.size() >= maxEvents) {
        return;
    }
    const double t = time - startedAt_;
    if (!(t >= 0)) {
        return;
    }
    const Point position = normalise(globalPoint.x, globalPoint.y);
    events_.push_back(ScreenRecordInputEvent{t, *kind, position.x, position.y, button});
}

void ScreenRecordTelemetryLog::sampleCursor(double time, Point globalPoint) {
    if (!running_ || cursor_.size() >= maxSamples) {
        return;
    }
    const double t = time - startedAt_;
    if (!(t >= 0)) {
        return;
    }
    const Point position = normalise(globalPoint.x, globalPoint.y);
    cursor_.push_back(ScreenRecordCursorSample{t, position.x, position.y});
}

} // namespace tavrilune
