#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/capture/scrolling/ScrollingCaptureFrameRows.h"

namespace tavrilune {

// A placement of a new frame on the trusted frame (row 0 of the frame on trusted row
// `offset`) checked pixel by pixel. Where the content scrolled, a screen shows the rows it
// had shown before exactly; what differs at the true placement is what does not scroll with
// the content: a view's border or a fixed header (rows that show the same on screen in both
// frames), a scroll bar's thumb (a stretch of columns that stays on screen, its thumb
// moving a little), the region's last stretch (a scroll bar, or an overlay indicator that
// shows while the view scrolls and fades after), and what changed in place where it is a
// handful of rows of the overlap (a caret, a spinner, an animated block). Those are set
// aside; whatever else differs, the placement cannot explain.
struct ScrollingCaptureVerified {
    std::int64_t offset = 0;
    // For each row on screen, whether it was set aside: a row that did not scroll or that
    // changed in place, and the row it was compared with.
    std::vector<bool> asideRows;
    // For each stretch of columns, whether it was set aside.
    std::vector<bool> asideStretches;
    // Whether the frames repeat the trusted rows at this placement over most of the region:
    // half the stretches or more hold nothing the placement cannot explain, and few rows did
    // not scroll. Frames that are no exact copies (a moving picture over much of the region,
    // a scaled view) repeat nowhere, and the full rows cannot judge them.
    bool repeats = false;
    // Whether the placement explains every pixel of the overlap that differs outside what was
    // set aside.
    bool exact = false;
    // The trusted frame's bottom rows that differ from the rows the placement puts there as a
    // band, where a footer not yet found may lie: a footer that changed (a pager's prompt);
    // or the bottom rows that stayed on screen while the content scrolled behind them (a
    // view's padding).
    std::int64_t footerRows = 0;
    // The same among the rows last taken: the trusted frame was read before its program had
    // drawn them all (it had moved the rest up), and the new frame shows them finished.
    std::int64_t staleRows = 0;
};

// The rows of a frame grouped by their colours (alpha aside): the rows of a group show the
// same colours, rows of two groups do not. A frame is grouped once, when it comes, against
// the groups of the trusted frame, and its groups are kept while it is the trusted one: each
// frame's rows are read once to learn which of them the trusted frame shows.
class ScrollingCaptureRowGroups {
public:
    explicit ScrollingCaptureRowGroups(const ScrollingCaptureFrameRows& frame);
    // Each group also names the group of `known` (grouped by `knownGroups`) whose rows show
    // the same colours, where one does.
    ScrollingCaptureRowGroups(const ScrollingCaptureFrameRows& frame, const ScrollingCaptureFrameRows& known,
                              const ScrollingCaptureRowGroups& knownGroups);

    std::int64_t rows() const { return static_cast<std::int64_t>(groups_.size()); }
    std::uint32_t groupCount() const { return static_cast<std::uint32_t>(firsts_.size()); }
    std::uint32_t group(std::int64_t row) const { return groups_[static_cast<std::size_t>(row)]; }
    // Whether the groups were made against `groups`.
    bool matchedWith(const ScrollingCaptureRowGroups& groups) const { return matchedWith_ == &groups; }
    // The known frame's group of the same colours as `group`; none where none shows them.
    std::optional<std::uint32_t> knownGroup(std::uint32_t group) const;

private:
    // The group whose rows show the colours of row `row` of `other`, whose key is `key`.
    std::optional<std::uint32_t> find(const ScrollingCaptureFrameRows& frame, std::uint64_t key,
                                      const ScrollingCaptureFrameRows& other, std::int64_t row) const;
    // The groups of the frame's own rows (none of a known group's) made so far: for each key
    // its latest group, and for each group the one before it of the same key.
    struct OwnGroups {
        std::unordered_map<std::uint64_t, std::uint32_t> latest;
        std::vector<std::uint32_t> previous;
    };
    // The group of row `row`, whose key is `key`, among the frame's own groups, a new one where
    // none shows its colours: grouped right after it was keyed, while it is still cached.
    std::uint32_t groupAmongOwn(const ScrollingCaptureFrameRows& frame, std::int64_t row, std::uint64_t key,
                                OwnGroups& own);
    std::uint32_t add(std::int64_t row, std::uint64_t key, std::uint32_t known);

    // For each row, its group.
    std::vector<std::uint32_t> groups_;
    // For each group, its first row and the known frame's group (or `kNone`).
    std::vector<std::int64_t> firsts_;
    std::vector<std::uint32_t> known_;
    // (key of its rows' colours, group) for every group, in the order of the keys.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> byKey_;
    // Only compared, never read through.
    const ScrollingCaptureRowGroups* matchedWith_ = nullptr;
};

// The full rows of the last trusted frame, as the screen showed them, and of a new frame,
// which decide where the narrow row features cannot: between placements that look alike but
// for a few glyphs. A view: both frames must outlive it.
class ScrollingCaptureFullRows {
public:
    // The first comparedRows rows of both frames (equally wide) are compared, so a fixed
    // footer is left out. Where no footer was found yet, one of up to footerLimit rows may
    // still show at the bottom, changed between the frames; otherwise the trusted frame's
    // bottom recentRows rows, those last taken, may show otherwise than the new frame. Each
    // frame comes with its rows' groups.
    ScrollingCaptureFullRows(const ScrollingCaptureFrameRows& trusted, const ScrollingCaptureRowGroups& trustedGroups,
                             const ScrollingCaptureFrameRows& next, const ScrollingCaptureRowGroups& nextGroups,
                             std::int64_t comparedRows, std::int64_t footerLimit = 0, std::int64_t recentRows = 0);

