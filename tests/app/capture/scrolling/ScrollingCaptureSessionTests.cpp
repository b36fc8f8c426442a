#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "app/capture/scrolling/ScrollingCaptureSession.h"
#include "app/platform/fake/FakeRegionFrameSource.h"
#include "core/capture/scrolling/ScrollingCaptureStitcher.h"
#include "core/support/CancellationError.h"
#include "core/support/fake/ManualClock.h"
#include "core/support/fake/ManualExecutor.h"
#include "tests/app/capture/scrolling/OffsetRegistrar.h"
#include "tests/core/capture/scrolling/ScrollingTestPages.h"

namespace tavrilune {
namespace {

using scrollingtest::OffsetRegistrar;
using scrollingtest::pageRows;
using scrollingtest::textPage;

template <typename T>
QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result) {
    *result = co_await task;
}

QCoro::Task<> keepStart(QCoro::Task<> task, std::shared_ptr<std::optional<std::string>> outcome) {
    try {
        co_await task;
        *outcome = "started";
    } catch (const ScrollingCaptureSessionError& error) {
        *outcome = error.description();
    } catch (const CancellationError&) {
        *outcome = "cancelled";
    }
}

struct Events {
    std::vector<std::pair<std::int64_t, std::int64_t>> strips;
    std::optional<ScrollingCapturePixelBuffer> lastPreview;
    std::vector<bool> gaps;
    int limits = 0;
    std::vector<std::string> failures;
};

class ScrollingCaptureSessionTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kWidth = 120;

    ScrollingCaptureSessionTest() {
        source->displayList = {{1, {0, 0, 1920, 1080}, 1}};
        ScrollingCaptureServices services{source, registrar, executor, clock,
                                          [this](std::function<void()> job) { detached.push_back(std::move(job)); }};
        session = std::make_unique<ScrollingCaptureSession>(services);
    }

    ~ScrollingCaptureSessionTest() override {
        settle();
        session.reset();
        settle();
    }

    void usePage(const scrollingtest::Page& page) {
        const auto all = page.frame(0, page.height());
        source->setPage(page.width(), page.height(), all.rgba());
    }

    ScrollingCaptureSession::Callbacks recording() {
        return {[this](std::int64_t count, std::int64_t height, std::optional<ScrollingCapturePixelBuffer> preview) {
                    events.strips.emplace_back(count, height);
                    events.lastPreview = std::move(preview);
                },
                [this](bool opened) { events.gaps.push_back(opened); }, [this] { ++events.limits; },
                [this](const ScrollingCaptureSessionError& error) { events.failures.push_back(error.description()); }};
    }

    // Starts on a region `height` points high; 1 point is 1 pixel.
    std::optional<std::string> start(std::int64_t height, double width = kWidth) {
        auto outcome = std::make_shared<std::optional<std::string>>();
        (void)keepStart(
            session->start({100, 100, width, static_cast<double>(height)}, Rect(0, 0, 1920, 1080), 1, recording()),
            outcome);
        settle();
        return *outcome;
    }

    // Delivers the frame at a page offset, 40 ms after the last one, and publishes it.
    void frameAt(std::int64_t offset, double secondsLater = 0.04) {
        clock->advance(secondsLater);
        source->push(offset);
        settle();
    }

    std::optional<ScrollingCaptureStitchResult> stop(bool exportImage) {
        auto result = std::make_shared<std::optional<std::optional<ScrollingCaptureStitchResult>>>();
        (void)keep(session->stop(exportImage), result);
        settle();
        EXPECT_TRUE(result->has_value());
        return result->value_or(std::nullopt);
    }

    void settle() {
        for (int round = 0; round < 100; ++round) {
            if (session) {
                session->sampleQueue()->sync([] {});
            }
            bool ran = executor->drain() > 0;
            while (!detached.empty()) {
                auto job = std::move(detached.front());
                detached.pop_front();
                job();
                ran = true;
            }
            if (!ran) {
                return;
            }
        }
    }

    std::shared_ptr<FakeRegionFrameSource> source = std::make_shared<FakeRegionFrameSource>();
    std::shared_ptr<OffsetRegistrar> registrar = std::make_shared<OffsetRegistrar>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::deque<std::function<void()>> detached;
    std::unique_ptr<ScrollingCaptureSession> session;
    Events events;
};

std::vector<std::int64_t> range(std::int64_t first, std::int64_t count) {
    std::vector<std::int64_t> rows;
    for (std::int64_t i = 0; i < count; ++i) {
        rows.push_back(first + i);
    }
    return rows;
}

