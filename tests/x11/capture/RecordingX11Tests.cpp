// A recording of a region from the real controller, overlay and chrome. Runs under
// scripts/x11-session scripts/pulse-session.

#include <filesystem>
#include <memory>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "app/capture/overlay/QtCaptureOverlayPanel.h"
#include "app/capture/overlay/QtCursorControl.h"
#include "app/capture/overlay/QtRecordingChrome.h"
#include "app/capture/overlay/QtTextInputProbe.h"
#include "app/capture/overlay/RecordHUDPanel.h"
#include "app/capture/recording/ScreenRecordCompositor.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/platform/QtScreens.h"
#include "app/platform/fake/FakeFileReveal.h"
#include "app/platform/linux/LinuxPlatformInfo.h"
#include "app/platform/linux/QtFileDialogs.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/platform/linux/X11ScreenGrabber.h"
#include "app/platform/linux/X11WindowList.h"
#include "app/platform/linux/XInput2InputMonitor.h"
#include "app/platform/linux/XShmRegionFrameSource.h"
#include "app/platform/linux/XcbGlobalHotKeyBackend.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "app/platform/linux/XcbSupport.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "media/module/pulse/PulseAudioCapture.h"
#include "media/recording/ScreenRecordAutoZoomRenderer.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/TestRenders.h"
#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/Xdotool.h"

namespace tavrilune::testing {
namespace {

namespace fs = std::filesystem;

class NoDetection final : public UIElementDetection {
public:
    void detect(const UIElementDetectionRequest&, Completion) override {}
};

// The controller on the real ports, recording into a Movies folder of its own.
// The real chrome, keeping the latest HUD and record settings panel for the test while
// the controller keeps them.
class WatchedChrome final : public RecordingChrome {
public:
    explicit WatchedChrome(std::shared_ptr<RecordingChrome> chrome) : chrome_(std::move(chrome)) {}

    QPointer<RecordHUDPanel> hud;
    QPointer<RecordHUDPanel> settings;

    std::unique_ptr<QWindow> showRecordHUD(const ScreenshotRect& frame) override {
        return kept(hud, chrome_->showRecordHUD(frame));
    }
    std::unique_ptr<QWindow> showScrollingHUD(const ScreenshotRect& frame) override {
        return kept(hud, chrome_->showScrollingHUD(frame));
    }
    std::unique_ptr<QWindow> showScrollPreview(const ScreenshotRect& frame) override {
        return chrome_->showScrollPreview(frame);
    }
    std::unique_ptr<QObject> hostScrollPreview(QWindow& panel) override { return chrome_->hostScrollPreview(panel); }
    std::unique_ptr<QWindow> showRegionFrame(const ScreenshotRect& frame) override {
        return chrome_->showRegionFrame(frame);
    }
    std::unique_ptr<QWindow> showCountdown(std::unique_ptr<QWindow> window, const ScreenshotRect& frame,
                                           int value) override {
        return chrome_->showCountdown(std::move(window), frame, value);
    }
    std::unique_ptr<QWindow> showRecordSettings(const ScreenshotRect& frame, QWindow* overlay) override {
        return kept(settings, chrome_->showRecordSettings(frame, overlay));
    }
    double recordSettingsContentHeight(double width) override { return chrome_->recordSettingsContentHeight(width); }
    void takeDown(std::unique_ptr<QWindow> window) override { chrome_->takeDown(std::move(window)); }
    void sync() override { chrome_->sync(); }

private:
    static std::unique_ptr<QWindow> kept(QPointer<RecordHUDPanel>& slot, std::unique_ptr<QWindow> window) {
        slot = dynamic_cast<RecordHUDPanel*>(window.get());
        return window;
    }