    std::int64_t comparedRows() const { return comparedRows_; }

    // The rows of the new frame that the overlap at `offset` covers: [first, end).
    std::pair<std::int64_t, std::int64_t> overlap(std::int64_t offset) const;

    // How many cells (a row's stretch of columns) of the overlap at `offset` differ, a row
    // that differs because it did not scroll counting as half a row; counting stops once
    // past `most`.
    std::int64_t differingCells(std::int64_t offset, std::int64_t most) const;

    // The placement at `offset` checked over its whole overlap.
    ScrollingCaptureVerified verify(std::int64_t offset) const;

    // How many rows of the overlap at `offset` differ from the trusted rows they would meet,
    // leaving out what `best` set aside (counting stops at `enough`): a placement contradicted
    // by the content itself, not by what does not scroll. Lines that differ from their
    // neighbours only in a few glyphs still contradict a placement a line off, in those
    // glyphs' rows.
    std::int64_t contradictingRows(std::int64_t offset, const ScrollingCaptureVerified& best,
                                   std::int64_t enough) const;

    // How many rows of the new frame in the overlap at `offset` differ from the row above them
    // (counting stops at `enough`): the rows that can tell a placement, where a blank or a band
    // of one colour fits anywhere.
    std::int64_t edgeRows(std::int64_t offset, std::int64_t enough) const;

    // Whether row `row` of the new frame shows something that occurs once where `best` puts
    // the frames: no other row of the new frame, nor a row of the trusted frame that the new
    // one does not show, looks the same a few rows away or more (a glyph's own stems repeat
    // row after row). A line that repeats, or a blank, does not; the row through a line's
    // number does.
    bool occursOnce(std::int64_t row, const ScrollingCaptureVerified& best) const;

private:
    // Whether row `row` of the new frame and row `trustedRow` of the trusted one differ in a
    // stretch.
    bool differs(std::int64_t row, std::int64_t trustedRow, std::size_t stretch) const;
    // The id of a compared row of the new frame or of the trusted one.
    std::uint32_t id(const ScrollingCaptureFrameRows& frame, std::int64_t row) const;
    // The stretches in which two compared rows differ, a bit each; none for rows of one id.
    // `compute` = false answers null for a pair not compared yet.
    const std::uint64_t* stretchesApart(const ScrollingCaptureFrameRows& frame, std::int64_t row,
                                        const ScrollingCaptureFrameRows& otherFrame, std::int64_t otherRow,
                                        bool compute = true) const;
    std::int64_t stretchCount(const std::uint64_t* bits) const;
    // Whether the stretches marked in `bits` hold the last one, a scroll bar's or an overlay
    // indicator's, which never counts against a placement.
    bool edgeAside(const std::uint64_t* bits) const;
    // Whether any of the stretches marked in `bits` was not set aside by `best`.
    bool apartOutsideAside(const std::uint64_t* bits, const ScrollingCaptureVerified& best) const;
    // Whether two rows differ in a stretch that `best` did not set aside, each of the new
    // frame or of the trusted one.
    bool differOutsideAside(const ScrollingCaptureFrameRows& frame, std::int64_t row,
                            const ScrollingCaptureFrameRows& otherFrame, std::int64_t otherRow,
                            const ScrollingCaptureVerified& best) const;
    // Whether a pair of rows compared at `offset` is spoiled by a row that stayed on screen.
    bool spoiled(std::int64_t row, std::int64_t offset) const;
    // On how many screen rows the new frame shows in a stretch something else than the
    // trusted frame showed there.
    std::int64_t rowsChangedOnScreen(std::size_t stretch) const;

    const ScrollingCaptureFrameRows& trusted_;
    const ScrollingCaptureFrameRows& next_;
    std::int64_t comparedRows_;
    std::int64_t footerLimit_;
    std::int64_t recentRows_;
    std::size_t stretches_;
    // For each screen row, whether the new frame shows there what the trusted frame showed.
    std::vector<bool> stationary_;
    // For each compared row of either frame, an id shared by every compared row of the same
    // colours (the trusted frame's group, or past its groups one of the new frame's own): a
    // page that repeats itself compares the same pairs of rows at every placement tried, and
    // each pair of ids is compared once.
    std::vector<std::uint32_t> nextIds_;
    std::vector<std::uint32_t> trustedIds_;
    std::size_t words_;
    // Where each pair of ids compared keeps its differing stretches in `apart_`.
    mutable std::unordered_map<std::uint64_t, std::size_t> pairs_;
    mutable std::vector<std::uint64_t> apart_;
};

} // namespace tavrilune