TEST_F(ScrollingCaptureSessionTest, FirstFrameReportsOneStripWithItsPreviewAndExportsAlone) {
    const auto page = textPage(1, kWidth, 2000);
    usePage(page);
    ASSERT_EQ(start(300), "started");
    EXPECT_TRUE(session->isRunning());
    frameAt(0);
    ASSERT_EQ(events.strips, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 300}}));
    ASSERT_TRUE(events.lastPreview.has_value());
    EXPECT_EQ(events.lastPreview->width(), 96);
    EXPECT_EQ(events.lastPreview->height(), 240);
    EXPECT_TRUE(events.gaps.empty());
    EXPECT_EQ(session->stripCount(), 1);
    EXPECT_EQ(session->estimatedOutputHeight(), 300);

    const auto result = stop(true);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->image, page.frame(0, 300));
    EXPECT_EQ(result->stripCountUsed, 1);
    EXPECT_FALSE(result->truncated);
    EXPECT_FALSE(session->isRunning());
    EXPECT_FALSE(source->isStreaming());
}

TEST_F(ScrollingCaptureSessionTest, PageScrolledToItsEndComesBackByteIdentical) {
    const auto page = textPage(2, kWidth, 1500);
    usePage(page);
    ASSERT_EQ(start(300), "started");
    for (std::int64_t offset : {0, 40, 160, 161, 300, 520, 700, 900, 1100, 1200}) {
        frameAt(offset);
    }
    // The step of one row is below the smallest accepted one and adds no strip.
    EXPECT_EQ(events.strips.back(), (std::pair<std::int64_t, std::int64_t>{9, 1500}));
    const auto result = stop(true);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->image, page.frame(0, 1500));
    EXPECT_EQ(result->stripCountUsed, 9);
}

TEST_F(ScrollingCaptureSessionTest, FixedFooterIsCutOnceAndShownOnceAtTheBottom) {
    // The frames are cut by hand: content rows above, the same footer rows below.
    const std::int64_t height = 900;
    const std::int64_t footer = 60;
    const auto content = textPage(3, kWidth, 4000);
    const auto bar = textPage(99, kWidth, footer).frame(0, footer);
    // Pushing page offsets cannot keep a footer still, so the page is made of whole frames:
    // frame k occupies page rows k × 900 ... and shows content rows offsets[k] ... above the bar.
    const std::vector<std::int64_t> offsets{0, 200, 900};
    std::vector<std::uint8_t> rgba;
    for (std::int64_t offset : offsets) {
        const auto top = content.frame(offset, height - footer).rgba();
        rgba.insert(rgba.end(), top.begin(), top.end());
        rgba.insert(rgba.end(), bar.rgba().begin(), bar.rgba().end());
    }
    source->setPage(kWidth, height * static_cast<std::int64_t>(offsets.size()), rgba);
    // The registrar reads the page row stamped in the content, not where the frame sits.
    ASSERT_EQ(start(height), "started");
    frameAt(0);
    frameAt(height);
    ASSERT_EQ(events.strips.size(), 2U);
    // The estimate counts the first frame whole, footer included, and the strip.
    EXPECT_EQ(events.strips.back(), (std::pair<std::int64_t, std::int64_t>{2, 1100}));
    // The preview shows the canvas with the footer below it.
    ASSERT_TRUE(events.lastPreview.has_value());
    EXPECT_EQ(events.lastPreview->height(), (1040 + 60) * 96 / kWidth);

    frameAt(2 * height);
    EXPECT_EQ(events.strips.back(), (std::pair<std::int64_t, std::int64_t>{3, 1100 + 700}));
    EXPECT_TRUE(events.gaps.empty());

    const auto result = stop(true);
    ASSERT_TRUE(result.has_value());
    std::vector<std::int64_t> expected = range(0, 1740);
    const auto footerRows = pageRows(bar);
    expected.insert(expected.end(), footerRows.begin(), footerRows.end());
    EXPECT_EQ(pageRows(result->image), expected);
    EXPECT_EQ(result->stripCountUsed, 3);
}

