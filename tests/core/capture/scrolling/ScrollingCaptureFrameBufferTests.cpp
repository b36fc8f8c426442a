#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QSize>
#include <gtest/gtest.h>

#include "core/capture/scrolling/ScrollingCaptureFrameBuffer.h"
#include "core/capture/scrolling/ScrollingCaptureOverlap.h"
#include "core/capture/scrolling/ScrollingCaptureStitcher.h"
#include "core/capture/scrolling/fftw/PhaseCorrelationRegistrar.h"
#include "tests/core/capture/scrolling/ScrollingTestPages.h"
#include "tests/core/capture/scrolling/ScrollingTextPages.h"

namespace tavrilune {
namespace {

using scrollingtest::pageRow;
using scrollingtest::textPage;
using Result = ScrollingCaptureFrameBuffer::CommitResult;

// A 900-row frame: 840 rows of the page from `offset`, then the same 60-row bar.
ScrollingCapturePixelBuffer frameWithBar(const scrollingtest::Page& content, const ScrollingCapturePixelBuffer& bar,
                                         std::int64_t offset) {
    auto rgba = content.frame(offset, 840).rgba();
    rgba.insert(rgba.end(), bar.rgba().begin(), bar.rgba().end());
    return ScrollingCapturePixelBuffer(content.width(), 900, std::move(rgba));
}

ScrollingCapturePixelBuffer narrow(const ScrollingCapturePixelBuffer& frame) {
    return ScrollingCaptureOverlap::downsample(frame, 96);
}

TEST(ScrollingCaptureFrameBufferTests, NewRowsAboveTheFooterAreTakenAndOneMoreOpensTheGap) {
    const auto content = textPage(21, 96, 3000);
    const auto bar = textPage(22, 96, 60).frame(0, 60);
    const auto first = frameWithBar(content, bar, 0);
    const auto next = frameWithBar(content, bar, 840);

    for (const auto& [novelRows, expected] : {std::pair{std::int64_t{841}, Result{false, false, true}},
                                              std::pair{std::int64_t{840}, Result{true, false, false}}}) {
        SCOPED_TRACE(novelRows);
        auto buffer = ScrollingCaptureFrameBuffer::armed(96, 900);
        buffer.takeFirst(first, narrow(first));
        EXPECT_EQ(buffer.commitDown(next, narrow(first), narrow(next), novelRows), expected);
        EXPECT_EQ(buffer.fixedBottomRows, 60);
        // The strip follows the first frame, its footer cut, in the first frame's part.
        ASSERT_EQ(buffer.trustedParts.size(), 1U);
        const auto& part = buffer.trustedParts.front();
        ASSERT_EQ(part.height(), expected.committed ? 1680 : 840);
        EXPECT_EQ(pageRow(part, 839), 839);
        if (expected.committed) {
            EXPECT_EQ(pageRow(part, 840), 840);
            EXPECT_EQ(pageRow(part, 1679), 1679);
        }
    }
}

TEST(ScrollingCaptureFrameBufferTests, StripAndFooterAreTakenFromCapturedBgraRowsWithPaddedStride) {
    const auto content = textPage(21, 96, 3000);
    const auto bar = textPage(22, 96, 60).frame(0, 60);
    const auto first = frameWithBar(content, bar, 0);
    const auto next = frameWithBar(content, bar, 840);
    // The frame as a capture delivers it: blue first, each row followed by padding.
    constexpr std::int64_t kStride = 96 * 4 + 12;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(kStride * 900), 0xAB);
    for (std::int64_t y = 0; y < 900; ++y) {
        for (std::int64_t x = 0; x < 96; ++x) {
            const std::uint8_t* pixel = next.row(y) + x * 4;
            std::uint8_t* target = bgra.data() + y * kStride + x * 4;
            target[0] = pixel[2];
            target[1] = pixel[1];
            target[2] = pixel[0];
            target[3] = pixel[3];
        }
    }

