#include "core/capture/scrolling/ScrollingCaptureOverlap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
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
// Every placement that fits the narrow features this well, up to this many of the best, is
// a candidate for the full rows: on a page whose lines differ only in a few glyphs, each
// line's offset fits as well as the true one.
constexpr std::size_t kMostCandidates = 64;
// A placement is told apart from the best only where this many rows contradict it (a glyph's
// height of a changed digit, more than a stray pixel or two); counting stops there.
constexpr std::int64_t kContradictingRows = 3;
// Where every row of an overlap repeats, another placement is looked for down to an overlap
// of this many rows: a line's height at a small font.
constexpr std::int64_t kShortestRepeatOverlap = 12;
// The placements that differ least are tried in turn, at most this many.
constexpr std::size_t kTriedPlacements = 4;
// Two basins are apart only where the error rises at least this much between them; the
// slope of one broad basin is no rival.
constexpr double kBasinRidge = 1;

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
    // Every basin that fits at all, the best fitting first, by the sample that found them.
    std::vector<std::int64_t> candidates;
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
    std::stable_sort(minima.begin(), minima.end(),
                     [](const OffsetScore& a, const OffsetScore& b) { return a.error < b.error; });
    std::vector<std::int64_t> candidates;
    for (const OffsetScore& minimum : minima) {
        if (minimum.error <= ScrollingCapturePolicy::maxRowFeatureError && candidates.size() < kMostCandidates) {
            candidates.push_back(minimum.offset);
        }
    }
    minima.resize(std::min(kSurveyBasins, minima.size()));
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
    Survey result{*best, std::nullopt, exact, std::move(candidates)};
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

// How many rows in [first, end) of the new frame occur once (see
// ScrollingCaptureFullRows::occursOnce), up to kContradictingRows; `known` remembers each
// row's answer: 0 unknown, 1 once, 2 not.
std::int64_t rowsOccurringOnce(std::int64_t first, std::int64_t end, const ScrollingCaptureVerified& verified,
                               const ScrollingCaptureFullRows& rows, std::vector<std::uint8_t>& known) {
    std::int64_t count = 0;
    for (std::int64_t row = std::max<std::int64_t>(first, 0); row < end && count < kContradictingRows; ++row) {
        std::uint8_t& answer = known[static_cast<std::size_t>(row)];
        if (answer == 0) {
            answer = rows.occursOnce(row, verified) ? 1 : 2;
        }
        count += answer == 1 ? 1 : 0;
    }
    return count;
}

// Whether the placement verified stands against every other. Where its overlap holds rows
// that occur once, every other placement named must be contradicted by the content, or,
// where it fits as well because its overlap is shorter and repeats, be left behind by rows
// that occur once in what only this overlap holds: the number of the marker line a
// repeating page carries, which another placement would have the page show twice. Where
// every row of the overlap repeats (a line copied below itself, a block of one line), the
// features' candidates may have missed an offset a repeat away, so every offset searched
// must be contradicted, but for one whose overlap shows nothing that could tell (blanks, a
// band of one colour). After a gap the frame may lie further from the one last taken than
// the search reaches: then so must every offset whose overlap is a line's height or more.
bool stands(const ScrollingCaptureVerified& verified, const std::vector<std::int64_t>& offsets,
            const ScrollingCaptureFullRows& rows, bool afterGap) {
    std::vector<std::uint8_t> known(static_cast<std::size_t>(rows.comparedRows()), 0);
    const auto [first, end] = rows.overlap(verified.offset);
    if (rowsOccurringOnce(first, end, verified, rows, known) < kContradictingRows) {
        const SearchLimits limits = policyLimits(rows.comparedRows());
        const std::int64_t reach = rows.comparedRows() - kShortestRepeatOverlap;
        for (std::int64_t offset = afterGap ? -reach : limits.lowest; offset <= (afterGap ? reach : limits.highest);
             ++offset) {
            if (offset != verified.offset &&
                rows.contradictingRows(offset, verified, kContradictingRows) < kContradictingRows &&
                rows.edgeRows(offset, kContradictingRows) >= kContradictingRows) {
                return false;
            }
        }
        return true;
    }
    return std::all_of(offsets.begin(), offsets.end(), [&](std::int64_t offset) {
        if (offset == verified.offset ||
            rows.contradictingRows(offset, verified, kContradictingRows) >= kContradictingRows) {
            return true;
        }
        const auto [otherFirst, otherEnd] = rows.overlap(offset);
        const std::int64_t onlyHere = rowsOccurringOnce(first, std::min(end, otherFirst), verified, rows, known) +
                                      rowsOccurringOnce(std::max(first, otherEnd), end, verified, rows, known);
        return onlyHere >= kContradictingRows;
    });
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
    case Verdict::certain: {
        // The full rows still place it exactly, and check that it stands.
        ScrollingCaptureConfirmation certain{chosen(proposed, proposedOffset, found->best.offset, limits),
                                             {found->best.offset}};
        if (proposedOffset) {
            certain.candidates.push_back(*proposedOffset);
        }
        return certain;
    }
    case Verdict::uncertain: return {Alignment::unmatched(), {}};
    case Verdict::lookAlike: break;
    }
    // The features cannot tell the look-alike basins apart; the full rows may. Every basin
    // that fits at all is named, the best first.
    ScrollingCaptureConfirmation undecided{Alignment::unmatched(), {found->best.offset}};
    undecided.candidates.insert(undecided.candidates.end(), found->candidates.begin(), found->candidates.end());
    if (proposedOffset) {
        undecided.candidates.push_back(*proposedOffset);
    }
    return undecided;
}

