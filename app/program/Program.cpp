// The composition root: the one place that picks the Linux implementation of every port
// and wires the application delegate from them.

#include "app/program/Program.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <utility>

#include <fmt/format.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QIcon>
#include <QPixmapCache>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSessionManager>
#include <QStandardPaths>
#include <QWindow>

#include "app/capture/detection/AccessibilityUIElementDetection.h"
#include "app/capture/overlay/QtCaptureOverlayPanel.h"
#include "app/capture/overlay/QtCursorControl.h"
#include "app/capture/overlay/QtRecordingChrome.h"
#include "app/capture/overlay/QtTextInputProbe.h"
#include "app/capture/pins/HistoryPinSupport.h"
#include "app/capture/pins/PinnedScreenshotWindow.h"
#include "app/capture/pins/ScreenshotPinBoard.h"
#include "app/capture/recording/ScreenRecordCompositor.h"
#include "app/capture/recording/ScreenRecordMicrophoneCapture.h"
#include "app/capture/scrolling/ScrollingCaptureSession.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/clipboard/ClipboardCoordinator.h"
#include "app/clipboard/ExternalApplicationTracker.h"
#include "app/clipboard/PasteController.h"
#include "app/diagnostics/DiagnosticLogger.h"
#include "app/imaging/FileThumbnailCache.h"
#include "app/imaging/ImagePreviewCache.h"
#include "app/imaging/SourceApplicationIconCache.h"
#include "app/panels/clothesline/ClotheslinePanelContent.h"
#include "app/panels/collage/CollagePanelContent.h"
#include "app/panels/design/ChromeItems.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/design/WidgetPalette.h"
#include "app/panels/design/WindowPictures.h"
#include "app/panels/dropdown/MenuBarDropdownContent.h"
#include "app/panels/dropdown/MenuBarDropdownController.h"
#include "app/panels/framework/ClotheslineHitRegion.h"
#include "app/panels/framework/FloatingPanelController.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/panels/history/HistoryPanelContent.h"
#include "app/panels/settings/SettingsPanelContent.h"
#include "app/panels/todo/TodoPanelContent.h"
#include "app/platform/BackgroundThreads.h"
#include "app/platform/FileUserDefaults.h"
#include "app/platform/IdleMemoryRelease.h"
#include "app/platform/NoTranslationBackend.h"
#include "app/platform/NoUpdater.h"
#include "app/platform/QtScreens.h"
#include "app/platform/linux/AtSpiAccessibilityTree.h"
#include "app/platform/linux/DesktopAccessibility.h"
#include "app/platform/linux/DesktopUrlOpener.h"
#include "app/platform/linux/FreedesktopApplicationIcons.h"
#include "app/platform/linux/FreedesktopFileReveal.h"
#include "app/platform/linux/FreedesktopNotifier.h"
#include "app/platform/linux/LinuxPlatformInfo.h"
#include "app/platform/linux/QtClearHistoryPrompter.h"
#include "app/platform/linux/QtColorDialogs.h"
#include "app/platform/linux/QtDialogs.h"
#include "app/platform/linux/QtDragOut.h"
#include "app/platform/linux/QtFileDialogs.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/platform/linux/QtTranslations.h"
#include "app/platform/linux/X11KeySynthesizer.h"
#include "app/platform/linux/X11Pasteboard.h"
#include "app/platform/linux/X11ScreenGrabber.h"
#include "app/platform/linux/X11TextFieldPaste.h"
#include "app/platform/linux/X11WindowList.h"
#include "app/platform/linux/X11WindowServer.h"
#include "app/platform/linux/XInput2InputMonitor.h"
#include "app/platform/linux/XShmRegionFrameSource.h"
#include "app/platform/linux/XcbGlobalHotKeyBackend.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "app/platform/linux/XcbSupport.h"
#include "app/platform/linux/XdgAutostartLoginItemService.h"
#include "app/platform/linux/XdgMailComposer.h"
#include "app/program/TextRecognition.h"
#include "app/shell/ShortcutRecordingState.h"
#include "app/shell/SingleInstanceLock.h"
#include "app/shell/TerminationSignals.h"
#include "app/shell/UpdateManager.h"
#include "app/shell/delegate/AppDelegate.h"
#include "app/shell/delegate/WidgetsUpdatePrompter.h"
#include "app/state/AppState.h"
#include "app/state/DetachedAwait.h"
#include "core/capture/scrolling/ModuleRegistrar.h"
#include "core/capture/scrolling/module/ScrollingModule.h"
#include "core/recording/ScreenRecordTemporaryFolder.h"
#include "core/storage/AppPaths.h"
#include "core/support/FileErrorText.h"
#include "core/support/ProgramModule.h"
#include "core/support/XdgBaseDirectories.h"
#include "media/module/MediaModuleLoader.h"
#include "media/module/ModuleAudioCapture.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;

// How this program names itself to the desktop and finds its own windows.
constexpr const char* kOwnIdentifier = "local.tavrilune";

bool canReachDisplay() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

fs::path downloadsFolder() {
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!location.isEmpty()) {
        return fs::path(location.toStdString());
    }
    return XdgBaseDirectories::home() / "Downloads";
}