    auto buffer = ScrollingCaptureFrameBuffer::armed(96, 900);
    buffer.takeFirst(first, narrow(first));
    const auto candidate = ScrollingCaptureFrameRows::bgra(bgra.data(), kStride, 96, 900);
    EXPECT_EQ(buffer.commitDown(candidate, narrow(first), narrow(next), 840), (Result{true, false, false}));
    ASSERT_EQ(buffer.trustedParts.size(), 1U);
    ASSERT_EQ(buffer.trustedParts.front().height(), 1680);
    EXPECT_EQ(ScrollingCaptureStitcher::extractBottomRows(buffer.trustedParts.front(), 840),
              ScrollingCaptureStitcher::extractTopRows(next, 840));
    EXPECT_EQ(buffer.footerPart, ScrollingCaptureStitcher::extractBottomRows(next, 60));
}

// Placing a frame compares each pair of rows of the same colours once: rows are the same only
// where every colour byte is, alpha aside, in the same colour order, up to the last pixel.
TEST(ScrollingCaptureFrameBufferTests, RowsAreTheSameOnlyWhereEveryColourIs) {
    struct Case {
        const char* what;
        std::int64_t pixel;
        int channel;
        bool same;
    };
    // 37 pixels: more than two blocks of sixteen and a tail.
    constexpr std::int64_t kWidth = 37;
    for (const Case& c : {Case{"nothing changed", 0, -1, true}, Case{"only alpha", 20, 3, true},
                          Case{"the first pixel's red", 0, 0, false}, Case{"a pixel of the second block", 17, 1, false},
                          Case{"the last pixel's blue", kWidth - 1, 2, false}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth * 4 * 2));
        for (std::size_t i = 0; i < rgba.size() / 2; ++i) {
            rgba[i] = rgba[i + rgba.size() / 2] = static_cast<std::uint8_t>(i * 7);
        }
        if (c.channel >= 0) {
            rgba[static_cast<std::size_t>(kWidth * 4 + c.pixel * 4 + c.channel)] ^= 1;
        }
        const ScrollingCapturePixelBuffer buffer(kWidth, 2, std::move(rgba));
        const ScrollingCaptureFrameRows rows(buffer);
        EXPECT_EQ(rows.sameRow(0, rows, 1), c.same);
        if (c.same) {
            EXPECT_EQ(rows.rowKey(0), rows.rowKey(1));
        }
        // The same bytes read blue first show other colours.
        const auto swapped = ScrollingCaptureFrameRows::bgra(buffer.rgba().data(), kWidth * 4, kWidth, 2);
        EXPECT_FALSE(rows.sameRow(0, swapped, 0));
    }
}

// Rows of one key that show other colours fall into groups of their own, in a frame grouped
// alone and in one grouped against a known frame: a red of 1 sixteen pixels apart sums as a
// red of 2 between them.
TEST(ScrollingCaptureFrameBufferTests, RowsOfOneKeyButOtherColoursAreGroupedApart) {
    constexpr std::int64_t kWidth = 32;
    const auto rowsOf = [](const std::vector<int>& kinds) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth * 4) * kinds.size(), 0);
        for (std::size_t y = 0; y < kinds.size(); ++y) {
            std::uint8_t* row = rgba.data() + y * kWidth * 4;
            if (kinds[y] == 0) {
                row[0] = row[16 * 4] = 1;
            } else {
                row[8 * 4] = 2;
            }
        }
        return ScrollingCapturePixelBuffer(kWidth, static_cast<std::int64_t>(kinds.size()), std::move(rgba));
    };
    const auto known = rowsOf({0, 1, 0});
    const ScrollingCaptureFrameRows knownRows(known);
    ASSERT_EQ(knownRows.rowKey(0), knownRows.rowKey(1));
    const ScrollingCaptureRowGroups knownGroups(knownRows);
    EXPECT_EQ(knownGroups.groupCount(), 2U);
    EXPECT_EQ(knownGroups.group(0), knownGroups.group(2));
    EXPECT_NE(knownGroups.group(0), knownGroups.group(1));

    const auto next = rowsOf({1, 0, 1});
    const ScrollingCaptureFrameRows nextRows(next);
    const ScrollingCaptureRowGroups nextGroups(nextRows, knownRows, knownGroups);
    EXPECT_EQ(nextGroups.knownGroup(nextGroups.group(0)), knownGroups.group(1));
    EXPECT_EQ(nextGroups.knownGroup(nextGroups.group(1)), knownGroups.group(0));
    EXPECT_EQ(nextGroups.group(0), nextGroups.group(2));
    // Of the known rows, only those of the same colours.
    const auto other = rowsOf({1, 1});
    const ScrollingCaptureRowGroups otherGroups(ScrollingCaptureFrameRows(other), knownRows, knownGroups);
    EXPECT_EQ(otherGroups.groupCount(), 1U);
    EXPECT_EQ(otherGroups.knownGroup(otherGroups.group(0)), knownGroups.group(1));
}

