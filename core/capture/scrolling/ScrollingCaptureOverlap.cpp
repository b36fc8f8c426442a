#include "core/capture/scrolling/ScrollingCaptureOverlap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/capture/scrolling/ScrollingCaptureDiff.h"
#include "core/capture/scrolling/ScrollingCaptureFullRows.h"
#include "core/capture/scrolling/ScrollingCapturePolicy.h"

namespace tavrilune {

namespace {

using Alignment = ScrollingCaptureAlignment;

// A match of the whole frame this close is the same picture; of the canvas's bottom rows,
// a frame that did not move.
constexpr double kContainedError = 4.2;
// Placements that fit at or below this may be look-alikes: a rival this good is judged on the
// full rows, and even a best this good needs its margin over the floor of another basin.
constexpr double kUnambiguousError = 6.3;
// Larger row errors count no more than this, so a few changed rows cannot sink a match.
constexpr double kRowErrorCap = 30;
// Row-step divisors: the coarse pass samples at most 255 rows per offset, the fine 1023.
constexpr std::int64_t kCoarseRows = 128;
constexpr std::int64_t kFineRows = 512;
// Beyond this no capture exists, and the search's offset arithmetic stays far from overflow.
constexpr std::int64_t kMostRows = std::int64_t{1} << 31;
// The certainty check scores every offset on at most 2 × this many rows first, then the
// lowest basins on every row.
constexpr std::int64_t kSurveyRows = 64;
constexpr std::size_t kSurveyBasins = 16;
// On the full rows' mean colour difference, where a look-alike line differs only in a few
// glyphs, placements within the best's own error and this of it fit as well: more than a
// caret's blink changes over a window of text.
constexpr double kFullRowMargin = 0.02;
// Two basins are apart only where the error rises at least this much between them; the
// slope of one broad basin is no rival.
constexpr double kBasinRidge = 1;
// A placement among look-alikes stands only where this many of its rows show something that
// occurs once (a glyph's height of a marker line, more than a stray pixel or two); counting
// stops well past that.
constexpr std::int64_t kFewestAnchorRows = 4;
constexpr std::int64_t kEnoughAnchorRows = 64;

struct OffsetScore {
    std::int64_t offset = 0;
    double error = kUnmeasurable;
};

struct SearchLimits {
    std::int64_t canvasHeight = 0;
    std::int64_t nextHeight = 0;
    std::int64_t minOverlap = 0;  // M
    std::int64_t mostNovel = 0;   // X
    std::int64_t fewestNovel = 0; // m
    std::int64_t lowest = 0;      // L: the next frame above the canvas, overlapping its top by M
    std::int64_t highest = 0;     // H: the next frame below, overlapping the canvas bottom by M
    std::int64_t coarseStep = 1;  // S