    std::shared_ptr<RecordingChrome> chrome_;
};

class RealRecorder {
public:
    RealRecorder() {
        (void)x11::application();
        const auto executor = std::make_shared<QtMainExecutor>();
        const auto scheduler = std::make_shared<QtScheduler>();
        const auto clock = std::make_shared<SystemClock>();
        const auto files = std::make_shared<PosixFileSystem>();
        const auto windows = std::make_shared<XcbPanelWindowSystem>();
        const auto runDetached = [](std::function<void()> job) {
            QThreadPool::globalInstance()->start(std::move(job));
        };
        const auto input = std::make_shared<XInput2InputMonitor>(executor, clock, [] { return QtScreens::geometry(); });
        const auto uuids = std::make_shared<RandomUuidSource>();
        ScreenRecordServices services;
        services.source = std::make_shared<XShmRegionFrameSource>();
        services.audio = std::make_shared<PulseAudioCapture>(clock);
        services.input = input;
        services.scheduler = scheduler;
        services.clock = clock;
        services.mainExecutor = executor;
        services.runDetached = runDetached;
        services.files = files;
        services.uuids = uuids;
        services.temporaryFolder = [this] { return temporary(); };
        services.log = [](DiagnosticLogLevel, std::string_view) {};
        panel_ = std::make_shared<QtCaptureOverlayPanel>(windows, scheduler);
        chrome_ = std::make_shared<QtRecordingChrome>(
            windows, [] { XcbSupport::roundTrip(XcbSupport::applicationConnection()); },
            std::make_shared<XcbGlobalHotKeyBackend>());
        watched_ = std::make_shared<WatchedChrome>(chrome_);
        ScreenshotCaptureController::Dependencies deps{
            std::make_shared<X11ScreenGrabber>(executor,
                                               std::make_shared<LinuxPlatformInfo>(LinuxPlatformInfo::forThisSession()),
                                               [](DiagnosticLogLevel, std::string_view) {}),
            std::make_shared<X11WindowList>(),
            std::make_shared<QtPanelDesktop>(),
            std::make_shared<NoDetection>(),
            scheduler,
            executor,
            runDetached,
            {},
            panel_,
            std::make_shared<QtCursorControl>(),
            std::make_shared<ScreenRecordInputOverlay>(input, clock, uuids),
            [] { return true; },
            0,
            std::make_shared<QtTextInputProbe>([panel = panel_.get()] { return panel->window(); }),
            uuids,
            [] {},
            {nullptr, nullptr, std::make_shared<QtFileDialogs>([] { return fs::temp_directory_path(); }), files, clock,
             [] { return fs::temp_directory_path(); }}};
        deps.recordingChrome = watched_;
        deps.makeRecordSession = [services]() -> std::unique_ptr<ScreenRecordSession> {
            return std::make_unique<ScreenRecordSession>(services);
        };
        deps.fileReveal = reveal;
        deps.moviesFolder = [this] { return movies(); };
        deps.renderAutoZoom = [files](const fs::path& input, const fs::path& output,
                                      const ScreenRecordCameraTrack& track, const ScreenRecordAutoZoomSource& source,
                                      const std::function<void(double)>& onProgress, std::stop_token stop) {
            ScreenRecordAutoZoomRenderer::render(input, output, track, source,
                                                 ScreenRecordCompositor::paintZoomOverlays, onProgress, std::move(stop),
                                                 *files);
        };
        deps.randomIndex = [](std::size_t) { return std::size_t{0}; };
        deps.recordingTemporaryFolder = [this] { return temporary(); };
        controller_ = std::make_unique<ScreenshotCaptureController>(std::move(deps));
        panel_->setController(controller_.get());
        chrome_->setController(controller_.get());
    }
    ~RealRecorder() { controller_->cancel(); }

    ScreenshotCaptureController& controller() { return *controller_; }
    QtCaptureOverlayPanel& panel() { return *panel_; }
    fs::path movies() const { return fs::path(home_.path().toStdString()) / "Videos"; }
    fs::path temporary() const { return fs::path(home_.path().toStdString()) / "tmp"; }
    RecordHUDPanel* hud() { return watched_->hud; }
    const WatchedChrome& chrome() const { return *watched_; }

