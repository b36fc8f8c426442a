#include "app/capture/detection/ScreenshotUIElementDetector.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/capture/ScreenshotUIElementPolicy.h"

namespace tavrilune::ScreenshotUIElementDetector {

namespace {

using ScreenshotUIElementPolicy::Candidate;
using Child = ScreenshotUIElementDescent::Element<AccessibleElement>;

struct DescentRoot {
    AccessibleElement element;
    std::string role;
    ScreenshotRect rect;
};

bool hasArea(const ScreenshotRect& rect) {
    const double area = rect.width * rect.height;
    return area != 0 && !std::isnan(area);
}

// One detection: the question, the tree it asks and the clock its budget runs on.
// Every read of an element is preceded by a budget check, so a detection ends at most
// one call's timeout after its budget runs out.
class Detection {
public:
    Detection(AccessibilityTree& tree, const Clock& clock, Point point, const ScreenshotRect& window,
              const ScreenshotRect& screen)
        : tree_(tree),
          clock_(clock),
          point_(point),
          window_(window),
          screen_(screen),
          start_(clock.monotonicSeconds()) {}

    std::optional<ScreenshotRect> run(std::int32_t processID) {
        const std::optional<AccessibleElement> application =
            tree_.application(tree_.applicationPID(processID), messagingTimeout);
        if (!application || !hasBudget()) {
            return std::nullopt;
        }

        const std::optional<AccessibleElement> hit = tree_.elementAt(*application, point_, messagingTimeout);
        std::vector<Candidate> candidates = hit ? collectAncestors(*hit) : std::vector<Candidate>{};
        if (hasPreferred(candidates)) {
            return ScreenshotUIElementPolicy::pickBestCandidate(candidates);
        }

        if (hit && hasBudget()) {
            if (const std::optional<DescentRoot> root = descentRoot(*hit)) {
                const std::vector<Candidate> found = ScreenshotUIElementDescent::collect(
                    root->element, root->role, root->rect, point_.x, point_.y, window_, [this] { return hasBudget(); },
                    [this](const AccessibleElement& element) { return children(element); });
                for (const Candidate& candidate : found) {
                    candidates = ScreenshotUIElementPolicy::appendingCandidate(std::move(candidates), candidate);
                }
            }
        }
        return ScreenshotUIElementPolicy::pickBestCandidate(candidates);
    }

private:
    bool hasBudget() const {
        // Whole nanoseconds, rounded: a sum of short steps on the clock must not fall
        // just below the budget through floating-point error.
        const double elapsed = std::max(0.0, clock_.monotonicSeconds() - start_);
        return ScreenshotUIElementPolicy::hasRemainingBudget(static_cast<std::uint64_t>(std::llround(elapsed * 1e9)));
    }

    static bool hasPreferred(const std::vector<Candidate>& candidates) {
        for (const Candidate& candidate : candidates) {
            if (ScreenshotUIElementPolicy::isPreferredRole(candidate.role)) {
                return true;
            }
        }
        return false;
    }

    // The frame clipped to the screen and the window when it may be a target under the
    // pointer: big enough, holding the pointer before and after clipping.
    std::optional<ScreenshotRect> clippedUnderPointer(const ScreenshotRect& frame) const {
        using ScreenshotUIElementPolicy::minimumElementSide;
        const bool finite = std::isfinite(frame.minX()) && std::isfinite(frame.maxX()) && std::isfinite(frame.minY()) &&
                            std::isfinite(frame.maxY());
        if (!finite || frame.width < minimumElementSide || frame.height < minimumElementSide ||
            !frame.contains(point_.x, point_.y)) {
            return std::nullopt;
        }
        const std::optional<ScreenshotRect> onScreen = screen_.intersection(frame);
        const std::optional<ScreenshotRect> clipped = onScreen ? window_.intersection(*onScreen) : std::nullopt;
        if (!clipped || std::abs(clipped->width) < 4 || std::abs(clipped->height) < 4 ||
            !clipped->contains(point_.x, point_.y)) {
            return std::nullopt;
        }
        return clipped;
    }