    // The offset that puts both bottoms level.
    std::int64_t stationary() const { return canvasHeight - nextHeight; }
};

SearchLimits searchLimits(std::int64_t canvasHeight, std::int64_t nextHeight, double minNovelFraction,
                          double maxNovelFraction, double minOverlapFraction) {
    using ScrollingCapturePolicy::ceilingOfShare;
    using ScrollingCapturePolicy::floorOfShare;
    SearchLimits limits{.canvasHeight = canvasHeight, .nextHeight = nextHeight};
    limits.minOverlap = std::clamp<std::int64_t>(ceilingOfShare(minOverlapFraction, nextHeight), 6, kMostRows);
    limits.mostNovel =
        std::clamp<std::int64_t>(floorOfShare(maxNovelFraction, nextHeight), limits.minOverlap, kMostRows);
    limits.fewestNovel = std::clamp<std::int64_t>(ceilingOfShare(minNovelFraction, nextHeight), 1, kMostRows);
    limits.lowest = limits.minOverlap - nextHeight;
    limits.highest = canvasHeight - limits.minOverlap;
    const std::int64_t span = limits.highest - limits.lowest;
    limits.coarseStep = span > 319 ? span / 320 : 1;
    return limits;
}

// The weighted, capped row error of the overlap at one offset; none when the overlap is
// too short to be trusted at all.
std::optional<double> scoreOffset(const ScrollingCaptureRowFeatures& canvas, const ScrollingCaptureRowFeatures& next,
                                  const SearchLimits& limits, std::int64_t offset, std::int64_t rowDivisor) {
    const std::int64_t start = std::max<std::int64_t>(offset, 0);
    const std::int64_t end = std::min(offset + limits.nextHeight, limits.canvasHeight);
    const std::int64_t length = end - start;
    const std::int64_t nextStart = start - offset;
    if (length < limits.minOverlap || nextStart + length > limits.nextHeight) {
        return std::nullopt;
    }
    if (canvas.bands != next.bands || length <= 0 || canvas.completeRows() < end ||
        next.completeRows() < nextStart + length) {
        return kUnmeasurable;
    }
    const std::int64_t bands = canvas.bands;
    const std::int64_t step = length > rowDivisor ? length / rowDivisor : 1;
    double total = 0;
    double weightSum = 0;
    for (std::int64_t k = 0; k < length; k += step) {
        const std::int64_t canvasRow = start + k;
        const std::int64_t nextRow = nextStart + k;
        const double* a = canvas.values.data() + canvasRow * bands;
        const double* b = next.values.data() + nextRow * bands;
        double bandError = 0;
        for (std::int64_t band = 0; band < bands; ++band) {
            bandError += std::abs(a[band] - b[band]);
        }
        const double rowError = std::min(bandError / static_cast<double>(bands), kRowErrorCap);
        const double weight = scrollingCaptureRowPairWeight(canvas.weights[static_cast<std::size_t>(canvasRow)],
                                                            next.weights[static_cast<std::size_t>(nextRow)]);
        total += weight * rowError;
        weightSum += weight;
    }
    return weightSum > 0 ? total / weightSum : kUnmeasurable;
}

// Scores every candidate (ascending, distinct) and sorts by error alone; equal errors keep
// ascending offsets, so periodic content always resolves to the same placement.
std::vector<OffsetScore> scoredByError(const ScrollingCaptureRowFeatures& canvas,
                                       const ScrollingCaptureRowFeatures& next, const SearchLimits& limits,
                                       std::vector<std::int64_t> candidates, std::int64_t rowDivisor) {
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<OffsetScore> scores;
    scores.reserve(candidates.size());
    for (const std::int64_t offset : candidates) {
        if (const auto error = scoreOffset(canvas, next, limits, offset, rowDivisor)) {
            scores.push_back({offset, *error});
        }
    }
    std::stable_sort(scores.begin(), scores.end(),
                     [](const OffsetScore& a, const OffsetScore& b) { return a.error < b.error; });
    return scores;
}

std::vector<std::int64_t> coarseCandidates(const SearchLimits& limits) {
    std::vector<std::int64_t> candidates;
    if (limits.highest >= limits.lowest) {
        for (std::int64_t offset = limits.lowest; offset <= limits.highest; offset += limits.coarseStep) {
            candidates.push_back(offset);
        }
    }
    candidates.push_back(limits.highest);
    candidates.push_back(std::min(limits.highest, std::max(limits.lowest, limits.stationary())));
    return candidates;
}

// Every offset within one coarse step of the four best coarse scores.
std::vector<std::int64_t> refinementCandidates(const std::vector<OffsetScore>& coarse, const SearchLimits& limits) {
    std::vector<std::int64_t> candidates;
    const std::size_t windows = std::min<std::size_t>(4, coarse.size());
    for (std::size_t i = 0; i < windows; ++i) {
        const std::int64_t from = std::max(limits.lowest, coarse[i].offset - limits.coarseStep);
        const std::int64_t to = std::min(limits.highest, coarse[i].offset + limits.coarseStep);
        for (std::int64_t offset = from; offset <= to; ++offset) {
            candidates.push_back(offset);
        }
    }
    return candidates;
}

// How far apart two placements must lie to be two, not one broad one.
std::int64_t peakDistance(std::int64_t rows) { return rows >= 300 ? rows / 100 : 3; }

// Whether a fine score is no higher than those of both neighbouring offsets, which were
// scored too (`byOffset` holds the scores by ascending offset): the floor of a basin.
bool isFloor(const std::vector<OffsetScore>& byOffset, const OffsetScore& score) {
    const auto at = [&](std::int64_t offset) -> std::optional<double> {
        const auto found = std::lower_bound(byOffset.begin(), byOffset.end(), offset,
                                            [](const OffsetScore& s, std::int64_t o) { return s.offset < o; });
        if (found == byOffset.end() || found->offset != offset) {
            return std::nullopt;
        }
        return found->error;
    };
    const auto before = at(score.offset - 1);
    const auto after = at(score.offset + 1);
    return before && after && *before >= score.error && *after >= score.error;
}

// Two placements nearly as good and far apart (a list of equal rows) cannot be told apart,
// unless the better one is close to where nothing moved. Even a good best match needs its
// margin over another basin as good: on a page that repeats every few lines every period
// fits as well, and taking the first would drop the lines between.
bool isAmbiguous(const std::vector<OffsetScore>& fine, const SearchLimits& limits, double minPeakMargin) {
    const OffsetScore& best = fine.front();
    const std::int64_t n = limits.nextHeight;
    std::vector<OffsetScore> byOffset = fine;
    std::sort(byOffset.begin(), byOffset.end(),
              [](const OffsetScore& a, const OffsetScore& b) { return a.offset < b.offset; });
    // Below the trusted error only another basin's floor is a rival, not the slope of the
    // best one's.
    const auto runnerUp = std::find_if(fine.begin(), fine.end(), [&](const OffsetScore& score) {
        return std::abs(score.offset - best.offset) >= peakDistance(n) &&
               (best.error > kUnambiguousError || isFloor(byOffset, score));
    });
    if (runnerUp == fine.end() || !std::isfinite(runnerUp->error) || runnerUp->error - best.error >= minPeakMargin) {
        return false;
    }
    const std::int64_t tolerance = n >= 40 ? n / 10 : 4;
    return std::abs(best.offset - limits.stationary()) > tolerance;
}

// The offset an alignment stands for; none for unmatched.
std::optional<std::int64_t> offsetOf(const Alignment& alignment, const SearchLimits& limits) {
    switch (alignment.kind()) {
    case Alignment::Kind::extendDown: return limits.stationary() + alignment.novelRows();
    case Alignment::Kind::extendUp: return -alignment.novelRows();
    case Alignment::Kind::identical:
    case Alignment::Kind::contained: return limits.stationary();
    case Alignment::Kind::unmatched: return std::nullopt;
    }
    return std::nullopt;
}

Alignment classify(std::int64_t offset, const SearchLimits& limits) {
    const std::int64_t below = offset + limits.nextHeight - limits.canvasHeight;
    const std::int64_t above = -offset;
    const auto acceptable = [&](std::int64_t rows) { return rows >= limits.fewestNovel && rows <= limits.mostNovel; };
    if (below <= 0 && above <= 0) {
        return Alignment::contained();
    }
    if (acceptable(below) && above <= 0) {
        return Alignment::extendDown(below);
    }
    if (acceptable(above) && below <= 0) {
        return Alignment::extendUp(above);
    }
    if ((below > limits.mostNovel && above <= 0) || (above > limits.mostNovel && below <= 0)) {
        return Alignment::unmatched();
    }
    // Only a next frame taller than the canvas reaches past both ends.
    if (acceptable(below) && above <= below) {
        return Alignment::extendDown(below);
    }
    if (acceptable(above)) {
        return Alignment::extendUp(above);
    }
    // Above all a movement of fewer rows than the smallest accepted step.
    return Alignment::contained();
}

// The best placement of next over every offset, and the best of the other basins.
struct Survey {
    OffsetScore best;
    std::optional<OffsetScore> rival;
    // Every basin scored on every row.
    std::vector<OffsetScore> floors;
};

std::optional<Survey> survey(const ScrollingCaptureRowFeatures& canvas, const ScrollingCaptureRowFeatures& next,
                             const SearchLimits& limits, std::optional<std::int64_t> proposed) {
    if (limits.highest < limits.lowest) {
        return std::nullopt;
    }
    // Every offset, each on a sample of its rows: a coarse grid of offsets would step over
    // the true one on sharp text and settle on a look-alike a line away.
    std::vector<double> sampled;
    sampled.reserve(static_cast<std::size_t>(limits.highest - limits.lowest + 1));
    for (std::int64_t offset = limits.lowest; offset <= limits.highest; ++offset) {
        sampled.push_back(scoreOffset(canvas, next, limits, offset, kSurveyRows).value_or(kUnmeasurable));
    }
    const auto at = [&](std::int64_t offset) { return sampled[static_cast<std::size_t>(offset - limits.lowest)]; };
    std::vector<OffsetScore> minima;
    for (std::int64_t offset = limits.lowest; offset <= limits.highest; ++offset) {
        const double error = at(offset);
        if ((offset == limits.lowest || error <= at(offset - 1)) &&
            (offset == limits.highest || error <= at(offset + 1))) {
            minima.push_back({offset, error});
        }
    }
    const std::size_t kept = std::min(kSurveyBasins, minima.size());
    std::partial_sort(minima.begin(), minima.begin() + static_cast<std::ptrdiff_t>(kept), minima.end(),
                      [](const OffsetScore& a, const OffsetScore& b) { return a.error < b.error; });
    minima.resize(kept);
    if (proposed && *proposed >= limits.lowest && *proposed <= limits.highest) {
        minima.push_back({*proposed, at(*proposed)});
    }
    // Every row of the basins' floors decides; the sample only found them.
    std::vector<OffsetScore> exact;
    for (const OffsetScore& minimum : minima) {
        exact.push_back({minimum.offset,
                         scoreOffset(canvas, next, limits, minimum.offset, limits.nextHeight).value_or(kUnmeasurable)});
    }
    const auto best = std::min_element(exact.begin(), exact.end(), [](const OffsetScore& a, const OffsetScore& b) {
        return a.error < b.error || (a.error == b.error && a.offset < b.offset);
    });
    if (best == exact.end()) {
        return std::nullopt;
    }
    Survey result{*best, std::nullopt, exact};
    for (const OffsetScore& other : exact) {
        if (std::abs(other.offset - best->offset) < peakDistance(limits.nextHeight)) {
            continue;
        }
        const auto [from, to] = std::minmax(other.offset, best->offset);
        double ridge = 0;
        for (std::int64_t offset = from; offset <= to; ++offset) {
            ridge = std::max(ridge, at(offset));
        }
        if (ridge < std::max(at(from), at(to)) + kBasinRidge) {
            continue;
        }
        if (!result.rival || other.error < result.rival->error) {
            result.rival = other;
        }
    }
    return result;
}

enum class Verdict { certain, lookAlike, uncertain };

// Whether the best placement stands clear of every other basin. A rival that fits this well
// may differ only in a few glyphs the narrow features barely see (lines that differ in their
// numbers, a marker line among repeated ones), so only the full rows can tell them apart; so
// can they where the best does not beat its rival by its own error and the peak margin.
Verdict judge(const Survey& survey) {
    const double best = survey.best.error;
    if (best > ScrollingCapturePolicy::maxRowFeatureError) {
        return Verdict::uncertain;
    }
    if (!survey.rival || !std::isfinite(survey.rival->error)) {
        return Verdict::certain;
    }
    const double rival = survey.rival->error;
    // Beating it by its own error too: a difference that so small a share of the rows could
    // make is no proof.
    const bool clear =
        rival > kUnambiguousError && rival - best >= std::max(ScrollingCapturePolicy::minPeakMargin, best);
    return clear ? Verdict::certain : Verdict::lookAlike;
}

// The proposal where it lies in the basin of the placement found, else that placement.
Alignment chosen(const Alignment& proposed, std::optional<std::int64_t> proposedOffset, std::int64_t offset,
                 const SearchLimits& limits) {
    if (proposedOffset && std::abs(*proposedOffset - offset) < peakDistance(limits.nextHeight)) {
        return proposed;
    }
    return classify(offset, limits);
}

SearchLimits policyLimits(std::int64_t rows) {
    using namespace ScrollingCapturePolicy;
    return searchLimits(rows, rows, minNovelFraction, maxNovelFraction, minOverlapFraction);
}

// The placements (distinct, ascending) that fit the full rows as well as the best one does:
// within its own mean difference and a little more. A rival only needs comparing as far as
// it shows that it cannot stand level with the best; the best so far sets how far, and a
// better one found later only lowers it.
std::vector<ScrollingCaptureFit> levelFits(const std::vector<std::int64_t>& offsets,
                                           const ScrollingCaptureFullRows& rows) {
    const auto ceiling = [](double best) { return best + std::max(kFullRowMargin, best); };
    std::vector<ScrollingCaptureFit> fits;
    double best = kUnmeasurable;
    for (const std::int64_t offset : offsets) {
        ScrollingCaptureFit fit = rows.fit(offset, fits.empty() ? kUnmeasurable : ceiling(best));
        if (!fits.empty() && fit.error >= ceiling(best)) {
            continue;
        }
        best = std::min(best, fit.error);
        fits.push_back(std::move(fit));
    }
    std::erase_if(fits, [&](const ScrollingCaptureFit& fit) { return fit.error >= ceiling(best); });
    if (best >= kUnmeasurable) {
        fits.clear();
    }
    return fits;
}

// Where two placements both look right, the page looks like itself that far down: the
// distances between look-alikes are its periods, the shortest first (a line that repeats
// most often repeats a line away).
std::vector<std::int64_t> periodsBetween(const std::vector<std::int64_t>& offsets, std::int64_t apart,
                                         std::int64_t rows) {
    std::vector<std::int64_t> periods;
    for (const std::int64_t a : offsets) {
        for (const std::int64_t b : offsets) {
            if (b - a >= apart && b - a < rows) {
                periods.push_back(b - a);
            }
        }
    }
    std::sort(periods.begin(), periods.end());
    periods.erase(std::unique(periods.begin(), periods.end()), periods.end());
    return periods;
}

// The fit whose rows that occur once fall into place: it needs a few such rows and twice as
// many as any fit far from it.
std::optional<std::int64_t> anchoredOffset(const std::vector<ScrollingCaptureFit>& fits,
                                           const std::vector<std::int64_t>& anchorRows, std::int64_t apart) {
    const auto most = std::max_element(anchorRows.begin(), anchorRows.end());
    if (most == anchorRows.end() || *most < kFewestAnchorRows) {
        return std::nullopt;
    }
    const std::int64_t offset = fits[static_cast<std::size_t>(most - anchorRows.begin())].offset;
    for (std::size_t i = 0; i < fits.size(); ++i) {
        if (std::abs(fits[i].offset - offset) >= apart && 2 * anchorRows[i] >= *most) {
            return std::nullopt;
        }
    }
    return offset;
}

} // namespace

ScrollingCaptureConfirmation ScrollingCaptureOverlap::confirm(const ScrollingCaptureRowFeatures& canvas,
                                                              const ScrollingCaptureRowFeatures& next,
                                                              std::int64_t comparedRows,
                                                              const ScrollingCaptureAlignment& proposed) {
    const std::int64_t rows = std::min({comparedRows, canvas.completeRows(), next.completeRows()});
    if (rows < 1 || rows > kMostRows || canvas.bands != next.bands) {
        return {Alignment::unmatched(), {}};
    }
    const SearchLimits limits = policyLimits(rows);
    const std::optional<std::int64_t> proposedOffset = offsetOf(proposed, limits);
    // Even a frame that looks as it was is checked: lines alike but for a few glyphs look
    // the same a few lines on, and a frame that only looks like the last one taken must not
    // close a gap.
    const std::optional<Survey> found = survey(canvas, next, limits, proposedOffset);
    if (!found) {
        return {Alignment::unmatched(), {}};
    }
    switch (judge(*found)) {
    case Verdict::certain: return {chosen(proposed, proposedOffset, found->best.offset, limits), {}};
    case Verdict::uncertain: return {Alignment::unmatched(), {}};
    case Verdict::lookAlike: break;
    }
    // The features cannot tell the look-alike basins apart; the full rows may. Every basin
    // that fits at all is named: where the page repeats, the distances between them are its
    // periods.
    ScrollingCaptureConfirmation undecided{Alignment::unmatched(), {}};
    for (const OffsetScore& basin : found->floors) {
        if (basin.error <= ScrollingCapturePolicy::maxRowFeatureError) {
            undecided.lookAlikes.push_back(basin.offset);
        }
    }
    if (proposedOffset) {
        undecided.lookAlikes.push_back(*proposedOffset);
    }
    return undecided;
}

ScrollingCaptureAlignment ScrollingCaptureOverlap::settle(const std::vector<std::int64_t>& lookAlikes,
                                                          std::int64_t comparedRows,
                                                          const ScrollingCaptureAlignment& proposed,
                                                          const ScrollingCaptureFullRows& rows) {
    if (lookAlikes.empty() || comparedRows < 1 || comparedRows > kMostRows) {
        return Alignment::unmatched();
    }
    std::vector<std::int64_t> offsets = lookAlikes;
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    const std::int64_t apart = peakDistance(comparedRows);
    // Of the placements that fit, the one where the rows that occur once fall into place: on a
    // page that repeats every few lines, one that fits only because its overlap holds none of
    // them would drop the lines between, and where none holds any nothing tells where the
    // frame goes.
    const std::vector<ScrollingCaptureFit> fits = levelFits(offsets, rows);
    const std::vector<std::int64_t> periods = periodsBetween(offsets, apart, comparedRows);
    const auto offset = anchoredOffset(fits, rows.anchorRows(fits, periods, kEnoughAnchorRows), apart);
    if (!offset) {
        return Alignment::unmatched();
    }
    const SearchLimits limits = policyLimits(comparedRows);
    return chosen(proposed, offsetOf(proposed, limits), *offset, limits);
}

ScrollingCaptureAlignment ScrollingCaptureOverlap::alignFeatures(const ScrollingCaptureRowFeatures& canvas,
                                                                 const ScrollingCaptureRowFeatures& next,
                                                                 std::int64_t canvasHeight, std::int64_t nextHeight,
                                                                 double maxFeatureError, double minNovelFraction,
                                                                 double maxNovelFraction, double minPeakMargin,
                                                                 double minOverlapFraction) {
    if (canvasHeight < 1 || nextHeight < 1 || canvasHeight > kMostRows || nextHeight > kMostRows) {
        return Alignment::unmatched();
    }
    if (canvasHeight == nextHeight &&
        canvas.meanError(next, 0, nextHeight) <= ScrollingCapturePolicy::identicalRowFeatureError) {
        return Alignment::identical();
    }
    if (canvasHeight >= nextHeight &&
        canvas.meanError(next, canvasHeight - nextHeight, nextHeight) <= kContainedError) {
        return Alignment::contained();
    }
    const SearchLimits limits =
        searchLimits(canvasHeight, nextHeight, minNovelFraction, maxNovelFraction, minOverlapFraction);
    const auto coarse = scoredByError(canvas, next, limits, coarseCandidates(limits), kCoarseRows);
    if (coarse.empty()) {
        return Alignment::unmatched();
    }
    const auto fine = scoredByError(canvas, next, limits, refinementCandidates(coarse, limits), kFineRows);
    if (fine.empty() || fine.front().error > maxFeatureError) {
        return Alignment::unmatched();
    }
    if (isAmbiguous(fine, limits, minPeakMargin)) {
        return Alignment::unmatched();
    }
    return classify(fine.front().offset, limits);
}

ScrollingCaptureAlignment ScrollingCaptureOverlap::align(const ScrollingCapturePixelBuffer& canvas,
                                                         const ScrollingCapturePixelBuffer& next,
                                                         double maxFeatureError, double minNovelFraction,
                                                         double maxNovelFraction, double minPeakMargin,
                                                         double minOverlapFraction) {
    if (canvas.width() != next.width() || canvas.height() < 9 || next.height() < 9) {
        return Alignment::unmatched();
    }
    const auto canvasFeatures = ScrollingCaptureRowFeatures::make(canvas, ScrollingCapturePolicy::featureBandCount);
    const auto nextFeatures = ScrollingCaptureRowFeatures::make(next, ScrollingCapturePolicy::featureBandCount);
    return alignFeatures(canvasFeatures, nextFeatures, canvas.height(), next.height(), maxFeatureError,
                         minNovelFraction, maxNovelFraction, minPeakMargin, minOverlapFraction);
}

ScrollingCaptureAlignment ScrollingCaptureOverlap::pairwiseAlignment(const ScrollingCapturePixelBuffer& previous,
                                                                     const ScrollingCapturePixelBuffer& next) {
    using namespace ScrollingCapturePolicy;
    return align(previous, next, maxRowFeatureError, minNovelFraction, maxNovelFraction, minPeakMargin,
                 minOverlapFraction);
}

std::optional<std::int64_t> ScrollingCaptureOverlap::bestDownwardScrollDelta(
    const ScrollingCapturePixelBuffer& previous, const ScrollingCapturePixelBuffer& next) {
    const Alignment alignment = pairwiseAlignment(previous, next);
    if (alignment.kind() != Alignment::Kind::extendDown) {
        return std::nullopt;
    }
    return alignment.novelRows();
}

ScrollingCapturePixelBuffer ScrollingCaptureOverlap::downsample(const ScrollingCapturePixelBuffer& buffer,
                                                                std::int64_t targetWidth) {
    const std::int64_t width = buffer.width();
    const std::int64_t height = buffer.height();
    const std::int64_t target = std::max<std::int64_t>(8, targetWidth);
    if (width <= target) {
        return buffer;
    }
    // height / (width / target) with a single rounding, so an exact half stays a half.
    const double scaledHeight = static_cast<double>(height) * static_cast<double>(target) / static_cast<double>(width);
    const std::int64_t newHeight = std::max<std::int64_t>(1, std::lround(scaledHeight));
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(scrollingCaptureByteCount(target, newHeight)));
    for (std::int64_t i = 0; i < newHeight; ++i) {
        const auto sourceRow = static_cast<std::int64_t>(static_cast<__int128>(height) * i / newHeight);
        const std::uint8_t* row = buffer.row(std::min(height - 1, sourceRow));
        for (std::int64_t j = 0; j < target; ++j) {
            // ⌊j × width / target⌋ exactly; a double scale can land a hair below a whole column.
            const auto column =
                std::min(width - 1, static_cast<std::int64_t>(static_cast<__int128>(width) * j / target));
            rgba.insert(rgba.end(), row + column * 4, row + column * 4 + 4);
        }
    }
    return ScrollingCapturePixelBuffer(target, newHeight, std::move(rgba));
}

} // namespace tavrilune