TEST_F(ScrollingCaptureSessionTest, GapOpensOnceAndClosesOnceWhenTheContentOverlapsAgain) {
    const auto page = textPage(5, kWidth, 3000);
    usePage(page);
    ASSERT_EQ(start(300), "started");
    frameAt(0);
    frameAt(100);
    frameAt(1000);
    frameAt(1500);
    EXPECT_EQ(events.gaps, std::vector<bool>{true});
    EXPECT_TRUE(session->hasCoverageGap());
    frameAt(150);
    EXPECT_EQ(events.gaps, (std::vector<bool>{true, false}));
    EXPECT_FALSE(session->hasCoverageGap());
    // Upward movement changes nothing, the gap included.
    frameAt(20);
    EXPECT_EQ(events.gaps, (std::vector<bool>{true, false}));
    EXPECT_EQ(events.strips.size(), 3U);
}

// Registration places the frame exactly, but on lines that look alike the rows are taken
// only where the full rows show the place is the one: lines that differ in their numbers
// are, identical lines are not, and that frame opens the gap instead.
TEST_F(ScrollingCaptureSessionTest, OnLookAlikeLinesOnlyACertainPlaceIsTakenAndAnUncertainOneOpensTheGap) {
    for (const bool identicalLines : {false, true}) {
        SCOPED_TRACE(identicalLines);
        const auto page = scrollingtest::numberedLines(60, kWidth, 24, identicalLines);
        usePage(page);
        events = {};
        ASSERT_EQ(start(300), "started");
        frameAt(0);
        frameAt(100);
        const auto result = stop(true);
        ASSERT_TRUE(result.has_value());
        if (identicalLines) {
            EXPECT_EQ(events.gaps, std::vector<bool>{true});
            EXPECT_EQ(result->image, page.frame(0, 300));
        } else {
            EXPECT_TRUE(events.gaps.empty());
            EXPECT_EQ(result->image, page.frame(0, 400));
        }
    }
}

TEST_F(ScrollingCaptureSessionTest, FramesCloserThanThePacingAndOfOldStreamsAreDropped) {
    const auto page = textPage(6, kWidth, 3000);
    usePage(page);
    ASSERT_EQ(start(300), "started");
    frameAt(0);
    frameAt(100, 0.010);
    EXPECT_EQ(events.strips.size(), 1U);
    // The dropped frame did not move the pacing: 40 ms after the first one is accepted.
    frameAt(100, 0.030);
    EXPECT_EQ(events.strips.size(), 2U);
    clock->advance(0.04);
    source->push(200, source->generation() - 1);
    settle();
    EXPECT_EQ(events.strips.size(), 2U);
}

TEST_F(ScrollingCaptureSessionTest, RowLimitKeepsTheRowsThatContinueTheContent) {
    struct Case {
        std::int64_t lastStep;
        bool truncated;
    };
    for (const Case& c : {Case{500, true}, Case{384, false}}) {
        SCOPED_TRACE(c.lastStep);
        const auto page = textPage(7, kWidth, 17200);
        usePage(page);
        events = {};
        ASSERT_EQ(start(600), "started");
        // 16000 rows: the first frame, 30 strips of 500 and one of 400.
        std::int64_t offset = 0;
        frameAt(offset);
        for (int i = 0; i < 30; ++i) {
            frameAt(offset += 500);
        }
        frameAt(offset += 400);
        ASSERT_EQ(session->estimatedOutputHeight(), 16000);
        EXPECT_EQ(events.limits, 0);
        frameAt(offset += c.lastStep);
        EXPECT_EQ(session->estimatedOutputHeight(), 16384);
        EXPECT_EQ(events.limits, 1);
        if (c.truncated) {
            // Past the limit every frame that would add rows reports it again.
            frameAt(offset + 100);
            EXPECT_EQ(events.limits, 2);
            EXPECT_EQ(session->estimatedOutputHeight(), 16384);
        }
        const auto result = stop(true);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(pageRows(result->image), range(0, 16384));
        EXPECT_EQ(result->truncated, c.truncated);
    }
}

TEST_F(ScrollingCaptureSessionTest, StopWithoutExportAndIdleStopReturnNothingAndCallNothingAfter) {
    EXPECT_EQ(stop(true), std::nullopt);
    const auto page = textPage(8, kWidth, 2000);
    usePage(page);
    ASSERT_EQ(start(300), "started");
    frameAt(0);
    clock->advance(0.04);
    source->push(100);
    session->sampleQueue()->sync([] {});
    // The frame's report is queued for the main thread when the stop comes.
    EXPECT_EQ(stop(false), std::nullopt);
    EXPECT_EQ(events.strips.size(), 1U);
    EXPECT_FALSE(source->isStreaming());
    frameAt(200);
    EXPECT_EQ(events.strips.size(), 1U);
}