TEST(ScrollingCaptureFrameBufferTests, FooterTestThatFindsNothingIsNotRepeated) {
    const auto page = textPage(23, 96, 3000);
    auto buffer = ScrollingCaptureFrameBuffer::armed(96, 600);
    const auto first = page.frame(0, 600);
    buffer.takeFirst(first, first);
    EXPECT_EQ(buffer.commitDown(page.frame(100, 600), first, page.frame(100, 600), 100), (Result{true, false, false}));
    EXPECT_TRUE(buffer.didEvaluateFixedFooter);
    EXPECT_EQ(buffer.fixedBottomRows, 0);
    // Later frames with a still bottom are no longer judged.
    auto still = page.frame(200, 600).rgba();
    const auto bottom = page.frame(200 + 540, 60).rgba();
    std::copy(bottom.begin(), bottom.end(), still.end() - static_cast<std::ptrdiff_t>(bottom.size()));
    const ScrollingCapturePixelBuffer stillFrame(96, 600, still);
    EXPECT_EQ(buffer.commitDown(stillFrame, page.frame(100, 600), stillFrame, 100), (Result{true, false, false}));
    EXPECT_EQ(buffer.fixedBottomRows, 0);
    EXPECT_FALSE(buffer.footerPart.has_value());
}

// A capture of a window scrolled to its end, wheel step after wheel step, each step
// followed by a frame where nothing moved, as a stream shows it.
struct Capture {
    ScrollingCaptureFrameBuffer buffer;
    std::vector<ScrollingCaptureFrameBuffer::FrameResult> results;
};

Capture scrollThrough(const scrollingtest::Page& page, std::int64_t windowRows, std::int64_t step) {
    PhaseCorrelationRegistrar registrar;
    Capture capture{ScrollingCaptureFrameBuffer::armed(page.width(), windowRows), {}};
    const auto show = [&](std::int64_t top) {
        const auto frame = std::make_shared<const ScrollingCapturePixelBuffer>(page.frame(top, windowRows));
        capture.results.push_back(
            capture.buffer.take(frame, ScrollingCaptureFrameRows(*frame).registration(96), registrar));
    };
    const std::int64_t end = page.height() - windowRows;
    for (std::int64_t top = 0;; top = std::min(top + step, end)) {
        show(top);
        show(top);
        if (top == end) {
            return capture;
        }
    }
}

// The parts and the footer joined, as a capture hands them back.
ScrollingCapturePixelBuffer stitched(const ScrollingCaptureFrameBuffer& buffer) {
    auto parts = buffer.trustedParts;
    if (buffer.footerPart) {
        parts.push_back(*buffer.footerPart);
    }
    return ScrollingCaptureStitcher::assembleTrustedParts(std::move(parts), 16384).image;
}

// Lines alike but for their numbers, at a pitch of 24 rows, in a window of 500: registration
// on the narrow buffers prefers a look-alike placement a line or two off, and only the whole
// overlap tells the true one.
TEST(ScrollingCaptureFrameBufferTests, WindowOfLinesAlikeButTheirNumbersStitchesEveryLineOnce) {
    const auto page = scrollingtest::numberedLines(90, 640, 24);
    for (std::int64_t lines = 1; lines <= 10; ++lines) {
        SCOPED_TRACE(testing::Message() << "wheel step of " << lines << " lines");
        const Capture capture = scrollThrough(page, 500, lines * 24);
        // A last movement below the smallest step (1 % of the window) adds nothing.
        const auto image = stitched(capture.buffer);
        EXPECT_GE(image.height(), page.height() - 5);
        EXPECT_EQ(image, page.frame(0, std::min(image.height(), page.height())));
        EXPECT_FALSE(capture.buffer.coverageGapActive);
    }
}

// A capture writes its strips into the room of the parts an earlier capture gave back with
// its picture, and the new picture holds the new page's rows and nothing of the earlier
// page's, which lie in the room further down than the new page reaches.
TEST(ScrollingCaptureFrameBufferTests, CaptureInTheRoomOfAnEarlierOneHoldsOnlyItsOwnPage) {
    const auto earlier = scrollingtest::numberedLines(90, 640, 24);
    Capture first = scrollThrough(earlier, 500, 72);
    std::vector<const std::uint8_t*> rooms;
    for (const auto& part : first.buffer.trustedParts) {
        rooms.push_back(part.rgba().data());
    }
    const auto earlierImage =
        ScrollingCaptureStitcher::assembleTrustedParts(std::exchange(first.buffer.trustedParts, {}), 16384).image;
    ASSERT_EQ(earlierImage, earlier.frame(0, earlierImage.height()));

    const auto later = scrollingtest::textPage(5, 640, 1300);
    Capture second = scrollThrough(later, 500, 100);
    ASSERT_FALSE(second.buffer.trustedParts.empty());
    EXPECT_NE(std::find(rooms.begin(), rooms.end(), second.buffer.trustedParts.front().rgba().data()), rooms.end());
    const auto image =
        ScrollingCaptureStitcher::assembleTrustedParts(std::exchange(second.buffer.trustedParts, {}), 16384).image;
    EXPECT_GE(image.height(), later.height() - 5);
    EXPECT_EQ(image, later.frame(0, std::min(image.height(), later.height())));
}

