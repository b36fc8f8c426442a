#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/platform/linux/XShmRegionFrameSource.h"
#include "core/support/SerialQueue.h"
#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/helper/PatternImage.h"

namespace tavrilune {
namespace {

using testing::randomPattern;
using testing::startPatternWindow;

// The first frame of a stream and when each frame was read. Later frames are let go at
// once: they hold the stream's few buffers.
struct Streamed {
    std::optional<RegionFrame> first;
    std::vector<double> timestamps;
};

struct Received {
    std::mutex mutex;
    Streamed streamed;
};

// Streams until `enough` holds for what was received so far.
template <class Enough>
Streamed streamUntil(XShmRegionFrameSource& source, RegionStreamRequest request, Enough enough) {
    auto received = std::make_shared<Received>();
    auto queue = std::make_shared<SerialQueue>("local.tavrilune.screenrecord.sample");
    request.queue = queue;
    const auto started = source.start(
        request,
        [received](const RegionFrame& frame) {
            std::lock_guard lock(received->mutex);
            received->streamed.first = received->streamed.first.value_or(frame);
            received->streamed.timestamps.push_back(frame.timestamp);
        },
        [](std::string reason) { ADD_FAILURE() << reason; });
    EXPECT_TRUE(std::holds_alternative<RegionFrameSource::Started>(started));
    EXPECT_TRUE(testing::processEventsUntil([&] {
        std::lock_guard lock(received->mutex);
        return enough(received->streamed);
    }));
    source.stop();
    std::lock_guard lock(received->mutex);
    return received->streamed;
}

std::optional<RegionFrame> firstFrame(XShmRegionFrameSource& source, RegionStreamRequest request) {
    return streamUntil(source, request, [](const Streamed& streamed) { return streamed.first.has_value(); }).first;
}

std::uint32_t pixelAt(const RegionFrame& frame, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(frame.bytes->data() + y * frame.stride)[x];
}

// Red, green, blue and yellow quarters, left to right and top to bottom.
constexpr std::uint32_t kQuadrantColors[] = {0xFFE02020u, 0xFF20C040u, 0xFF2040E0u, 0xFFE0D020u};

QString writeQuadrants(const QTemporaryDir& folder, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, kQuadrantColors[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)]);
        }
    }
    const QString path = folder.filePath("quadrants.png");
    EXPECT_TRUE(image.save(path));
    return path;
}

::testing::AssertionResult nearColor(std::uint32_t actual, std::uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference =
            static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(difference) > 2) {
            return ::testing::AssertionFailure() << std::hex << actual << " instead of " << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

// The first display's `sourceRect` (points) at a capture size.
RegionStreamRequest regionOf(Rect sourceRect, std::int64_t captureWidth, std::int64_t captureHeight) {
    RegionStreamRequest request;
    request.displayId = 1;
    request.sourceRect = sourceRect;
    request.captureWidth = captureWidth;
    request.captureHeight = captureHeight;
    return request;
}

void moveMouse(int x, int y) {
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(x), QString::number(y)}), 0);
}

TEST(XShmRegionFrameSourceTests, StreamsTheRectangleOpaqueWithThePartPastTheRootBlack) {
    x11::application();
    const auto pattern = startPatternWindow({"--geometry", "100x50+1880+200", "--random", "11", "--override-redirect"});
    XShmRegionFrameSource source;
    EXPECT_FALSE(source.excludesOwnWindows());
    ASSERT_FALSE(source.displays().empty());
    EXPECT_EQ(source.displays().front().id, 1U);

    RegionStreamRequest request = regionOf(Rect(1880, 200, 60, 50), 60, 50);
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

// A region wholly on the root at its own size is read straight into the frame's memory.
TEST(XShmRegionFrameSourceTests, ARegionAtItsOwnSizeIsTheScreenAsItIsOpaqueOnlyWhenAsked) {
    x11::application();
    const auto pattern = startPatternWindow({"--geometry", "80x40+300+500", "--random", "7", "--override-redirect"});
    const QImage expected = randomPattern(80, 40, 7);
    for (const bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "opaque" : "padding left as it is");
        std::optional<RegionFrame> frame;
        {
            XShmRegionFrameSource source;
            RegionStreamRequest request = regionOf(Rect(300, 500, 80, 40), 80, 40);
            request.opaque = opaque;
            frame = firstFrame(source, request);
        }
        // The stream is gone; the frame it lent still holds its pixels.
        ASSERT_TRUE(frame.has_value());
        ASSERT_TRUE(frame->isWhole());
        EXPECT_FALSE(frame->hasAlpha);
        for (int y = 0; y < 40; ++y) {
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(expected.constScanLine(y));
            for (int x = 0; x < 80; ++x) {
                const std::uint32_t read = pixelAt(*frame, x, y);
                ASSERT_EQ(opaque ? read : read | 0xFF000000u, pixels[x] | 0xFF000000u) << x << "," << y;
            }
        }
    }
}