fs::path moviesFolder() {
    return fs::path(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation).toStdString());
}

fs::path picturesFolder() {
    return fs::path(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString());
}

// Whether the default input is a real microphone. The sound server may take a couple of
// seconds to answer, so the question runs off the main thread.
QCoro::Task<bool> microphoneAnswers(std::shared_ptr<AudioCapture> audio, std::shared_ptr<MainExecutor> executor) {
    // Named locals: see AppState::insertClipboardPayload on lambdas in a co_await.
    std::function<bool()> job = [audio] { return ScreenRecordMicrophoneCapture::requestAccess(*audio); };
    auto asking = awaitDetached<bool>(AppState::threadPoolRunner(), std::move(executor), std::move(job));
    const PersistenceResult<bool> answer = co_await asking;
    co_return answer.succeeded() && answer.value();
}

// The capture overlay's window: it hands the grabbed hot keys on while it holds the
// keyboard, and tells the pin board when it is mapped over the pins.
std::shared_ptr<QtCaptureOverlayPanel> makeCaptureOverlayPanel(
    const std::shared_ptr<XcbPanelWindowSystem>& panelWindows, const std::shared_ptr<QtScheduler>& scheduler,
    const std::weak_ptr<XcbGlobalHotKeyBackend>& hotKeys, const std::weak_ptr<ScreenshotPinBoard>& pinBoard) {
    const auto panel = std::make_shared<QtCaptureOverlayPanel>(panelWindows, scheduler);
    panel->setHotKeyDispatch([hotKeys](std::uint32_t keycode, std::uint32_t state, std::uint32_t time) {
        const auto backend = hotKeys.lock();
        return backend && backend->deliverGrabbedPress(static_cast<xcb_keycode_t>(keycode),
                                                       static_cast<std::uint16_t>(state), time);
    });
    panel->setMappingObserver([pinBoard](std::optional<PanelWindowSystem::NativeWindow> overlay) {
        const auto board = pinBoard.lock();
        if (!board) {
            return;
        }
        if (overlay) {
            board->overlayMapped(*overlay);
        } else {
            board->overlayUnmapped();
        }
    });
    return panel;
}

// Recording: the pointer and keys of the whole desktop, the screen region and the sound
// server, each recording in a session of its own.
ScreenRecordServices makeRecordingServices(const std::shared_ptr<QtMainExecutor>& executor,
                                           const std::shared_ptr<QtScheduler>& scheduler,
                                           const std::shared_ptr<XInput2InputMonitor>& input,
                                           const std::shared_ptr<FileSystem>& files,
                                           const std::shared_ptr<const Clock>& clock,
                                           const std::shared_ptr<UuidSource>& uuids,
                                           const ScreenshotCaptureController::LogSink& log) {
    ScreenRecordServices recording;
    recording.source = std::make_shared<XShmRegionFrameSource>();
    recording.audio = std::make_shared<ModuleAudioCapture>(clock);
    recording.input = input;
    recording.scheduler = scheduler;
    recording.clock = clock;
    recording.mainExecutor = executor;
    recording.runDetached = AppState::threadPoolRunner();
    recording.files = files;
    recording.uuids = uuids;
    recording.temporaryFolder = ScreenRecordTemporaryFolder::defaultPath;
    recording.log = log;
    return recording;
}

// What a recording needs past its session: the chrome, the file browser and folders, the
// zoom render and the microphone question.
void addRecording(ScreenshotCaptureController::Dependencies& dependencies, const ScreenRecordServices& recording,
                  const std::shared_ptr<QtRecordingChrome>& chrome, const std::shared_ptr<FileSystem>& files,
                  const std::shared_ptr<QtMainExecutor>& executor) {
    dependencies.recordingChrome = chrome;
    dependencies.makeRecordSession = [recording]() -> std::unique_ptr<ScreenRecordSession> {
        return std::make_unique<ScreenRecordSession>(recording);
    };
    dependencies.fileReveal = std::make_shared<FreedesktopFileReveal>();
    dependencies.moviesFolder = moviesFolder;
    dependencies.renderAutoZoom = [files](const fs::path& input, const fs::path& output,
                                          const ScreenRecordCameraTrack& track,
                                          const ScreenRecordAutoZoomSource& source,
                                          const std::function<void(double)>& onProgress, std::stop_token stop) {
        mediaModule().renderAutoZoom(input, output, track, source, ScreenRecordCompositor::paintZoomOverlays,
                                     onProgress, std::move(stop), *files);
    };
    dependencies.randomIndex = [](std::size_t count) {
        thread_local std::mt19937 generator{std::random_device{}()};
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
    };
    dependencies.recordingTemporaryFolder = ScreenRecordTemporaryFolder::defaultPath;
    dependencies.requestMicrophoneAccess = [audio = recording.audio, executor] {
        return microphoneAnswers(audio, executor);
    };
}