// Lines that cannot be told apart give no placement to trust: nothing is taken, and a frame
// that would have taken rows is unmatched, so the capture shows a gap instead.
TEST(ScrollingCaptureFrameBufferTests, WindowOfIdenticalLinesTakesNothingOnAGuess) {
    const auto page = scrollingtest::numberedLines(90, 640, 24, true);
    for (const std::int64_t step : {24, 36, 72, 100, 240}) {
        SCOPED_TRACE(step);
        const Capture capture = scrollThrough(page, 500, step);
        EXPECT_EQ(capture.buffer.stripCount, 1);
        EXPECT_EQ(stitched(capture.buffer), page.frame(0, 500));
        for (const auto& result : capture.results) {
            EXPECT_TRUE(!result.alignment || !result.commit.committed);
        }
    }
}

// Where a GTK view's content lies, frame after frame at 30 frames a second, while a wheel
// turns one notch every `pace` seconds: a notch scrolls pow(view rows, 2/3) rows, eased out
// over 200 ms, and the view stops at the page's end. A view that stands still shows one
// frame, not one every 33 ms.
std::vector<std::int64_t> wheelPositions(std::int64_t viewRows, std::int64_t end, double pace, int notches) {
    const double notch = std::pow(static_cast<double>(viewRows), 2.0 / 3.0);
    std::vector<std::int64_t> positions;
    for (int frame = 0; frame <= static_cast<int>((notches + 1) * pace * 30); ++frame) {
        const double now = frame / 30.0;
        double value = 0;
        for (int turned = 0; turned < notches && (turned + 0.5) * pace <= now; ++turned) {
            const double target = std::min(value + notch, static_cast<double>(end));
            const double eased = std::min(1.0, (now - (turned + 0.5) * pace) / 0.2);
            value += (target - value) * (1 - std::pow(1 - eased, 3));
        }
        if (positions.empty() || positions.back() != static_cast<std::int64_t>(value)) {
            positions.push_back(static_cast<std::int64_t>(value));
        }
    }
    return positions;
}

Capture captureAt(const scrollingtest::Page& page, std::int64_t windowRows, const std::vector<std::int64_t>& tops) {
    PhaseCorrelationRegistrar registrar;
    Capture capture{ScrollingCaptureFrameBuffer::armed(page.width(), windowRows), {}};
    for (const std::int64_t top : tops) {
        const auto frame = std::make_shared<const ScrollingCapturePixelBuffer>(page.frame(top, windowRows));
        capture.results.push_back(
            capture.buffer.take(frame, ScrollingCaptureFrameRows(*frame).registration(96), registrar));
    }
    return capture;
}

bool isUnmatched(const ScrollingCaptureFrameBuffer::FrameResult& result) {
    return result.alignment == ScrollingCaptureAlignment::unmatched();
}

// 91 lines of "alpha beta gamma" with a marker line every 6th or 13th, in a view of 480 rows
// (24 lines) turned a notch (61 rows) at a time to the end: every frame overlaps the one
// before by far more than the minimum and the overlap holds a marker, so at either pace
// every frame is placed and the page comes back whole, each line once, with no gap (but for
// a last movement below the smallest step, 1 % of the view, as eased scrolling ends).
TEST(ScrollingCaptureFrameBufferTests, PageRepeatingButForItsMarkersIsTakenWholeAtAWheelsPace) {
    for (const std::int64_t period : {6, 13}) {
        const auto page = scrollingtest::markedLines(91, 480, 20, period);
        for (const double pace : {0.5, 0.8}) {
            SCOPED_TRACE(testing::Message() << "a marker every " << period << " lines, a notch every " << pace << " s");
            const Capture capture = captureAt(page, 480, wheelPositions(480, page.height() - 480, pace, 30));
            const auto image = stitched(capture.buffer);
            EXPECT_GE(image.height(), page.height() - 5);
            EXPECT_EQ(image, page.frame(0, std::min(image.height(), page.height())));
            EXPECT_TRUE(std::none_of(capture.results.begin(), capture.results.end(), isUnmatched));
        }
    }
}

