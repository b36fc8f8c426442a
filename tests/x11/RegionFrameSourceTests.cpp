#include <memory>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

#include "app/platform/linux/XShmRegionFrameSource.h"
#include "core/support/SerialQueue.h"
#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/helper/PatternImage.h"

namespace tavrilune {
namespace {

using testing::randomPattern;
using testing::startPatternWindow;

struct Received {
    std::mutex mutex;
    std::optional<RegionFrame> frame;
};

std::optional<RegionFrame> firstFrame(XShmRegionFrameSource& source, RegionStreamRequest request)
{
    auto received = std::make_shared<Received>();
    auto queue = std::make_shared<SerialQueue>("local.tavrilune.scrollingcapture.sample");
    request.queue = queue;
    const auto started = source.start(
        request,
        [received](const RegionFrame& frame) {
            std::lock_guard lock(received->mutex);
            received->frame = received->frame.value_or(frame);
        },
        [](std::string reason) { ADD_FAILURE() << reason; });
    EXPECT_TRUE(std::holds_alternative<RegionFrameSource::Started>(started));
    EXPECT_TRUE(testing::processEventsUntil([&] {
        std::lock_guard lock(received->mutex);
        return received->frame.has_value();
    }));
    source.stop();
    std::lock_guard lock(received->mutex);
    return received->frame;
}

TEST(XShmRegionFrameSourceTests, StreamsTheRectangleOpaqueWithThePartPastTheRootBlack)
{
    x11::application();
    const auto pattern = startPatternWindow({"--geometry", "100x50+1880+200", "--random", "11", "--override-redirect"});
    XShmRegionFrameSource source;
    EXPECT_FALSE(source.excludesOwnWindows());
    ASSERT_FALSE(source.displays().empty());
    EXPECT_EQ(source.displays().front().id, 1U);

    RegionStreamRequest request;
    request.displayId = 1;
    request.sourceRect = Rect(1880, 200, 60, 50);
    request.captureWidth = 60;
    request.captureHeight = 50;
    const auto frame = firstFrame(source, request);
    ASSERT_TRUE(frame.has_value());
    ASSERT_EQ(frame->width, 60);
    ASSERT_EQ(frame->height, 50);
    EXPECT_FALSE(frame->hasAlpha);
    const QImage expected = randomPattern(100, 50, 11);
    for (int y = 0; y < 50; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(frame->bytes->data() + y * frame->stride);
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(expected.constScanLine(y));
        for (int x = 0; x < 60; ++x) {
            const std::uint32_t wanted = x < 40 ? (pixels[x] | 0xFF000000u) : 0xFF000000u;
            ASSERT_EQ(row[x], wanted) << x << "," << y;
        }
    }

    // A capture size other than the read's is scaled to.
    request.captureWidth = 30;
    request.captureHeight = 24;
    const auto scaled = firstFrame(source, request);
    ASSERT_TRUE(scaled.has_value());
    EXPECT_EQ(scaled->width, 30);
    EXPECT_EQ(scaled->height, 24);
    EXPECT_GT(scaled->generation, frame->generation);
}

} // namespace
} // namespace tavrilune
