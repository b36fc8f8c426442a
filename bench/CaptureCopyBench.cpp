// Copying a capture: from Return to owning the clipboard, for a 3840 × 2160 selection
// with twenty annotations of every kind drawn through the session, as the renderer's
// benchmark has them. The render runs on the thread pool and answers through the event
// loop, as in the program; the clipboard is the X server's. Meanwhile a timer due every
// millisecond measures the longest stretch the main thread was busy. CPU time is the
// whole process's. The screen is a double; the display is needed for the clipboard only
// (make bench runs it inside scripts/x11-session).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/platform/linux/X11Pasteboard.h"
#include "app/state/AppState.h"
#include "bench/SharedFixtures.h"
#include "core/support/Clock.h"
#include "tests/app/capture/session/CaptureSessionFakes.h"

namespace {

using namespace tavrilune;
using namespace tavrilune::testing;
using Clock = std::chrono::steady_clock;
using Kind = ScreenshotAnnotationKind;

constexpr ScreenshotRect kScreen{0, 0, 3840, 2160};
const QString kText = QStringLiteral("这里的按钮在窗口缩小时会被遮住，请把它移到工具栏的右侧 and keep the label short");

QGuiApplication& application() {
    static int argumentCount = 1;
    static char name[] = "CaptureCopyBench";
    static char* arguments[] = {name, nullptr};
    return bench::shared<QGuiApplication>("application", [] {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return std::make_unique<QGuiApplication>(argumentCount, arguments);
    });
}

// A photograph-like screen: smooth gradients, as hard on the PNG encoder as real pixels.
QImage screenImage() {
    QImage image(3840, 2160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[x] = qRgb((x / 7) & 255, (y / 5) & 255, ((x + y) / 11) & 255);
        }
    }
    return image;
}

// The desktop point at (u, v) of the screen, v running down from its top.
Point at(double u, double v) { return {kScreen.width * u, kScreen.height * (1 - v)}; }

// A controller on the real clipboard, event loop and thread pool; everything else is a
// double. The one screen is 3840 × 2160 points at one pixel a point.
struct CopySession {
    CallLog calls = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<FakeGrabber> grabber = std::make_shared<FakeGrabber>();
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    std::shared_ptr<X11Pasteboard> pasteboard =
        std::make_shared<X11Pasteboard>([] { return ClipboardHistoryLimits::defaultImageBytes; });
    std::shared_ptr<QtScheduler> scheduler = std::make_shared<QtScheduler>();
    std::shared_ptr<ClipboardCoordinator> clipboard;
    std::unique_ptr<ScreenshotCaptureController> controller;

