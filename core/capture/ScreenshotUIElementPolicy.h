#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/capture/ScreenshotSelectionGeometry.h"

// The rules behind picking an accessibility element as a capture target, free of any
// accessibility API. Roles are the system's role strings ("AXButton", "AXGroup" ...),
// compared exactly; the platform adapter translates its own roles into them.
namespace tavrilune {

namespace ScreenshotUIElementPolicy {

// One possible target: the element's frame, clipped to its window and screen, in global
// desktop points, and its role ("" when it reports none).
struct Candidate {
    ScreenshotRect rect;
    std::string role;

    friend bool operator==(const Candidate&, const Candidate&) = default;
};

// Elements examined on the way up from the hit element, the hit element included.
inline constexpr int maximumParentDepth = 8;
// Children are looked at only below this depth (the root is depth 0).
inline constexpr int maximumDescentDepth = 10;
inline constexpr int maximumDescentNodes = 32;
// Also the page size in which children are read.
inline constexpr int maximumChildrenPerNode = 24;
inline constexpr std::size_t maximumCandidates = 32;
inline constexpr std::uint64_t maximumDetectNanoseconds = 120'000'000;
inline constexpr double minimumElementSide = 6.0;
inline constexpr double maximumWindowAreaRatio = 0.92;

bool isPreferredRole(std::string_view role);
bool isContainerRole(std::string_view role);
bool isIgnoredRole(std::string_view role);
bool isLeafTextRole(std::string_view role);

// Covers at least 92 % of the window's area; every element of a window without area is.
bool isWindowSized(const ScreenshotRect& element, const ScreenshotRect& window);
// The list with the candidate at its end, or unchanged once it holds 32.
std::vector<Candidate> appendingCandidate(std::vector<Candidate> candidates, Candidate candidate);
// Whether an element of this role may be the root of a descent into its children.
bool shouldDescend(std::string_view role);
bool hasRemainingBudget(std::uint64_t elapsedNanoseconds);
// The first preferred role, else the first that is neither container nor leaf text, else
// the first container, else the first candidate.
std::optional<ScreenshotRect> pickBestCandidate(const std::vector<Candidate>& candidates);

} // namespace ScreenshotUIElementPolicy

namespace ScreenshotUIElementDescent {

// An element as the children callback reports it.
template <typename ElementID>
struct Element {
    ElementID id;
    std::string role;
    ScreenshotRect rect;
};

namespace detail {

inline bool isUnderPointer(const ScreenshotRect& rect, double pointX, double pointY) {
    return rect.minX() <= pointX && pointX < rect.maxX() && rect.minY() <= pointY && pointY < rect.maxY();
}

template <typename ElementID, typename HasBudget, typename ChildrenOf>
struct Walk {
    double pointX;
    double pointY;
    const ScreenshotRect& window;
    HasBudget& hasBudget;
    ChildrenOf& childrenOf;
    int visited = 0;
    std::vector<ScreenshotUIElementPolicy::Candidate> candidates;

    void visit(const ElementID& id, const std::string& role, const ScreenshotRect& rect, int depth) {
        using namespace ScreenshotUIElementPolicy;
        if (!hasBudget()) {
            return;
        }
        if (visited >= maximumDescentNodes) {
            return;
        }
        ++visited;

        const bool underPointer = isUnderPointer(rect, pointX, pointY);
        const ScreenshotRect frame = rect.standardized();
        // A small, ignored or window-sized element is no target, but its children may be.
        if (underPointer && frame.width >= minimumElementSide && frame.height >= minimumElementSide &&
            !isIgnoredRole(role) && !isWindowSized(rect, window)) {
            candidates = appendingCandidate(std::move(candidates), Candidate{rect, role});
        }
        if (!underPointer || !hasBudget() || depth >= maximumDescentDepth) {
            return;
        }
        // A preferred element is a target in itself; its inside is not searched.
        if (isPreferredRole(role)) {
            return;
        }

        const auto children = childrenOf(id);
        const std::size_t count = std::min<std::size_t>(children.size(), maximumChildrenPerNode);
        for (std::size_t index = 0; index < count; ++index) {
            const Element<ElementID>& child = children[index];
            visit(child.id, child.role, child.rect, depth + 1);
            if (visited >= maximumDescentNodes || !hasBudget()) {
                return;
            }
        }
    }
};

} // namespace detail

// Candidates found by a bounded depth-first walk from the root, in visiting order.
// `hasBudget()` answers whether time remains; `childrenOf(id)` returns the element's
// children under the pointer as a vector of Element<ElementID>, in accessibility order.
template <typename ElementID, typename HasBudget, typename ChildrenOf>
std::vector<ScreenshotUIElementPolicy::Candidate> collect(const ElementID& rootID, const std::string& rootRole,
                                                          const ScreenshotRect& rootRect, double pointX, double pointY,
                                                          const ScreenshotRect& window, HasBudget&& hasBudget,
                                                          ChildrenOf&& childrenOf) {
    detail::Walk<ElementID, std::remove_reference_t<HasBudget>, std::remove_reference_t<ChildrenOf>> walk{
        pointX, pointY, window, hasBudget, childrenOf};
    walk.visit(rootID, rootRole, rootRect, 0);
    return std::move(walk.candidates);
}

} // namespace ScreenshotUIElementDescent

namespace ScreenshotAXHostProcess {

// The application bundle that holds a helper process's bundle in its frameworks
// folder: "/A/Editor.app/Contents/Frameworks/Helper.app" gives "/A/Editor.app".
std::optional<std::string> hostBundlePath(std::string_view helperPath);

} // namespace ScreenshotAXHostProcess

} // namespace tavrilune