// A marker every 13 lines (260 rows). Where the overlap with the last frame taken holds no
// marker, the lines that repeat every line fit a line up or down as well: the gap opens. A
// later screenful that differs from the last one taken only in its marker's digits fits it
// nowhere and leaves the gap open. A frame whose overlap holds the marker closes it, and
// scrolling on takes the rest.
TEST(ScrollingCaptureFrameBufferTests, PageRepeatingButForItsMarkersOpensTheGapWhereNoMarkerDecides) {
    const auto page = scrollingtest::markedLines(91, 480, 20, 13);
    PhaseCorrelationRegistrar registrar;
    auto buffer = ScrollingCaptureFrameBuffer::armed(page.width(), 480);
    const auto show = [&](std::int64_t top) {
        const auto frame = std::make_shared<const ScrollingCapturePixelBuffer>(page.frame(top, 480));
        return buffer.take(frame, ScrollingCaptureFrameRows(*frame).registration(96), registrar);
    };
    show(0);
    // Rows 300 to 479 of the first frame overlap: lines alike, the marker at rows 243 to 256 above them.
    EXPECT_TRUE(isUnmatched(show(300)));
    EXPECT_TRUE(isUnmatched(show(520)));
    EXPECT_EQ(buffer.stripCount, 1);
    EXPECT_EQ(show(200).alignment, ScrollingCaptureAlignment::extendDown(200));
    for (std::int64_t top = 277; top < page.height() - 480; top += 77) {
        EXPECT_EQ(show(top).alignment, ScrollingCaptureAlignment::extendDown(77)) << top;
    }
    show(page.height() - 480);
    EXPECT_EQ(stitched(buffer), page.frame(0, page.height()));
}

// A capture that knows where each frame lies on the page, and checks every decision against
// it: a strip continues the last frame taken exactly, and only a frame that shares rows with
// that frame may say that nothing new is there (which closes a gap).
class TrackedCapture {
public:
    TrackedCapture(const scrollingtest::Page& page, std::int64_t viewRows)
        : page_(page), viewRows_(viewRows), buffer_(ScrollingCaptureFrameBuffer::armed(page.width(), viewRows)) {}

    ScrollingCaptureFrameBuffer::FrameResult show(std::int64_t top) {
        const auto frame = std::make_shared<const ScrollingCapturePixelBuffer>(page_.frame(top, viewRows_));
        const auto result = buffer_.take(frame, ScrollingCaptureFrameRows(*frame).registration(96), registrar_);
        if (!result.alignment) {
            trustedTop_ = top;
            return result;
        }
        // The gap follows the outcome as the session sets it.
        buffer_.followGap(result);
        switch (result.alignment->kind()) {
        case ScrollingCaptureAlignment::Kind::extendDown:
            EXPECT_EQ(result.alignment->novelRows(), top - trustedTop_) << "frame at " << top;
            break;
        case ScrollingCaptureAlignment::Kind::extendUp:
            EXPECT_EQ(result.alignment->novelRows(), trustedTop_ - top) << "frame at " << top;
            break;
        case ScrollingCaptureAlignment::Kind::identical:
        case ScrollingCaptureAlignment::Kind::contained:
            EXPECT_LT(std::abs(top - trustedTop_), viewRows_) << "frame at " << top << " shares no row";
            break;
        case ScrollingCaptureAlignment::Kind::unmatched: ++unmatched_; break;
        }
        if (result.commit.committed) {
            trustedTop_ = top;
        }
        return result;
    }

    const ScrollingCaptureFrameBuffer& buffer() const { return buffer_; }
    std::int64_t trustedTop() const { return trustedTop_; }
    int unmatched() const { return unmatched_; }

    // The page rows the stitched picture holds, top to bottom.
    std::vector<std::int64_t> stitchedRows() const { return scrollingtest::pageRows(stitched(buffer_)); }

private:
    const scrollingtest::Page& page_;
    std::int64_t viewRows_;
    ScrollingCaptureFrameBuffer buffer_;
    PhaseCorrelationRegistrar registrar_;
    std::int64_t trustedTop_ = 0;
    int unmatched_ = 0;
};

