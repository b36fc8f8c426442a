#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QImage>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/platform/fake/FakeFileDialogs.h"
#include "app/platform/fake/FakeLoginItemService.h"
#include "app/platform/fake/FakeTextRecognizer.h"
#include "app/platform/fake/FakeTranslationBackend.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "app/state/AppState.h"
#include "core/clipboard/fake/FakePasteboard.h"
#include "core/support/fake/FaultInjectingFileSystem.h"
#include "core/support/fake/ManualExecutor.h"
#include "core/support/fake/SequentialUuidSource.h"
#include "tests/app/capture/session/CaptureSessionFakes.h"
#include "tests/app/shell/delegate/FakePinBoard.h"
#include "tests/app/state/StoreSettling.h"
#include "tests/support/TemporaryFolder.h"

namespace tavrilune::testing {

inline const KeyEvent kReturn{36, 0, "", false};

inline PanelScreen screenAt(std::uintptr_t id, double x, double width, double height) {
    return {id, {x, 0, width, height}, {x, 0, width, height}, 1};
}

// A mosaic over the top-left quarter of its selection.
inline ScreenshotAnnotation quarterMosaic() {
    ScreenshotAnnotation mosaic;
    mosaic.kind = ScreenshotAnnotationKind::mosaic;
    mosaic.endX = 0.5;
    mosaic.endY = 0.5;
    mosaic.lineWidthNormalized = ScreenshotAnnotationDocument::mosaicLineWidth;
    return mosaic;
}

class IgnoredThemes final : public ThemeApplier {
public:
    void applyTheme(AppTheme, const std::optional<ThemeSurfaceSolidityMap>&) override {}
};

// A controller on doubles of every port, over two 1920 × 1080 screens side by side;
// the pointer rests on the first. Background jobs wait in `detached` and answers in
// `executor` until the test runs them.
struct Session {
    CallLog calls = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<FakeGrabber> grabber = std::make_shared<FakeGrabber>();
    std::shared_ptr<FakeWindows> windowList = std::make_shared<FakeWindows>();
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    std::shared_ptr<FakeDetection> detection = std::make_shared<FakeDetection>();
    std::shared_ptr<FakePanel> panel = std::make_shared<FakePanel>(calls);
    std::shared_ptr<FakeCursors> cursors = std::make_shared<FakeCursors>();
    std::shared_ptr<FakeTextInput> textInput = std::make_shared<FakeTextInput>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::vector<std::function<void()>> detached;
    std::shared_ptr<PosixFileSystem> posix = std::make_shared<PosixFileSystem>();
    std::shared_ptr<FaultInjectingFileSystem> files = std::make_shared<FaultInjectingFileSystem>(*posix);
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<ClipboardCoordinator> clipboard = std::make_shared<ClipboardCoordinator>(
        ClipboardCoordinator::Dependencies{pasteboard, std::make_shared<FakeWindowServer>(), scheduler, clock, files},
        std::nullopt, [](DiagnosticLogLevel, std::string_view) {});
    std::shared_ptr<FakePinBoard> pins = std::make_shared<FakePinBoard>();
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>(executor);
    // Unavailable until a test says otherwise, as on this platform.
    std::shared_ptr<FakeTranslationBackend> translator = [] {
        auto backend = std::make_shared<FakeTranslationBackend>();
        backend->available = false;
        return backend;
    }();
    std::vector<std::pair<DiagnosticLogLevel, std::string>> lines;
    bool canRead = true;
    int permissionCalls = 0;
    int beeps = 0;
    std::unique_ptr<ScreenshotCaptureController> controller;
    // Made by withStore().
    std::unique_ptr<TemporaryFolder> support;
    IgnoredThemes themes;
    std::shared_ptr<AppState> store;
    int settingsUpdates = 0;
    bool recognizes = true;

    // Without `recognizes` the controller has no recognizer at all.
    explicit Session(bool recognizes = true) : recognizes(recognizes) {
        desktop->screenList = {screenAt(1, 0, 1920, 1080), screenAt(2, 1920, 1920, 1080)};
        for (const PanelScreen& screen : desktop->screenList) {
            grabber->screenList.push_back({screen, {}, 1});
        }
        desktop->pointer = {500, 500};
        // Front to back: a small window over a large one that reaches past the right edge.
        windowList->windows = {{11, 77, true, {100, 100, 300, 200}}, {12, 78, true, {1000, 300, 1200, 500}}};
        controller = std::make_unique<ScreenshotCaptureController>(dependencies());
        controller->attach({}, [this] { ++permissionCalls; });
    }

    // The controller's doubles, for a fixture that adds some of its own.
    ScreenshotCaptureController::Dependencies dependencies() {
        ScreenshotCaptureController::Dependencies made{
            grabber,
            windowList,
            desktop,
            detection,
            scheduler,
            executor,
            [this](std::function<void()> job) { detached.push_back(std::move(job)); },
            [this](DiagnosticLogLevel level, std::string_view line) { lines.emplace_back(level, std::string(line)); },
            panel,
            cursors,
            std::make_shared<FakeRecordOverlay>(calls),
            [this] { return canRead; },
            4242,
            textInput,
            std::make_shared<SequentialUuidSource>(),
            [this] { ++beeps; },
            {clipboard, pins, dialogs, files, clock, [] { return std::filesystem::path("/home/user/Pictures"); }}};
        made.textRecognizer = recognizes ? recognizer : nullptr;
        made.translation = translator;
        return made;
    }

    // Attaches a state store (never loaded, so it accepts settings, but it cannot save)
    // whose settings updates are counted.
    AppState& withStore() {
        support = std::make_unique<TemporaryFolder>();
        store = std::make_shared<AppState>(
            std::make_shared<FakeLoginItemService>(),
            AppState::Services{[path = support->path()] { return path; }, files, clock,
                               std::make_shared<SequentialUuidSource>(1000), executor, scheduler, themes,
                               [this](std::function<void()> job) { detached.push_back(std::move(job)); },
                               [](DiagnosticLogLevel, DiagnosticLogCategory, std::string_view) {}});
        QObject::connect(store.get(), &AppState::settingsChanged, [this] { ++settingsUpdates; });
        controller->attach(store, [this] { ++permissionCalls; });
        return *store;
    }

    // Runs the background jobs and delivers their answers, the state store's persistence
    // answers included, until none is left.
    void settle() { settleStore(store.get(), *executor, detached); }

    static QImage image(int width = 1920, int height = 1080) {
        QImage result(width, height, QImage::Format_RGB32);
        result.fill(Qt::gray);
        return result;
    }

    // A new session, after the open one: an annotating session is ended first (the keys
    // do nothing there), and one still choosing starts over once the screen has settled.
    void open() {
        if (controller->phase() == CaptureInteractionState::annotating) {
            controller->cancel();
        }
        const bool restarting = controller->phase() == CaptureInteractionState::selecting;
        controller->start(false);
        if (restarting) {
            scheduler->advance(ScreenshotCaptureController::restartSettleSeconds);
        }
        grabber->answer(image());
    }

    // Opens a session and confirms `region` as its selection.
    void annotate(const ScreenshotRect& region) {
        open();
        controller->selectWindow(region);
    }

    void click(Point press, Point release) {
        controller->pointerDown(press);
        controller->pointerUp(release);
    }

    void drag(Point from, Point to) {
        controller->pointerDown(from);
        controller->pointerDragged(to);
        controller->pointerUp(to);
    }
};

} // namespace tavrilune::testing
