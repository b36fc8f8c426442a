#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QScreen>
#include <QWheelEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/panels/framework/FloatingPanelController.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "app/platform/linux/XcbSupport.h"
#include "tests/x11/X11Application.h"
#include "tests/x11/X11Windows.h"
#include "tests/x11/Xdotool.h"

namespace tavrilune {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

using XcbSupport::Pointer;

using x11::connection;
using x11::processUntil;
using x11::serverGeometry;
using x11::WindowBeneath;

using testing::xdotool;

std::vector<std::string> atomNames(xcb_window_t window, const char* property) {
    auto* c = connection();
    const std::string name(property);
    Pointer<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.c_str()), nullptr));
    Pointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_ATOM, 0, 64), nullptr));
    std::vector<std::string> names;
    if (!reply) {
        return names;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    for (int index = 0; index < xcb_get_property_value_length(reply.get()) / 4; ++index) {
        Pointer<xcb_get_atom_name_reply_t> atomName(
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[index]), nullptr));
        names.emplace_back(xcb_get_atom_name_name(atomName.get()), xcb_get_atom_name_name_length(atomName.get()));
    }
    return names;
}

std::optional<std::uint32_t> cardinal(xcb_window_t window, const char* property) {
    auto* c = connection();
    const std::string name(property);
    Pointer<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.c_str()), nullptr));
    Pointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) {
        return std::nullopt;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

class PanelWindowX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        x11::application();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ClotheslineHitRegions::registerQmlTypes();
    }

    void SetUp() override {
        windowSystem_ = std::make_shared<XcbPanelWindowSystem>();
        screen_ = QGuiApplication::primaryScreen()->availableGeometry();
    }

    void TearDown() override {
        controller_.reset();
        QCoreApplication::processEvents();
    }

    void makeDrawer(const PanelPresentation& presentation) {
        FloatingPanelController::Services services;
        services.accessibility = std::make_shared<FakeSystemAccessibility>();
        services.windowSystem = windowSystem_;
        services.log = [this](const std::string& line) { lines_.push_back(line); };
        controller_ = FloatingPanelController::create("待办", QSize(400, 300), presentation,
                                                      PanelBackgroundStyle::clear, std::move(services));
    }

    QQuickItem* load(const QByteArray& qml) {
        QQmlComponent component(&engine_);
        component.setData(qml, QUrl(QStringLiteral("qrc:/tests/Content.qml")));
        auto* item = qobject_cast<QQuickItem*>(component.create());
        EXPECT_NE(item, nullptr) << component.errorString().toStdString();
        return item;
    }

    // Shows the drawer and waits until the server has it where the rules put it.
    void showDrawer(const QRect& expected) {
        controller_->show(std::nullopt, true);
        auto* window = controller_->window().qtWindow();
        ASSERT_TRUE(processUntil([&] { return window->isExposed() && serverGeometry(window->winId()) == expected; }))
            << "the server has the drawer at " << serverGeometry(window->winId()).x() << ","
            << serverGeometry(window->winId()).y() << " " << serverGeometry(window->winId()).width() << "x"
            << serverGeometry(window->winId()).height();
    }

    // The todo drawer against the right edge: 34 % of the width within 380 to 560.
    QRect rightDrawerFrame() const {
        const int width = std::clamp(int(screen_.width() * 0.34), 380, 560);
        return QRect(screen_.x() + screen_.width() - width, screen_.y(), width, screen_.height());
    }

    std::shared_ptr<XcbPanelWindowSystem> windowSystem_;
    QRect screen_;
    QQmlEngine engine_;
    std::vector<std::string> lines_;
    std::unique_ptr<FloatingPanelController> controller_;
};

