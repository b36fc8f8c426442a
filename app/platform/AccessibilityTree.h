#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/support/Geometry.h"

namespace tavrilune {

// One element of another application's accessibility tree, as the tree names it.
struct AccessibleElement {
    // Who answers for the element.
    std::string owner;
    // Which of the owner's elements it is.
    std::string path;

    friend bool operator==(const AccessibleElement&, const AccessibleElement&) = default;
    friend auto operator<=>(const AccessibleElement&, const AccessibleElement&) = default;
};

// Reads other applications' accessibility trees, in desktop points. Calls block and are
// made away from the main thread, from several threads at once. Each is bounded by its
// `timeout` (seconds) as one deadline, however many messages it needs: an application
// that does not answer costs at most that long, and then the call fails.
class AccessibilityTree {
public:
    virtual ~AccessibilityTree() = default;

    // Whether the trees of other applications can be read at all.
    virtual bool isTrusted(double timeout) = 0;
    // The process whose tree holds a window of `windowOwner` (a helper process's window
    // belongs to its host application); the owner itself when there is no other.
    virtual std::int32_t applicationPID(std::int32_t windowOwner) = 0;
    // The application element of a process; none when it offers no tree.
    virtual std::optional<AccessibleElement> application(std::int32_t processID, double timeout) = 0;
    // The deepest element of the application under the point.
    virtual std::optional<AccessibleElement> elementAt(const AccessibleElement& application, Point point,
                                                       double timeout) = 0;
    // The element's role in the system's role names ("AXButton" ...); empty when it
    // cannot be read.
    virtual std::string role(const AccessibleElement& element, double timeout) = 0;
    // The element's frame: finite, with a non-negative size.
    virtual std::optional<ScreenshotRect> frame(const AccessibleElement& element, double timeout) = 0;
    // The element that holds it in the same application; none above the application.
    virtual std::optional<AccessibleElement> parent(const AccessibleElement& element, double timeout) = 0;
    // Up to `count` children from index `start`, in the tree's order; an entry that names
    // no element is empty. None when they cannot be read.
    virtual std::optional<std::vector<std::optional<AccessibleElement>>> children(const AccessibleElement& element,
                                                                                  int start, int count,
                                                                                  double timeout) = 0;
};

} // namespace tavrilune