// Scrolling capture: a stream of screen reads, a registrar for each session, and the
// finish and cancel keys taken by a backend of their own when no HUD can show.
void addScrollingCapture(ScreenshotCaptureController::Dependencies& dependencies,
                         const std::shared_ptr<QtMainExecutor>& executor) {
    ScrollingCaptureServices scrolling{std::make_shared<XShmRegionFrameSource>(), nullptr, executor,
                                       std::make_shared<SystemClock>(), AppState::threadPoolRunner()};
    dependencies.scrollingFrames = scrolling.source;
    dependencies.makeScrollingSession = [scrolling](std::function<void()> moduleMissing) mutable {
        // Long captures still stitch without the module, by row features alone: the HUD
        // says so in each capture, the log names the missing module once per process.
        scrolling.registrar = std::make_shared<ModuleRegistrar>([moduleMissing](const std::string& reason) {
            moduleMissing();
            if (firstReportOfMissingModule(scrolling_module::fileName)) {
                DiagnosticLogger::log(DiagnosticLogLevel::error, DiagnosticLogCategory::screenshot,
                                      "scrolling module missing, frames placed by row features alone: " + reason);
            }
        });
        return std::make_unique<ScrollingCaptureSession>(scrolling);
    };
    dependencies.chromeKeys = std::make_shared<XcbGlobalHotKeyBackend>();
}

// What a capture writes to the diagnostic log.
void logCapture(DiagnosticLogLevel level, std::string_view message) {
    DiagnosticLogger::log(level, DiagnosticLogCategory::screenshot, message);
}

std::shared_ptr<ScreenshotCaptureController> makeScreenshotController(
    const std::shared_ptr<ScreenGrabber>& grabber, const std::shared_ptr<QtMainExecutor>& executor,
    const std::shared_ptr<QtScheduler>& scheduler, const std::shared_ptr<LinuxPlatformInfo>& platform,
    const std::shared_ptr<QtPanelDesktop>& desktop, const std::shared_ptr<XcbPanelWindowSystem>& panelWindows,
    const std::shared_ptr<WindowList>& windowList, const std::shared_ptr<ScreenshotPinBoard>& pinBoard,
    const std::shared_ptr<ClipboardCoordinator>& clipboard, const std::shared_ptr<FileSystem>& files,
    const std::shared_ptr<const Clock>& clock, const std::weak_ptr<XcbGlobalHotKeyBackend>& hotKeys,
    std::function<void()> beep) {
    const ScreenshotCaptureController::LogSink log = logCapture;
    const auto panel = makeCaptureOverlayPanel(panelWindows, scheduler, hotKeys, pinBoard);
    const auto input = std::make_shared<XInput2InputMonitor>(executor, clock, [] { return QtScreens::geometry(); });
    const auto uuids = std::make_shared<RandomUuidSource>();
    const auto chrome = std::make_shared<QtRecordingChrome>(
        panelWindows, [] { XcbSupport::roundTrip(XcbSupport::applicationConnection()); },
        std::make_shared<XcbGlobalHotKeyBackend>());
    ScreenshotCaptureController::Dependencies dependencies{
        grabber,
        windowList,
        desktop,
        std::make_shared<AccessibilityUIElementDetection>(std::make_shared<AtSpiAccessibilityTree>(),
                                                          std::make_shared<SystemClock>(), executor,
                                                          AppState::threadPoolRunner()),
        scheduler,
        executor,
        AppState::threadPoolRunner(),
        log,
        panel,
        std::make_shared<QtCursorControl>(),
        std::make_shared<ScreenRecordInputOverlay>(input, clock, uuids),
        [platform] { return platform->isScreenCaptureGranted(); },
        static_cast<std::int32_t>(QCoreApplication::applicationPid()),
        std::make_shared<QtTextInputProbe>([panel] { return panel->window(); }),
        uuids,
        std::move(beep),
        {clipboard, pinBoard, std::make_shared<QtFileDialogs>(downloadsFolder), files, clock, picturesFolder}};
    addRecording(dependencies, makeRecordingServices(executor, scheduler, input, files, clock, uuids, log), chrome,
                 files, executor);
    addScrollingCapture(dependencies, executor);
    dependencies.textRecognizer = makeTextRecognizer(executor, scheduler);
    dependencies.translation = std::make_shared<NoTranslationBackend>();
    auto controller = std::make_shared<ScreenshotCaptureController>(std::move(dependencies));
    panel->setController(controller.get());
    chrome->setController(controller.get());
    return controller;
}

// Tells the idle release each time one of the program's windows is hidden, and a window
// that gave up its pictures that it is about to show.
class WindowWatcher final : public QObject {
public:
    explicit WindowWatcher(IdleMemoryRelease& release) : release_(release) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched->isWindowType()) {
            release_.windowClosed();
        } else if (event->type() == QEvent::Show) {
            if (auto* quick = qobject_cast<QQuickWindow*>(watched)) {
                WindowPictures::willShow(*quick);
            }
        }
        return false;
    }

private:
    IdleMemoryRelease& release_;
};

// Whether a panel, capture or pin of the program is on screen: they are all Qt Quick
// windows, unlike the tray icon's, which is always there.
bool anyQuickWindowShown() {
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [](QWindow* window) { return qobject_cast<QQuickWindow*>(window) && window->isVisible(); });
}

