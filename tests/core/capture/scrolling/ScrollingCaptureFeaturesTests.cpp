#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/capture/scrolling/ScrollingCaptureDiff.h"
#include "core/capture/scrolling/ScrollingCapturePolicy.h"
#include "core/capture/scrolling/ScrollingCaptureRowFeatures.h"
#include "tests/core/capture/scrolling/ScrollingTestPages.h"

namespace tavrilune {
namespace {

using scrollingtest::Page;
using scrollingtest::Rgb;
using scrollingtest::solid;
using scrollingtest::textPage;

TEST(ScrollingCapturePolicy, SharesOfARowCountMatchExactDecimalArithmetic) {
    using ScrollingCapturePolicy::ceilingOfShare;
    using ScrollingCapturePolicy::floorOfShare;
    for (std::int64_t n = 1; n <= 20000; ++n) {
        ASSERT_EQ(ceilingOfShare(0.16, n), (16 * n + 99) / 100) << n;
        ASSERT_EQ(ceilingOfShare(0.01, n), (n + 99) / 100) << n;
        ASSERT_EQ(floorOfShare(0.84, n), 84 * n / 100) << n;
        ASSERT_EQ(floorOfShare(0.25, n), n / 4) << n;
    }
    // Products that a double lands just beside a whole number.
    EXPECT_EQ(floorOfShare(0.29, 100), 29);
    EXPECT_EQ(ceilingOfShare(0.07, 100), 7);
    EXPECT_EQ(ceilingOfShare(0.16, 0), 0);
}

TEST(ScrollingCapturePixelBuffer, KeepsOnlyTheLeadingBytesAndComparesEveryByte) {
    std::vector<std::uint8_t> exact(2 * 3 * 4);
    for (std::size_t i = 0; i < exact.size(); ++i) {
        exact[i] = static_cast<std::uint8_t>(i);
    }
    std::vector<std::uint8_t> surplus = exact;
    surplus.insert(surplus.end(), {9, 9, 9, 9, 9});

    const ScrollingCapturePixelBuffer fromSurplus(2, 3, surplus);
    const ScrollingCapturePixelBuffer fromExact(2, 3, exact);
    EXPECT_EQ(fromSurplus, fromExact);
    EXPECT_EQ(fromSurplus.rgba().size(), 24u);
    EXPECT_EQ(fromSurplus.bytesPerRow(), 8);

    std::vector<std::uint8_t> alphaChanged = exact;
    alphaChanged[23] ^= 1;
    EXPECT_NE(ScrollingCapturePixelBuffer(2, 3, alphaChanged), fromExact);
    EXPECT_NE(ScrollingCapturePixelBuffer(3, 2, exact), fromExact);
}

TEST(ScrollingCapturePixelBufferDeathTest, RefusesMissingBytesAndEmptySizes) {
    EXPECT_DEATH(ScrollingCapturePixelBuffer(2, 2, std::vector<std::uint8_t>(15)), "width × height × 4");
    EXPECT_DEATH(ScrollingCapturePixelBuffer(0, 2, {}), "at least 1");
    EXPECT_DEATH(ScrollingCapturePixelBuffer(INT64_MAX / 2, 3, {}), "fits 64 bits");
}

// One row per entry of columns, each pixel grey at that luminance.
ScrollingCapturePixelBuffer greyRows(const std::vector<std::vector<std::uint8_t>>& rows) {
    std::vector<std::uint8_t> rgba;
    for (const auto& row : rows) {
        for (const std::uint8_t grey : row) {
            rgba.insert(rgba.end(), {grey, grey, grey, 255});
        }
    }
    return ScrollingCapturePixelBuffer(static_cast<std::int64_t>(rows.front().size()),
                                       static_cast<std::int64_t>(rows.size()), std::move(rgba));
}

TEST(ScrollingCaptureRowFeatures, BandsTakeTheirColumnsAndRowsWeighTheirTexture) {
    const auto narrow = ScrollingCaptureRowFeatures::make(greyRows({{10, 20, 30, 40, 50}}), 8);
    EXPECT_EQ(narrow.bands, 8);
    // Five columns, band width 1: one column each for bands 0-4, none past the width.
    EXPECT_EQ(narrow.values, (std::vector<double>{10, 20, 30, 40, 50, 0, 0, 0}));

    for (const std::int64_t requested : {1, 0, -3}) {
        EXPECT_EQ(ScrollingCaptureRowFeatures::make(greyRows({{1, 2, 3}}), requested).bands, 2) << requested;
    }

    std::vector<std::uint8_t> halves(16, 0);
    std::fill(halves.begin() + 8, halves.end(), 255);
    const auto weighted = ScrollingCaptureRowFeatures::make(greyRows({std::vector<std::uint8_t>(16, 77), halves}), 8);
    EXPECT_EQ(weighted.weights, (std::vector<double>{0, 1}));
    EXPECT_EQ(weighted.values[8 + 7], 255);

    // The last band takes the columns left over: 10 columns, 4 bands of width 2, the last 4 wide.
    const auto leftover = ScrollingCaptureRowFeatures::make(greyRows({{0, 0, 0, 0, 0, 0, 10, 20, 30, 40}}), 4);
    EXPECT_EQ(leftover.values[3], 25);
}

TEST(ScrollingCaptureRowFeatures, MeanErrorIs255WheneverTheComparisonCannotBeMade) {
    const Page page = textPage(7, 64, 120);
    const auto features = ScrollingCaptureRowFeatures::make(page.frame(0, 120), 8);
    EXPECT_EQ(features.meanError(features, 0, 120), 0);
    EXPECT_GT(features.meanError(features, 1, 119), 0);

    const auto shorter = ScrollingCaptureRowFeatures::make(page.frame(10, 50), 8);
    EXPECT_EQ(features.meanError(shorter, 10, 50), 0);
    EXPECT_EQ(features.meanError(shorter, 71, 50), 255); // runs past this set
    EXPECT_EQ(features.meanError(shorter, 0, 51), 255);  // runs past the other set
    EXPECT_EQ(features.meanError(shorter, -1, 10), 255);
    EXPECT_EQ(features.meanError(shorter, 0, 0), 255);
    EXPECT_EQ(features.meanError(features, 1, INT64_MAX), 255);

    const auto sixBands = ScrollingCaptureRowFeatures::make(page.frame(0, 120), 6);
    EXPECT_EQ(features.meanError(sixBands, 0, 120), 255);

    // A hand-built set claiming more rows than it stores compares only what it holds.
    ScrollingCaptureRowFeatures claimsMore = shorter;
    claimsMore.height = 500;
    EXPECT_EQ(features.meanError(claimsMore, 0, 60), 255);
}

TEST(ScrollingCaptureDiff, MeanAbsDiffSamplesOnAStrideAndRefusesUnequalSizes) {
    const auto dark = solid(10, 10, {10, 20, 30});
    auto light = solid(10, 10, {16, 20, 30});
    EXPECT_EQ(ScrollingCaptureDiff::meanAbsDiff(dark, dark, 1), 0);
    EXPECT_EQ(ScrollingCaptureDiff::meanAbsDiff(dark, light, 3), 2);
    EXPECT_EQ(ScrollingCaptureDiff::meanAbsDiff(dark, solid(10, 11, {10, 20, 30}), 1), 255);
    EXPECT_EQ(ScrollingCaptureDiff::meanAbsDiff(dark, solid(11, 10, {10, 20, 30}), 1), 255);

    // One pixel differs by 30 in red: seen by every-pixel sampling (stride 0 means 1), missed by stride 2.
    std::vector<std::uint8_t> bytes = dark.rgba();
    bytes[(1 * 10 + 1) * 4] = 40;
    const ScrollingCapturePixelBuffer spot(10, 10, bytes);
    EXPECT_DOUBLE_EQ(ScrollingCaptureDiff::meanAbsDiff(dark, spot, 0), 30.0 / 300);
    EXPECT_EQ(ScrollingCaptureDiff::meanAbsDiff(dark, spot, 2), 0);
    EXPECT_EQ(ScrollingCaptureDiff::meanAbsDiff(dark, spot, INT64_MAX), 0);

    EXPECT_TRUE(ScrollingCaptureDiff::areNearlyIdentical(dark, light, 3.5));
    EXPECT_FALSE(ScrollingCaptureDiff::areNearlyIdentical(dark, solid(10, 10, {60, 20, 30}), 3.5));
    EXPECT_FALSE(ScrollingCaptureDiff::areNearlyIdentical(dark, solid(10, 11, {10, 20, 30}), 3.5));
}

// A 200-row frame: page content above and the given footer rows at the bottom. The row
// just above the footer is painted a grey that depends on the content's position, so two
// frames of different positions always differ right above their footer.
ScrollingCapturePixelBuffer withFooter(const Page& content, std::int64_t contentTop, const Page& footer,
                                       std::int64_t footerRows) {
    Page frame(content.width(), 200);
    for (std::int64_t y = 0; y < 200; ++y) {
        for (std::int64_t x = 0; x < content.width(); ++x) {
            const bool inFooter = y >= 200 - footerRows;
            frame.set(x, y, inFooter ? footer.at(x, y) : content.at(x, contentTop + y));
        }
    }
    const auto marker = static_cast<std::uint8_t>(contentTop % 256);
    for (std::int64_t x = 0; x < content.width(); ++x) {
        frame.set(x, 199 - footerRows, {marker, marker, marker});
    }
    return frame.frame(0, 200);
}

TEST(ScrollingCaptureDiff, StationaryBottomRowsCountOnlyATexturedFooter) {
    const Page content = textPage(11, 96, 600);
    const Page textured = textPage(12, 96, 200);
    Page grey(96, 200);
    for (std::int64_t y = 0; y < 200; ++y) {
        for (std::int64_t x = 0; x < 96; ++x) {
            grey.set(x, y, {128, 128, 128});
        }
    }
    const auto count = [](const ScrollingCapturePixelBuffer& a, const ScrollingCapturePixelBuffer& b) {
        return ScrollingCaptureDiff::stationaryBottomRowCount(a, b, 0.25, 2.5, 4);
    };
    struct Case {
        const char* name;
        const Page& footer;
        std::int64_t footerRows;
        std::int64_t expected;
    };
    for (const Case& c : {Case{"textured footer", textured, 30, 30}, Case{"grey band", grey, 30, 0},
                          Case{"three rows", textured, 3, 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            count(withFooter(content, 0, c.footer, c.footerRows), withFooter(content, 150, c.footer, c.footerRows)),
            c.expected);
    }
    const auto still = withFooter(content, 0, textured, 30);
    EXPECT_EQ(count(still, still), 50);
    EXPECT_EQ(count(still, content.frame(0, 199)), 0);
}

} // namespace
} // namespace tavrilune