std::vector<std::int64_t> firstRows(std::int64_t count) {
    std::vector<std::int64_t> rows(static_cast<std::size_t>(count));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// Pages drawn with a real font at a desktop's sizes (12, 13 and 15 pixels are 9, 10 and 11
// points; 21 is 16), turned a wheel notch at a time at a reading pace to the end: every
// frame is placed, each strip where it belongs, and the picture is the page from its top,
// every line once (but for a last movement below the smallest step, 1 % of the view, as
// eased scrolling ends). Lines alike but for a digit, a marker every few lines, prose and a
// pager's listing all come out whole, in a tall view and a short one.
TEST(ScrollingCaptureFrameBufferTests, OrdinaryTextPagesAreTakenWholeAtAReadingPace) {
    using namespace scrollingtest;
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        TextStyle style;
        std::int64_t viewRows;
        double pace;
    };
    const Case cases[] = {
        {"numbered lines, 9 pt", numberedText(91), {"DejaVu Sans", 12, 458}, 528, 0.8},
        {"numbered lines in a text view, 10 pt", numberedText(91), {"DejaVu Sans", 13, 458, 21}, 528, 0.8},
        {"numbered lines, 10 pt, short view", numberedText(91), {"DejaVu Sans", 13, 458}, 300, 0.3},
        {"numbered lines, 16 pt", numberedText(40), {"DejaVu Sans", 21, 458}, 528, 1.0},
        {"a marker every 6th line", markedText(91, 6), {"DejaVu Sans", 13, 458}, 528, 0.8},
        {"a marker every 13th line, 11 pt", markedText(91, 13), {"DejaVu Sans", 15, 458}, 300, 0.5},
        {"prose", proseText(90), {"DejaVu Sans", 12, 458}, 528, 0.8},
        {"a pager's listing", terminalText(120), {"DejaVu Sans Mono", 13, 470}, 640, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Page page = renderedText(c.lines, c.style);
        const std::int64_t end = page.height() - c.viewRows;
        const double notch = std::pow(static_cast<double>(c.viewRows), 2.0 / 3.0);
        TrackedCapture capture(page, c.viewRows);
        for (const std::int64_t top :
             wheelPositions(c.viewRows, end, c.pace, static_cast<int>(std::ceil(end / notch)) + 2)) {
            capture.show(top);
        }
        const auto rows = capture.stitchedRows();
        EXPECT_GE(static_cast<std::int64_t>(rows.size()), page.height() - c.viewRows / 100 - 1);
        EXPECT_EQ(rows, firstRows(static_cast<std::int64_t>(rows.size())));
        EXPECT_EQ(capture.unmatched(), 0);
        EXPECT_FALSE(capture.buffer().coverageGapActive);
    }
}

// Strips fill the room of a part one after another, the first part's after the first frame,
// and a strip taken again (its frame was read before the pager had drawn its last lines, which
// the next frame shows) is written where it was: whether a part holds one strip, a few or all
// of them, and whether the first frame's part holds strips or none, the picture holds every
// line once, and nothing of the rows first taken for the strip.
TEST(ScrollingCaptureFrameBufferTests, StripsShareTheirPartsAndAStripTakenAgainLeavesNothingOfItsFirstRows) {
    using namespace scrollingtest;
    const Page page = renderedText(terminalText(120), {"DejaVu Sans Mono", 13, 470});
    constexpr std::int64_t kView = 640;
    constexpr std::int64_t kStep = 120;
    const Rgb background = page.at(page.width() - 1, 0);
    struct Case {
        std::int64_t partRows;
        bool onePart;
    };
    for (const Case c :
         {Case{1, false}, Case{3 * kStep, false}, Case{kView + 2 * kStep, false}, Case{page.height(), true}}) {
        SCOPED_TRACE(c.partRows);
        PhaseCorrelationRegistrar registrar;
        auto buffer = ScrollingCaptureFrameBuffer::armed(page.width(), kView);
        buffer.partBytes = c.partRows * page.width() * 4;
        std::int64_t stale = 0;
        for (std::int64_t top = 0; top < page.height() - kView; top += kStep) {
            // Every third frame lacks its last 12 rows: the background, the rows' marks past the page.
            auto rgba = page.frame(top, kView).releaseRgba();
            if (top % (3 * kStep) == kStep) {
                for (auto pixel = rgba.end() - 12 * page.width() * 4; pixel != rgba.end(); pixel += 4) {
                    pixel[0] = background.r;
                    pixel[1] = background.g;
                    pixel[2] = background.b;
                    pixel[3] = 0xFF;
                }
                ++stale;
            }
            const auto frame = std::make_shared<const ScrollingCapturePixelBuffer>(page.width(), kView, rgba);
            const auto result = buffer.take(frame, ScrollingCaptureFrameRows(*frame).registration(96), registrar);
            EXPECT_TRUE(!result.alignment || result.alignment == ScrollingCaptureAlignment::extendDown(kStep)) << top;
        }
        ASSERT_GT(stale, 2);
        const auto rows = pageRows(stitched(buffer));
        EXPECT_EQ(rows, firstRows(static_cast<std::int64_t>(rows.size())));
        EXPECT_GE(static_cast<std::int64_t>(rows.size()), page.height() - kView - kStep);
        EXPECT_EQ(buffer.trustedParts.size() == 1, c.onePart);
    }
}

// A pager turned further than a screenful between two frames: nothing that follows shares a
// row with the frame taken, so each such frame keeps the gap open and none says the overlap
// is back; turning back until the view overlaps what was taken closes it, and the capture
// goes on from there, every line once.
TEST(ScrollingCaptureFrameBufferTests, FramesBeyondWhatWasTakenKeepTheGapOpenUntilTheViewIsBack) {
    using namespace scrollingtest;
    const Page page = renderedText(terminalText(250), {"DejaVu Sans Mono", 13, 470});
    constexpr std::int64_t kView = 640;
    TrackedCapture capture(page, kView);
    capture.show(0);
    for (std::int64_t top = kView + 30; top < page.height() - kView; top += 215) {
        EXPECT_EQ(capture.show(top).alignment, ScrollingCaptureAlignment::unmatched()) << top;
        EXPECT_TRUE(capture.buffer().coverageGapActive);
    }
    EXPECT_EQ(capture.buffer().stripCount, 1);
    capture.show(400);
    EXPECT_FALSE(capture.buffer().coverageGapActive);
    for (std::int64_t top = 600; top < page.height() - kView; top += 150) {
        capture.show(top);
    }
    capture.show(page.height() - kView);
    EXPECT_EQ(capture.stitchedRows(), firstRows(page.height()));
}

// A block of identical lines taller than the view: where the overlap holds nothing but the
// block, nothing tells how far the view moved, and the gap opens rather than taking rows on
// a guess; frames further down, all block or past it, keep it open. Turning back until the
// view shows the numbered lines of the frame last taken again closes it, and what was taken
// is the page from its top, every line once.
TEST(ScrollingCaptureFrameBufferTests, InsideABlockOfIdenticalLinesTheGapOpensAndTurningBackClosesIt) {
    using namespace scrollingtest;
    const Page page = renderedText(blockText(100, 21, 60), {"DejaVu Sans", 13, 458});
    constexpr std::int64_t kView = 300;
    const std::int64_t end = page.height() - kView;
    TrackedCapture capture(page, kView);
    const auto down = wheelPositions(kView, end, 0.8, 40);
    for (const std::int64_t top : down) {
        capture.show(top);
    }
    EXPECT_TRUE(capture.buffer().coverageGapActive);
    EXPECT_GT(capture.unmatched(), 0);
    const std::int64_t taken = capture.trustedTop();
    const auto taken0 = capture.stitchedRows();
    EXPECT_EQ(taken0, firstRows(static_cast<std::int64_t>(taken0.size())));
    // Back up a notch at a time, as far as the frame last taken.
    for (auto top = down.rbegin(); top != down.rend() && *top >= taken; ++top) {
        capture.show(*top);
    }
    EXPECT_FALSE(capture.buffer().coverageGapActive);
    EXPECT_EQ(capture.stitchedRows(), taken0);
}

// Once the view has reached the page's end it turns back from other places than it passed on
// the way down: a frame that meets the frame last taken anywhere, above it as well, closes
// the gap, though none lands where a frame of the way down did.
TEST(ScrollingCaptureFrameBufferTests, GapOpenedInABlockClosesOnTheWayBackFromThePageEnd) {
    using namespace scrollingtest;
    const Page page = renderedText(blockText(100, 21, 60), {"DejaVu Sans", 13, 458});
    constexpr std::int64_t kView = 300;
    const std::int64_t end = page.height() - kView;
    TrackedCapture capture(page, kView);
    for (const std::int64_t top : wheelPositions(kView, end, 0.8, 60)) {
        capture.show(top);
    }
    ASSERT_TRUE(capture.buffer().coverageGapActive);
    const std::int64_t taken = capture.trustedTop();
    const auto taken0 = capture.stitchedRows();
    for (std::int64_t top = end; top > 0 && capture.buffer().coverageGapActive; top -= 50) {
        capture.show(top);
    }
    EXPECT_FALSE(capture.buffer().coverageGapActive);
    EXPECT_EQ(capture.trustedTop(), taken);
    EXPECT_EQ(capture.stitchedRows(), taken0);
}

// Frames of a desktop's text view (lines "line 01 alpha beta" … at 10 pt, 21 rows apart, the
// view's border in the top row and the left column) read off the screen while a wheel
// turned it a notch at a time: each notch moved the content 66 rows, and each frame is
// placed there, where nothing but a line's digits tells it from a line up or down.
TEST(ScrollingCaptureFrameBufferTests, FramesOfATextViewOfNumberedLinesArePlacedWhereTheyScrolled) {
    scrollingtest::ensureFonts();
    PhaseCorrelationRegistrar registrar;
    auto buffer = ScrollingCaptureFrameBuffer::armed(458, 528);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QImage image =
            QImage(QStringLiteral(TAVRILUNE_TEST_FIXTURES "/scrolling/numbered-text-view-%1.png").arg(i))
                .convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(image.size(), QSize(458, 528));
        const auto frame = std::make_shared<const ScrollingCapturePixelBuffer>(
            458, 528, std::vector<std::uint8_t>(image.constBits(), image.constBits() + image.sizeInBytes()));
        const auto result = buffer.take(frame, ScrollingCaptureFrameRows(*frame).registration(96), registrar);
        if (i > 0) {
            EXPECT_EQ(result.alignment, ScrollingCaptureAlignment::extendDown(66));
            EXPECT_TRUE(result.commit.committed);
        }
    }
    EXPECT_EQ(buffer.estimatedHeight, 528 + 5 * 66);
}

