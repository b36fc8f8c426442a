#include <memory>
#include <optional>
#include <string>

#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "app/clipboard/ClipboardCoordinator.h"
#include "app/panels/framework/FloatingPanelController.h"
#include "app/panels/settings/SettingsPanelContent.h"
#include "app/platform/NoUpdater.h"
#include "app/platform/SystemAccessibility.h"
#include "app/platform/fake/FakeNotifier.h"
#include "app/platform/fake/FakeUpdatePrompter.h"
#include "app/platform/fake/FakeUserDefaults.h"
#include "app/platform/fake/FakeWindowServer.h"
#include "app/platform/linux/LinuxPlatformInfo.h"
#include "app/platform/linux/X11Pasteboard.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "app/platform/linux/XdgAutostartLoginItemService.h"
#include "app/shell/UpdateManager.h"
#include "tests/app/state/AppStateTestSupport.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/x11/ScreenGrabTestSupport.h"
#include "tests/x11/QuickItems.h"
#include "tests/x11/X11Application.h"

namespace tavrilune::testing {
namespace {

using x11::processUntil;

class StillMotion final : public SystemAccessibility {
public:
    bool reduceMotion() const override { return true; }
    bool reduceTransparency() const override { return false; }
};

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
        services.accessibility = std::make_shared<StillMotion>();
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
    ASSERT_TRUE(processUntil([this] { return launchSwitchOn(); }));
    EXPECT_TRUE(panel().accessibilityGranted());
    EXPECT_TRUE(panel().screenCaptureGranted());
}

} // namespace
} // namespace tavrilune::testing