    std::vector<Candidate> collectAncestors(const AccessibleElement& hit) {
        std::vector<Candidate> candidates;
        std::optional<AccessibleElement> element = hit;
        for (int depth = 0; element && depth < ScreenshotUIElementPolicy::maximumParentDepth; ++depth) {
            if (!hasBudget()) {
                break;
            }
            // The frame first: most ancestors fail on it, and then their role is not needed.
            const std::optional<ScreenshotRect> frame = tree_.frame(*element, messagingTimeout);
            if (const std::optional<ScreenshotRect> clipped = frame ? clippedUnderPointer(*frame) : std::nullopt) {
                if (!hasBudget()) {
                    break;
                }
                std::string role = tree_.role(*element, messagingTimeout);
                if (!role.empty() && !ScreenshotUIElementPolicy::isIgnoredRole(role) &&
                    !ScreenshotUIElementPolicy::isWindowSized(*clipped, window_)) {
                    candidates = ScreenshotUIElementPolicy::appendingCandidate(std::move(candidates),
                                                                               {*clipped, std::move(role)});
                }
            }
            if (!hasBudget()) {
                break;
            }
            element = tree_.parent(*element, messagingTimeout);
        }
        return candidates;
    }

    // The first element from the hit upwards that may root a descent and shows on the
    // screen inside the window. The descent tests the pointer itself, so neither size nor
    // pointer is tested here.
    std::optional<DescentRoot> descentRoot(const AccessibleElement& hit) {
        std::optional<AccessibleElement> element = hit;
        for (int depth = 0; element && depth < ScreenshotUIElementPolicy::maximumParentDepth; ++depth) {
            if (!hasBudget()) {
                return std::nullopt;
            }
            std::string role = tree_.role(*element, messagingTimeout);
            if (!hasBudget()) {
                return std::nullopt;
            }
            if (ScreenshotUIElementPolicy::shouldDescend(role)) {
                const std::optional<ScreenshotRect> frame = tree_.frame(*element, messagingTimeout);
                const std::optional<ScreenshotRect> onScreen = frame ? screen_.intersection(*frame) : std::nullopt;
                if (const auto clipped = onScreen ? window_.intersection(*onScreen) : std::nullopt) {
                    return DescentRoot{*element, std::move(role), clipped->standardized()};
                }
                if (!hasBudget()) {
                    return std::nullopt;
                }
            }
            element = tree_.parent(*element, messagingTimeout);
        }
        return std::nullopt;
    }

    // The element's children under the pointer, read a page at a time until a page holds
    // one or the children run out.
    std::vector<Child> children(const AccessibleElement& element) {
        using ScreenshotUIElementPolicy::maximumChildrenPerNode;
        constexpr int maximumPages = 4;
        std::vector<Child> result;
        for (int page = 0; page < maximumPages; ++page) {
            if (!hasBudget()) {
                return result;
            }
            const auto entries =
                tree_.children(element, page * maximumChildrenPerNode, maximumChildrenPerNode, messagingTimeout);
            if (!entries) {
                return result;
            }
            bool yielded = false;
            for (const std::optional<AccessibleElement>& entry : *entries) {
                if (!hasBudget()) {
                    break;
                }
                if (!entry) {
                    continue;
                }
                const std::optional<ScreenshotRect> frame = tree_.frame(*entry, messagingTimeout);
                const auto clipped = frame ? clippedUnderPointer(*frame) : std::nullopt;
                if (clipped && hasBudget()) {
                    result.push_back(Child{*entry, tree_.role(*entry, messagingTimeout), *clipped});
                    yielded = true;
                }
            }
            if (yielded || static_cast<int>(entries->size()) < maximumChildrenPerNode) {
                return result;
            }
        }
        return result;
    }

    AccessibilityTree& tree_;
    const Clock& clock_;
    const Point point_;
    const ScreenshotRect window_;
    const ScreenshotRect screen_;
    const double start_;
};

} // namespace

std::optional<ScreenshotRect> detect(AccessibilityTree& tree, const Clock& clock, Point point, std::int32_t processID,
                                     double /*accessibilityScreenTop*/, const ScreenshotRect& windowRect,
                                     const ScreenshotRect& screenBounds) {
    if (!hasArea(windowRect) || !hasArea(screenBounds) || !tree.isTrusted(messagingTimeout)) {
        return std::nullopt;
    }
    return Detection(tree, clock, point, windowRect, screenBounds).run(processID);
}

} // namespace tavrilune::ScreenshotUIElementDetector
