#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include "app/platform/AccessibilityTree.h"
#include "core/capture/ScreenshotSelectionGeometry.h"
#include "core/support/Clock.h"
#include "core/support/Geometry.h"

namespace tavrilune {

// The element detector and its process-wide wake state, used only with trees whose
// applications must be woken (AccessibilityTree::needsWake).
namespace ScreenshotUIElementDetector {

inline constexpr std::string_view manualAccessibilityAttribute = "AXManualAccessibility";
inline constexpr std::string_view enhancedUserInterfaceAttribute = "AXEnhancedUserInterface";
// How long one accessibility call may wait for the other application.
inline constexpr double messagingTimeout = 0.08;

// What the detector has done to wake one process.
struct WakeRecord {
    bool triedManual = false;
    bool setManual = false;
    std::optional<bool> previousManual;
    bool triedEnhanced = false;
    bool setEnhanced = false;
    std::optional<bool> previousEnhanced;

    friend bool operator==(const WakeRecord&, const WakeRecord&) = default;
};

// Guards the wake state; never held across a call into another process.
inline std::mutex wakeLock;
// One entry per process a detection has tried to wake; entries are never removed, so a
// process is woken at most once per attribute.
inline std::map<std::int32_t, WakeRecord> wakes;
// Advanced whenever pending wake-ups become stale.
inline std::uint64_t wakeGeneration = 0;

// The frame of the best accessibility element under `point`, clipped to the window and
// the screen, or nothing; everything in desktop points. `processID` owns the window under
// the point, `generation` is the wake generation read when the detection started. Blocks
// for at most the detection budget plus one call's timeout, so it runs off the main
// thread; two detections may overlap. `accessibilityScreenTop` is kept for callers that
// pass it: the tree already speaks desktop points.
std::optional<ScreenshotRect> detect(AccessibilityTree& tree, const Clock& clock, Point point, std::int32_t processID,
                                     double accessibilityScreenTop, const ScreenshotRect& windowRect,
                                     const ScreenshotRect& screenBounds, std::uint64_t generation);

} // namespace ScreenshotUIElementDetector

} // namespace tavrilune
