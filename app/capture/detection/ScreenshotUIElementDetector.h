#pragma once

#include <cstdint>
#include <mutex>

namespace tavrilune {

// The element detector's process-wide wake state.
namespace ScreenshotUIElementDetector {

// Guards the wake state; never held across a call into another process.
inline std::mutex wakeLock;
// Advanced whenever pending wake-ups become stale.
inline std::uint64_t wakeGeneration = 0;

} // namespace ScreenshotUIElementDetector

} // namespace tavrilune
