#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/clipboard/ExternalApplicationTracker.h"
#include "app/clipboard/PasteController.h"
#include "app/diagnostics/DiagnosticLogger.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/panels/framework/FloatingPanelController.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/panels/settings/SettingsPanelContent.h"
#include "app/platform/NoUpdater.h"
#include "app/platform/fake/FakeFileReveal.h"
#include "app/platform/fake/FakeKeySynthesizer.h"
#include "app/platform/fake/FakeLoginItemService.h"
#include "app/platform/fake/FakeNotifier.h"
#include "app/platform/fake/FakePlatformInfo.h"
#include "app/platform/fake/FakeUpdatePrompter.h"
#include "app/platform/fake/FakeUserDefaults.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "app/platform/linux/FreedesktopFileReveal.h"
#include "app/platform/linux/LinuxPlatformInfo.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/platform/linux/X11Pasteboard.h"
#include "app/platform/linux/X11WindowList.h"
#include "app/platform/linux/X11WindowServer.h"
#include "app/platform/linux/XcbGlobalHotKeyBackend.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "app/platform/linux/XdgAutostartLoginItemService.h"
#include "app/platform/linux/XdgMailComposer.h"
#include "app/shell/ShortcutRecordingState.h"
#include "app/shell/UpdateManager.h"
#include "app/shell/delegate/AppDelegate.h"
#include "tests/app/shell/delegate/FakeScreenshotCapture.h"
#include "tests/app/state/AppStateTestSupport.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/x11/FakeFileManager.h"
#include "tests/x11/PrivateSessionBus.h"
#include "tests/x11/QuickItems.h"
#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/StillMotion.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/Xdotool.h"

namespace tavrilune::testing {
namespace {

using x11::processUntil;

// The settings window as the program shows it, over a store whose login item is an
// autostart entry under a private XDG_CONFIG_HOME.
class SettingsWindowX11Test : public AppStateFixture {
protected:
    static void SetUpTestSuite() {
        x11::application();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    SettingsWindowX11Test() {
        loginItemService = std::make_shared<XdgAutostartLoginItemService>(files);
        makeState();
        useJSONBackend();
    }

    ~SettingsWindowX11Test() override {
        controller_.reset();
        QCoreApplication::processEvents();
    }

    void showWindow() {
        UpdateManager::Dependencies dependencies{std::make_shared<NoUpdater>(),
                                                 std::make_shared<FakeNotifier>(),
                                                 std::make_shared<FakeUserDefaults>(),
                                                 std::make_shared<FakeUpdatePrompter>(),
                                                 scheduler,
                                                 ""};
        updates_ = std::make_unique<UpdateManager>(std::move(dependencies));
        auto clipboard = std::make_shared<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{std::make_shared<X11Pasteboard>([] { return 1 << 20; }),
                                               std::make_shared<FakeWindowServer>(), scheduler, clock, files},
            std::nullopt, [](DiagnosticLogLevel, std::string_view) {});
        SettingsPanelModel::Dependencies model{*state,
                                               *updates_,
                                               std::make_shared<LinuxPlatformInfo>(LinuxPlatformInfo::forThisSession()),
                                               std::move(clipboard),
                                               scheduler,
                                               clock};
        FloatingPanelController::Services services;
        services.accessibility = stillMotion();
        services.windowSystem = std::make_shared<XcbPanelWindowSystem>();
        controller_ = FloatingPanelController::create("设置", QSize(640, 460), std::nullopt,
                                                      PanelBackgroundStyle::settings, std::move(services));
        root_ = SettingsPanelContent::make(engine_, std::move(model));
        ASSERT_NE(root_, nullptr);
        controller_->setContent(root_, false);
        controller_->show(std::nullopt, true);
        ASSERT_TRUE(processUntil(
            [this] { return window()->isActive() && QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    }

    QWindow* window() { return controller_->window().qtWindow(); }
    SettingsPanelModel& panel() { return *root_->property("panel").value<SettingsPanelModel*>(); }
    bool launchSwitchOn() { return x11::itemNamed(*root_, "launchAtLoginToggle")->property("checked").toBool(); }

    static void activate(xcb_window_t window) {
        ASSERT_EQ(QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(window)}), 0);
    }

private:
    ScopedEnvironment configHome_{"XDG_CONFIG_HOME", (folder.path() / "config").string()};
    QQmlEngine engine_;
    std::unique_ptr<UpdateManager> updates_;
    std::unique_ptr<FloatingPanelController> controller_;
    QQuickItem* root_ = nullptr;
};

TEST_F(SettingsWindowX11Test, ComingBackToTheWindowRereadsTheLoginItemAndBothPermissions) {
    showWindow();
    EXPECT_EQ(window()->minimumSize(), QSize(620, 420));
    EXPECT_FALSE(launchSwitchOn());
    panel().setAccessibilityGranted(false);
    panel().setScreenCaptureGranted(false);

    const auto other = startPatternWindow({"--geometry", "200x150+50+50", "--color", "336699"});
    activate(other.window);
    ASSERT_TRUE(processUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }));
    // Meanwhile something else registers the program at login.
    XdgAutostartLoginItemService(files).setEnabled(true);
    EXPECT_FALSE(launchSwitchOn());

