#include <gtest/gtest.h>

#include "core/capture/scrolling/ScrollingCaptureFrameBuffer.h"
#include "core/capture/scrolling/ScrollingCaptureOverlap.h"
#include "core/capture/scrolling/ScrollingCaptureStitcher.h"
#include "tests/core/capture/scrolling/ScrollingTestPages.h"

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
        ASSERT_EQ(buffer.trustedParts.front().height(), 840);
        if (expected.committed) {
            ASSERT_EQ(buffer.trustedParts.size(), 2U);
            EXPECT_EQ(pageRow(buffer.trustedParts[1], 0), 840);
            EXPECT_EQ(pageRow(buffer.trustedParts[1], 839), 1679);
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
    ASSERT_EQ(buffer.trustedParts.size(), 2U);
    EXPECT_EQ(buffer.trustedParts[1], ScrollingCaptureStitcher::extractTopRows(next, 840));
    EXPECT_EQ(buffer.footerPart, ScrollingCaptureStitcher::extractBottomRows(next, 60));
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

} // namespace
} // namespace tavrilune
