#include "core/capture/scrolling/ScrollingCaptureFullRows.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "core/capture/scrolling/ScrollingCapturePrecondition.h"

namespace tavrilune {

using ScrollingCapturePrecondition::require;

namespace {

// Columns compared as one stretch: narrow enough that a scroll bar sets little of a row
// aside, wide enough that a row has few of them to go through.
constexpr std::int64_t kStretchColumns = 16;
// A pixel differs where a colour channel differs by more than this: a changed glyph's strokes
// differ by far more, a colour rounded a little otherwise does not.
constexpr std::uint8_t kChannelTolerance = 24;
// Rows closer than this may look the same within one glyph (its stems); a line that repeats
// does so at least a line's height away.
constexpr std::int64_t kNearestRepeat = 8;
// No group.
constexpr std::uint32_t kNone = ~std::uint32_t{0};
// Rows that differ at a placement count as changed in place while they are at most this
// share of the overlap, and at most this many (two lines under the pointer at a large size).
constexpr std::int64_t kChangedShare = 6;
constexpr std::int64_t kMostChangedRows = 48;
// Narrower regions have no scroll bar of their own to set aside.
constexpr std::size_t kLeastStretchesForAnEdge = 4;

} // namespace

ScrollingCaptureRowGroups::ScrollingCaptureRowGroups(const ScrollingCaptureFrameRows& frame)
    : groups_(static_cast<std::size_t>(frame.height()), 0) {
    OwnGroups own;
    own.latest.reserve(groups_.size());
    for (std::int64_t row = 0; row < frame.height(); ++row) {
        groups_[static_cast<std::size_t>(row)] = groupAmongOwn(frame, row, frame.rowKey(row), own);
    }
    std::sort(byKey_.begin(), byKey_.end());
}

ScrollingCaptureRowGroups::ScrollingCaptureRowGroups(const ScrollingCaptureFrameRows& frame,
                                                     const ScrollingCaptureFrameRows& known,
                                                     const ScrollingCaptureRowGroups& knownGroups)
    : groups_(static_cast<std::size_t>(frame.height()), 0), matchedWith_(&knownGroups) {
    require(knownGroups.rows() == known.height(), "row groups of the frame known");
    // Each row is looked for among the known groups while it is still cached from its key;
    // the rows of one known group make one group here.
    std::vector<std::uint32_t> groupOfKnown(knownGroups.groupCount(), kNone);
    OwnGroups own;
    for (std::int64_t row = 0; row < frame.height(); ++row) {
        const std::uint64_t key = frame.rowKey(row);
        if (const auto found = knownGroups.find(known, key, frame, row)) {
            std::uint32_t& group = groupOfKnown[*found];
            if (group == kNone) {
                group = add(row, key, *found);
            }
            groups_[static_cast<std::size_t>(row)] = group;
        } else {
            // A row that shows what no known row shows shows what no row of a known group does.
            groups_[static_cast<std::size_t>(row)] = groupAmongOwn(frame, row, key, own);
        }
    }
    std::sort(byKey_.begin(), byKey_.end());
}

std::uint32_t ScrollingCaptureRowGroups::groupAmongOwn(const ScrollingCaptureFrameRows& frame, std::int64_t row,
                                                       std::uint64_t key, OwnGroups& own) {
    // Rows of one key are told apart pixel by pixel: most keys belong to one row, or to rows
    // that are all alike.
    const auto [latest, added] = own.latest.try_emplace(key, kNone);
    for (std::uint32_t group = latest->second; group != kNone; group = own.previous[group]) {
        if (frame.sameRow(row, frame, firsts_[group])) {
            return group;
        }
    }
    const std::uint32_t group = add(row, key, kNone);
    own.previous.resize(firsts_.size(), kNone);
    own.previous[group] = latest->second;
    latest->second = group;
    return group;
}

std::uint32_t ScrollingCaptureRowGroups::add(std::int64_t row, std::uint64_t key, std::uint32_t known) {
    const auto group = static_cast<std::uint32_t>(firsts_.size());
    firsts_.push_back(row);
    known_.push_back(known);
    byKey_.emplace_back(key, group);
    return group;
}

std::optional<std::uint32_t> ScrollingCaptureRowGroups::knownGroup(std::uint32_t group) const {
    const std::uint32_t known = known_[group];
    return known == kNone ? std::nullopt : std::optional(known);
}

std::optional<std::uint32_t> ScrollingCaptureRowGroups::find(const ScrollingCaptureFrameRows& frame, std::uint64_t key,
                                                             const ScrollingCaptureFrameRows& other,
                                                             std::int64_t row) const {
    const auto before = [](const std::pair<std::uint64_t, std::uint32_t>& entry, std::uint64_t wanted) {
        return entry.first < wanted;
    };
    for (auto entry = std::lower_bound(byKey_.begin(), byKey_.end(), key, before);
         entry != byKey_.end() && entry->first == key; ++entry) {
        if (other.sameRow(row, frame, firsts_[entry->second])) {
            return entry->second;
        }
    }
    return std::nullopt;
}

ScrollingCaptureFullRows::ScrollingCaptureFullRows(const ScrollingCaptureFrameRows& trusted,
                                                   const ScrollingCaptureRowGroups& trustedGroups,
                                                   const ScrollingCaptureFrameRows& next,
                                                   const ScrollingCaptureRowGroups& nextGroups,
                                                   std::int64_t comparedRows, std::int64_t footerLimit,
                                                   std::int64_t recentRows)
    : trusted_(trusted),
      next_(next),
      comparedRows_(trusted.width() == next.width()
                        ? std::clamp<std::int64_t>(comparedRows, 0, std::min(next.height(), trusted.height()))
                        : 0),
      footerLimit_(std::clamp<std::int64_t>(footerLimit, 0, comparedRows_)),
      recentRows_(std::clamp<std::int64_t>(recentRows, 0, comparedRows_)),
      stretches_(static_cast<std::size_t>((next.width() + kStretchColumns - 1) / kStretchColumns)),
      stationary_(static_cast<std::size_t>(comparedRows_), false),
      words_((stretches_ + 63) / 64),
      apart_(words_, 0) {
    require(trustedGroups.rows() == trusted.height() && nextGroups.rows() == next.height() &&
                nextGroups.matchedWith(trustedGroups),
            "row groups of the frames compared, the new one's made against the trusted one's");
    // The trusted frame's groups are the ids; a group of the new frame that shows none of
    // them takes an id past them.
    for (std::int64_t row = 0; row < comparedRows_; ++row) {
        const std::uint32_t group = nextGroups.group(row);
        nextIds_.push_back(nextGroups.knownGroup(group).value_or(trustedGroups.groupCount() + group));
        trustedIds_.push_back(trustedGroups.group(row));
    }
    for (std::int64_t row = 0; row < comparedRows_; ++row) {
        bool same = true;
        const std::size_t from = id(next_, row) == id(trusted_, row) ? stretches_ : 0;
        for (std::size_t stretch = from; stretch < stretches_ && same; ++stretch) {
            same = !differs(row, row, stretch);
        }
        stationary_[static_cast<std::size_t>(row)] = same;
    }
}

bool ScrollingCaptureFullRows::spoiled(std::int64_t row, std::int64_t offset) const {
    // A row that shows on screen in both frames what it showed did not scroll with the
    // content (a view's border, a fixed header); where nothing moved, nothing is spoiled.
    return offset != 0 &&
           (stationary_[static_cast<std::size_t>(row)] || stationary_[static_cast<std::size_t>(row + offset)]);
}

std::pair<std::int64_t, std::int64_t> ScrollingCaptureFullRows::overlap(std::int64_t offset) const {
    const std::int64_t first = std::clamp<std::int64_t>(-offset, 0, comparedRows_);
    const std::int64_t end = std::clamp<std::int64_t>(comparedRows_ - offset, first, comparedRows_);
    return {first, end};
}

std::uint32_t ScrollingCaptureFullRows::id(const ScrollingCaptureFrameRows& frame, std::int64_t row) const {
    return (&frame == &next_ ? nextIds_ : trustedIds_)[static_cast<std::size_t>(row)];
}

const std::uint64_t* ScrollingCaptureFullRows::stretchesApart(const ScrollingCaptureFrameRows& frame, std::int64_t row,
                                                              const ScrollingCaptureFrameRows& otherFrame,
                                                              std::int64_t otherRow, bool compute) const {
    const std::uint32_t first = id(frame, row);
    const std::uint32_t second = id(otherFrame, otherRow);
    if (first == second) {
        // Rows of the same colours differ nowhere; the first bits kept are all clear.
        return apart_.data();
    }
    const std::uint64_t key = (std::uint64_t{first} << 32) | second;
    if (!compute) {
        const auto found = pairs_.find(key);
        return found == pairs_.end() ? nullptr : apart_.data() + found->second;
    }
    const auto [entry, added] = pairs_.try_emplace(key, apart_.size());
    if (added) {
        apart_.resize(apart_.size() + words_, 0);
        std::uint64_t* bits = apart_.data() + entry->second;
        for (std::size_t stretch = 0; stretch < stretches_; ++stretch) {
            const std::int64_t column = static_cast<std::int64_t>(stretch) * kStretchColumns;
            if (frame.differs(row, otherFrame, otherRow, column, std::min(kStretchColumns, frame.width() - column),
                              kChannelTolerance)) {
                bits[stretch / 64] |= std::uint64_t{1} << (stretch % 64);
            }
        }
    }
    return apart_.data() + entry->second;
}

std::int64_t ScrollingCaptureFullRows::stretchCount(const std::uint64_t* bits) const {
    std::int64_t count = 0;
    for (std::size_t word = 0; word < words_; ++word) {
        count += std::popcount(bits[word]);
    }
    return count;
}

bool ScrollingCaptureFullRows::differs(std::int64_t row, std::int64_t trustedRow, std::size_t stretch) const {
    const std::int64_t first = static_cast<std::int64_t>(stretch) * kStretchColumns;
    return next_.differs(row, trusted_, trustedRow, first, std::min(kStretchColumns, next_.width() - first),
                         kChannelTolerance);
}

std::int64_t ScrollingCaptureFullRows::differingCells(std::int64_t offset, std::int64_t most) const {
    const auto [first, end] = overlap(offset);
    std::int64_t cells = 0;
    for (std::int64_t row = first; row < end && cells <= most; ++row) {
        const std::uint64_t* bits = stretchesApart(next_, row, trusted_, row + offset);
        std::int64_t differing = stretchCount(bits) - (edgeAside(bits) ? 1 : 0);
        // A row that differs because it did not scroll tells nothing, which costs as much as
        // half a row that differs: frames where nothing moved would otherwise fit anywhere.
        if (differing > 0 && spoiled(row, offset)) {
            differing = static_cast<std::int64_t>((stretches_ + 1) / 2);
        }
        cells += differing;
    }
    return cells;
}

bool ScrollingCaptureFullRows::edgeAside(const std::uint64_t* bits) const {
    const std::size_t last = stretches_ - 1;
    return stretches_ > kLeastStretchesForAnEdge && ((bits[last / 64] >> (last % 64)) & 1U) != 0;
}

std::int64_t ScrollingCaptureFullRows::rowsChangedOnScreen(std::size_t stretch) const {
    std::int64_t rows = 0;
    for (std::int64_t row = 0; row < comparedRows_; ++row) {
        if (!stationary_[static_cast<std::size_t>(row)]) {
            const std::uint64_t* bits = stretchesApart(next_, row, trusted_, row);
            rows += (bits[stretch / 64] >> (stretch % 64)) & 1U;
        }
    }
    return rows;
}

ScrollingCaptureVerified ScrollingCaptureFullRows::verify(std::int64_t offset) const {
    const auto [first, end] = overlap(offset);
    ScrollingCaptureVerified verified{offset,
                                      std::vector<bool>(static_cast<std::size_t>(comparedRows_), false),
                                      std::vector<bool>(stretches_, false),
                                      false,
                                      false,
                                      0,
                                      0};
    if (end - first < 1 || stretches_ < 1) {
        return verified;
    }
    std::vector<std::pair<std::int64_t, std::vector<bool>>> differing;
    std::int64_t asideRows = 0;
    for (std::int64_t row = first; row < end; ++row) {
        const std::uint64_t* bits = stretchesApart(next_, row, trusted_, row + offset);
        // The last stretch holds a view's scroll bar or an overlay indicator, which shows while
        // the view scrolls and fades after: whatever it differs in, it did not scroll.
        if (edgeAside(bits)) {
            verified.asideStretches[stretches_ - 1] = true;
        }
        if (stretchCount(bits) == (edgeAside(bits) ? 1 : 0)) {
            continue;
        }
        std::vector<bool> cells(stretches_, false);
        for (std::size_t stretch = 0; stretch < stretches_; ++stretch) {
            cells[stretch] = ((bits[stretch / 64] >> (stretch % 64)) & 1U) != 0 && !verified.asideStretches[stretch];
        }
        if (spoiled(row, offset)) {
            verified.asideRows[static_cast<std::size_t>(row)] = true;
            verified.asideRows[static_cast<std::size_t>(row + offset)] = true;
            ++asideRows;
            continue;
        }
        differing.emplace_back(row, std::move(cells));
    }
    // Where the content moved up or stayed, the trusted frame's bottom rows meet the end of the
    // overlap, and may differ there as a band: a footer not yet found that changed (a pager's
    // prompt), or the rows last taken, where the trusted frame was read before its program had
    // drawn them all.
    const std::int64_t tailLimit = footerLimit_ > 0 ? (offset > 0 ? footerLimit_ : 0) : recentRows_;
    const auto band = std::find_if(differing.begin(), differing.end(), [&](const auto& entry) {
        return offset >= 0 && entry.first >= end - tailLimit &&
               !verified.asideRows[static_cast<std::size_t>(entry.first)];
    });
    if (band != differing.end()) {
        std::int64_t top = band->first;
        // Rows above a footer's band that stayed on screen are the footer's, and so may be rows
        // that show nothing of their own (each like a row next to it, in both frames), a prompt
        // line's top blank until it shows a message: they are as well left to it.
        const auto plain = [&](const ScrollingCaptureFrameRows& frame, std::int64_t row) {
            const auto like = [&](std::int64_t other) {
                if (frame.sameRow(row, frame, other)) {
                    return true;
                }
                for (std::size_t stretch = 0; stretch < stretches_; ++stretch) {
                    const std::int64_t column = static_cast<std::int64_t>(stretch) * kStretchColumns;
                    if (frame.differs(row, frame, other, column, std::min(kStretchColumns, frame.width() - column),
                                      kChannelTolerance)) {
                        return false;
                    }
                }
                return true;
            };
            return (row > 0 && like(row - 1)) || like(row + 1);
        };
        while (footerLimit_ > 0 && top - 1 >= std::max(first, end - tailLimit) &&
               (verified.asideRows[static_cast<std::size_t>(top - 1)] ||
                (plain(next_, top - 1) && plain(trusted_, top - 1 + offset)))) {
            --top;
        }
        (footerLimit_ > 0 ? verified.footerRows : verified.staleRows) = end - top;
        for (std::int64_t row = top; row < end; ++row) {
            verified.asideRows[static_cast<std::size_t>(row)] = true;
            verified.asideRows[static_cast<std::size_t>(row + offset)] = true;
        }
    }
    // Rows of the overlap that differ, stretch by stretch.
    std::vector<std::int64_t> differingRows(stretches_, 0);
    for (const auto& [row, cells] : differing) {
        if (verified.asideRows[static_cast<std::size_t>(row)]) {
            continue;
        }
        for (std::size_t stretch = 0; stretch < stretches_; ++stretch) {
            differingRows[stretch] += cells[stretch] ? 1 : 0;
        }
    }
    // A stretch that changed on screen on fewer rows than it differs at this placement stayed
    // where it was while the content scrolled past: a scroll bar, whose thumb moves a little.
    for (std::size_t stretch = 0; stretch < stretches_; ++stretch) {
        if (differingRows[stretch] > 0 && offset != 0 && rowsChangedOnScreen(stretch) < differingRows[stretch]) {
            verified.asideStretches[stretch] = true;
        }
    }
    // What else differs changed in place where it is only a handful of rows of a long
    // overlap (a caret, a spinner, a clock, a line under the pointer): those rows are set
    // aside, and only what differs beyond them counts against the placement.
    const std::int64_t rows = end - first;
    std::vector<std::int64_t> changed;
    std::vector<std::int64_t> unexplainedRows(stretches_, 0);
    for (const auto& [row, cells] : differing) {
        if (verified.asideRows[static_cast<std::size_t>(row)]) {
            continue;
        }
        bool unexplainedHere = false;
        for (std::size_t stretch = 0; stretch < stretches_; ++stretch) {
            if (cells[stretch] && !verified.asideStretches[stretch]) {
                unexplainedHere = true;
                ++unexplainedRows[stretch];
            }
        }
        if (unexplainedHere) {
            changed.push_back(row);
        }
    }
    const bool inPlace = !changed.empty() &&
                         static_cast<std::int64_t>(changed.size()) <= std::min(rows / kChangedShare, kMostChangedRows);
    if (inPlace) {
        for (const std::int64_t row : changed) {
            verified.asideRows[static_cast<std::size_t>(row)] = true;
            verified.asideRows[static_cast<std::size_t>(row + offset)] = true;
        }
    }
    const auto unexplained =
        inPlace ? std::size_t{0}
                : static_cast<std::size_t>(std::count_if(unexplainedRows.begin(), unexplainedRows.end(),
                                                         [](std::int64_t count) { return count > 0; }));
    const auto aside =
        static_cast<std::size_t>(std::count(verified.asideStretches.begin(), verified.asideStretches.end(), true));
    // Rows that did not scroll at the bottom of the view (its padding, a margin above a
    // footer) are no content: the strips are cut above them, as above a footer. They stayed
    // where the trusted frame's rows there, placed on the new frame, show content that scrolled.
    if (footerLimit_ > 0 && offset > 0) {
        std::int64_t still = 0;
        bool stayed = false;
        for (std::int64_t row = comparedRows_ - 1; row >= 0 && stationary_[static_cast<std::size_t>(row)]; --row) {
            ++still;
            const std::int64_t shown = row - offset;
            stayed = stayed ||
                     (shown >= first && shown < end && stretchCount(stretchesApart(next_, shown, trusted_, row)) > 0);
        }
        if (stayed && still <= footerLimit_) {
            verified.footerRows = std::max(verified.footerRows, still);
        }
    }
    verified.repeats = 4 * asideRows <= rows && 2 * (unexplained + aside) <= stretches_;
    verified.exact = verified.repeats && unexplained == 0;
    return verified;
}

std::int64_t ScrollingCaptureFullRows::contradictingRows(std::int64_t offset, const ScrollingCaptureVerified& best,
                                                         std::int64_t enough) const {
    const auto [first, end] = overlap(offset);
    std::int64_t rows = 0;
    for (std::int64_t row = first; row < end && rows < enough; ++row) {
        const std::int64_t trustedRow = row + offset;
        if (best.asideRows[static_cast<std::size_t>(row)] || best.asideRows[static_cast<std::size_t>(trustedRow)]) {
            continue;
        }
        // A repeating page meets the same pairs of rows at every placement, so they are kept.
        rows += apartOutsideAside(stretchesApart(next_, row, trusted_, trustedRow), best) ? 1 : 0;
    }
    return rows;
}

std::int64_t ScrollingCaptureFullRows::edgeRows(std::int64_t offset, std::int64_t enough) const {
    const auto [first, end] = overlap(offset);
    std::int64_t rows = 0;
    for (std::int64_t row = std::max<std::int64_t>(first, 1); row < end && rows < enough; ++row) {
        if (id(next_, row) == id(next_, row - 1)) {
            continue;
        }
        for (std::size_t stretch = 0; stretch < stretches_; ++stretch) {
            const std::int64_t column = static_cast<std::int64_t>(stretch) * kStretchColumns;
            if (next_.differs(row, next_, row - 1, column, std::min(kStretchColumns, next_.width() - column),
                              kChannelTolerance)) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

bool ScrollingCaptureFullRows::apartOutsideAside(const std::uint64_t* bits,
                                                 const ScrollingCaptureVerified& best) const {
    for (std::size_t word = 0; word < words_; ++word) {
        for (std::uint64_t left = bits[word]; left != 0; left &= left - 1) {
            if (!best.asideStretches[word * 64 + static_cast<std::size_t>(std::countr_zero(left))]) {
                return true;
            }
        }
    }
    return false;
}

bool ScrollingCaptureFullRows::differOutsideAside(const ScrollingCaptureFrameRows& frame, std::int64_t row,
                                                  const ScrollingCaptureFrameRows& otherFrame, std::int64_t otherRow,
                                                  const ScrollingCaptureVerified& best) const {
    // A pair compared already is looked up; others are compared until a stretch differs.
    if (const std::uint64_t* bits = stretchesApart(frame, row, otherFrame, otherRow, false)) {
        return apartOutsideAside(bits, best);
    }
    for (std::size_t stretch = 0; stretch < stretches_; ++stretch) {
        if (best.asideStretches[stretch]) {
            continue;
        }
        const std::int64_t first = static_cast<std::int64_t>(stretch) * kStretchColumns;
        if (frame.differs(row, otherFrame, otherRow, first, std::min(kStretchColumns, frame.width() - first),
                          kChannelTolerance)) {
            return true;
        }
    }
    return false;
}

bool ScrollingCaptureFullRows::occursOnce(std::int64_t row, const ScrollingCaptureVerified& best) const {
    const auto aside = [&](std::int64_t screenRow) { return best.asideRows[static_cast<std::size_t>(screenRow)]; };
    if (row < 0 || row >= comparedRows_ || aside(row)) {
        return false;
    }
    // The new frame's own rows, nearest first: a repeat is most often a line away.
    for (std::int64_t distance = kNearestRepeat; distance < comparedRows_; ++distance) {
        for (const std::int64_t other : {row - distance, row + distance}) {
            if (other >= 0 && other < comparedRows_ && !aside(other) &&
                !differOutsideAside(next_, row, next_, other, best)) {
                return false;
            }
        }
    }
    // The trusted rows the new frame does not show, where the overlap puts them.
    const auto [first, end] = overlap(best.offset);
    for (std::int64_t trustedRow = 0; trustedRow < comparedRows_; ++trustedRow) {
        const std::int64_t shown = trustedRow - best.offset;
        if ((shown >= first && shown < end) || aside(trustedRow) || std::abs(shown - row) < kNearestRepeat) {
            continue;
        }
        if (!differOutsideAside(next_, row, trusted_, trustedRow, best)) {
            return false;
        }
    }
    return true;
}

} // namespace tavrilune