    activate(static_cast<xcb_window_t>(window()->winId()));
    // The entry is read on a background job, which the fixture runs as it settles.
    ASSERT_TRUE(processUntil([this] {
        settle();
        return launchSwitchOn();
    }));
    EXPECT_TRUE(panel().accessibilityGranted());
    EXPECT_TRUE(panel().screenCaptureGranted());
}

// A second X server of the test's own, started without the XTEST extension.
class ServerWithoutXTest {
public:
    // The display name, or empty when the server did not start (the test has failed then).
    QString start() {
        // The server picks a free display itself and writes its number to standard output.
        server_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-extension", "XTEST"});
        EXPECT_TRUE(server_.waitForStarted(5000));
        EXPECT_TRUE(processUntil([this] { return server_.canReadLine(); }, 10000));
        const QString number = QString::fromUtf8(server_.readLine()).trimmed();
        return number.isEmpty() ? QString() : QStringLiteral(":") + number;
    }

    ~ServerWithoutXTest() {
        server_.kill();
        server_.waitForFinished(5000);
    }

private:
    QProcess server_;
};

// The settings model over a store with the JSON backend, the platform's real pieces
// where a test names them.
class SettingsPlatformX11Test : public AppStateFixture {
protected:
    static void SetUpTestSuite() {
        x11::application();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    SettingsPlatformX11Test() { useJSONBackend(); }

    ~SettingsPlatformX11Test() override {
        roots_.clear();
        window_.reset();
        model_.reset();
        QCoreApplication::processEvents();
    }

    SettingsPanelModel::Dependencies dependencies(std::shared_ptr<PlatformInfo> platform) {
        UpdateManager::Dependencies update{std::make_shared<NoUpdater>(),
                                           std::make_shared<FakeNotifier>(),
                                           std::make_shared<FakeUserDefaults>(),
                                           std::make_shared<FakeUpdatePrompter>(),
                                           scheduler,
                                           ""};
        updates_ = std::make_unique<UpdateManager>(std::move(update));
        auto clipboard = std::make_shared<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{std::make_shared<X11Pasteboard>([] { return 1 << 20; }),
                                               std::make_shared<FakeWindowServer>(), scheduler, clock, files},
            std::nullopt, [](DiagnosticLogLevel, std::string_view) {});
        SettingsPanelModel::Dependencies made{*state,    *updates_, std::move(platform), std::move(clipboard),
                                              scheduler, clock};
        made.diagnostics = std::make_shared<DiagnosticLogger>(support, clock, std::make_shared<FakeFileReveal>());
        made.fileSystem = files;
        made.temporaryFolder = [path = folder.path() / "cache"] { return path; };
        made.runDetached = AppState::threadPoolRunner();
        made.mainExecutor = std::make_shared<QtMainExecutor>();
        return made;
    }

    // The permissions page in a window on this test's display.
    QString accessibilityStatus(std::shared_ptr<PlatformInfo> platform) {
        if (!window_) {
            window_ = std::make_unique<QQuickWindow>();
            window_->resize(640, 460);
        }
        QQuickItem* root = SettingsPanelContent::make(engine_, dependencies(std::move(platform)));
        EXPECT_NE(root, nullptr);
        if (root == nullptr) {
            return {};
        }
        roots_.emplace_back(root);
        root->setParentItem(window_->contentItem());
        root->setSize(QSizeF(640, 460));
        auto* panel = root->property("panel").value<SettingsPanelModel*>();
        panel->selectSection(SettingsSection::permissions);
        QCoreApplication::processEvents();
        QObject* group = x11::itemNamed(*root, "accessibilityGroup");
        return x11::itemNamed(*qobject_cast<QQuickItem*>(group), "permissionStatus")->property("text").toString();
    }