std::optional<ScrollingCaptureSettlement> ScrollingCaptureOverlap::settle(const std::vector<std::int64_t>& candidates,
                                                                          const ScrollingCaptureAlignment& proposed,
                                                                          const ScrollingCaptureFullRows& rows,
                                                                          bool afterGap) {
    const std::int64_t comparedRows = rows.comparedRows();
    if (candidates.empty() || comparedRows < 1 || comparedRows > kMostRows) {
        return std::nullopt;
    }
    std::vector<std::int64_t> offsets;
    for (const std::int64_t offset : candidates) {
        if (std::find(offsets.begin(), offsets.end(), offset) == offsets.end()) {
            offsets.push_back(offset);
        }
    }
    // The placements whose overlaps differ least, pixel by pixel, are tried first, of those
    // alike the one with the longest overlap; a rival only needs counting until it differs
    // more than those kept.
    const auto overlapRows = [&](std::int64_t offset) {
        const auto [first, end] = rows.overlap(offset);
        return end - first;
    };
    const auto before = [&](const std::pair<std::int64_t, std::int64_t>& a,
                            const std::pair<std::int64_t, std::int64_t>& b) {
        return a.first < b.first || (a.first == b.first && overlapRows(a.second) > overlapRows(b.second));
    };
    std::vector<std::pair<std::int64_t, std::int64_t>> fewest;
    for (const std::int64_t offset : offsets) {
        const std::int64_t most =
            fewest.size() < kTriedPlacements ? std::numeric_limits<std::int64_t>::max() - 1 : fewest.back().first;
        const std::int64_t cells = rows.differingCells(offset, most);
        if (cells <= most) {
            fewest.emplace_back(cells, offset);
            std::stable_sort(fewest.begin(), fewest.end(), before);
            fewest.resize(std::min(fewest.size(), kTriedPlacements));
        }
    }
    bool repeatsExactly = false;
    for (const auto& [cells, offset] : fewest) {
        const ScrollingCaptureVerified verified = rows.verify(offset);
        repeatsExactly = repeatsExactly || verified.repeats;
        if (verified.exact && stands(verified, offsets, rows, afterGap)) {
            const SearchLimits limits = policyLimits(comparedRows);
            const Alignment placed = offsetOf(proposed, limits) == offset ? proposed : classify(offset, limits);
            return ScrollingCaptureSettlement{placed, verified.footerRows, verified.staleRows};
        }
    }
    // Frames that show what they showed exactly but fit nowhere for certain give no place to
    // trust; frames that never repeat exactly are the features' to judge.
    if (repeatsExactly) {
        return ScrollingCaptureSettlement{};
    }
    return std::nullopt;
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
    if (buffer.width() <= std::max<std::int64_t>(8, targetWidth)) {
        return buffer;
    }
    return downsample(ScrollingCaptureRows::all(buffer), targetWidth);
}

ScrollingCapturePixelBuffer ScrollingCaptureOverlap::downsample(const ScrollingCaptureRows& rows,
                                                                std::int64_t targetWidth) {
    const std::int64_t width = rows.width();
    const std::int64_t height = rows.rowCount;
    const std::int64_t target = std::min(width, std::max<std::int64_t>(8, targetWidth));
    // height / (width / target) with a single rounding, so an exact half stays a half.
    const double scaledHeight = static_cast<double>(height) * static_cast<double>(target) / static_cast<double>(width);
    const std::int64_t newHeight = width <= target ? height : std::max<std::int64_t>(1, std::lround(scaledHeight));
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(scrollingCaptureByteCount(target, newHeight)));
    for (std::int64_t i = 0; i < newHeight; ++i) {
        const auto sourceRow = static_cast<std::int64_t>(static_cast<__int128>(height) * i / newHeight);
        const std::uint8_t* row = rows.row(std::min(height - 1, sourceRow));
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
