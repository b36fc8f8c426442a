#include "DelegateTestSupport.h"

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include "core/support/fake/SequentialUuidSource.h"
#include "tests/support/OffscreenWidgets.h"

namespace tavrilune::testing {

namespace {

// The status item's menu is a widget, and nothing here may need a display.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new OffscreenWidgetsEnvironment); // gtest owns it

} // namespace

DelegateTest::DelegateTest()
    : folder(temporaryFolder.path()), support(folder / "Tavrilune"), downloads(folder / "Downloads") {
    std::filesystem::create_directories(support);
    windowServer->frontmost = editorApplication();
    diagnostics_ = std::make_shared<DiagnosticLogger>(folder / "Logs", clock, nullptr);
}

DelegateTest::~DelegateTest() {
    shutDown();
    diagnostics_.reset();
}

void DelegateTest::makeDelegate(std::shared_ptr<Updater> updater) {
    state = std::make_shared<AppState>(
        std::make_shared<FakeLoginItemService>(),
        AppState::Services{[path = support] { return path; }, files, clock, std::make_shared<SequentialUuidSource>(1),
                           executor, scheduler, themes,
                           [this](std::function<void()> job) { detached.push_back(std::move(job)); },
                           [](DiagnosticLogLevel, DiagnosticLogCategory, std::string_view) {}});
    coordinator = std::make_shared<ClipboardCoordinator>(
        ClipboardCoordinator::Dependencies{board, windowServer, scheduler, clock, files}, "local.tavrilune",
        [this](DiagnosticLogLevel, std::string_view line) { clipboardLog.emplace_back(line); });
    auto pasteController = std::make_shared<PasteController>(
        *coordinator, PasteController::Dependencies{windowServer, keys, scheduler, clock}, "local.tavrilune",
        [this](DiagnosticLogLevel, std::string_view line) { pasteLog.emplace_back(line); });
    updates = std::make_shared<UpdateManager>(
        UpdateManager::Dependencies{std::move(updater), std::make_shared<FakeNotifier>(), defaults, prompter, scheduler,
                                    "1", [](DiagnosticLogLevel, std::string_view) {}});

    AppDelegate::Services services;
    services.appState = state;
    services.clipboardCoordinator = coordinator;
    services.pasteController = std::move(pasteController);
    services.externalApplicationTracker = std::make_shared<ExternalApplicationTracker>(windowServer, "local.tavrilune");
    services.updateManager = updates;
    services.screenshotController = capture;
    services.pinBoard = pinBoardService;
    services.recordPinning = recordPinningService;
    services.hotKeyBackend = hotKeys;
    services.shortcutRecordingState = recording;
    services.makePanel = [this](const QString& title, QSize, std::optional<PanelPresentation> presentation,
                                PanelBackgroundStyle style) {
        auto window = std::make_unique<test::FakePanelWindow>();
        window->title = title.toStdString();
        windows_[window->title] = window.get();
        FloatingPanelController::Services panelServices{clock,
                                                        std::make_shared<FakeSystemAccessibility>(),
                                                        desktop,
                                                        std::make_shared<FakePanelWindowSystem>(),
                                                        timers.factory(),
                                                        &themes,
                                                        [this](const std::string& line) { panelLog.push_back(line); }};
        return std::make_unique<FloatingPanelController>(std::move(window), presentation, style,
                                                         std::move(panelServices));
    };
    services.makeMenuBarDropdown = [this] {
        auto made = std::make_unique<FakeMenuBarDropdown>();
        dropdown = made.get();
        return std::unique_ptr<MenuBarDropdown>(std::move(made));
    };
    services.panelContents.historyCards = [this](const HistoryPanelCallbacks& callbacks) -> QQuickItem* {
        if (onHistoryContent) {
            onHistoryContent(HistoryPanelStyle::cards, callbacks);
        }
        return nullptr;
    };
    services.panelContents.historyClothesline = [this](const ClotheslinePanelCallbacks& callbacks,
                                                       ClotheslineHitRegionStore&) -> QQuickItem* {
        if (onHistoryContent) {
            onHistoryContent(HistoryPanelStyle::clothesline, callbacks.history);
        }
        return nullptr;
    };
    services.desktop = desktop;
    services.windowList = windowList;
    services.scheduler = scheduler;
    services.clock = clock;
    services.mainExecutor = executor;
    services.fileSystem = files;
    services.runDetached = [this](std::function<void()> job) { detached.push_back(std::move(job)); };
    services.themeApplier = &themes;
    services.diagnostics = diagnostics_;
    services.platform = std::make_shared<FakePlatformInfo>();
    services.userDefaults = defaults;
    services.downloadsFolder = [this] { return downloads; };
    services.beep = [this] { ++beeps; };
    services.quit = [this] { ++quits; };
    services.notifier = notifier;
    services.runUntil = [this](const std::function<bool()>& finished) {
        for (int turn = 0; !finished(); ++turn) {
            if (turn == 100) {
                ADD_FAILURE() << "the termination waits for something that never comes";
                return;
            }
            if (whileQuitting) {
                whileQuitting();
            }
            scheduler->runReady();
            settle();
        }
    };
    services.log = [this](DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) {
        log.push_back(DelegateLogLine{level, category, std::string(message)});
    };
    delegate = std::make_unique<AppDelegate>(std::move(services));
}

void DelegateTest::shutDown() {
    if (delegate) {
        delegate->applicationWillTerminate();
    }
    settle();
    delegate.reset();
    dropdown = nullptr;
    windows_.clear();
    coordinator.reset();
    updates.reset();
    state.reset();
    settle();
}

void DelegateTest::settle() { settleStore(state.get(), *executor, detached); }

void DelegateTest::copyText(const std::string& text) {
    FakePasteboard::Item item;
    item.representations.push_back({"public.utf8-plain-text", FakePasteboard::bytes(text)});
    board->setItems({item});
    coordinator->poll();
    scheduler->runReady();
    settle();
}

QByteArray DelegateTest::copyImage(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    FakePasteboard::Item item;
    item.representations.push_back({"public.png", PasteboardBytes(png.begin(), png.end())});
    board->setItems({item});
    coordinator->poll();
    scheduler->runReady();
    settle();
    return png;
}

std::vector<std::string> DelegateTest::messages(DiagnosticLogCategory category) const {
    std::vector<std::string> result;
    for (const DelegateLogLine& line : log) {
        if (line.category == category) {
            result.push_back(line.message);
        }
    }
    return result;
}

std::vector<std::string> DelegateTest::hides() {
    for (auto& [title, window] : windows_) {
        std::vector<test::FakePanelWindow::Animation> animations = std::move(window->animations);
        window->animations.clear();
        for (auto& animation : animations) {
            window->state = animation.target;
            if (animation.completion) {
                animation.completion();
            }
        }
    }
    std::vector<std::string> result;
    for (const std::string& line : panelLog) {
        if (line.rfind("hide title=", 0) != 0) {
            continue;
        }
        const auto titleEnd = line.find(' ', 11);
        const auto reasonStart = line.find("reason=") + 7;
        result.push_back(line.substr(11, titleEnd - 11) + " " +
                         line.substr(reasonStart, line.find(' ', reasonStart) - reasonStart));
    }
    return result;
}

} // namespace tavrilune::testing