// Whether the row groups kept with the trusted frame group its rows as its colours do.
bool groupsOfTheTrustedFrame(const ScrollingCaptureFrameBuffer& buffer) {
    const ScrollingCaptureRowGroups& kept = *buffer.trustedGroups;
    const ScrollingCaptureRowGroups fresh(*buffer.trustedFrame);
    std::map<std::uint32_t, std::uint32_t> keptOfFresh;
    std::map<std::uint32_t, std::uint32_t> freshOfKept;
    for (std::int64_t row = 0; row < kept.rows(); ++row) {
        if (keptOfFresh.emplace(fresh.group(row), kept.group(row)).first->second != kept.group(row) ||
            freshOfKept.emplace(kept.group(row), fresh.group(row)).first->second != fresh.group(row)) {
            return false;
        }
    }
    return kept.rows() == buffer.trustedFrame->height();
}

// The rows of the trusted frame are grouped once and kept with it: a frame made the trusted
// one by a commit of any kind (by a placement, or committed straight and held as a copy)
// brings its own groups, and the frame after it is placed on its rows.
TEST(ScrollingCaptureFrameBufferTests, FrameAfterACommitIsPlacedOnTheRowsJustCommitted) {
    scrollingtest::ensureFonts();
    PhaseCorrelationRegistrar registrar;
    std::vector<std::shared_ptr<const ScrollingCapturePixelBuffer>> frames;
    for (int i = 0; i < 4; ++i) {
        const QImage image =
            QImage(QStringLiteral(TAVRILUNE_TEST_FIXTURES "/scrolling/numbered-text-view-%1.png").arg(i))
                .convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(image.size(), QSize(458, 528));
        frames.push_back(std::make_shared<const ScrollingCapturePixelBuffer>(
            458, 528, std::vector<std::uint8_t>(image.constBits(), image.constBits() + image.sizeInBytes())));
    }
    const auto registration = [](const auto& frame) { return ScrollingCaptureFrameRows(*frame).registration(96); };
    auto buffer = ScrollingCaptureFrameBuffer::armed(458, 528);
    buffer.take(frames[0], registration(frames[0]), registrar);
    ASSERT_TRUE(buffer.take(frames[1], registration(frames[1]), registrar).commit.committed);
    // Kept from the frame's placement, not grouped again.
    ASSERT_TRUE(buffer.trustedGroups.has_value());
    EXPECT_TRUE(groupsOfTheTrustedFrame(buffer));
    EXPECT_EQ(buffer.commitDown(*frames[2], registration(frames[1]), registration(frames[2]), 66),
              (Result{true, false, false}));
    EXPECT_TRUE(!buffer.trustedGroups || groupsOfTheTrustedFrame(buffer));
    const auto result = buffer.take(frames[3], registration(frames[3]), registrar);
    EXPECT_EQ(result.alignment, ScrollingCaptureAlignment::extendDown(66));
    EXPECT_TRUE(result.commit.committed);
    ASSERT_TRUE(buffer.trustedGroups.has_value());
    EXPECT_TRUE(groupsOfTheTrustedFrame(buffer));
    EXPECT_EQ(buffer.estimatedHeight, 528 + 3 * 66);
}

} // namespace
} // namespace tavrilune