    SettingsPanelModel& makeModel(SettingsPanelModel::Dependencies made) {
        model_ = std::make_unique<SettingsPanelModel>(std::move(made));
        return *model_;
    }

    // A mail program named `desktopID` made the mailto handler under private XDG
    // folders; it writes each argument it gets on a line of the returned file.
    std::filesystem::path installMailProgram(const std::string& desktopID, const std::string& executable) {
        const std::filesystem::path bin = folder.path() / "bin";
        const std::filesystem::path arguments = folder.path() / "arguments.txt";
        std::filesystem::create_directories(bin);
        writeBytes(bin / executable, "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > \"" +
                                         arguments.string() + ".part\"\nmv \"" + arguments.string() + ".part\" \"" +
                                         arguments.string() + "\"\n");
        std::filesystem::permissions(bin / executable, std::filesystem::perms::owner_all);
        writeBytes(dataHome_ / "applications" / desktopID,
                   "[Desktop Entry]\nType=Application\nName=Mail\nExec=" + (bin / executable).string() +
                       " %u\nMimeType=x-scheme-handler/mailto;\n");
        writeBytes(configHome_ / "mimeapps.list",
                   "[Default Applications]\nx-scheme-handler/mailto=" + desktopID + "\n");
        return arguments;
    }

    std::filesystem::path exported() const {
        return folder.path() / "cache" / "Tavrilune-Feedback" / "Tavrilune-diagnostics-20231114-221320.txt";
    }

private:
    std::filesystem::path dataHome_ = folder.path() / "data";
    std::filesystem::path configHome_ = folder.path() / "config";
    ScopedEnvironment dataEnvironment_{"XDG_DATA_HOME", dataHome_.string()};
    ScopedEnvironment configEnvironment_{"XDG_CONFIG_HOME", configHome_.string()};
    // No desktop environment: the xdg-utils take their generic way.
    ScopedEnvironment desktop_{"XDG_CURRENT_DESKTOP", ""};
    QQmlEngine engine_;
    std::unique_ptr<UpdateManager> updates_;
    std::unique_ptr<QQuickWindow> window_;
    // The views this test made; each owns its model.
    std::vector<std::unique_ptr<QQuickItem>> roots_;
    std::unique_ptr<SettingsPanelModel> model_;
};

TEST_F(SettingsPlatformX11Test, AccessibilityIsGrantedExactlyWhenTheServerOffersXTest) {
    ServerWithoutXTest withoutXTest;
    const QString display = withoutXTest.start();
    ASSERT_FALSE(display.isEmpty()) << "Xvfb without XTEST did not start";
    EXPECT_EQ(accessibilityStatus(std::make_shared<LinuxPlatformInfo>(display.toStdString())), "未授权");
    EXPECT_EQ(accessibilityStatus(std::make_shared<LinuxPlatformInfo>(LinuxPlatformInfo::forThisSession())), "已授权");
}

TEST_F(SettingsPlatformX11Test, AMailProgramThatTakesFilesGetsTheExportAttached) {
    const std::filesystem::path arguments = installMailProgram("thunderbird.desktop", "thunderbird");
    SettingsPanelModel::Dependencies made = dependencies(std::make_shared<FakePlatformInfo>());
    made.mailComposer = std::make_shared<XdgMailComposer>();
    SettingsPanelModel& panel = makeModel(std::move(made));

    panel.sendFeedback();
    ASSERT_TRUE(processUntil([&] { return std::filesystem::exists(arguments); }, 15000))
        << "the mail program never ran";
    EXPECT_EQ(panel.diagnosticsMessage(), "已打开邮件草稿，诊断日志已作为附件。");
    const std::string received = readBytes(arguments);
    EXPECT_NE(received.find("-compose\n"), std::string::npos) << received;
    EXPECT_NE(received.find("attachment='" + exported().string() + "'"), std::string::npos) << received;
    EXPECT_NE(received.find("to='feedback@tavrilune.example"), std::string::npos) << received;
}

TEST_F(SettingsPlatformX11Test, AnyOtherMailProgramGetsTheLinkAndTheFileManagerShowsTheExport) {
    const std::filesystem::path arguments = installMailProgram("mailclient.desktop", "mailclient");
    PrivateSessionBus bus;
    const QString address = bus.start();
    QDBusConnection fileManagerBus = QDBusConnection::connectToBus(address, "file-manager");
    QDBusConnection client = QDBusConnection::connectToBus(address, "reveal-client");
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManagerBus.registerVirtualObject("/org/freedesktop/FileManager1", &fileManager));
    ASSERT_TRUE(fileManagerBus.registerService("org.freedesktop.FileManager1"));
    {
        SettingsPanelModel::Dependencies made = dependencies(std::make_shared<FakePlatformInfo>());
        made.mailComposer = std::make_shared<XdgMailComposer>();
        made.fileReveal = std::make_shared<FreedesktopFileReveal>(client);
        SettingsPanelModel& panel = makeModel(std::move(made));

        panel.sendFeedback();
        ASSERT_TRUE(
            processUntil([&] { return std::filesystem::exists(arguments) && !fileManager.shown.empty(); }, 15000));
        EXPECT_EQ(panel.diagnosticsMessage(), "已打开邮件应用，请把文件管理器中选中的日志拖进邮件。");
        EXPECT_EQ(readBytes(arguments).rfind("mailto:feedback@tavrilune.example?subject=", 0), 0u)
            << readBytes(arguments);
        ASSERT_EQ(fileManager.shown.size(), 1u);
        EXPECT_EQ(
            fileManager.shown[0],
            QStringList{QUrl::fromLocalFile(QString::fromStdString(exported().string())).toString(QUrl::FullyEncoded)});
    }
    fileManagerBus.unregisterService("org.freedesktop.FileManager1");
    QDBusConnection::disconnectFromBus("file-manager");
    QDBusConnection::disconnectFromBus("reveal-client");
}