TEST_F(PanelWindowX11Test, PanelDrawerShowsAtItsFrameOnEveryDesktopOffTheTaskBar) {
    makeDrawer(PanelPresentation::todoDefault());
    controller_->setContent(load("import QtQuick\nRectangle { color: \"steelblue\" }"), false);

    showDrawer(rightDrawerFrame());
    auto* qtWindow = static_cast<QQuickWindow*>(controller_->window().qtWindow());
    // The window manager let the activation request through.
    EXPECT_TRUE(processUntil([&] { return qtWindow->isActive(); }));
    // The private server runs no compositing manager: a clear drawer falls back to opaque.
    EXPECT_FALSE(windowSystem_->hasCompositingManager());
    EXPECT_EQ(qtWindow->color().alpha(), 255);

    const auto window = static_cast<xcb_window_t>(qtWindow->winId());
    EXPECT_TRUE(processUntil([&] { return cardinal(window, "_NET_WM_DESKTOP") == 0xFFFFFFFFu; }));
    const auto states = atomNames(window, "_NET_WM_STATE");
    EXPECT_THAT(states, Contains("_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_THAT(states, Contains("_NET_WM_STATE_SKIP_PAGER"));
    EXPECT_THAT(states, Contains("_NET_WM_STATE_ABOVE"));
}

TEST_F(PanelWindowX11Test, PanelAutoHideHidesOnAClickElsewhereButNotOnAWheelTurn) {
    WindowBeneath beneath(QRect(100, 100, 600, 500));
    ASSERT_TRUE(processUntil([&] { return beneath.isExposed(); }));
    makeDrawer(PanelPresentation::todoDefault());
    controller_->setContent(load("import QtQuick\nRectangle { color: \"steelblue\" }"), false);
    controller_->setRequestedAutoHideEnabled(true);
    showDrawer(rightDrawerFrame());
    auto* window = controller_->window().qtWindow();

    xdotool({"mousemove", "400", "350", "click", "4"});
    ASSERT_TRUE(processUntil([&] { return beneath.wheels > 0; }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(controller_->isAnimatingHide());

    xdotool({"click", "1"});
    ASSERT_TRUE(processUntil([&] { return !window->isVisible(); }));
    EXPECT_THAT(lines_, Contains(HasSubstr("hide title=待办 reason=outsideClick style=opaque")));
}

TEST_F(PanelWindowX11Test, PanelClickThroughLetsClicksOutsideItsRegionsReachTheWindowBeneath) {
    const QRect drawer = rightDrawerFrame();
    WindowBeneath beneath(QRect(drawer.x() - 200, 200, 600, 500));
    ASSERT_TRUE(processUntil([&] { return beneath.isExposed(); }));
    makeDrawer(PanelPresentation::todoDefault());
    ClotheslineHitRegionStore store;
    QQuickItem* content = load(R"(
        import QtQuick
        import Tavrilune.Panels
        Item {
            property int presses: 0
            Rectangle {
                x: 20; y: 300; width: 100; height: 100; color: "tomato"
                HitRegion.kind: HitRegion.Content
                MouseArea { anchors.fill: parent; onPressed: presses += 1 }
            }
        })");
    controller_->setClickThroughContent(content, store);
    showDrawer(drawer);
    ASSERT_EQ(store.regions().size(), 1u);

    const QPoint onCard = drawer.topLeft() + QPoint(70, 350);
    xdotool({"mousemove", QString::number(onCard.x()), QString::number(onCard.y()), "click", "1"});
    ASSERT_TRUE(processUntil([&] { return content->property("presses").toInt() == 1; }));
    EXPECT_EQ(beneath.presses, 0);

    const QPoint besideCard = drawer.topLeft() + QPoint(200, 350);
    xdotool({"mousemove", QString::number(besideCard.x()), QString::number(besideCard.y()), "click", "1"});
    ASSERT_TRUE(processUntil([&] { return beneath.presses == 1; }));
    EXPECT_EQ(content->property("presses").toInt(), 1);
    EXPECT_TRUE(controller_->window().qtWindow()->isVisible());
}

} // namespace
} // namespace tavrilune
