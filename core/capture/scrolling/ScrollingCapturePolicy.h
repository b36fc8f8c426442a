#pragma once

#include <cstdint>

// Tuning values of the scrolling capture, shared by registration, the overlap search,
// the stitcher and the session.
namespace tavrilune::ScrollingCapturePolicy {

inline constexpr std::int64_t targetFPS = 30;
inline constexpr std::int64_t maxStrips = 512;
inline constexpr std::int64_t maxOutputHeight = 16384;
inline constexpr std::int64_t featureDownsampleWidth = 96;
inline constexpr double minNovelFraction = 0.01;
inline constexpr double maxNovelFraction = 0.84;
inline constexpr double maxRowFeatureError = 12;
inline constexpr double identicalRowFeatureError = 3.5;
inline constexpr double minPeakMargin = 0.8;
inline constexpr double minOverlapFraction = 0.16;
inline constexpr std::int64_t featureBandCount = 8;
inline constexpr std::int64_t seamFeatherRows = 0;

// ⌈fraction × rows⌉ and ⌊fraction × rows⌋ as exact decimal arithmetic gives them. A plain
// double product can miss a whole number by one unit in the last place (0.29 × 100 comes
// out just below 29), which would move a limit by a whole row; products within a
// billionth of a whole number count as that number. Results saturate at the 64-bit
// limits; NaN gives 0.
std::int64_t ceilingOfShare(double fraction, std::int64_t rows);
std::int64_t floorOfShare(double fraction, std::int64_t rows);

} // namespace tavrilune::ScrollingCapturePolicy