TEST_F(ScrollingCaptureSessionTest, StopDuringARestartLeavesNoStreamRunning) {
    const auto page = textPage(9, kWidth, 2000);
    usePage(page);
    ASSERT_EQ(start(300), "started");
    auto restarted = std::make_shared<std::optional<std::string>>();
    (void)keepStart(session->start({0, 0, 100, 100}, Rect(0, 0, 1920, 1080), 1, recording()), restarted);
    // The restart waits for the old stream's join; a stop comes first.
    auto stopped = std::make_shared<std::optional<std::optional<ScrollingCaptureStitchResult>>>();
    (void)keep(session->stop(false), stopped);
    settle();
    EXPECT_EQ(*restarted, "cancelled");
    EXPECT_FALSE(source->isStreaming());
    EXPECT_FALSE(session->isRunning());
    EXPECT_EQ(source->startCount(), 1);
}

TEST_F(ScrollingCaptureSessionTest, StartsAStreamOfEvenPixelSizeOrFails) {
    struct Case {
        double width;
        std::int64_t pixels;
    };
    for (const Case& c : {Case{3, 2}, Case{5, 4}, Case{6, 6}, Case{-7, 6}}) {
        SCOPED_TRACE(c.width);
        ASSERT_EQ(start(300, c.width), "started");
        EXPECT_EQ(source->lastRequest()->captureWidth, c.pixels);
    }
    // Points from the display's top-left: the selection's top edge is 1080 − 400 below it. The
    // stream reads the 6 pixels it delivers, not 7 scaled to 6.
    EXPECT_EQ(source->lastRequest()->sourceRect, Rect(93, 680, 6, 300));
    ASSERT_EQ(start(301, 5), "started");
    EXPECT_EQ(source->lastRequest()->sourceRect, Rect(100, 679, 4, 300));
    EXPECT_EQ(source->lastRequest()->queue, nullptr);

    source->displayList = {{1, {0, 0, 1920, 1080}, 1.5}};
    ASSERT_EQ(start(300, 5), "started");
    EXPECT_EQ(source->lastRequest()->captureHeight, 450);
    EXPECT_EQ(source->lastRequest()->sourceRect, Rect(100, 680, 5, 300));
    // A display the source does not list is streamed from its first display at scale 2.
    auto other = std::make_shared<std::optional<std::string>>();
    (void)keepStart(session->start({0, 0, 5, 10}, Rect(0, 0, 1920, 1080), 7, recording()), other);
    settle();
    EXPECT_EQ(source->lastRequest()->captureHeight, 20);
    EXPECT_EQ(source->lastRequest()->displayId, 1U);

    source->startFailure = "无法连接 X 服务器，无法读取屏幕";
    EXPECT_EQ(start(300), "无法连接 X 服务器，无法读取屏幕");
    EXPECT_FALSE(session->isRunning());
    source->displayList.clear();
    EXPECT_EQ(start(300), "无法定位用于长截图的显示器。");
}

TEST_F(ScrollingCaptureSessionTest, StreamEndingOnItsOwnReportsTheFailureOnce) {
    const auto page = textPage(10, kWidth, 2000);
    usePage(page);
    ASSERT_EQ(start(300), "started");
    source->failStream("与 X 服务器的连接已断开");
    settle();
    source->failStream("与 X 服务器的连接已断开");
    settle();
    EXPECT_EQ(events.failures, std::vector<std::string>{"与 X 服务器的连接已断开"});
    EXPECT_TRUE(session->isRunning());
}

TEST(ScrollingCaptureImageBridgeTests, WrapsTheBytesWithoutCopying) {
    const auto buffer = textPage(1, 30, 20).frame(0, 20);
    const std::uint8_t* bytes = buffer.rgba().data();
    const QImage image = ScrollingCaptureImageBridge::image(buffer);
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(image.size(), QSize(30, 20));
    EXPECT_EQ(image.pixel(3, 5), qRgba(buffer.row(5)[12], buffer.row(5)[13], buffer.row(5)[14], buffer.row(5)[15]));
    auto moved = textPage(1, 30, 20).frame(0, 20);
    const std::uint8_t* movedBytes = moved.rgba().data();
    const QImage wrapped = ScrollingCaptureImageBridge::image(std::move(moved));
    EXPECT_EQ(wrapped.constBits(), movedBytes);
    (void)bytes;
}

} // namespace
} // namespace tavrilune