// The shortcuts page in the program's own shell: the application delegate with the real
// global hot-key grabs, and keys typed through the X server.
constexpr const char* kOwnIdentifier = "local.tavrilune";
constexpr HotKey kControlShiftH{4, HotKey::commandFlag | HotKey::shiftFlag};

// The delegate as the program builds it, over a store in a temporary folder, with the
// X server's hot-key grabs, panels and clipboard; the diagnostic log is this test's.
class SettingsShortcutX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        x11::application();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    SettingsShortcutX11Test() {
        std::filesystem::create_directories(support_);
        DiagnosticLogger::install(logger_);
        state_ = std::make_shared<AppState>(std::make_shared<FakeLoginItemService>(),
                                            AppState::Services{[path = support_] { return path; }, files_, clock_,
                                                               std::make_shared<RandomUuidSource>(), executor_,
                                                               scheduler_, PanelThemeController::shared()});
        delegate_ = std::make_unique<AppDelegate>(services());
    }

    ~SettingsShortcutX11Test() override {
        delegate_->applicationWillTerminate();
        delegate_.reset();
        QCoreApplication::processEvents();
        DiagnosticLogger::install(nullptr);
        logger_->flush();
    }

    AppDelegate::Services services() {
        const auto windowServer = std::make_shared<X11WindowServer>(kOwnIdentifier, clock_);
        auto coordinator = std::make_shared<ClipboardCoordinator>(
            ClipboardCoordinator::Dependencies{std::make_shared<X11Pasteboard>([] { return 1 << 20; }), windowServer,
                                               scheduler_, clock_, files_},
            kOwnIdentifier);
        AppDelegate::Services services;
        services.appState = state_;
        services.pasteController = std::make_shared<PasteController>(
            *coordinator,
            PasteController::Dependencies{windowServer, std::make_shared<FakeKeySynthesizer>(), scheduler_, clock_},
            kOwnIdentifier);
        clipboard_ = coordinator;
        services.clipboardCoordinator = std::move(coordinator);
        services.externalApplicationTracker =
            std::make_shared<ExternalApplicationTracker>(windowServer, kOwnIdentifier);
        services.updateManager = std::make_shared<UpdateManager>(UpdateManager::Dependencies{
            std::make_shared<NoUpdater>(), std::make_shared<FakeNotifier>(), std::make_shared<FakeUserDefaults>(),
            std::make_shared<FakeUpdatePrompter>(), scheduler_, "1"});
        services.screenshotController = std::make_shared<FakeScreenshotCapture>();
        services.hotKeyBackend = std::make_shared<XcbGlobalHotKeyBackend>();
        services.shortcutRecordingState = recording_;
        const auto desktop = std::make_shared<QtPanelDesktop>();
        FloatingPanelController::Services panelServices{clock_,  stillMotion(),
                                                        desktop, std::make_shared<XcbPanelWindowSystem>(),
                                                        {},      &PanelThemeController::shared(),
                                                        {}};
        services.makePanel = [panelServices](const QString& title, QSize size,
                                             std::optional<PanelPresentation> presentation,
                                             PanelBackgroundStyle backgroundStyle) {
            return FloatingPanelController::create(title, size, presentation, backgroundStyle, panelServices);
        };
        services.panelContents.settings = [this](UpdateControls& updates) {
            SettingsPanelModel::Dependencies dependencies{*state_,    updates,    std::make_shared<FakePlatformInfo>(),
                                                          clipboard_, scheduler_, clock_};
            dependencies.shortcutRecording = recording_;
            settingsRoot_ = SettingsPanelContent::make(engine_, std::move(dependencies));
            return settingsRoot_;
        };
        services.desktop = desktop;
        services.windowList = std::make_shared<X11WindowList>();
        services.scheduler = scheduler_;
        services.clock = clock_;
        services.mainExecutor = executor_;
        services.fileSystem = files_;
        services.runDetached = AppState::threadPoolRunner();
        services.themeApplier = &PanelThemeController::shared();
        services.userDefaults = std::make_shared<FakeUserDefaults>();
        services.downloadsFolder = [this] { return folder_.path(); };
        services.beep = [] {};
        services.quit = [] {};
        return services;
    }

    SettingsPanelModel& panel() { return *settingsRoot_->property("panel").value<SettingsPanelModel*>(); }
    bool settingsRootShown() const {
        return settingsRoot_ != nullptr && settingsRoot_->window() != nullptr && settingsRoot_->window()->isActive();
    }

    QQuickItem* item(const char* name) { return x11::itemNamed(*settingsRoot_, QString::fromLatin1(name)); }

    // Once the shortcuts page has slid into place, scrolls a shortcut field into view (the
    // page may have scrolled to a message below), clicks its middle through the X server
    // and waits until it records.
    void startRecording(const char* name) {
        QQuickItem* page = item("page-shortcuts");
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(processUntil([page] { return page->property("shown").toDouble() == 1.0; }));
        auto* field = item(name);
        ASSERT_NE(field, nullptr) << name;
        ASSERT_TRUE(QMetaObject::invokeMethod(item("detailScroll"), "reveal",
                                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(field)),
                                              Q_ARG(QVariant, QVariant())));
        const QPointF middle = field->mapToGlobal(QPointF(field->width() / 2, field->height() / 2));
        xdotool({"mousemove", "--sync", QString::number(qRound(middle.x())), QString::number(qRound(middle.y())),
                 "click", "1"});
        ASSERT_TRUE(processUntil([field] { return field->property("recording").toBool(); })) << name;
    }

    // The global history key's presses the hot-key manager has logged.
    long historyPresses() {
        logger_->flush();
        std::ifstream log(support_ / "Logs" / "app.log");
        long presses = 0;
        for (std::string line; std::getline(log, line);) {
            presses += line.ends_with("hotkey pressed id=history suppressed=false") ? 1 : 0;
        }
        return presses;
    }

    // Waits until a recording's last key can no longer be taken for a global press.
    void waitForGlobalKeys() {
        ASSERT_TRUE(processUntil([this] { return !recording_->suppressesGlobalActions(); }));
    }

    AppState& state() { return *state_; }
    AppDelegate& delegate() { return *delegate_; }

    // The whole of `shown` lies within what the page shows of itself.
    bool isWhollyShown(QQuickItem& shown) {
        QQuickItem* page = item("detailScroll");
        const QRectF at = shown.mapRectToItem(page, QRectF(0, 0, shown.width(), shown.height()));
        return at.top() >= 0 && at.bottom() <= page->height();
    }