    std::shared_ptr<FakeFileReveal> reveal = std::make_shared<FakeFileReveal>();

private:
    QTemporaryDir home_;
    std::shared_ptr<QtCaptureOverlayPanel> panel_;
    std::shared_ptr<QtRecordingChrome> chrome_;
    std::shared_ptr<WatchedChrome> watched_;
    std::unique_ptr<ScreenshotCaptureController> controller_;
};

bool near(const std::array<int, 3>& bgr, int blue, int green, int red) {
    return std::abs(bgr[0] - blue) < 40 && std::abs(bgr[1] - green) < 40 && std::abs(bgr[2] - red) < 40;
}

// A recording at 15 fps of the region alone: no countdown, no save dialog, no pointer, no
// click rings and no keys drawn.
ScreenRecordSettings plainRecording(double seconds) {
    ScreenRecordSettings settings;
    settings.durationSeconds = seconds;
    settings.framesPerSecond = 15;
    settings.countdownEnabled = false;
    settings.askOutputPathEveryTime = false;
    settings.showsCursor = false;
    settings.showClickEffects = false;
    settings.showKeyHUD = false;
    return settings;
}

TEST(RecordingX11, RecordsTheLiveRegionWithoutItsChromeAndStopsOnSpaceFromTheHUD) {
    RealRecorder recorder;
    // Long enough that only Space ends it, however slowly the drag below goes.
    const ScreenRecordSettings settings = plainRecording(60);
    const auto pattern = startPatternWindow({"--geometry", "400x300+300+300", "--color", "c02020"});

    ScreenshotCaptureController& controller = recorder.controller();
    controller.start(false);
    ASSERT_TRUE(processEventsUntil([&] {
        return controller.phase() == CaptureInteractionState::selecting && recorder.panel().window()->isExposed();
    }));
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "350", "350", "mousedown", "1", "mousemove", "500", "450",
                                            "mousemove", "650", "550", "mouseup", "1"}),
              0);
    ASSERT_TRUE(processEventsUntil([&] { return controller.phase() == CaptureInteractionState::annotating; }))
        << controller.phaseName().toStdString();
    // What is recorded is the live screen, not the frozen picture the overlay showed.
    pattern.command("fill 2040c0");
    controller.recording()->setDraft(settings);
    controller.beginRecordingFromPopover();
    ASSERT_TRUE(processEventsUntil([&] { return controller.phase() == CaptureInteractionState::recording; }));
    EXPECT_FALSE(recorder.panel().window()->isVisible());
    RecordHUDPanel* hud = recorder.hud();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(processEventsUntil(
        [&] { return hud->isExposed() && hud->holdsKeys() && controller.recording()->elapsed() > 0.5; }));
    EXPECT_FALSE(hud->isActive());
    keepRender(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), QStringLiteral("record-chrome-root"));

    // A drag on the capsule's background, left of the ring, moves the HUD.
    auto* capsule = hud->content()->findChild<QQuickItem*>(QStringLiteral("capsule"));
    ASSERT_NE(capsule, nullptr);
    const QPoint press = hud->mapToGlobal(capsule->mapToScene(QPointF(6, capsule->height() / 2)).toPoint());
    const QPoint before = hud->position();
    xdotoolLive({"mousemove", QString::number(press.x()), QString::number(press.y()), "mousedown", "1", "sleep", "0.1",
                 "mousemove", QString::number(press.x() + 60), QString::number(press.y() + 40), "sleep", "0.1",
                 "mousemove", QString::number(press.x() + 120), QString::number(press.y() + 80), "sleep", "0.1",
                 "mouseup", "1"});
    EXPECT_TRUE(processEventsUntil([&] { return hud->position() == before + QPoint(120, 80); }))
        << hud->position().x() << "," << hud->position().y();

    ASSERT_TRUE(processEventsUntil([&] { return hud->holdsKeys(); }));
    xdotoolLive({"key", "space"});
    ASSERT_TRUE(processEventsUntil([&] { return controller.phase() == CaptureInteractionState::idle; }, 20000));
    ASSERT_EQ(recorder.reveal->revealed.size(), 1u);
    const fs::path movie = recorder.reveal->revealed[0];
    EXPECT_EQ(movie.parent_path(), recorder.movies() / "Tavrilune");

    const std::vector<mediatest::DecodedFrame> frames = mediatest::decodeVideo(movie);
    ASSERT_FALSE(frames.empty());
    // Space ended it: the file stops short of the length's last frame.
    EXPECT_LT(frames.back().seconds, settings.durationSeconds - 1.0 / static_cast<double>(settings.framesPerSecond));
    for (const mediatest::DecodedFrame& frame : {frames.front(), frames.back()}) {
        for (const auto& [x, y] :
             {std::pair{1, 1}, std::pair{frame.width - 2, 1}, std::pair{frame.width / 2, frame.height / 2},
              std::pair{1, frame.height - 2}, std::pair{frame.width - 2, frame.height - 2}}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_TRUE(near(frame.bgr(x, y), 0xc0, 0x40, 0x20));
        }
    }
}

