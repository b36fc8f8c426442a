#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/support/Geometry.h"

namespace tavrilune {

// One look for the accessibility element under a point, in desktop points.
struct UIElementDetectionRequest {
    Point point;
    std::int32_t processID = 0;
    double accessibilityScreenTop = 0;
    ScreenshotRect windowRect;
    ScreenshotRect screenBounds;

    friend bool operator==(const UIElementDetectionRequest&, const UIElementDetectionRequest&) = default;
};

// Finds elements away from the main thread.
class UIElementDetection {
public:
    using Completion = std::function<void(std::optional<ScreenshotRect>)>;
    virtual ~UIElementDetection() = default;
    // The element's frame, or nothing, reaches `completion` later on the main thread.
    virtual void detect(const UIElementDetectionRequest& request, Completion completion) = 0;
};

} // namespace tavrilune