// The Linux implementations that several of the program's building steps share: the
// first five are made with it, in this order; each of the others by the step that first
// needs it.
struct ProgramPorts {
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    std::vector<std::filesystem::path> dataDirectories = DesktopEntries::xdgDataDirectories();
    // Read once, from the start, for the window server's names and the icons.
    DesktopEntryIndex::Reading desktopEntries = DesktopEntryIndex::readInBackground(dataDirectories);
    std::shared_ptr<PosixFileSystem> files = std::make_shared<PosixFileSystem>();
    std::shared_ptr<QtScheduler> scheduler = std::make_shared<QtScheduler>();
    std::shared_ptr<QtMainExecutor> executor = std::make_shared<QtMainExecutor>();
    std::shared_ptr<LinuxPlatformInfo> platform =
        std::make_shared<LinuxPlatformInfo>(LinuxPlatformInfo::forThisSession());
    std::shared_ptr<DiagnosticLogger> logger;
    std::shared_ptr<X11WindowServer> windowServer;
    std::shared_ptr<ClipboardCoordinator> coordinator;
    std::shared_ptr<FileUserDefaults> userDefaults;
    std::shared_ptr<XcbPanelWindowSystem> panelWindows;
    std::shared_ptr<DesktopAccessibility> accessibility;
    std::shared_ptr<QtPanelDesktop> desktop;
    std::shared_ptr<HistoryPinSupport> recordPinning;
    std::shared_ptr<ShortcutRecordingState> shortcutRecording;
    std::shared_ptr<ScreenGrabber> screenGrabber;
};

// Every long-lived object of the program, built in dependency order and torn down in
// reverse; the delegate last in, first out.
class Program {
public:
    Program(const std::shared_ptr<DiagnosticLogger>& logger, const ProgramHooks& hooks) {
        ClotheslineHitRegions::registerQmlTypes();
        // Menus and dialogs of Qt's widgets follow the theme the panels draw in.
        WidgetPalette::follow(PanelThemeController::shared());
        ProgramPorts ports;
        ports.logger = logger;
        executor_ = ports.executor;
        installPictureCaches(ports);
        makeAppState(ports);

        AppDelegate::Services services;
        services.appState = appState_;
        addClipboardServices(services, ports, hooks);
        addUpdateServices(services, ports);
        makeWindowing(ports);
        addPanelFactories(services, ports);
        addCaptureServices(services, ports);
        addDropdownFactory(services, ports);
        addPanelContents(services, ports);
        addProgramServices(services, ports);
        delegate_ = std::make_unique<AppDelegate>(std::move(services));

        followDesktopAccessibility(ports);
        installIdleRelease(ports, hooks);
    }

