#include "core/model/PanelPlacement.h"

#include <algorithm>
#include <string>

namespace tavrilune {
namespace {

constexpr RawValueTable<PanelEdge, 4> kEdgeRawValues{{
    {PanelEdge::bottom, "bottom"},
    {PanelEdge::top, "top"},
    {PanelEdge::right, "right"},
    {PanelEdge::left, "left"},
}};
constexpr RawValueTable<HistoryPanelPlacement, 2> kHistoryPlacementRawValues{{
    {HistoryPanelPlacement::bottom, "bottom"},
    {HistoryPanelPlacement::top, "top"},
}};
constexpr RawValueTable<TodoPanelPlacement, 2> kTodoPlacementRawValues{{
    {TodoPanelPlacement::right, "right"},
    {TodoPanelPlacement::left, "left"},
}};

// The screen the frame overlaps most; the earliest on a tie, nothing when it overlaps none.
std::optional<PanelScreenFrame> bestMatchingScreen(const PanelScreenFrame& frame,
                                                   std::span<const PanelScreenFrame> screens) {
    std::optional<PanelScreenFrame> best;
    double bestArea = 0;
    for (const PanelScreenFrame& screen : screens) {
        const double area = frame.intersectionArea(screen);
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

} // namespace

std::string_view rawValue(PanelEdge edge) { return rawValueIn(kEdgeRawValues, edge); }

template <>
std::optional<PanelEdge> fromRawValue<PanelEdge>(std::string_view raw) {
    return caseWithRawValue(kEdgeRawValues, raw);
}

const std::array<PanelEdge, 4>& allPanelEdges() {
    static constexpr std::array<PanelEdge, 4> edges = casesIn(kEdgeRawValues);
    return edges;
}

JsonValue toJson(PanelEdge edge) { return Json::rawValueJson(edge); }

template <>
PanelEdge fromJson<PanelEdge>(const JsonValue& value) {
    return Json::readRawValue<PanelEdge>(value, "PanelEdge");
}

std::string_view rawValue(HistoryPanelPlacement placement) { return rawValueIn(kHistoryPlacementRawValues, placement); }

template <>
std::optional<HistoryPanelPlacement> fromRawValue<HistoryPanelPlacement>(std::string_view raw) {
    return caseWithRawValue(kHistoryPlacementRawValues, raw);
}

const std::array<HistoryPanelPlacement, 2>& allHistoryPanelPlacements() {
    static constexpr std::array<HistoryPanelPlacement, 2> placements = casesIn(kHistoryPlacementRawValues);
    return placements;
}

PanelEdge edge(HistoryPanelPlacement placement) {
    return placement == HistoryPanelPlacement::top ? PanelEdge::top : PanelEdge::bottom;
}

JsonValue toJson(HistoryPanelPlacement placement) { return Json::rawValueJson(placement); }

template <>
HistoryPanelPlacement fromJson<HistoryPanelPlacement>(const JsonValue& value) {
    return Json::readRawValue<HistoryPanelPlacement>(value, "HistoryPanelPlacement");
}

std::string_view rawValue(TodoPanelPlacement placement) { return rawValueIn(kTodoPlacementRawValues, placement); }

template <>
std::optional<TodoPanelPlacement> fromRawValue<TodoPanelPlacement>(std::string_view raw) {
    return caseWithRawValue(kTodoPlacementRawValues, raw);
}

const std::array<TodoPanelPlacement, 2>& allTodoPanelPlacements() {
    static constexpr std::array<TodoPanelPlacement, 2> placements = casesIn(kTodoPlacementRawValues);
    return placements;
}

PanelEdge edge(TodoPanelPlacement placement) {
    return placement == TodoPanelPlacement::left ? PanelEdge::left : PanelEdge::right;
}

JsonValue toJson(TodoPanelPlacement placement) { return Json::rawValueJson(placement); }

template <>
TodoPanelPlacement fromJson<TodoPanelPlacement>(const JsonValue& value) {
    return Json::readRawValue<TodoPanelPlacement>(value, "TodoPanelPlacement");
}

bool PanelScreenFrame::contains(PanelPoint point) const {
    return x <= point.x && point.x < maxX() && y <= point.y && point.y < maxY();
}

bool PanelScreenFrame::intersects(const PanelScreenFrame& other) const {
    return other.x < maxX() && x < other.maxX() && other.y < maxY() && y < other.maxY();
}

double PanelScreenFrame::intersectionArea(const PanelScreenFrame& other) const {
    const double overlapWidth = std::max(0.0, std::min(maxX(), other.maxX()) - std::max(x, other.x));
    const double overlapHeight = std::max(0.0, std::min(maxY(), other.maxY()) - std::max(y, other.y));
    return overlapWidth * overlapHeight;
}

PanelScreenFrame PanelScreenFrame::offsetBy(double dx, double dy) const { return {x + dx, y + dy, width, height}; }

PanelPresentation PanelPresentation::placed(PanelEdge newEdge) const {
    PanelPresentation copy = *this;
    copy.edge = newEdge;
    return copy;
}

PanelScreenFrame PanelPresentation::frame(const PanelScreenFrame& screen) const {
    const auto length = [this](double extent) {
        // Upper bound first, lower bound last: the minimum wins when the bounds cross.
        return std::max(minimumLength, std::min(extent * visibleFraction, maximumLength));
    };
    switch (edge) {
    case PanelEdge::bottom: return {screen.x, screen.y, screen.width, length(screen.height)};
    case PanelEdge::top: {
        const double h = length(screen.height);
        return {screen.x, screen.y + screen.height - h, screen.width, h};
    }
    case PanelEdge::right: {
        const double w = length(screen.width);
        return {screen.x + screen.width - w, screen.y, w, screen.height};
    }
    case PanelEdge::left: return {screen.x, screen.y, length(screen.width), screen.height};
    }
    return screen;
}

OrderedJsonValue toJson(const PanelPresentation& presentation) {
    return OrderedJsonValue{{"edge", std::string(rawValue(presentation.edge))},
                            {"visibleFraction", presentation.visibleFraction},
                            {"minimumLength", presentation.minimumLength},
                            {"maximumLength", presentation.maximumLength}};
}

template <>
PanelPresentation fromJson<PanelPresentation>(const JsonValue& value) {
    if (!value.is_object()) {
        throw JsonDecodingError("PanelPresentation: expected an object");
    }
    return PanelPresentation{
        fromJson<PanelEdge>(Json::requiredMember(value, "edge")),
        Json::readDouble(Json::requiredMember(value, "visibleFraction"), "visibleFraction"),
        Json::readDouble(Json::requiredMember(value, "minimumLength"), "minimumLength"),
        Json::readDouble(Json::requiredMember(value, "maximumLength"), "maximumLength"),
    };
}

bool PanelShowPolicy::shouldShow(Date now, bool isVisible) {
    bool honoured = true;
    if (isVisible && lastShowAt) {
        // A negative or undefined elapsed time (the clock went back, or a NaN date)
        // fails the comparison, so such a request is refused like one that came too soon.
        honoured = now.secondsSince(*lastShowAt) >= minimumInterval;
    }
    lastShowAt = now;
    return honoured;
}

namespace PanelShortcutTogglePolicy {
PanelShortcutToggleAction action(bool isVisible) {
    return isVisible ? PanelShortcutToggleAction::hide : PanelShortcutToggleAction::show;
}
} // namespace PanelShortcutTogglePolicy

namespace PanelPinPolicy {
bool effectiveAutoHide(bool requestedAutoHide, bool isPinned) { return requestedAutoHide && !isPinned; }

bool allowsAutomaticHide(bool autoHideEnabled, bool isPinned, bool isAnimatingHide, bool isSuspended) {
    return autoHideEnabled && !isPinned && !isAnimatingHide && !isSuspended;
}

bool shouldHideOnResignKey(bool autoHideEnabled, bool isPinned, bool isAnimatingHide, bool isSuspended,
                           PanelPoint mouseLocation, const PanelScreenFrame& panelFrame) {
    if (!allowsAutomaticHide(autoHideEnabled, isPinned, isAnimatingHide, isSuspended)) {
        return false;
    }
    return !panelFrame.contains(mouseLocation);
}
} // namespace PanelPinPolicy

namespace DrawerScreenSelection {
std::optional<PanelScreenFrame> visibleFrame(const std::optional<PanelScreenFrame>& preferredWindowFrame,
                                             PanelPoint mouseLocation, std::span<const PanelScreenFrame> screenFrames,
                                             const std::optional<PanelScreenFrame>& currentPanelFrame,
                                             const std::optional<PanelScreenFrame>& fallbackFrame) {
    if (preferredWindowFrame) {
        if (auto screen = bestMatchingScreen(*preferredWindowFrame, screenFrames)) {
            return screen;
        }
    }
    for (const PanelScreenFrame& screen : screenFrames) {
        if (screen.contains(mouseLocation)) {
            return screen;
        }
    }
    if (currentPanelFrame) {
        if (auto screen = bestMatchingScreen(*currentPanelFrame, screenFrames)) {
            return screen;
        }
    }
    if (fallbackFrame) {
        return fallbackFrame;
    }
    if (!screenFrames.empty()) {
        return screenFrames.front();
    }
    return std::nullopt;
}
} // namespace DrawerScreenSelection

namespace DrawerAnimationPolicy {
PanelScreenFrame hiddenFrame(PanelEdge edge, const PanelScreenFrame& targetFrame) {
    switch (edge) {
    case PanelEdge::bottom: return targetFrame.offsetBy(0, -targetFrame.height);
    case PanelEdge::top: return targetFrame.offsetBy(0, targetFrame.height);
    case PanelEdge::right: return targetFrame.offsetBy(targetFrame.width, 0);
    case PanelEdge::left: return targetFrame.offsetBy(-targetFrame.width, 0);
    }
    return targetFrame;
}

bool canUseOffscreenSlide(PanelEdge edge, const PanelScreenFrame& targetFrame,
                          std::span<const PanelScreenFrame> screenFrames) {
    const PanelScreenFrame hidden = hiddenFrame(edge, targetFrame);
    return std::none_of(screenFrames.begin(), screenFrames.end(),
                        [&](const PanelScreenFrame& screen) { return hidden.intersects(screen); });
}
} // namespace DrawerAnimationPolicy

} // namespace tavrilune