private:
    TemporaryFolder folder_;
    std::filesystem::path support_ = folder_.path() / "Tavrilune";
    std::shared_ptr<SystemClock> clock_ = std::make_shared<SystemClock>();
    std::shared_ptr<QtScheduler> scheduler_ = std::make_shared<QtScheduler>();
    std::shared_ptr<QtMainExecutor> executor_ = std::make_shared<QtMainExecutor>();
    std::shared_ptr<PosixFileSystem> files_ = std::make_shared<PosixFileSystem>();
    std::shared_ptr<DiagnosticLogger> logger_ = std::make_shared<DiagnosticLogger>(support_, clock_, nullptr);
    std::shared_ptr<ShortcutRecordingState> recording_ = std::make_shared<ShortcutRecordingState>(clock_);
    QQmlEngine engine_;
    QQuickItem* settingsRoot_ = nullptr;
    std::shared_ptr<ClipboardCoordinator> clipboard_;
    std::shared_ptr<AppState> state_;
    std::unique_ptr<AppDelegate> delegate_;
};

TEST_F(SettingsShortcutX11Test, AKeyOurOwnGrabHoldsStillReachesTheFieldThatRecords) {
    delegate().applicationDidFinishLaunching();
    delegate().showSettingsPanelAction();
    ASSERT_TRUE(processUntil([this] { return settingsRootShown(); }));
    panel().selectSection(SettingsSection::shortcuts);
    QCoreApplication::processEvents();

    startRecording("recorder-history");
    xdotool({"key", "ctrl+shift+h"});
    ASSERT_TRUE(processUntil([this] { return state().settings().historyHotKey == kControlShiftH; }));
    waitForGlobalKeys();

    // The new key opens the history panel; the old one does nothing any more. Each press
    // is read before the next, so Alt+V would have been logged before the second press.
    const long pressesBefore = historyPresses();
    xdotool({"key", "ctrl+shift+h"});
    ASSERT_TRUE(processUntil([&] { return historyPresses() == pressesBefore + 1; }));
    xdotool({"key", "alt+v"});
    xdotool({"key", "ctrl+shift+h"});
    ASSERT_TRUE(processUntil([&] { return historyPresses() >= pressesBefore + 2; }));
    EXPECT_EQ(historyPresses(), pressesBefore + 2);

    // The todo field records the combination the history grab holds: recording lets the
    // grab go, so the key reaches the field, and history gives it up.
    delegate().showSettingsPanelAction();
    startRecording("recorder-todo");
    QQuickItem* page = item("detailScroll");
    const double scrolled = page->property("contentY").toDouble();
    xdotool({"key", "ctrl+shift+h"});
    ASSERT_TRUE(processUntil([this] { return state().settings().todoHotKey == kControlShiftH; }));
    EXPECT_EQ(state().settings().historyHotKey, HotKey::unset());
    EXPECT_EQ(state().hotKeyMessage(), "已与「历史」冲突，已清空该项并应用当前快捷键。");
    EXPECT_EQ(historyPresses(), pressesBefore + 2);
    // The message below the quick actions is further from the field just set than the
    // page is tall: the page stays where it is, the field in view.
    QCoreApplication::processEvents();
    EXPECT_TRUE(isWhollyShown(*item("recorder-todo")));
    EXPECT_EQ(page->property("contentY").toDouble(), scrolled);
}