    CopySession() {
        const PanelScreen screen{1, {0, 0, kScreen.width, kScreen.height}, {0, 0, kScreen.width, kScreen.height}, 1};
        desktop->screenList = {screen};
        desktop->pointer = {100, 100};
        grabber->screenList = {{screen, {}, 1}};
        const auto clock = std::make_shared<SystemClock>();
        const auto files = std::make_shared<PosixFileSystem>();
        clipboard = std::make_shared<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{pasteboard, std::make_shared<FakeWindowServer>(), scheduler, clock,
                                               files},
            "local.tavrilune", [](DiagnosticLogLevel, std::string_view) {});
        controller = std::make_unique<ScreenshotCaptureController>(
            ScreenshotCaptureController::Dependencies{grabber,
                                                      std::make_shared<FakeWindows>(),
                                                      desktop,
                                                      std::make_shared<FakeDetection>(),
                                                      scheduler,
                                                      std::make_shared<QtMainExecutor>(),
                                                      AppState::threadPoolRunner(),
                                                      {},
                                                      std::make_shared<FakePanel>(calls),
                                                      std::make_shared<FakeCursors>(),
                                                      std::make_shared<FakeRecordOverlay>(calls),
                                                      [] { return true; },
                                                      1,
                                                      std::make_shared<FakeTextInput>(),
                                                      std::make_shared<RandomUuidSource>(),
                                                      {},
                                                      {clipboard, nullptr, nullptr, files, clock, {}}});
    }

    void drag(Kind tool, Point from, Point to) {
        controller->document()->selectAnnotationTool(tool);
        controller->pointerDown(from);
        controller->pointerDragged({(from.x + to.x) / 2, (from.y + to.y) / 2});
        controller->pointerDragged(to);
        controller->pointerUp(to);
    }

    // Two mosaics, three wrapped texts (the first numbered), straight and curved arrows,
    // lines plain, dashed and wavy, a 2,000-point pen stroke and six rectangles square
    // and rounded; no press lands on an earlier annotation.
    void drawTwentyAnnotations() {
        drag(Kind::mosaic, at(0.05, 0.05), at(0.3, 0.2));
        drag(Kind::mosaic, at(0.6, 0.7), at(0.95, 0.95));
        controller->document()->selectAnnotationTool(Kind::text);
        controller->document()->updateTextFontSize(ScreenshotStyle::textFontRange.lowerBound);
        for (int i = 0; i < 3; ++i) {
            if (i < 2) {
                controller->document()->toggleNumberedText();
            }
            // One above the other: each wraps at the selection's right edge.
            controller->pointerDown(at(0.1, 0.42 + 0.06 * i));
            controller->pointerUp(at(0.1, 0.42 + 0.06 * i));
            controller->document()->updateTextDraft(kText);
            (void)controller->document()->commitTextDraft();
        }
        for (int i = 0; i < 4; ++i) {
            controller->document()->setArrowCurved(i % 2 == 1);
            drag(Kind::arrow, at(0.1 + 0.2 * i, 0.6), at(0.2 + 0.2 * i, 0.8));
        }
        controller->document()->setArrowCurved(false);
        const ScreenshotLineStyle styles[] = {ScreenshotLineStyle::solid, ScreenshotLineStyle::dashed,
                                              ScreenshotLineStyle::wavy, ScreenshotLineStyle::wavy};
        for (int i = 0; i < 4; ++i) {
            controller->document()->setLineStyle(styles[i]);
            drag(Kind::line, at(0.35, 0.1 + 0.04 * i), at(0.9, 0.11 + 0.04 * i));
        }
        controller->document()->setLineStyle(ScreenshotLineStyle::solid);
        controller->document()->selectAnnotationTool(Kind::pen);
        controller->pointerDown(at(0.1, 0.9));
        for (int i = 1; i < 2000; ++i) {
            const double t = i / 1999.0;
            controller->pointerDragged(at(0.1 + 0.8 * t, 0.9 + 0.04 * std::sin(t * 40)));
        }
        controller->pointerUp(at(0.9, 0.9 + 0.04 * std::sin(40.0)));
        for (int i = 0; i < 6; ++i) {
            controller->document()->updateRectangleCornerRadius(i % 2 == 0 ? 12 : 0);
            drag(Kind::rectangle, at(0.05 + 0.15 * i, 0.3), at(0.17 + 0.15 * i, 0.38));
        }
    }
};

void BM_ReturnToClipboard_3840x2160_20Annotations(benchmark::State& state) {
    application();
    const QImage screen = screenImage();
    double longestBusy = 0;
    for (auto _ : state) {
        CopySession session;
        if (!session.pasteboard->isConnected()) {
            state.SkipWithError("no X display with XFixes");
            return;
        }
        ScreenshotCaptureController& controller = *session.controller;
        controller.start(false);
        session.grabber->answer(screen);
        controller.selectWindow(kScreen);
        session.drawTwentyAnnotations();
        if (controller.document()->annotations().size() != 20) {
            state.SkipWithError("the annotations were not drawn");
            return;
        }

        // Due every millisecond: a longer gap between two ticks is time the main thread
        // spent on something else (the gap counts the millisecond itself too).
        auto last = Clock::now();
        double busy = 0;
        QTimer free;
        free.setTimerType(Qt::PreciseTimer);
        QObject::connect(&free, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            busy = std::max(busy, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        free.start(1);
        QCoreApplication::processEvents();

        const auto begin = Clock::now();
        last = begin;
        controller.handleKey({36, 0, "", false});
        while (controller.phase() != CaptureInteractionState::idle) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const auto end = Clock::now();
        busy = std::max(busy, std::chrono::duration<double, std::milli>(end - last).count());
        free.stop();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        if (copied == nullptr || !copied->hasFormat(QStringLiteral("image/png"))) {
            state.SkipWithError("the copy did not reach the clipboard");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        longestBusy = std::max(longestBusy, busy);
    }
    state.counters["longestMainThreadBusyMs"] = longestBusy;
}
BENCHMARK(BM_ReturnToClipboard_3840x2160_20Annotations)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace
