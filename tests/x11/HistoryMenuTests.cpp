#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

#include "app/panels/framework/FloatingPanelController.h"
#include "app/panels/history/HistoryMenuPresenter.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "tests/x11/DeliveredEvents.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/Xdotool.h"

namespace tavrilune {
namespace {

using testing::clickAt;
using testing::xdotool;
using x11::processUntil;

HistoryMenuEntry counting(std::string title, int& count) {
    return HistoryMenuEntry::action(std::move(title), std::string("doc.on.clipboard"), [&count] { ++count; });
}

// A history menu over a shown panel that hides when clicked outside.
class HistoryMenuX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        x11::application();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    void SetUp() override {
        FloatingPanelController::Services services;
        services.accessibility = std::make_shared<FakeSystemAccessibility>();
        services.windowSystem = std::make_shared<XcbPanelWindowSystem>();
        services.log = [](const std::string&) {};
        controller_ = FloatingPanelController::create("历史", QSize(400, 300), PanelPresentation::todoDefault(),
                                                      PanelBackgroundStyle::clear, std::move(services));
        QQmlComponent component(&engine_);
        component.setData("import QtQuick\nRectangle { color: \"steelblue\" }", QUrl("qrc:/tests/Content.qml"));
        controller_->setContent(qobject_cast<QQuickItem*>(component.create()), false);
        controller_->setRequestedAutoHideEnabled(true);
        controller_->show(std::nullopt, true);
        window_ = controller_->window().qtWindow();
        ASSERT_TRUE(processUntil([&] { return window_->isExposed(); }));
        const QPoint inside = window_->geometry().center();
        xdotool({"mousemove", QString::number(inside.x()), QString::number(inside.y())});
    }

    void TearDown() override {
        controller_.reset();
        QCoreApplication::processEvents();
    }

    std::vector<HistoryMenuEntry> entries() {
        HistoryMenuEntry disabled = counting("第二项", second_);
        disabled.isEnabled = false;
        HistoryMenuEntry checked = HistoryMenuEntry::action("已收藏", std::string("star"), [] {});
        checked.isChecked = true;
        std::vector<HistoryMenuEntry> nested{HistoryMenuEntry::action("更深", std::nullopt, [] {})};
        return {counting("第一项", first_),
                std::move(disabled),
                counting("第三项", third_),
                std::move(checked),
                HistoryMenuEntry::separator(),
                HistoryMenuEntry::submenu("更多", std::string("folder"),
                                          {HistoryMenuEntry::submenu("子菜单", std::nullopt, std::move(nested))})};
    }

    QPoint centreOf(QMenu& menu, int index) {
        return menu.mapToGlobal(menu.actionGeometry(menu.actions()[index]).center());
    }

    QQmlEngine engine_;
    std::unique_ptr<FloatingPanelController> controller_;
    QWindow* window_ = nullptr;
    int first_ = 0;
    int second_ = 0;
    int third_ = 0;
};

TEST_F(HistoryMenuX11Test, AChosenEntryRunsItsActionAndThePanelStaysShown) {
    QPointer<QMenu> menu = HistoryMenuPresenter::show(entries(), HistoryMenuPresenter::Style::native);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(processUntil([&] { return menu->isVisible() && menu->windowHandle()->isExposed(); }));
    EXPECT_LE((menu->geometry().topLeft() - QCursor::pos()).manhattanLength(), 2) << "at the pointer";
    EXPECT_TRUE(menu->actions()[3]->isChecked());
    EXPECT_EQ(menu->actions()[5]->menu()->actions()[0]->menu()->actions().size(), 1);

    const QDir renders(QFileInfo(QStringLiteral(TAVRILUNE_TEST_OUTPUT)).dir().filePath(QStringLiteral("test-renders")));
    QDir().mkpath(renders.path());
    EXPECT_TRUE(menu->grab().save(renders.filePath(QStringLiteral("HistoryMenu.png"))));

    // A menu chooses on the release.
    x11::DeliveredEvents releases(menu.data(), QEvent::MouseButtonRelease);
    clickAt(centreOf(*menu, 1));
    ASSERT_TRUE(processUntil([&] { return releases.count == 1; })) << "the click never reached the menu";
    EXPECT_EQ(second_, 0) << "a disabled entry cannot fire";
    ASSERT_TRUE(menu && menu->isVisible()) << "and does not close the menu";

    // The panel learns of a press before the menu of its release: once the entry has run,
    // a press taken for an outside click would have begun the panel's hide.
    clickAt(centreOf(*menu, 2));
    ASSERT_TRUE(processUntil([&] { return third_ == 1; }));
    EXPECT_TRUE(processUntil([&] { return !menu; }));
    EXPECT_EQ(first_, 0);
    EXPECT_FALSE(controller_->isAnimatingHide()) << "the press that picked the entry is no outside click";
    EXPECT_TRUE(window_->isVisible());
}

} // namespace
} // namespace tavrilune