    ~Program() {
        QtDialogs::useWindowActivation({});
        ImagePreviewCache::installShared(nullptr);
        FileThumbnailCache::installShared(nullptr);
        SourceApplicationIconCache::installShared(nullptr);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    AppDelegate& delegate() { return *delegate_; }
    AppState& appState() { return *appState_; }

    // Work under way when the event loop ended (storage jobs, preparations on the background
    // threads) still answers through the main executor. Delivers those answers until nothing
    // more comes, so that every task waiting for one finishes instead of staying suspended.
    void deliverLateAnswers() {
        for (std::uint64_t delivered = 0;;) {
            waitForBackgroundWork();
            (void)appState_->databasePersistence().isUsingSQLite(); // after every job queued before it
            const std::uint64_t posted = executor_->postedCount();
            if (posted == delivered) {
                return;
            }
            delivered = posted;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
    }

private:
    void makeAppState(const ProgramPorts& ports) {
        appState_ = std::make_shared<AppState>(std::make_shared<XdgAutostartLoginItemService>(ports.files),
                                               AppState::Services{[] { return AppPaths::supportDirectory(); },
                                                                  ports.files, ports.clock,
                                                                  std::make_shared<RandomUuidSource>(), ports.executor,
                                                                  ports.scheduler, PanelThemeController::shared()});
    }

    // The clipboard's owner and poll, pasting into other applications, and the tracking
    // of which application is in front.
    void addClipboardServices(AppDelegate::Services& services, ProgramPorts& ports, const ProgramHooks& hooks) {
        ports.windowServer = std::make_shared<X11WindowServer>(kOwnIdentifier, ports.clock, ports.desktopEntries);
        const std::weak_ptr<AppState> weakState = appState_;
        const auto pasteboard = std::make_shared<X11Pasteboard>([weakState] {
            const auto state = weakState.lock();
            const ClipboardHistoryLimits limits =
                state ? state->settings().historyLimits : ClipboardHistoryLimits::defaults();
            return std::max(limits.maximumImageBytes, limits.maximumTextItemBytes);
        });
        textFieldPaste_ = std::make_unique<X11TextFieldPaste>(pasteboard);
        const std::shared_ptr<Scheduler> pollScheduler =
            hooks.wrapPollScheduler ? hooks.wrapPollScheduler(ports.scheduler) : ports.scheduler;
        ports.coordinator = std::make_shared<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{pasteboard, ports.windowServer, pollScheduler, ports.clock, ports.files},
            kOwnIdentifier);
        services.clipboardCoordinator = ports.coordinator;
        services.pasteController = std::make_shared<PasteController>(
            *ports.coordinator,
            PasteController::Dependencies{ports.windowServer, std::make_shared<X11KeySynthesizer>(ports.clock),
                                          ports.scheduler, ports.clock},
            kOwnIdentifier);
    }

    void addUpdateServices(AppDelegate::Services& services, ProgramPorts& ports) {
        // One instance for every reader: each keeps the file's values in memory and
        // rewrites the whole file on a change.
        ports.userDefaults = std::make_shared<FileUserDefaults>(FileUserDefaults::standardFile(), ports.files);
        services.notifier = std::make_shared<FreedesktopNotifier>();
        services.updateManager = std::make_shared<UpdateManager>(UpdateManager::Dependencies{
            std::make_shared<NoUpdater>(), services.notifier, ports.userDefaults,
            std::make_shared<WidgetsUpdatePrompter>(), ports.scheduler, ports.platform->build()});
    }

    // The global hot keys and the window system the panels, dialogs and the overlay are
    // shown through.
    void makeWindowing(ProgramPorts& ports) {
        hotKeys_ = std::make_shared<XcbGlobalHotKeyBackend>();
        ports.panelWindows = std::make_shared<XcbPanelWindowSystem>(
            [hotKeys = std::weak_ptr<XcbGlobalHotKeyBackend>(hotKeys_)]() -> xcb_timestamp_t {
                const auto backend = hotKeys.lock();
                return backend ? backend->lastKeyEventTime() : 0;
            });
        // Dialogs take the keyboard the way panels do.
        QtDialogs::useWindowActivation(
            [weakWindows = std::weak_ptr<XcbPanelWindowSystem>(ports.panelWindows)](QWindow& window) {
                const auto windows = weakWindows.lock();
                return windows && windows->activate(window.winId());
            });
        ports.accessibility = std::make_shared<DesktopAccessibility>();
        ports.desktop = std::make_shared<QtPanelDesktop>();
    }

    void addPanelFactories(AppDelegate::Services& services, const ProgramPorts& ports) {
        FloatingPanelController::Services panelServices{
            ports.clock, ports.accessibility, ports.desktop, ports.panelWindows, {}, &PanelThemeController::shared(),
            {}};
        services.windowList = std::make_shared<X11WindowList>();
        services.externalApplicationTracker =
            std::make_shared<ExternalApplicationTracker>(ports.windowServer, kOwnIdentifier);
        services.beep = [] { QApplication::beep(); };
        services.makePanel = [panelServices](const QString& title, QSize size,
                                             std::optional<PanelPresentation> presentation,
                                             PanelBackgroundStyle backgroundStyle) {
            return FloatingPanelController::create(title, size, presentation, backgroundStyle, panelServices);
        };
    }

    // The screenshot session, the pins it leaves on the screen, and the hot keys and
    // shortcut recording that start it.
    void addCaptureServices(AppDelegate::Services& services, ProgramPorts& ports) {
        const auto pinBoard = std::make_shared<ScreenshotPinBoard>(ScreenshotPinBoard::Dependencies{
            ports.desktop, ports.panelWindows,
            PinnedScreenshotWindow::factory({ports.desktop, ports.panelWindows, services.clipboardCoordinator})});
        ports.screenGrabber = std::make_shared<X11ScreenGrabber>(ports.executor, ports.platform, logCapture);
        services.screenshotController = makeScreenshotController(
            ports.screenGrabber, ports.executor, ports.scheduler, ports.platform, ports.desktop, ports.panelWindows,
            services.windowList, pinBoard, ports.coordinator, ports.files, ports.clock, hotKeys_, services.beep);
        services.pinBoard = pinBoard;
        ports.recordPinning = std::make_shared<HistoryPinSupport>(pinBoard, ports.desktop);
        services.recordPinning = ports.recordPinning;
        services.hotKeyBackend = hotKeys_;
        ports.shortcutRecording = std::make_shared<ShortcutRecordingState>(ports.clock);
        services.shortcutRecordingState = ports.shortcutRecording;
    }

    void addDropdownFactory(AppDelegate::Services& services, const ProgramPorts& ports) {
        services.makeMenuBarDropdown = [this, desktop = ports.desktop, panelWindows = ports.panelWindows,
                                        accessibility = ports.accessibility, clock = ports.clock,
                                        scheduler = ports.scheduler, clipboard = services.clipboardCoordinator,
                                        files = ports.files, recordPinning = ports.recordPinning,
                                        urls = std::make_shared<DesktopUrlOpener>()] {
            MenuBarDropdownController::ContentFactory content = [this, clock, scheduler, clipboard, files,
                                                                 recordPinning, urls, panelWindows,
                                                                 desktop](MenuBarDropdownController& controller,
                                                                          const MenuBarDropdownCallbacks& callbacks) {
                return MenuBarDropdownContent::make(engine_,
                                                    {*appState_,
                                                     controller.session(),
                                                     scheduler,
                                                     clock,
                                                     {},
                                                     clipboard.get(),
                                                     files,
                                                     recordPinning,
                                                     urls},
                                                    callbacks, controller, {panelWindows, desktop, clock, scheduler});
            };
            return std::unique_ptr<MenuBarDropdown>(
                MenuBarDropdownController::create(MenuBarDropdownController::Services{desktop,
                                                                                      panelWindows,
                                                                                      accessibility,
                                                                                      clock,
                                                                                      scheduler,
                                                                                      &PanelThemeController::shared(),
                                                                                      {},
                                                                                      std::move(content)}));
        };
    }

    // What each panel shows: the to-do list, both history layouts, the settings and the
    // collage.
    void addPanelContents(AppDelegate::Services& services, const ProgramPorts& ports) {
        services.panelContents.todo =
            [this, clock = ports.clock, scheduler = ports.scheduler, files = ports.files,
             clipboard = services.clipboardCoordinator, urls = std::make_shared<DesktopUrlOpener>(),
             dialogs = std::make_shared<QtFileDialogs>(downloadsFolder),
             reveal = std::make_shared<FreedesktopFileReveal>()](const TodoPanelCallbacks& callbacks) {
                return TodoPanelContent::make(
                    engine_, {*appState_, clock, scheduler, urls, Calendar::current()},
                    {*appState_, scheduler, files, *clipboard, dialogs, reveal, Calendar::current()},
                    {callbacks.onTogglePinned, callbacks.onClose, callbacks.onAutoHideSuspensionChange});
            };
        addHistoryContents(services, ports);
        services.log = [](DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) {
            DiagnosticLogger::log(level, category, message);
        };
        addSettingsContent(services, ports);
        services.panelContents.collage =
            [this, coordinator = ports.coordinator, files = ports.files, scheduler = ports.scheduler,
             clock = ports.clock, executor = ports.executor,
             dialogs = std::make_shared<QtFileDialogs>(downloadsFolder)](const CollagePanelCallbacks& callbacks) {
                return CollagePanelContent::make(engine_,
                                                 {*appState_, *coordinator, files, dialogs,
                                                  std::make_shared<QtColorDialogs>(), scheduler, clock,
                                                  Calendar::current(), executor, AppState::threadPoolRunner(),
                                                  CollageImageSource::of(*ImagePreviewCache::shared())},
                                                 {callbacks.onClose});
            };
    }

    void addHistoryContents(AppDelegate::Services& services, const ProgramPorts& ports) {
        // Both history layouts' models reach the same services.
        const auto historyDependencies = [this, clock = ports.clock, scheduler = ports.scheduler, files = ports.files,
                                          recordPinning = ports.recordPinning, desktop = ports.desktop,
                                          panelWindows = ports.panelWindows, clipboard = services.clipboardCoordinator,
                                          urls = std::make_shared<DesktopUrlOpener>()] {
            return HistoryPanelCommands::Dependencies{
                *appState_,
                {scheduler, clock, Calendar::current(), *clipboard, files, urls},
                [recordPinning](const ClipboardRecord& record) { return recordPinning->pin(record); },
                {},
                {panelWindows, desktop, clock}};
        };
        services.panelContents.historyCards = [this, historyDependencies](const HistoryPanelCallbacks& callbacks) {
            return HistoryPanelContent::make(engine_, historyDependencies(), callbacks);
        };
        const ClotheslinePanelController::DropServices drop{
            std::make_shared<QtDragOut>(),
            services.windowList,
            ports.windowServer,
            services.pasteController,
            [desktop = ports.desktop] { return desktop->pointerLocation(); },
            [](const ClipboardRecord& record) -> std::optional<QImage> {
                std::optional<HistoryPinSupport::Picture> picture = HistoryPinSupport::prepare(record);
                return picture ? std::optional(picture->image) : std::nullopt;
            },
            static_cast<std::int32_t>(QCoreApplication::applicationPid()),
            kOwnIdentifier};
        services.panelContents.historyClothesline =
            [this, historyDependencies, drop](const ClotheslinePanelCallbacks& callbacks, ClotheslineHitRegionStore&) {
                return ClotheslinePanelContent::make(engine_, historyDependencies(), callbacks, drop);
            };
    }

    void addSettingsContent(AppDelegate::Services& services, const ProgramPorts& ports) {
        services.panelContents.settings =
            [this, platform = ports.platform, coordinator = ports.coordinator, scheduler = ports.scheduler,
             clock = ports.clock, shortcutRecording = ports.shortcutRecording, executor = ports.executor,
             logger = ports.logger, files = ports.files, log = services.log,
             audio = std::make_shared<ModuleAudioCapture>(ports.clock),
             dialogs = std::make_shared<QtFileDialogs>(downloadsFolder)](UpdateControls& updates) {
                SettingsPanelModel::Dependencies dependencies{*appState_, updates, platform, coordinator,
                                                              scheduler,  clock,   dialogs};
                dependencies.requestMicrophoneAccess = [audio, executor] { return microphoneAnswers(audio, executor); };
                dependencies.shortcutRecording = shortcutRecording;
                dependencies.moviesFolder = moviesFolder();
                dependencies.log = log;
                dependencies.clearHistoryPrompter = std::make_shared<QtClearHistoryPrompter>();
                dependencies.diagnostics = logger;
                dependencies.fileSystem = files;
                dependencies.mailComposer = std::make_shared<XdgMailComposer>();
                dependencies.fileReveal = std::make_shared<FreedesktopFileReveal>();
                dependencies.temporaryFolder = ScreenRecordTemporaryFolder::defaultPath;
                dependencies.runDetached = AppState::threadPoolRunner();
                dependencies.mainExecutor = executor;
                dependencies.uuids = std::make_shared<RandomUuidSource>();
                dependencies.beep = [] { QApplication::beep(); };
                return SettingsPanelContent::make(engine_, std::move(dependencies));
            };
    }

    // What the delegate itself reaches: the ports, the folders and how to quit.
    static void addProgramServices(AppDelegate::Services& services, const ProgramPorts& ports) {
        services.desktop = ports.desktop;
        services.scheduler = ports.scheduler;
        services.clock = ports.clock;
        services.mainExecutor = ports.executor;
        services.fileSystem = ports.files;
        services.runDetached = AppState::threadPoolRunner();
        services.themeApplier = &PanelThemeController::shared();
        services.diagnostics = ports.logger;
        services.platform = ports.platform;
        services.userDefaults = ports.userDefaults;
        services.downloadsFolder = downloadsFolder;
        services.recordingTemporaryFolder = ScreenRecordTemporaryFolder::defaultPath;
        services.quit = [] { QCoreApplication::quit(); };
        // The event loop has ended; what is still under way answers through posted
        // events, timers and the clipboard reader, each of which ends on its own.
        services.runUntil = [](const std::function<bool()>& finished) {
            while (!finished()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
            }
        };
    }

    // The desktop's animation wish can take a second to read where no settings service
    // answers: it is read on a background thread and applied on this one.
    static void followDesktopAccessibility(const ProgramPorts& ports) {
        AppState::threadPoolRunner()([accessibility = ports.accessibility, executor = ports.executor] {
            (void)accessibility->reduceMotion();
            executor->post([accessibility] { PanelThemeController::shared().readAccessibility(*accessibility); });
        });
    }

    // After a capture, a recording or a panel, what they left in caches and in the heap
    // goes back once the program has been left alone for a while.
    void installIdleRelease(const ProgramPorts& ports, const ProgramHooks& hooks) {
        idleRelease_ =
            std::make_unique<IdleMemoryRelease>(ports.scheduler, hooks.idleReleaseSeconds, anyQuickWindowShown);
        idleRelease_->addStep([grabber = ports.screenGrabber] { grabber->releaseBuffers(); });
        idleRelease_->addStep([] {
            if (ImagePreviewCache* previews = ImagePreviewCache::shared()) {
                previews->clear();
            }
            if (FileThumbnailCache* thumbnails = FileThumbnailCache::shared()) {
                thumbnails->clear();
            }
            QPixmapCache::clear();
            ChromeShadow::forgetPictures();
        });
        idleRelease_->addStep([this] {
            engine_.trimComponentCache();
            engine_.collectGarbage();
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && !quick->isVisible()) {
                    WindowPictures::giveUp(*quick);
                    quick->releaseResources();
                    QEvent release(static_cast<QEvent::Type>(IdleMemoryRelease::windowReleaseEventType()));
                    QCoreApplication::sendEvent(quick, &release);
                }
            }
        });
        // The store's cached pages are freed on its queue; their memory goes back once
        // that job is done.
        idleRelease_->addStep([this] {
            appState_->databasePersistence().releaseCachedPages(
                [](const PersistenceResult<void>&) { IdleMemoryRelease::returnFreedPages(); });
        });
        // Last: the pages the steps above freed go back to the system.
        idleRelease_->addStep(IdleMemoryRelease::returnFreedPages);
        if (hooks.didReleaseMemory) {
            idleRelease_->addStep(hooks.didReleaseMemory);
        }
        windowWatcher_ = std::make_unique<WindowWatcher>(*idleRelease_);
        QCoreApplication::instance()->installEventFilter(windowWatcher_.get());
    }

    // The process-wide caches of decoded pictures, file thumbnails and application icons
    // that views reach without being handed them.
    static void installPictureCaches(const ProgramPorts& ports) {
        const std::shared_ptr<QtMainExecutor>& executor = ports.executor;
        // The theme name is read here, on the main thread; lookups then run on workers.
        const auto icons = std::make_shared<FreedesktopApplicationIcons>(QIcon::themeName().toStdString(),
                                                                         ports.dataDirectories, ports.desktopEntries);
        ImagePreviewCache::installShared(std::make_shared<ImagePreviewCache>(executor));
        FileThumbnailCache::installShared(std::make_shared<FileThumbnailCache>(icons, executor));
        SourceApplicationIconCache::installShared(std::make_shared<SourceApplicationIconCache>(icons, executor));
    }

    std::shared_ptr<QtMainExecutor> executor_;
    std::shared_ptr<AppState> appState_;
    std::unique_ptr<X11TextFieldPaste> textFieldPaste_;
    // Builds the panels' views; the panels hold items of it until the delegate goes.
    QQmlEngine engine_;
    std::shared_ptr<XcbGlobalHotKeyBackend> hotKeys_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<IdleMemoryRelease> idleRelease_;
    // Goes before the release it tells.
    std::unique_ptr<WindowWatcher> windowWatcher_;
};

} // namespace