// The window that has the focus, as xdotool names it.
QString activeWindow() {
    QProcess process;
    process.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A window manager keeps a full-screen window above the desktop's panels only while it has
// the focus, so the recording leaves the focus with it: the HUD takes Space and Escape
// without the focus, until a click lands on another window, and a click on it takes them
// back.
TEST(RecordingX11, AFullScreenWindowStaysAboveADockWhileTheHUDTakesSpaceAndEscape) {
    RealRecorder recorder;
    const auto dock = startPatternWindow({"--geometry", "1920x26+0+0", "--color", "20c020", "--dock"});
    const auto player = startPatternWindow({"--geometry", "1920x1080+0+0", "--color", "c02020", "--fullscreen"});
    const QString playerWindow = QString::number(player.window);
    ASSERT_TRUE(processEventsUntil([&] { return activeWindow() == playerWindow; }));
    const ScreenRecordSettings settings = plainRecording(60);
    ScreenshotCaptureController& controller = recorder.controller();
    // The top-left 700 × 600 pixels, the dock's place included; the HUD goes beside them.
    const auto startRecording = [&] {
        controller.start(false);
        ASSERT_TRUE(processEventsUntil([&] { return controller.phase() == CaptureInteractionState::selecting; }));
        const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
        controller.selectWindow({0, screenHeight - 600, 700, 600});
        ASSERT_EQ(controller.phase(), CaptureInteractionState::annotating);
        controller.recording()->setDraft(settings);
        controller.beginRecordingFromPopover();
        ASSERT_TRUE(processEventsUntil([&] {
            return recorder.hud() != nullptr && recorder.hud()->holdsKeys() && controller.recording()->elapsed() > 0.5;
        }));
        EXPECT_EQ(activeWindow(), playerWindow);
    };

    startRecording();
    xdotoolLive({"key", "Escape"});
    ASSERT_TRUE(processEventsUntil([&] { return controller.phase() == CaptureInteractionState::idle; }));
    EXPECT_TRUE(recorder.reveal->revealed.empty());

    startRecording();
    RecordHUDPanel* hud = recorder.hud();
    keepRender(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), QStringLiteral("record-fullscreen-root"));
    // A click into the player gives it the keys, as it would take them from a focused HUD.
    clickAt(1200, 800);
    ASSERT_TRUE(processEventsUntil([&] { return !hud->holdsKeys(); }));
    xdotoolLive({"key", "Escape"});
    ASSERT_TRUE(player.process->waitForLine(QStringLiteral("key 9")));
    EXPECT_EQ(controller.phase(), CaptureInteractionState::recording);
    auto* capsule = hud->content()->findChild<QQuickItem*>(QStringLiteral("capsule"));
    ASSERT_NE(capsule, nullptr);
    clickAt(hud->mapToGlobal(capsule->mapToScene(QPointF(6, capsule->height() / 2)).toPoint()));
    ASSERT_TRUE(processEventsUntil([&] { return hud->holdsKeys(); }));
    EXPECT_EQ(activeWindow(), playerWindow);
    xdotoolLive({"key", "space"});
    ASSERT_TRUE(processEventsUntil([&] { return controller.phase() == CaptureInteractionState::idle; }, 20000));
    ASSERT_EQ(recorder.reveal->revealed.size(), 1u);

    const std::vector<mediatest::DecodedFrame> frames = mediatest::decodeVideo(recorder.reveal->revealed[0]);
    ASSERT_FALSE(frames.empty());
    for (const mediatest::DecodedFrame& frame : frames) {
        for (const int x : {1, frame.width / 2, frame.width - 2}) {
            for (const int y : {1, 12, 24, 40}) {
                SCOPED_TRACE(std::to_string(frame.seconds) + "s " + std::to_string(x) + "," + std::to_string(y));
                ASSERT_TRUE(near(frame.bgr(x, y), 0x20, 0x20, 0xc0));
            }
        }
    }
}

