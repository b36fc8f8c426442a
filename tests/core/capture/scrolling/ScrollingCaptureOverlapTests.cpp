#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/capture/scrolling/ScrollingCaptureOverlap.h"
#include "core/capture/scrolling/ScrollingCapturePolicy.h"
#include "tests/core/capture/scrolling/ScrollingTestPages.h"

namespace tavrilune {
namespace {

using scrollingtest::Page;
using scrollingtest::textPage;
using Alignment = ScrollingCaptureAlignment;
namespace Overlap = ScrollingCaptureOverlap;

ScrollingCaptureRowFeatures features(const ScrollingCapturePixelBuffer& buffer, std::int64_t bands = 8) {
    return ScrollingCaptureRowFeatures::make(buffer, bands);
}

Alignment alignWithPolicy(const ScrollingCaptureRowFeatures& canvas, const ScrollingCaptureRowFeatures& next) {
    using namespace ScrollingCapturePolicy;
    return Overlap::alignFeatures(canvas, next, canvas.height, next.height, maxRowFeatureError, minNovelFraction,
                                  maxNovelFraction, minPeakMargin, minOverlapFraction);
}

TEST(ScrollingCaptureOverlap, PlacesScrolledTextPagesByTheirRowFeatures) {
    struct Case {
        const char* name;
        std::int64_t canvasTop;
        std::int64_t canvasRows;
        std::int64_t nextTop;
        Alignment expected;
    };
    const Case cases[] = {
        {"scrolled down 200", 500, 1000, 700, Alignment::extendDown(200)},
        {"scrolled down 5, below the smallest step", 500, 1000, 505, Alignment::contained()},
        {"scrolled down exactly the smallest step", 500, 1000, 510, Alignment::extendDown(10)},
        {"scrolled up 150", 500, 1000, 350, Alignment::extendUp(150)},
        {"scrolled down 840, the most new rows", 500, 1000, 1340, Alignment::extendDown(840)},
        {"not moved", 500, 1000, 500, Alignment::identical()},
        {"the bottom rows of a taller canvas", 300, 1500, 800, Alignment::contained()},
        {"the middle rows of a taller canvas", 300, 1500, 500, Alignment::contained()},
    };
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        const Page page = textPage(seed, 96, 2500);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            const auto canvas = page.frame(c.canvasTop, c.canvasRows);
            const auto next = page.frame(c.nextTop, 1000);
            EXPECT_EQ(Overlap::pairwiseAlignment(canvas, next), c.expected);
        }
    }
}

TEST(ScrollingCaptureOverlap, NeverAcceptsAnOverlapShorterThanTheMinimum) {
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        const Page page = textPage(seed, 96, 2500);
        // Scrolled by 900: the true overlap of 100 rows is below the 160 the search accepts.
        const Alignment result = Overlap::pairwiseAlignment(page.frame(500, 1000), page.frame(1400, 1000));
        SCOPED_TRACE(testing::PrintToString(result));
        EXPECT_NE(result, Alignment::extendDown(900));
        EXPECT_LE(result.novelRows(), 840);
    }
}

TEST(ScrollingCaptureOverlap, AnswersUnmatchedWhereNoComparisonCanBeMade) {
    const Page page = textPage(5, 96, 1500);

    // A 2-row canvas and a 9-row frame: 11 rows together, below twice the 6-row minimum overlap.
    EXPECT_EQ(alignWithPolicy(features(page.frame(0, 2)), features(page.frame(0, 9))), Alignment::unmatched());
    EXPECT_EQ(alignWithPolicy(features(page.frame(0, 1000), 8), features(page.frame(200, 1000), 6)),
              Alignment::unmatched());

    // Buffers of 8 rows are never searched.
    EXPECT_EQ(Overlap::pairwiseAlignment(page.frame(0, 8), page.frame(0, 8)), Alignment::unmatched());
    EXPECT_EQ(Overlap::pairwiseAlignment(page.frame(0, 100), page.frame(0, 8)), Alignment::unmatched());
    EXPECT_EQ(Overlap::bestDownwardScrollDelta(page.frame(0, 8), page.frame(0, 8)), std::nullopt);

    EXPECT_EQ(Overlap::bestDownwardScrollDelta(page.frame(0, 1000), page.frame(200, 1000)), 200);
    EXPECT_EQ(Overlap::bestDownwardScrollDelta(page.frame(200, 1000), page.frame(0, 1000)), std::nullopt);
    EXPECT_EQ(Overlap::pairwiseAlignment(page.frame(0, 100), scrollingtest::solid(95, 100, {1, 2, 3})),
              Alignment::unmatched());
}