// Shows why the program cannot start as a desktop notification, waiting for the server to
// take it (or its call to time out), since the program ends right after.
static void notifyStartupFailure(int argc, char** argv, const std::string& body) {
    QCoreApplication application(argc, argv);
    FreedesktopNotifier notifier;
    bool answered = false;
    notifier.post({"startup-failure", "Tavrilune 无法启动", body},
                  [&answered](const std::optional<std::string>&) { answered = true; });
    QDeadlineTimer deadline(FreedesktopNotifier::callTimeoutMilliseconds);
    while (!answered && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

int runProgram(int argc, char** argv, const ProgramHooks& hooks) {
    IdleMemoryRelease::configureHeap();
    // The clipboard, hot keys and panels speak X11 directly; a Wayland session serves
    // them through XWayland.
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (!canReachDisplay()) {
        std::fprintf(stderr, "Tavrilune 需要 X11 显示服务器（DISPLAY 未设置或无法连接）。"
                             " Tavrilune needs an X11 display: DISPLAY is unset or unreachable.\n");
        return 1;
    }

    // Taken before anything opens storage: a second instance leaves without touching it.
    const std::filesystem::path dataFolder = XdgBaseDirectories::dataHome() / "Tavrilune";
    auto [outcome, lock, lockError] = SingleInstanceLock::acquire(dataFolder);
    if (outcome == SingleInstanceLock::Outcome::heldElsewhere) {
        std::fprintf(stderr, "Tavrilune 已在运行。 Tavrilune is already running.\n");
        return 0;
    }
    if (outcome == SingleInstanceLock::Outcome::failed) {
        // A folder that is there already was not to be written, not to be created.
        std::error_code statusError;
        const bool existed = std::filesystem::is_directory(dataFolder, statusError);
        const std::string reason = fmt::format("无法{} Tavrilune 的数据文件夹 {}：{}", existed ? "写入" : "创建",
                                               dataFolder.string(), fileErrorText(lockError));
        std::fprintf(stderr, "%s Cannot %s Tavrilune's data folder %s: %s.\n", reason.c_str(),
                     existed ? "write to" : "create", dataFolder.c_str(), std::strerror(lockError));
        // Started from the desktop or at log-in, nobody reads the line above.
        notifyStartupFailure(argc, argv, reason);
        return 1;
    }

    // The panels draw with the software scene graph unless the user asks for another:
    // they are small, their drawing needs nothing a GPU adds, and loading an OpenGL
    // driver when the first panel is created would double the program's start-up time
    // and resident memory.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    // Named the same whatever the executable is called, so that the instrumented build of
    // the tests shows the desktop the same windows as the program that ships.
    QCoreApplication::setApplicationName(QStringLiteral("tavrilune"));
    QApplication application(argc, argv);
    // The program lives in the tray; closing its last panel must not end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QString::fromUtf8(kOwnIdentifier));
    // Qt's own dialogs and menus speak Chinese like the rest of the interface.
    QtTranslations::installSimplifiedChinese(application);

    auto logger = std::make_shared<DiagnosticLogger>(AppPaths::supportDirectory(), std::make_shared<SystemClock>(),
                                                     std::make_shared<FreedesktopFileReveal>());
    DiagnosticLogger::install(logger);

    int status = 0;
    {
        Program program(logger, hooks);
        AppDelegate& delegate = program.delegate();
        // Quit from the menu, a termination signal and the end of the session all leave
        // through the event loop and end here.
        QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                         [&delegate] { delegate.applicationWillTerminate(); });
        QObject::connect(&application, &QGuiApplication::commitDataRequest, &application, [](QSessionManager&) {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
        // SIGUSR1, where a hook takes it, makes its change and then asks the program to
        // end, so that what the change starts is still pending when the program ends.
        AppState& appState = program.appState();
        const auto onSignal = [&appState, &hooks](int signal) {
            if (signal == SIGUSR1) {
                hooks.onUserSignal(appState);
            }
            QCoreApplication::quit();
        };
        std::optional<TerminationSignals> terminationSignals;
        if (hooks.onUserSignal) {
            terminationSignals.emplace(onSignal, std::initializer_list<int>{SIGTERM, SIGINT, SIGHUP, SIGUSR1});
        } else {
            terminationSignals.emplace(onSignal);
        }

        delegate.applicationDidFinishLaunching();
        if (hooks.didFinishLaunching) {
            hooks.didFinishLaunching();
        }
        status = application.exec();
        delegate.applicationWillTerminate();
        program.deliverLateAnswers();
    }

    // Every line logged so far reaches the file before the process ends.
    DiagnosticLogger::install(nullptr);
    logger->flush();
    logger.reset();
    return status;
}

} // namespace tavrilune
