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

class TextViewWindow;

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

    void wheelDown(std::int16_t x = 400, std::int16_t y = 200) {
        xcb_connection_t* connection = own.connection.get();
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, own.root, x, y, 0);
        xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 5, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 5, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection);
    }

    // Callbacks that count the strips and note the gaps.
    static ScrollingCaptureSession::Callbacks recording(std::int64_t& strips, std::vector<bool>& gaps) {
        return {
            [&strips](std::int64_t count, std::int64_t, std::optional<ScrollingCapturePixelBuffer>) { strips = count; },
            [&gaps](bool opened) { gaps.push_back(opened); }, [] {},
            [](const ScrollingCaptureSessionError& error) { ADD_FAILURE() << error.description(); }};
    }

    // The stitched image, also written among the test renders for a look.
    static QImage saved(const ScrollingCaptureStitchResult& result, const char* name) {
        const QImage image = ScrollingCaptureImageBridge::image(result.image);
        const QDir renders(
            QFileInfo(QStringLiteral(TAVRILUNE_TEST_OUTPUT)).dir().filePath(QStringLiteral("test-renders")));
        renders.mkpath(".");
        image.save(renders.filePath(QString::fromUtf8(name)));
        return image;
    }

    // Starts the session on a region of the root given by its top-left corner.
    void startOn(const QRect& region, const ScrollingCaptureSession::Callbacks& callbacks) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        auto started = std::make_shared<std::optional<bool>>();
        (void)keepStart(session->start({static_cast<double>(region.x()),
                                        static_cast<double>(screen.height() - region.y() - region.height()),
                                        static_cast<double>(region.width()), static_cast<double>(region.height())},
                                       Rect(0, 0, screen.width(), screen.height()), 1, callbacks),
                        started);
        ASSERT_TRUE(until([&] { return started->has_value(); }));
        ASSERT_TRUE(started->value());
    }

    QImage rootImage(const QRect& region) {
        const auto read = readRootWithGetImage(
            own.connection.get(), own.root,
            {static_cast<std::int16_t>(region.x()), static_cast<std::int16_t>(region.y()),
             static_cast<std::uint16_t>(region.width()), static_cast<std::uint16_t>(region.height())});
        EXPECT_TRUE(read.image.has_value());
        return read.image ? read.image->convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_RGBA8888)
                          : QImage();
    }

    std::optional<ScrollingCaptureStitchResult> stop(bool exportImage) {
        auto result = std::make_shared<std::optional<std::optional<ScrollingCaptureStitchResult>>>();
        (void)keep(session->stop(exportImage), result);
        EXPECT_TRUE(until([&] { return result->has_value(); }));
        return result->value_or(std::nullopt);
    }

    void captureWholeView(TextViewWindow& window, const char* renderName);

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

    std::int64_t strips = 0;
    std::vector<bool> gaps;
    startOn(QRect(0, 0, 800, regionHeight), recording(strips, gaps));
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

    const QImage image = saved(*result, "scrolling-capture-long-image.png");
    ASSERT_EQ(image.size(), QSize(800, kPageHeight + barHeight));
    const QImage page = testing::scrollingPage(800, kPageHeight, kSeed).convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(image.copy(0, 0, 800, kPageHeight), page);
    EXPECT_EQ(image.copy(0, kPageHeight, 800, barHeight), rootImage(QRect(0, kViewportHeight, 800, barHeight)));
}