// Rows that repeat every 50 rows (each row textured, so a shift within the period fails
// badly), with a small non-repeating brightness wobble of 0 to 2 in the right half. The
// frame is brightened by 14 in its left half, so the true placement scores 7 and every
// shift by whole periods scores barely more: the two cannot be told apart by the margin.
Page periodicPage(std::int64_t height) {
    std::mt19937 random(99);
    Page pattern(96, 50);
    for (std::int64_t y = 0; y < 50; ++y) {
        for (std::int64_t x = 0; x < 96; ++x) {
            const auto level = static_cast<std::uint8_t>(40 + random() % 160);
            pattern.set(x, y, {level, level, level});
        }
    }
    Page page(96, height);
    for (std::int64_t y = 0; y < height; ++y) {
        const auto wobble = static_cast<std::uint8_t>(random() % 3);
        for (std::int64_t x = 0; x < 96; ++x) {
            scrollingtest::Rgb colour = pattern.at(x, y % 50);
            if (x >= 48) {
                colour = {static_cast<std::uint8_t>(colour.r + wobble), static_cast<std::uint8_t>(colour.g + wobble),
                          static_cast<std::uint8_t>(colour.b + wobble)};
            }
            page.set(x, y, colour);
        }
    }
    return page;
}

ScrollingCapturePixelBuffer brightenedLeftHalf(const Page& page, std::int64_t top, std::int64_t rows) {
    Page frame(page.width(), rows);
    for (std::int64_t y = 0; y < rows; ++y) {
        for (std::int64_t x = 0; x < page.width(); ++x) {
            scrollingtest::Rgb colour = page.at(x, top + y);
            if (x < page.width() / 2) {
                colour = {static_cast<std::uint8_t>(colour.r + 14), static_cast<std::uint8_t>(colour.g + 14),
                          static_cast<std::uint8_t>(colour.b + 14)};
            }
            frame.set(x, y, colour);
        }
    }
    return frame.frame(0, rows);
}

TEST(ScrollingCaptureOverlap, RefusesAnAmbiguousPeriodicMatchFarFromTheStationaryOffset) {
    const Page page = periodicPage(2500);
    const auto canvas = page.frame(500, 1000);
    struct Case {
        std::int64_t scroll;
        Alignment expected;
    };
    // The tolerance around the stationary offset is 1000 / 10 = 100 rows.
    for (const Case& c :
         {Case{200, Alignment::unmatched()}, Case{-150, Alignment::unmatched()}, Case{50, Alignment::extendDown(50)},
          Case{100, Alignment::extendDown(100)}, Case{0, Alignment::contained()}}) {
        SCOPED_TRACE(c.scroll);
        EXPECT_EQ(Overlap::pairwiseAlignment(canvas, brightenedLeftHalf(page, 500 + c.scroll, 1000)), c.expected);
    }
}

TEST(ScrollingCaptureOverlap, ExactlyRepeatingRowsFitEveryPeriodAndAreUnmatched) {
    // Error 0 at every whole period: however good, the best placement has no margin over the
    // next period's, so nothing tells how far the frame moved. Only a frame that did not move
    // at all is the same picture.
    const Page page = periodicPage(2500);
    Page exact(96, 2500);
    for (std::int64_t y = 0; y < 2500; ++y) {
        for (std::int64_t x = 0; x < 96; ++x) {
            exact.set(x, y, page.at(x, y % 50));
        }
    }
    for (const std::int64_t scroll : {30, 130, -170}) {
        SCOPED_TRACE(scroll);
        EXPECT_EQ(Overlap::pairwiseAlignment(exact.frame(500, 1000), exact.frame(500 + scroll, 1000)),
                  Alignment::unmatched());
    }
    EXPECT_EQ(Overlap::pairwiseAlignment(exact.frame(500, 1000), exact.frame(500, 1000)), Alignment::identical());
}

TEST(ScrollingCaptureOverlap, DownsamplesByNearestPixelsToTheTargetWidth) {
    const Page page = textPage(3, 1000, 500);
    const auto wide = page.frame(0, 500);
    const auto small = Overlap::downsample(wide, 96);
    ASSERT_EQ(small.width(), 96);
    ASSERT_EQ(small.height(), 48);
    // Row 47 takes source row ⌊500 × 47 / 48⌋ = 489, column 95 source column ⌊1000 × 95 / 96⌋ = 989,
    // all four bytes.
    EXPECT_TRUE(std::equal(small.row(47), small.row(47) + 4, wide.row(489)));
    EXPECT_TRUE(std::equal(small.row(47) + 95 * 4, small.row(47) + 96 * 4, wide.row(489) + 989 * 4));

    const auto narrow = Page(90, 40).frame(0, 40);
    EXPECT_EQ(Overlap::downsample(narrow, 96), narrow);

    const auto tiny = Overlap::downsample(textPage(4, 32, 20).frame(0, 20), 4);
    EXPECT_EQ(tiny.width(), 8);
    EXPECT_EQ(tiny.height(), 5);
    // A one-row strip never shrinks to no rows.
    EXPECT_EQ(Overlap::downsample(textPage(4, 400, 1).frame(0, 1), 8).height(), 1);
}

} // namespace
} // namespace tavrilune