TEST(XShmRegionFrameSourceTests, StreamsFourQuadrantsAtHalfSizeOpaqueHoweverTheRegionIsGiven) {
    x11::application();
    QTemporaryDir folder;
    const QString picture = writeQuadrants(folder, 200, 100);
    const auto near = startPatternWindow({"--geometry", "200x100+400+300", "--png", picture, "--override-redirect"});
    const auto far = startPatternWindow({"--geometry", "200x100+1500+820", "--png", picture, "--override-redirect"});
    XShmRegionFrameSource source;
    const struct {
        const char* name;
        Rect sourceRect;
    } cases[] = {
        {"as given", Rect(400, 300, 200, 100)},
        {"negative width", Rect(600, 300, -200, 100)},
        {"negative height", Rect(400, 400, 200, -100)},
        {"another place", Rect(1500, 820, 200, 100)},
    };
    for (const auto& region : cases) {
        SCOPED_TRACE(region.name);
        const auto frame = firstFrame(source, regionOf(region.sourceRect, 100, 50));
        ASSERT_TRUE(frame.has_value());
        ASSERT_EQ(frame->width, 100);
        ASSERT_EQ(frame->height, 50);
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 100; ++x) {
                ASSERT_EQ(pixelAt(*frame, x, y) >> 24, 0xFFu) << x << "," << y;
            }
        }
        EXPECT_TRUE(nearColor(pixelAt(*frame, 25, 12), kQuadrantColors[0]));
        EXPECT_TRUE(nearColor(pixelAt(*frame, 75, 12), kQuadrantColors[1]));
        EXPECT_TRUE(nearColor(pixelAt(*frame, 25, 37), kQuadrantColors[2]));
        EXPECT_TRUE(nearColor(pixelAt(*frame, 75, 37), kQuadrantColors[3]));
    }
}

TEST(XShmRegionFrameSourceTests, DrawsThePointerIntoFramesOnlyWhenAsked) {
    x11::application();
    QTemporaryDir folder;
    const QString picture = writeQuadrants(folder, 200, 100);
    const auto window = startPatternWindow({"--geometry", "200x100+400+300", "--png", picture, "--override-redirect"});
    moveMouse(440, 320);
    XShmRegionFrameSource source;
    RegionStreamRequest request = regionOf(Rect(400, 300, 200, 100), 200, 100);
    const auto differsAroundPointer = [](const RegionFrame& frame) {
        int changed = 0;
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 100; ++x) {
                changed += pixelAt(frame, x, y) != kQuadrantColors[0] ? 1 : 0;
            }
        }
        return changed;
    };

    const auto plain = firstFrame(source, request);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(differsAroundPointer(*plain), 0);

    request.showsCursor = true;
    const auto withPointer = firstFrame(source, request);
    ASSERT_TRUE(withPointer.has_value());
    EXPECT_GT(differsAroundPointer(*withPointer), 20);
    // Only the pointer's neighbourhood changes: the quadrant far from it stays as it was.
    EXPECT_EQ(pixelAt(*withPointer, 150, 80), kQuadrantColors[3]);
    EXPECT_EQ(pixelAt(*withPointer, 5, 45), kQuadrantColors[0]);

    // Moved out of the region, the pointer leaves the frames.
    moveMouse(900, 900);
    const auto without = firstFrame(source, request);
    ASSERT_TRUE(without.has_value());
    EXPECT_EQ(differsAroundPointer(*without), 0);
}

TEST(XShmRegionFrameSourceTests, DeliversThirtyFramesASecondPacedOnTheMonotonicClock) {
    x11::application();
    XShmRegionFrameSource source;
    RegionStreamRequest request = regionOf(Rect(0, 0, 640, 360), 640, 360);
    request.minInterval = 1.0 / 30;
    request.poolSize = 3;
    const auto spansTwoSeconds = [](const Streamed& streamed) {
        return !streamed.timestamps.empty() && streamed.timestamps.back() - streamed.timestamps.front() >= 2.0;
    };
    const std::vector<double> times = streamUntil(source, request, spansTwoSeconds).timestamps;
    ASSERT_FALSE(times.empty());
    const auto inWindow =
        std::count_if(times.begin(), times.end(), [&](double time) { return time < times.front() + 2.0; });
    EXPECT_GE(inWindow, 54);
    EXPECT_LE(inWindow, 66);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}

TEST(XShmRegionFrameSourceTests, StoppingAnEarlierStreamLeavesTheOneThatReplacedItRunning) {
    x11::application();
    XShmRegionFrameSource source;
    auto queue = std::make_shared<SerialQueue>("local.tavrilune.screenrecord.sample");
    RegionStreamRequest request = regionOf(Rect(0, 0, 64, 64), 64, 64);
    request.queue = queue;
    const auto ignore = [](const RegionFrame&) {};
    const auto fail = [](std::string reason) { ADD_FAILURE() << reason; };
    const auto first = std::get<RegionFrameSource::Started>(source.start(request, ignore, fail)).generation;
    auto frames = std::make_shared<std::atomic<int>>(0);
    const auto second =
        std::get<RegionFrameSource::Started>(source.start(
                                                 request, [frames](const RegionFrame&) { ++*frames; }, fail))
            .generation;
    source.stop(first);
    const int before = frames->load();
    EXPECT_TRUE(testing::processEventsUntil([&] { return frames->load() > before + 2; }));
    source.stop(second);
    queue->sync([] {});
    const int after = frames->load();
    queue->sync([] {});
    EXPECT_EQ(frames->load(), after);
}

TEST(XShmRegionFrameSourceTests, ListsViewableWindowsButNotUnmappedOnes) {
    x11::application();
    const auto window = startPatternWindow({"--geometry", "60x40+100+100", "--color", "336699"});
    XShmRegionFrameSource source;
    const auto listed = source.viewableWindows();
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint32_t>>(listed));
    const auto& windows = std::get<std::vector<std::uint32_t>>(listed);
    EXPECT_NE(std::find(windows.begin(), windows.end(), window.window), windows.end());

    window.command("iconify");
    EXPECT_TRUE(testing::processEventsUntil([&] {
        const auto now = std::get<std::vector<std::uint32_t>>(source.viewableWindows());
        return std::find(now.begin(), now.end(), window.window) == now.end();
    }));
}

} // namespace
} // namespace tavrilune