// A GTK text view (Python with GObject introspection) of lines that look alike.
class TextViewWindow {
public:
    explicit TextViewWindow(QStringList options)
        : process_(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral(TAVRILUNE_TEXT_VIEW_WINDOW), "--width", "640", "--height", "480"} +
                       options) {}

    // The text area on the root and the height of all its lines, once it is on screen.
    bool waitUntilReady() {
        return testing::processEventsUntil([&] {
                   for (const QString& line : process_.lines()) {
                       const QStringList words = line.split(' ');
                       if (words.size() == 6 && words[0] == "ready") {
                           area = QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt());
                           pageHeight = words[5].toInt();
                           return true;
                       }
                   }
                   return process_.hasExited();
               }) &&
               !area.isEmpty();
    }

    bool jump(int rows) {
        process_.write(QStringLiteral("jump %1\n").arg(rows));
        return process_.waitForLine(QStringLiteral("done jump %1").arg(rows));
    }

    // Where the view is scrolled to, once that differs from `previous` (it moves when the
    // wheel event reaches it), or the bottom has been reached.
    std::optional<int> positionAfter(int previous) {
        std::optional<int> position;
        const bool moved = testing::processEventsUntil([&] {
            const qsizetype answered = process_.lines().size();
            process_.write(QStringLiteral("where\n"));
            if (!testing::processEventsUntil([&] { return process_.lines().size() > answered; })) {
                return false;
            }
            position = process_.lines().back().section(' ', 1).toInt();
            return *position != previous || *position == pageHeight - area.height();
        });
        return moved ? position : std::nullopt;
    }

    QRect area;
    int pageHeight = 0;

private:
    PeerProcess process_;
};

// Scrolls the view notch by notch from its top to its end while a capture runs, and checks
// that the capture opened no gap and gives every line once, as the view showed it.
void ScrollingCaptureX11Test::captureWholeView(TextViewWindow& window, const char* renderName) {
    ASSERT_TRUE(window.waitUntilReady());
    const QRect& area = window.area;
    const int end = window.pageHeight - area.height();
    ASSERT_GT(end, area.height());

    // What every line looks like on screen, a view at a time.
    QImage page(area.width(), window.pageHeight, QImage::Format_RGBA8888);
    for (int top = 0;; top = std::min(top + area.height(), end)) {
        ASSERT_TRUE(window.jump(top));
        const QImage view = rootImage(area);
        for (int y = 0; y < area.height(); ++y) {
            std::copy_n(view.constScanLine(y), view.bytesPerLine(), page.scanLine(top + y));
        }
        if (top == end) {
            break;
        }
    }
    ASSERT_TRUE(window.jump(0));

    std::int64_t strips = 0;
    std::vector<bool> gaps;
    startOn(area, recording(strips, gaps));
    ASSERT_TRUE(until([&] { return strips == 1; }));

    // A notch moves the view by a few lines; each brings a strip, save a last movement
    // below the smallest step (1 % of the view).
    const int smallestStep = (area.height() + 99) / 100;
    for (int position = 0; position < end;) {
        const std::int64_t before = strips;
        wheelDown(static_cast<std::int16_t>(area.center().x()), static_cast<std::int16_t>(area.center().y()));
        const std::optional<int> next = window.positionAfter(position);
        ASSERT_TRUE(next.has_value()) << "the view did not move from " << position;
        if (*next - position >= smallestStep) {
            ASSERT_TRUE(until([&] { return strips > before; })) << "no strip for the view at " << *next;
        }
        position = *next;
    }
    const auto result = stop(true);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(gaps.empty());

    const QImage image = saved(*result, renderName);
    EXPECT_GE(image.height(), window.pageHeight - smallestStep);
    EXPECT_EQ(image, page.copy(0, 0, area.width(), std::min(image.height(), window.pageHeight)));
}

// "line 0001: the quick brown fox" and on: alike but for their numbers, so that registration
// alone settles on a look-alike a line or two off.
TEST_F(ScrollingCaptureX11Test, ScrollingAGtkTextViewOfLookAlikeLinesGivesEveryLineOnce) {
    TextViewWindow window({"--lines", "160"});
    captureWholeView(window, "scrolling-capture-text-view.png");
}

// "alpha beta gamma" on every line but every 13th, a marker line that differs from the others
// only in its number: every screenful fits a line or a marker's period up or down as well
// but for the markers, which alone tell where a frame goes.
TEST_F(ScrollingCaptureX11Test, ScrollingAGtkTextViewThatRepeatsButForItsMarkersGivesEveryLineOnce) {
    TextViewWindow window({"--lines", "91", "--marker-every", "13"});
    captureWholeView(window, "scrolling-capture-marked-text-view.png");
}

} // namespace
} // namespace tavrilune
