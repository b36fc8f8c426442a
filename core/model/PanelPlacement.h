#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "core/support/Date.h"
#include "core/support/Json.h"
#include "core/support/RawValue.h"

// Where the history and todo drawers sit, how large they are, on which screen they
// appear and when they show or hide. Geometry is the desktop space: points, origin at
// the bottom left of the main screen, y up, so a frame's top edge is its largest y.
namespace tavrilune {

// The screen edge a drawer slides in against. Stored by its raw value.
enum class PanelEdge { bottom, top, right, left };

std::string_view rawValue(PanelEdge edge);
template <>
std::optional<PanelEdge> fromRawValue<PanelEdge>(std::string_view raw);
const std::array<PanelEdge, 4>& allPanelEdges();
// The JSON form is the raw value; an unknown string throws JsonDecodingError.
JsonValue toJson(PanelEdge edge);
template <>
PanelEdge fromJson<PanelEdge>(const JsonValue& value);

// The user's edge for the history drawer; bottom by default.
enum class HistoryPanelPlacement { bottom, top };

std::string_view rawValue(HistoryPanelPlacement placement);
template <>
std::optional<HistoryPanelPlacement> fromRawValue<HistoryPanelPlacement>(std::string_view raw);
const std::array<HistoryPanelPlacement, 2>& allHistoryPanelPlacements();
PanelEdge edge(HistoryPanelPlacement placement);
JsonValue toJson(HistoryPanelPlacement placement);
template <>
HistoryPanelPlacement fromJson<HistoryPanelPlacement>(const JsonValue& value);

// The user's edge for the todo drawer; right by default.
enum class TodoPanelPlacement { right, left };

std::string_view rawValue(TodoPanelPlacement placement);
template <>
std::optional<TodoPanelPlacement> fromRawValue<TodoPanelPlacement>(std::string_view raw);
const std::array<TodoPanelPlacement, 2>& allTodoPanelPlacements();
PanelEdge edge(TodoPanelPlacement placement);
JsonValue toJson(TodoPanelPlacement placement);
template <>
TodoPanelPlacement fromJson<TodoPanelPlacement>(const JsonValue& value);

struct PanelPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const PanelPoint&, const PanelPoint&) = default;
};

// A rectangle whose origin is its bottom-left corner. The formulas are taken as written,
// without standardising negative sizes.
struct PanelScreenFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double midX() const { return x + width / 2; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }

    // Half-open: the left and bottom borders belong to the frame, the right and top
    // borders do not, so a point on the seam of two screens belongs to one of them.
    bool contains(PanelPoint point) const;
    // Whether the interiors overlap; frames that only share a border do not.
    bool intersects(const PanelScreenFrame& other) const;
    double intersectionArea(const PanelScreenFrame& other) const;
    PanelScreenFrame offsetBy(double dx, double dy) const;

    friend bool operator==(const PanelScreenFrame&, const PanelScreenFrame&) = default;
};

// How a drawer is sized: its length across `edge` is `visibleFraction` of the screen's
// extent in that direction, held between the two bounds.
struct PanelPresentation {
    PanelEdge edge = PanelEdge::bottom;
    double visibleFraction = 0;
    double minimumLength = 0;
    double maximumLength = 0;

    // Card history drawer: always 245 points tall.
    static PanelPresentation historyDefault() { return {PanelEdge::bottom, 0.26, 245, 245}; }
    // Clothesline history drawer: 30 % of the screen height, 280 to 340 points.
    static PanelPresentation historyClothesline() { return {PanelEdge::bottom, 0.3, 280, 340}; }
    // Todo drawer: 34 % of the screen width, 380 to 560 points.
    static PanelPresentation todoDefault() { return {PanelEdge::right, 0.34, 380, 560}; }

    PanelPresentation placed(PanelEdge newEdge) const;

    // The drawer's frame in a screen's visible frame. It spans the whole screen along
    // its edge; the lower bound wins over the upper one, and the result is not clipped
    // to the screen.
    PanelScreenFrame frame(const PanelScreenFrame& screen) const;

    friend bool operator==(const PanelPresentation&, const PanelPresentation&) = default;
};

// {"edge", "visibleFraction", "minimumLength", "maximumLength"}, written in that order;
// all required when read.
OrderedJsonValue toJson(const PanelPresentation& presentation);
template <>
PanelPresentation fromJson<PanelPresentation>(const JsonValue& value);

// Throttles repeated show requests of one panel. The caller passes the time of each
// request; the policy never reads a clock.
struct PanelShowPolicy {
    double minimumInterval = 0;
    std::optional<Date> lastShowAt;

    explicit PanelShowPolicy(double minimumInterval) : minimumInterval(minimumInterval) {}

    // A request while the panel is visible is honoured only when at least the minimum
    // interval has passed since the previous request; any other request is honoured.
    // Every request, refused ones included, becomes the previous request, so a visible
    // panel hammered faster than the interval stays refused.
    bool shouldShow(Date now, bool isVisible);

    friend bool operator==(const PanelShowPolicy&, const PanelShowPolicy&) = default;
};

enum class PanelShortcutToggleAction { show, hide };

namespace PanelShortcutTogglePolicy {
PanelShortcutToggleAction action(bool isVisible);
} // namespace PanelShortcutTogglePolicy

// When a drawer hides by itself: a pinned panel never does.
namespace PanelPinPolicy {
bool effectiveAutoHide(bool requestedAutoHide, bool isPinned);
bool allowsAutomaticHide(bool autoHideEnabled, bool isPinned, bool isAnimatingHide, bool isSuspended);
// A panel that loses key status while the pointer is over it stays.
bool shouldHideOnResignKey(bool autoHideEnabled, bool isPinned, bool isAnimatingHide, bool isSuspended,
                           PanelPoint mouseLocation, const PanelScreenFrame& panelFrame);
} // namespace PanelPinPolicy

namespace DrawerScreenSelection {
// The visible frame of the screen a drawer appears on, first rule that gives one: the
// screen overlapping the preferred window most, the first screen holding the pointer,
// the screen overlapping the panel's current frame most, the fallback, the first screen.
// Nothing only when there are no screens and no fallback.
std::optional<PanelScreenFrame> visibleFrame(const std::optional<PanelScreenFrame>& preferredWindowFrame,
                                             PanelPoint mouseLocation, std::span<const PanelScreenFrame> screenFrames,
                                             const std::optional<PanelScreenFrame>& currentPanelFrame,
                                             const std::optional<PanelScreenFrame>& fallbackFrame);
} // namespace DrawerScreenSelection

namespace DrawerAnimationPolicy {
// The target moved by its own size past `edge`, where a drawer waits before sliding in.
PanelScreenFrame hiddenFrame(PanelEdge edge, const PanelScreenFrame& targetFrame);
// False when the hidden position would show on any screen (a neighbour beyond that
// edge); the caller then fades the drawer in instead.
bool canUseOffscreenSlide(PanelEdge edge, const PanelScreenFrame& targetFrame,
                          std::span<const PanelScreenFrame> screenFrames);
} // namespace DrawerAnimationPolicy

} // namespace tavrilune
