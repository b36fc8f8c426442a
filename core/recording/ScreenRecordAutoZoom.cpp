#include "core/recording/ScreenRecordAutoZoom.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace tavrilune {

namespace ScreenRecordAutoZoom {

namespace {

bool isFiniteEvent(const ScreenRecordInputEvent& event) {
    return std::isfinite(event.time) && std::isfinite(event.x) && std::isfinite(event.y);
}

// Burst starts are sorted, so the earliest one after a time is one binary search away.
std::vector<double>::const_iterator firstBurstAfter(const std::vector<double>& burstStarts, double time) {
    return std::upper_bound(burstStarts.begin(), burstStarts.end(), time);
}

// A burst start s with from < s <= to.
bool burstBetween(const std::vector<double>& burstStarts, double from, double to) {
    const auto next = firstBurstAfter(burstStarts, from);
    return next != burstStarts.end() && *next <= to;
}

double coordinateClamped(double value, double half) {
    if (value <= half) {
        value = half;
    }
    return value > 1 - half ? 1 - half : value;
}

// The index of the release that ends the press at `press`, if any, stopping at the
// first event beyond the window: the events are sorted, so none after it qualifies.
std::optional<std::size_t> releaseOf(const std::vector<ScreenRecordInputEvent>& sorted, std::size_t press) {
    const ScreenRecordInputEvent& down = sorted[press];
    for (std::size_t index = press + 1; index < sorted.size(); ++index) {
        const ScreenRecordInputEvent& event = sorted[index];
        if (event.time - down.time > releaseWindow) {
            break;
        }
        if (event.kind == ScreenRecordInputEventKind::mouseUp && event.button == down.button) {
            return index;
        }
    }
    return std::nullopt;
}

Attention attentionOf(const ScreenRecordInputEvent& down, const ScreenRecordInputEvent* release, double duration,
                      const Tuning& tuning) {
    const Attention click{down.time, down.time, down.x, down.y, down.x, down.y};
    if (!release || std::hypot(release->x - down.x, release->y - down.y) < tuning.dragDistance) {
        return click;
    }
    const double releaseX = std::clamp(release->x, 0.0, 1.0);
    const double releaseY = std::clamp(release->y, 0.0, 1.0);
    return Attention{down.time,
                     std::min(release->time, duration),
                     std::min(down.x, releaseX),
                     std::min(down.y, releaseY),
                     std::max(down.x, releaseX),
                     std::max(down.y, releaseY)};
}

Cluster openCluster(const Attention& point) {
    return Cluster{point.start, point.end, point.minX, point.minY, point.maxX, point.maxY};
}

// Key presses up to (not including) `before` extend the cluster's last activity when they
// follow it closely with no burst in between; the others are passed over for good.
void absorbKeys(Cluster& cluster, const std::vector<double>& keyTimes, std::size_t& next, double before,
                const std::vector<double>& burstStarts, const Tuning& tuning) {
    for (; next < keyTimes.size() && keyTimes[next] < before; ++next) {
        const double time = keyTimes[next];
        if (time >= cluster.last && time - cluster.last <= tuning.clusterGap &&
            !burstBetween(burstStarts, cluster.last, time)) {
            cluster.last = time;
        }
    }
}

} // namespace

const Tuning& Tuning::defaults() {
    static const Tuning value;
    return value;
}

std::optional<double> effectiveMaxScale(double selectionWidth, double selectionHeight,
                                        ScreenRecordAutoZoomIntensity intensity, const Tuning& tuning) {
    const double edge = std::min(selectionWidth, selectionHeight);
    if (!std::isfinite(edge) || std::isnan(selectionWidth) || std::isnan(selectionHeight) ||
        edge < tuning.minSelectionEdge) {
        return std::nullopt;
    }
    const double ceiling = std::min(edge / tuning.minVisiblePoints, maxScale(intensity));
    if (ceiling < tuning.minScale) {
        return std::nullopt;
    }
    return ceiling;
}

Point clampCenter(double x, double y, double scale) {
    const double half = 1 / (2 * (scale > 1 ? scale : 1));
    return Point{coordinateClamped(x, half), coordinateClamped(y, half)};
}

std::vector<ScreenRecordInputEvent> sortedEvents(const std::vector<ScreenRecordInputEvent>& events) {
    std::vector<ScreenRecordInputEvent> sorted;
    sorted.reserve(events.size());
    std::copy_if(events.begin(), events.end(), std::back_inserter(sorted), isFiniteEvent);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return sorted;
}

std::vector<Attention> attentionPoints(const std::vector<ScreenRecordInputEvent>& sorted, double duration,
                                       const Tuning& tuning) {
    std::vector<Attention> points;
    for (std::size_t index = 0; index < sorted.size(); ++index) {
        const ScreenRecordInputEvent& down = sorted[index];
        if (down.kind != ScreenRecordInputEventKind::mouseDown || !down.isInsideSelection() ||
            !(down.time >= 0 && down.time <= duration)) {
            continue;
        }
        const auto release = releaseOf(sorted, index);
        points.push_back(attentionOf(down, release ? &sorted[*release] : nullptr, duration, tuning));
    }
    return points;
}

std::vector<double> scrollBurstStarts(const std::vector<ScreenRecordInputEvent>& sorted, const Tuning& tuning) {
    std::vector<double> starts;
    std::optional<double> first;
    double last = 0;
    const auto closeRun = [&] {
        if (first && last - *first >= tuning.scrollBurstDuration) {
            starts.push_back(*first);
        }
    };
    for (const ScreenRecordInputEvent& event : sorted) {
        if (event.kind != ScreenRecordInputEventKind::scroll) {
            continue;
        }
        if (first && event.time - last <= tuning.scrollBurstGap) {
            last = event.time;
            continue;
        }
        closeRun();
        first = event.time;
        last = event.time;
    }
    closeRun();
    return starts;
}

std::vector<Cluster> clusters(const std::vector<Attention>& points, const std::vector<double>& keyTimes,
                              const std::vector<double>& burstStarts, const Tuning& tuning) {
    std::vector<Cluster> result;
    if (points.empty()) {
        return result;
    }
    const double maxSpan = 1 / tuning.minScale - 2 * tuning.focusMargin;
    Cluster current = openCluster(points.front());
    std::size_t nextKey = 0;
    for (auto point = points.begin() + 1; point != points.end(); ++point) {
        absorbKeys(current, keyTimes, nextKey, point->start, burstStarts, tuning);
        const double minX = std::min(current.minX, point->minX);
        const double minY = std::min(current.minY, point->minY);
        const double maxX = std::max(current.maxX, point->maxX);
        const double maxY = std::max(current.maxY, point->maxY);
        if (burstBetween(burstStarts, current.last, point->start) || point->start - current.last > tuning.clusterGap ||
            maxX - minX > maxSpan || maxY - minY > maxSpan) {
            result.push_back(current);
            current = openCluster(*point);
            continue;
        }
        current = Cluster{current.first, std::max(current.last, point->end), minX, minY, maxX, maxY};
    }
    absorbKeys(current, keyTimes, nextKey, std::numeric_limits<double>::infinity(), burstStarts, tuning);
    result.push_back(current);
    return result;
}

PlannedShot shot(const Cluster& cluster, double ceiling, double duration, const std::vector<double>& burstStarts,
                 const Tuning& tuning) {
    const double side = 2 * tuning.focusMargin + std::max(cluster.maxX - cluster.minX, cluster.maxY - cluster.minY);
    const double scale = std::min(std::max(1 / side, tuning.minScale), ceiling);
    const double start = std::max(cluster.first - tuning.leadIn, 0.0);
    double end = std::min(std::max(cluster.last + tuning.hold, start + tuning.minShotDuration), duration);
    const auto burst = firstBurstAfter(burstStarts, cluster.last);
    if (burst != burstStarts.end() && *burst < end) {
        end = *burst;
    }
    const Point centre = clampCenter((cluster.minX + cluster.maxX) / 2, (cluster.minY + cluster.maxY) / 2, scale);
    return PlannedShot{ScreenRecordZoomShot{start, end, cluster.first, centre.x, centre.y, scale}, cluster.last};
}

std::vector<ScreenRecordZoomShot> joined(std::vector<PlannedShot> planned, const Tuning& tuning) {
    for (std::size_t k = 1; k < planned.size(); ++k) {
        ScreenRecordZoomShot& previous = planned[k - 1].shot;
        ScreenRecordZoomShot& next = planned[k].shot;
        if (next.start < previous.end) {
            const double boundary = std::min(std::max(planned[k - 1].clusterLast, next.start), next.anchorTime);
            previous.end = boundary;
            next.start = boundary;
        } else if (next.start - previous.end < tuning.connectGap) {
            previous.end = next.start;
        }
    }
    std::vector<ScreenRecordZoomShot> result;
    for (const PlannedShot& entry : planned) {
        if (entry.shot.start < entry.shot.end) {
            result.push_back(entry.shot);
        }
    }
    return result;
}

std::vector<ScreenRecordZoomShot> shots(const ScreenRecordTelemetry& telemetry, ScreenRecordAutoZoomIntensity intensity,
                                        const Tuning& tuning) {
    const double duration = telemetry.duration;
    if (!(std::isfinite(duration) && duration > 0)) {
        return {};
    }
    const auto ceiling = effectiveMaxScale(telemetry.selectionWidth, telemetry.selectionHeight, intensity, tuning);
    if (!ceiling) {
        return {};
    }
    const std::vector<ScreenRecordInputEvent> events = sortedEvents(telemetry.events);
    const std::vector<Attention> points = attentionPoints(events, duration, tuning);
    if (points.empty()) {
        return {};
    }
    const std::vector<double> burstStarts = scrollBurstStarts(events, tuning);
    std::vector<double> keyTimes;
    for (const ScreenRecordInputEvent& event : events) {
        if (event.kind == ScreenRecordInputEventKind::keyDown) {
            keyTimes.push_back(event.time);
        }
    }
    std::vector<PlannedShot> planned;
    for (const Cluster& cluster : clusters(points, keyTimes, burstStarts, tuning)) {
        planned.push_back(shot(cluster, *ceiling, duration, burstStarts, tuning));
    }
    return joined(std::move(planned), tuning);
}

} // namespace ScreenRecordAutoZoom

double maxScale(ScreenRecordAutoZoomIntensity intensity) {
    switch (intensity) {
    case ScreenRecordAutoZoomIntensity::light: return 1.5;
    case ScreenRecordAutoZoomIntensity::standard: return 1.8;
    case ScreenRecordAutoZoomIntensity::strong: return 2.2;
    }
    return 1.8;
}

ScreenRecordAutoZoom::Tuning tuning(ScreenRecordAutoZoomSensitivity sensitivity) {
    ScreenRecordAutoZoom::Tuning result = ScreenRecordAutoZoom::Tuning::defaults();
    switch (sensitivity) {
    case ScreenRecordAutoZoomSensitivity::low:
        result.clusterGap = 3.0;
        result.hold = 2.0;
        result.minShotDuration = 2.0;
        result.connectGap = 1.8;
        break;
    case ScreenRecordAutoZoomSensitivity::standard: break;
    case ScreenRecordAutoZoomSensitivity::high:
        result.clusterGap = 1.2;
        result.hold = 0.6;
        result.minShotDuration = 1.2;
        result.connectGap = 0.8;
        break;
    }
    return result;
}

} // namespace tavrilune
