#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/capture/scrolling/ScrollingCapturePolicy.h"
#include "core/capture/scrolling/ScrollingCaptureStitcher.h"
#include "tests/core/capture/scrolling/ScrollingTestPages.h"

namespace tavrilune {
namespace {

using scrollingtest::Page;
using scrollingtest::pageRow;
using scrollingtest::pageRows;
using scrollingtest::textPage;
namespace Stitcher = ScrollingCaptureStitcher;

std::vector<std::int64_t> range(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> rows;
    for (std::int64_t row = first; row <= last; ++row) {
        rows.push_back(row);
    }
    return rows;
}

TEST(ScrollingCaptureStitcher, RowOperationsClampTheirRangesAndCopyWholeRows) {
    const Page page = textPage(1, 16, 60);
    const auto ten = page.frame(0, 10);
    const auto fifty = page.frame(10, 50);
    struct Case {
        const char* name;
        ScrollingCapturePixelBuffer result;
        std::vector<std::int64_t> rows;
    };
    const Case cases[] = {
        {"rows 8, 5", Stitcher::extractRows(ten, 8, 5), {8, 9}},
        {"rows -3, 2", Stitcher::extractRows(ten, -3, 2), {0, 1}},
        {"rows 20, 4", Stitcher::extractRows(ten, 20, 4), {9}},
        {"top 3", Stitcher::extractTopRows(ten, 3), {0, 1, 2}},
        {"top 99", Stitcher::extractTopRows(ten, 99), range(0, 9)},
        {"bottom 2", Stitcher::extractBottomRows(ten, 2), {8, 9}},
        {"crop 4", Stitcher::cropHeight(ten, 4), range(0, 3)},
        {"crop 40", Stitcher::cropHeight(ten, 40), range(0, 9)},
        {"tail 80", Stitcher::canvasTail(fifty, 80), range(10, 59)},
        {"tail 20", Stitcher::canvasTail(fifty, 20), range(40, 59)},
        {"stacked", Stitcher::concatenateVertical(fifty, ten, false),
         [] {
             auto rows = range(10, 59);
             const auto more = range(0, 9);
             rows.insert(rows.end(), more.begin(), more.end());
             return rows;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.width(), 16);
        EXPECT_EQ(pageRows(c.result), c.rows);
    }
    EXPECT_EQ(Stitcher::extractRows(ten, 3, 4), page.frame(3, 4));
    EXPECT_EQ(Stitcher::concatenateVertical(fifty, ten, true), Stitcher::concatenateVertical(fifty, ten, false));
}

TEST(ScrollingCaptureStitcherDeathTest, RowCountsThatLeaveNoRowAndUnequalWidthsAbort) {
    const auto buffer = textPage(1, 16, 10).frame(0, 10);
    EXPECT_DEATH(Stitcher::extractRows(buffer, 0, 0), "at least one row");
    EXPECT_DEATH(Stitcher::extractTopRows(buffer, 0), "row range");
    EXPECT_DEATH(Stitcher::canvasTail(buffer, -1), "row range");
    EXPECT_DEATH(Stitcher::concatenateVertical(buffer, textPage(1, 15, 10).frame(0, 10), false), "one width");
    EXPECT_DEATH(Stitcher::assembleTrustedParts({buffer}, 0), "height limit");
}

TEST(ScrollingCaptureStitcher, AssemblesTrustedPartsUpToTheHeightLimit) {
    const Page page = textPage(2, 24, 2000);
    const auto parts = [&] {
        return std::vector<ScrollingCapturePixelBuffer>{page.frame(0, 1000), page.frame(1000, 400),
                                                        page.frame(1400, 300)};
    };
    const auto whole = Stitcher::assembleTrustedParts(parts(), 16384);
    EXPECT_EQ(pageRows(whole.image), range(0, 1699));
    EXPECT_FALSE(whole.truncated);
    EXPECT_EQ(whole.stripCountUsed, 3);
    EXPECT_EQ(whole.stripsSkipped, 0);

    const auto cut = Stitcher::assembleTrustedParts(parts(), 1200);
    EXPECT_EQ(pageRows(cut.image), range(0, 1199));
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.stripCountUsed, 2);

    const auto exact = Stitcher::assembleTrustedParts(parts(), 1700);
    EXPECT_FALSE(exact.truncated);
    EXPECT_EQ(exact.stripCountUsed, 3);
}

TEST(ScrollingCaptureStitcher, JoinsRefuseEmptyInputAndUnequalWidths) {
    const auto expectError = [](auto join, ScrollingCaptureStitchError::Case expected) {
        try {
            join();
            ADD_FAILURE() << "no error";
        } catch (const ScrollingCaptureStitchError& error) {
            EXPECT_EQ(error.errorCase(), expected);
        }
    };
    const std::vector<ScrollingCapturePixelBuffer> mixed{textPage(1, 100, 20).frame(0, 20),
                                                         textPage(1, 96, 20).frame(0, 20)};
    using Case = ScrollingCaptureStitchError::Case;
    expectError([] { return Stitcher::assembleTrustedParts({}, 100); }, Case::emptyInput);
    expectError([&] { return Stitcher::assembleTrustedParts(mixed, 100); }, Case::widthMismatch);
    expectError([] { return Stitcher::stitchVertical({}, 100); }, Case::emptyInput);
    expectError([&] { return Stitcher::stitchVertical(mixed, 100); }, Case::widthMismatch);
}

struct StitchCase {
    const char* name;
    std::vector<std::int64_t> frameTops;
    std::int64_t limit;
    std::int64_t firstRow;
    std::int64_t lastRow;
    bool truncated;
    std::int64_t used;
    std::int64_t skipped;
};

TEST(ScrollingCaptureStitcher, StitchesFramesByWhereTheyLieOnThePage) {
    const StitchCase cases[] = {
        {"one frame", {400}, 16384, 400, 1399, false, 1, 0},
        {"one frame cut to the limit", {400}, 300, 400, 699, true, 1, 0},
        {"a repeated frame is skipped", {0, 0, 200}, 16384, 0, 1199, false, 2, 1},
        {"slow scrolling adds up to a whole step", {0, 5, 10, 15}, 16384, 0, 1009, false, 2, 2},
        {"up, then down past the first frame", {500, 300, 700}, 16384, 300, 1699, false, 3, 0},
        {"down, then a little up inside the canvas", {0, 300, 200, 600}, 16384, 0, 1599, false, 3, 1},
        {"down, then up past the first frame", {400, 700, 300}, 16384, 300, 1699, false, 3, 0},
        {"a scroll past the room adds what fits", {0, 300, 600}, 1200, 0, 1199, true, 2, 0},
        {"a refused step up still moves the reference", {500, 300, 600}, 1100, 500, 1599, true, 2, 1},
        {"a first frame over the limit", {0, 300}, 800, 0, 799, true, 1, 0},
    };
    const Page page = textPage(8, 64, 2200);
    for (const StitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScrollingCapturePixelBuffer> frames;
        for (const std::int64_t top : c.frameTops) {
            frames.push_back(page.frame(top, 1000));
        }
        const auto result = Stitcher::stitchVertical(frames, c.limit);
        EXPECT_EQ(pageRows(result.image), range(c.firstRow, c.lastRow));
        EXPECT_EQ(result.truncated, c.truncated);
        EXPECT_EQ(result.stripCountUsed, c.used);
        EXPECT_EQ(result.stripsSkipped, c.skipped);
    }
}

TEST(ScrollingCaptureStitcher, CutsOneTallFrameToTheLimit) {
    const Page page(4, 20000);
    const auto result = Stitcher::stitchVertical({page.frame(0, 20000)}, 16384);
    EXPECT_EQ(result.image, page.frame(0, 16384));
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(result.stripCountUsed, 1);
}

// Random pages scrolled by random steps, slow ones and changes of direction included, give
// back one run of the page's rows: none lost or doubled, reaching to within m − 1 rows of
// each end of what the frames showed (a last move below the smallest step adds nothing).
TEST(ScrollingCaptureStitcher, RandomScrollingGivesBackOneContiguousRunOfThePage) {
    constexpr std::int64_t kFrameRows = 300;
    constexpr std::int64_t kPageRows = 3000;
    const std::int64_t fewestNovel = ScrollingCapturePolicy::ceilingOfShare(0.01, kFrameRows);
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const Page page = textPage(seed * 7919, 64, kPageRows);
        std::mt19937 random(seed);
        std::int64_t top = random() % (kPageRows - kFrameRows);
        std::int64_t direction = random() % 2 == 0 ? 1 : -1;
        std::vector<std::int64_t> tops{top};
        for (int i = 0; i < 40; ++i) {
            if (random() % 5 == 0) {
                direction = -direction;
            }
            const bool slow = random() % 3 == 0;
            const std::int64_t step = slow ? 1 + random() % (fewestNovel + 2) : 1 + random() % (kFrameRows * 7 / 10);
            top += direction * step;
            if (top < 0 || top > kPageRows - kFrameRows) {
                top = std::clamp<std::int64_t>(top, 0, kPageRows - kFrameRows);
                direction = -direction;
            }
            tops.push_back(top);
        }
        std::vector<ScrollingCapturePixelBuffer> frames;
        for (const std::int64_t frameTop : tops) {
            frames.push_back(page.frame(frameTop, kFrameRows));
        }
        const auto rows = pageRows(Stitcher::stitchVertical(frames, 16384).image);
        const std::int64_t highest = *std::min_element(tops.begin(), tops.end());
        const std::int64_t lowest = *std::max_element(tops.begin(), tops.end()) + kFrameRows - 1;
        SCOPED_TRACE(testing::Message() << "frames " << testing::PrintToString(tops) << " gave rows " << rows.front()
                                        << " to " << rows.back());
        EXPECT_EQ(rows, range(rows.front(), rows.front() + static_cast<std::int64_t>(rows.size()) - 1));
        EXPECT_LE(rows.front(), highest + fewestNovel - 1);
        EXPECT_GE(rows.back(), lowest - (fewestNovel - 1));
    }
}

} // namespace
} // namespace tavrilune