// On a window tall enough for a quick action's field and the message together, the page
// scrolls only as far as shows both, then not again.
TEST_F(SettingsShortcutX11Test, SettingAKeyShowsItsFieldAndTheMessageTogether) {
    delegate().applicationDidFinishLaunching();
    delegate().showSettingsPanelAction();
    ASSERT_TRUE(processUntil([this] { return settingsRootShown(); }));
    QQuickWindow& window = *item("detailScroll")->window();
    window.resize(window.width(), 1050);
    panel().selectSection(SettingsSection::shortcuts);
    panel().addQuickActionRule();
    QQuickItem& page = *item("detailScroll");
    ASSERT_TRUE(processUntil([&] { return item("ruleRecorder") != nullptr && page.height() > 900; }));

    QQuickItem& field = *item("ruleRecorder");
    const auto ruleKey = [this] {
        const auto& rules = state().settings().quickActions;
        return rules.empty() ? HotKey::unset() : rules.front().hotKey;
    };
    std::optional<double> scrolled;
    for (const char* key : {"F7", "F8"}) {
        SCOPED_TRACE(key);
        startRecording("ruleRecorder");
        ASSERT_TRUE(isWhollyShown(field));
        const HotKey before = ruleKey();
        xdotool({"key", key});
        ASSERT_TRUE(processUntil([&] { return ruleKey() != before; }));
        QQuickItem& message = *item("hotKeyMessage");
        EXPECT_TRUE(processUntil([&] { return message.isVisible() && isWhollyShown(message); }));
        EXPECT_TRUE(isWhollyShown(field));
        EXPECT_EQ(state().hotKeyMessage(), "快捷键已应用。");
        if (scrolled) {
            EXPECT_EQ(page.property("contentY").toDouble(), *scrolled) << "both were in view already";
        }
        scrolled = page.property("contentY").toDouble();
        waitForGlobalKeys();
    }
}

} // namespace
} // namespace tavrilune::testing
