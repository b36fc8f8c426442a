#include "core/capture/scrolling/ScrollingCaptureFullRows.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/capture/scrolling/ScrollingCaptureDiff.h"

namespace tavrilune {

namespace {

// Columns compared as one stretch: narrow enough that a changed digit stands out of it, wide
// enough to hold a glyph's strokes.
constexpr std::int64_t kStretchColumns = 16;
// Stretches whose pixels differ by at most this much a channel on average show the same
// thing: a stroke edge smoothed a little still does, a changed glyph does not.
constexpr std::int64_t kStretchTolerance = 8;

std::int64_t tolerance(std::int64_t columns) { return kStretchTolerance * 3 * columns; }

// Whether `test(first column, column count)` holds for any of the marked stretches.
template <typename Test>
bool anyStretch(const std::vector<bool>& stretches, std::int64_t width, const Test& test) {
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        const std::int64_t first = static_cast<std::int64_t>(k) * kStretchColumns;
        if (stretches[k] && test(first, std::min(kStretchColumns, width - first))) {
            return true;
        }
    }
    return false;
}

} // namespace

ScrollingCaptureFullRows::ScrollingCaptureFullRows(std::vector<const std::uint8_t*> trusted,
                                                   const ScrollingCaptureFrameRows& next, std::int64_t comparedRows)
    : trusted_(std::move(trusted)),
      next_(next),
      comparedRows_(std::clamp<std::int64_t>(
          comparedRows, 0, std::min<std::int64_t>(next.height(), static_cast<std::int64_t>(trusted_.size())))) {}

ScrollingCaptureFit ScrollingCaptureFullRows::fit(std::int64_t offset, double ceiling) const {
    const std::int64_t first = std::max<std::int64_t>(offset, 0);
    const std::int64_t end = std::min(offset + comparedRows_, comparedRows_);
    if (end <= first) {
        return {offset, kUnmeasurable, {}};
    }
    const std::int64_t width = next_.width();
    std::vector<bool> alike(static_cast<std::size_t>((width + kStretchColumns - 1) / kStretchColumns), true);
    const auto channels = static_cast<double>(3 * width * (end - first));
    const double most = ceiling * channels;
    std::int64_t sum = 0;
    for (std::int64_t y = first; y < end; ++y) {
        if (static_cast<double>(sum) >= most) {
            return {offset, static_cast<double>(sum) / channels, {}};
        }
        const std::uint8_t* trustedRow = trusted_[static_cast<std::size_t>(y)];
        if (trustedRow == nullptr) {
            return {offset, kUnmeasurable, {}};
        }
        for (std::size_t k = 0; k < alike.size(); ++k) {
            const std::int64_t column = static_cast<std::int64_t>(k) * kStretchColumns;
            const std::int64_t count = std::min(kStretchColumns, width - column);
            const std::int64_t stretch = next_.rowDifference(y - offset, trustedRow, column, count);
            sum += stretch;
            if (stretch > tolerance(count)) {
                alike[k] = false;
            }
        }
    }
    return {offset, static_cast<double>(sum) / channels, std::move(alike)};
}

std::vector<std::int64_t> ScrollingCaptureFullRows::anchorRows(const std::vector<ScrollingCaptureFit>& fits,
                                                               const std::vector<std::int64_t>& periods,
                                                               std::int64_t enough) const {
    // Most rows of a page that repeats repeat within the new frame itself; that is found once
    // for all the fits that count the same stretches.
    std::map<std::vector<bool>, std::vector<Repeats>> inNext;
    std::vector<std::int64_t> counts;
    for (const ScrollingCaptureFit& fit : fits) {
        const std::vector<bool>& stretches = fit.alikeStretches;
        std::vector<Repeats>& known = inNext[stretches];
        known.resize(static_cast<std::size_t>(comparedRows_), Repeats::unknown);
        std::int64_t rows = 0;
        const std::int64_t first = std::max<std::int64_t>(-fit.offset, 0);
        const std::int64_t end = std::min(comparedRows_, comparedRows_ - fit.offset);
        for (std::int64_t row = first; !stretches.empty() && row < end && rows < enough; ++row) {
            Repeats& repeats = known[static_cast<std::size_t>(row)];
            if (repeats == Repeats::unknown) {
                repeats = repeatsInNext(row, periods, stretches);
            }
            if (repeats == Repeats::blank || repeats == Repeats::inNext) {
                continue;
            }
            // Nothing to compare with is no proof that it occurs once.
            bool compared = repeats == Repeats::notInNext;
            if (!repeatsInTrusted(row + fit.offset, periods, stretches, compared) && compared) {
                ++rows;
            }
        }
        counts.push_back(rows);
    }
    return counts;
}

ScrollingCaptureFullRows::Repeats ScrollingCaptureFullRows::repeatsInNext(std::int64_t row,
                                                                          const std::vector<std::int64_t>& periods,
                                                                          const std::vector<bool>& stretches) const {
    const std::int64_t width = next_.width();
    if (!anyStretch(stretches, width, [&](std::int64_t first, std::int64_t count) {
            return next_.variation(row, first, count) > tolerance(count);
        })) {
        return Repeats::blank;
    }
    bool compared = false;
    for (const std::int64_t period : periods) {
        for (const std::int64_t other : {row + period, row - period}) {
            if (other < 0 || other >= comparedRows_) {
                continue;
            }
            compared = true;
            if (!anyStretch(stretches, width, [&](std::int64_t first, std::int64_t count) {
                    return next_.rowDifference(row, other, first, count) > tolerance(count);
                })) {
                return Repeats::inNext;
            }
        }
    }
    return compared ? Repeats::notInNext : Repeats::notInNextNorCompared;
}

bool ScrollingCaptureFullRows::repeatsInTrusted(std::int64_t trustedRow, const std::vector<std::int64_t>& periods,
                                                const std::vector<bool>& stretches, bool& compared) const {
    const std::uint8_t* row = trusted_[static_cast<std::size_t>(trustedRow)];
    for (const std::int64_t period : periods) {
        for (const std::int64_t other : {trustedRow + period, trustedRow - period}) {
            if (other < 0 || other >= comparedRows_ || trusted_[static_cast<std::size_t>(other)] == nullptr) {
                continue;
            }
            compared = true;
            const std::uint8_t* otherRow = trusted_[static_cast<std::size_t>(other)];
            if (!anyStretch(stretches, next_.width(), [&](std::int64_t first, std::int64_t count) {
                    return scrollingCaptureRgbaDifference(row, otherRow, first, count) > tolerance(count);
                })) {
                return true;
            }
        }
    }
    return false;
}

} // namespace tavrilune
