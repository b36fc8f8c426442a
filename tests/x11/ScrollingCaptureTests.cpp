#include <xcb/xtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "app/capture/scrolling/ScrollingCaptureSession.h"
#include "app/platform/linux/X11RootImage.h"
#include "app/platform/linux/XShmRegionFrameSource.h"
#include "app/platform/linux/XcbSupport.h"
#include "core/capture/scrolling/fftw/PhaseCorrelationRegistrar.h"
#include "core/support/fake/ManualExecutor.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/helper/ScrollingPageImage.h"

namespace tavrilune {
namespace {

using testing::PeerProcess;

constexpr std::uint32_t kSeed = 52;
constexpr int kPageHeight = 6000;
constexpr int kViewportHeight = 480;
constexpr int kNotch = 60;

template <typename T>
QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result) {
    *result = co_await task;
}

QCoro::Task<> keepStart(QCoro::Task<> task, std::shared_ptr<std::optional<bool>> started) {
    try {
        co_await task;
        *started = true;
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
        *started = false;
    }
}

class ScrollingCaptureX11Test : public ::testing::Test {
protected:
    ScrollingCaptureX11Test() {
        x11::application();
        own = XcbSupport::OwnConnection::open();
        ScrollingCaptureServices services{source, std::make_shared<PhaseCorrelationRegistrar>(), executor,
                                          std::make_shared<SystemClock>(),
                                          [](std::function<void()> job) { QThreadPool::globalInstance()->start(job); }};
        session = std::make_unique<ScrollingCaptureSession>(services);
    }

    ~ScrollingCaptureX11Test() override {
        if (session->isRunning()) {
            (void)stop(false);
        }
    }

    // Polls the display's frames and the session's reports until `done`, for at most 10 s.
    template <typename Condition>
    bool until(Condition done) {
        return testing::processEventsUntil([&] {
            executor->drain();
            return done();
        });
    }

    void wheelDown() {
        xcb_connection_t* connection = own.connection.get();
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, own.root, 400, 200, 0);
        xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 5, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 5, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection);
    }

    std::optional<ScrollingCaptureStitchResult> stop(bool exportImage) {
        auto result = std::make_shared<std::optional<std::optional<ScrollingCaptureStitchResult>>>();
        (void)keep(session->stop(exportImage), result);
        EXPECT_TRUE(until([&] { return result->has_value(); }));
        return result->value_or(std::nullopt);
    }

    XcbSupport::OwnConnection own;
    std::shared_ptr<XShmRegionFrameSource> source = std::make_shared<XShmRegionFrameSource>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::unique_ptr<ScrollingCaptureSession> session;
};

TEST_F(ScrollingCaptureX11Test, ScrollingTheRealWindowGivesThePageOnceAndTheBarOnce) {
    PeerProcess window(TAVRILUNE_SCROLLING_PAGE_WINDOW,
                       {"--seed", QString::number(kSeed), "--viewport-height", QString::number(kViewportHeight)});
    int barHeight = 0;
    ASSERT_TRUE(testing::processEventsUntil([&] {
        for (const QString& line : window.lines()) {
            if (line.startsWith("ready ")) {
                barHeight = line.split(' ').at(2).toInt();
                return true;
            }
        }
        return window.hasExited();
    }));
    ASSERT_GT(barHeight, 0);
    const int regionHeight = kViewportHeight + barHeight;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    std::int64_t strips = 0;
    std::vector<bool> gaps;
    ScrollingCaptureSession::Callbacks callbacks{
        [&](std::int64_t count, std::int64_t, std::optional<ScrollingCapturePixelBuffer>) { strips = count; },
        [&](bool opened) { gaps.push_back(opened); }, [] {},
        [](const ScrollingCaptureSessionError& error) { ADD_FAILURE() << error.description(); }};
    auto started = std::make_shared<std::optional<bool>>();
    (void)keepStart(
        session->start({0, static_cast<double>(screen.height() - regionHeight), 800, static_cast<double>(regionHeight)},
                       Rect(0, 0, screen.width(), screen.height()), 1, callbacks),
        started);
    ASSERT_TRUE(until([&] { return started->has_value(); }));
    ASSERT_TRUE(started->value());
    ASSERT_TRUE(until([&] { return strips == 1; }));

    // A jump past what one frame can overlap opens the gap; going back closes it.
    const int jump = static_cast<int>(0.84 * regionHeight) + 20;
    window.write(QStringLiteral("jump %1\n").arg(jump));
    ASSERT_TRUE(until([&] { return gaps.size() == 1; }));
    EXPECT_TRUE(gaps[0]);
    window.write(QStringLiteral("jump 0\n"));
    ASSERT_TRUE(until([&] { return gaps.size() == 2; }));
    EXPECT_FALSE(gaps[1]);
    EXPECT_EQ(strips, 1);

    for (int scrolled = 0; scrolled < kPageHeight - kViewportHeight; scrolled += kNotch) {
        const std::int64_t before = strips;
        wheelDown();
        ASSERT_TRUE(until([&] { return strips > before; })) << "after " << scrolled << " rows";
    }
    const auto result = stop(true);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->truncated);

    const QImage image = ScrollingCaptureImageBridge::image(result->image);
    QDir(QFileInfo(QStringLiteral(TAVRILUNE_TEST_OUTPUT)).dir().filePath(QStringLiteral("test-renders"))).mkpath(".");
    image.save(QFileInfo(QStringLiteral(TAVRILUNE_TEST_OUTPUT))
                   .dir()
                   .filePath(QStringLiteral("test-renders/scrolling-capture-long-image.png")));
    ASSERT_EQ(image.size(), QSize(800, kPageHeight + barHeight));
    const QImage page = testing::scrollingPage(800, kPageHeight, kSeed).convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(image.copy(0, 0, 800, kPageHeight), page);
    const auto bar = readRootWithGetImage(
        own.connection.get(), own.root,
        {0, static_cast<std::int16_t>(kViewportHeight), 800, static_cast<std::uint16_t>(barHeight)});
    ASSERT_TRUE(bar.image.has_value());
    EXPECT_EQ(image.copy(0, kPageHeight, 800, barHeight),
              bar.image->convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_RGBA8888));
}

} // namespace
} // namespace tavrilune