TEST(RecordingX11, ThePopoverTakesTheTypingEscapeClosesItAndItsStartCountsDown) {
    RealRecorder recorder;
    ScreenshotCaptureController& controller = recorder.controller();
    controller.start(false);
    ASSERT_TRUE(processEventsUntil([&] {
        return controller.phase() == CaptureInteractionState::selecting && recorder.panel().window()->isExposed();
    }));
    ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", "300", "600", "mousedown", "1", "mousemove", "500", "700",
                                            "mousemove", "700", "800", "mouseup", "1"}),
              0);
    ASSERT_TRUE(processEventsUntil([&] { return controller.phase() == CaptureInteractionState::annotating; }));
    controller.openRecordPopover();
    auto* popover = recorder.chrome().settings.data();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return popover->isExposed() && popover->isActive(); }));
    // 12 points above the selection, whose top is at root pixel 600.
    EXPECT_EQ(popover->geometry().bottom() + 1, 600 - 12);
    keepRender(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), QStringLiteral("record-popover-root"));

    auto* input = popover->content()->findChild<QQuickItem*>(QStringLiteral("durationInput"));
    ASSERT_NE(input, nullptr);
    input->forceActiveFocus();
    xdotoolLive({"key", "ctrl+a", "BackSpace", "type", "12.6"});
    xdotoolLive({"key", "Return"});
    ASSERT_TRUE(processEventsUntil([&] { return controller.recordDraft().durationSeconds == 13; }));
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("13"));

    xdotoolLive({"key", "Escape"});
    ASSERT_TRUE(processEventsUntil([&] { return !controller.recording()->popoverShown(); }));
    EXPECT_TRUE(recorder.chrome().settings.isNull());

    controller.openRecordPopover();
    popover = recorder.chrome().settings.data();
    ASSERT_NE(popover, nullptr);
    auto* start = popover->content()->findChild<QQuickItem*>(QStringLiteral("startButton"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return popover->isExposed(); }));
    const QPoint centre =
        popover->mapToGlobal(start->mapToScene(QPointF(start->width() / 2, start->height() / 2)).toPoint());
    xdotoolLive({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    ASSERT_TRUE(processEventsUntil([&] { return controller.phase() == CaptureInteractionState::countdown; }));
    controller.cancelRecording(true);
}

// The box of the dark pixels of a frame: the marker.
QRect darkBox(const mediatest::DecodedFrame& frame) {
    QRect box;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (mediatest::luma(frame.bgr(x, y)) < 60) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

TEST(RecordingX11, AutomaticZoomEnlargesTheClickedMarkerAndDrawsItsRings) {
    RealRecorder recorder;
    // A light page with a dark 40 × 40 marker at (0.3, 0.3) of a 600 × 480 region.
    QTemporaryDir pictures;
    QImage page(600, 480, QImage::Format_RGB32);
    page.fill(QColor(220, 220, 220));
    QPainter(&page).fillRect(QRect(160, 124, 40, 40), QColor(20, 20, 20));
    const QString path = pictures.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(page.save(path));
    const auto pattern = startPatternWindow({"--geometry", "600x480+300+200", "--png", path, "--override-redirect"});

    ScreenshotCaptureController& controller = recorder.controller();
    controller.start(false);
    ASSERT_TRUE(processEventsUntil([&] { return controller.phase() == CaptureInteractionState::selecting; }));
    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    controller.selectWindow({300, screenHeight - 200 - 480, 600, 480});
    ASSERT_EQ(controller.phase(), CaptureInteractionState::annotating);
    ScreenRecordSettings settings = plainRecording(6);
    settings.showClickEffects = true;
    settings.autoZoomEnabled = true;
    controller.recording()->setDraft(settings);
    controller.beginRecordingFromPopover();
    ASSERT_TRUE(processEventsUntil([&] { return controller.recording()->elapsed() > 1.2; }));
    xdotoolLive({"mousemove", "480", "344", "click", "1"});
    ASSERT_TRUE(processEventsUntil([&] { return controller.recording()->elapsed() > 2.2; }));
    xdotoolLive({"mousemove", "482", "346", "click", "1"});
    ASSERT_TRUE(processEventsUntil([&] { return controller.phase() == CaptureInteractionState::idle; }, 120000));

    ASSERT_EQ(recorder.reveal->revealed.size(), 1u);
    const fs::path movie = recorder.reveal->revealed[0];
    const std::vector<mediatest::DecodedFrame> frames = mediatest::decodeVideo(movie);
    ASSERT_GT(frames.size(), 30u);
    const int plain = darkBox(frames.front()).width();
    int widest = 0;
    bool ring = false;
    const mediatest::DecodedFrame* zoomed = &frames.front();
    for (const mediatest::DecodedFrame& frame : frames) {
        if (darkBox(frame).width() > widest) {
            widest = darkBox(frame).width();
            zoomed = &frame;
        }
        for (int y = 0; y < frame.height && !ring; y += 2) {
            for (int x = 0; x < frame.width && !ring; x += 2) {
                // The page is grey and black: only the accent ring has colour.
                const auto bgr = frame.bgr(x, y);
                ring = *std::max_element(bgr.begin(), bgr.end()) - *std::min_element(bgr.begin(), bgr.end()) > 50;
            }
        }
    }
    keepRender(QImage(zoomed->bgra.data(), zoomed->width, zoomed->height, QImage::Format_ARGB32).copy(),
               QStringLiteral("record-autozoom-zoomed-frame"));
    ASSERT_GT(plain, 20);
    EXPECT_NEAR(static_cast<double>(widest) / plain, 1.8, 0.25) << plain << " → " << widest;
    EXPECT_TRUE(ring);
    // Neither the recording's own MP4 nor a render is left behind.
    EXPECT_TRUE(!fs::exists(recorder.temporary()) || fs::is_empty(recorder.temporary()));
}

} // namespace
} // namespace tavrilune::testing
