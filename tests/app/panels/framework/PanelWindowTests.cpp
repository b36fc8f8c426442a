#include "app/panels/framework/PanelWindow.h"

#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/framework/PanelKeyEventFilter.h"
#include "app/platform/fake/FakePanelWindowSystem.h"

namespace tavrilune {
namespace {

using PixelRect = PanelWindowSystem::PixelRect;

class PanelWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<PanelWindow> make(PanelWindow::Kind kind) {
        return std::make_unique<PanelWindow>(kind, "复制历史", QSize(400, 200), windowSystem_);
    }

    std::shared_ptr<FakePanelWindowSystem> windowSystem_ = std::make_shared<FakePanelWindowSystem>();
};

TEST_F(PanelWindowTest, ClearDrawerFallsBackToTheOpaqueBaseWithoutACompositor) {
    const auto& base = PanelTheme::current().palette.nsBgBase;
    const QColor opaqueBase = QColor::fromRgbF(base.red, base.green, base.blue, 1.0);
    auto window = make(PanelWindow::Kind::drawer);

    window->setBackgroundStyle(PanelBackgroundStyle::clear);
    EXPECT_EQ(window->color().alpha(), 0);

    windowSystem_->compositing = false;
    window->orderFrontAndActivate();
    EXPECT_EQ(window->color(), opaqueBase);

    windowSystem_->compositing = true;
    window->setBackgroundStyle(PanelBackgroundStyle::settings);
    EXPECT_EQ(window->color(), opaqueBase);
}

TEST_F(PanelWindowTest, OnlyDrawersAreMarkedBeforeTheyShowAndBothAskForTheKeyboard) {
    auto drawer = make(PanelWindow::Kind::drawer);
    drawer->orderFrontAndActivate();
    drawer->orderFrontAndActivate(); // already shown: nothing to mark again
    EXPECT_EQ(windowSystem_->preparedDrawers, std::vector<PanelWindowSystem::NativeWindow>{drawer->winId()});
    EXPECT_EQ(windowSystem_->activations.size(), 2u);
    EXPECT_TRUE(drawer->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(drawer->flags().testFlag(Qt::WindowStaysOnTopHint));

    auto plain = make(PanelWindow::Kind::plain);
    plain->orderFrontAndActivate();
    EXPECT_EQ(windowSystem_->preparedDrawers.size(), 1u);
    EXPECT_EQ(windowSystem_->activations.size(), 3u);
}

TEST_F(PanelWindowTest, ContentMovesBeyondTheEdgeInsideTheWindow) {
    auto window = make(PanelWindow::Kind::drawer);
    QQuickItem* host = window->contentHost();
    struct Case {
        PanelEdge edge;
        QPointF position;
    };
    for (const Case& test : {Case{PanelEdge::bottom, QPointF(0, 100)}, Case{PanelEdge::top, QPointF(0, -100)},
                             Case{PanelEdge::right, QPointF(200, 0)}, Case{PanelEdge::left, QPointF(-200, 0)}}) {
        window->setContentState(PanelContentState{test.edge, 0.5, 0.25});
        EXPECT_EQ(host->position(), test.position) << rawValue(test.edge);
        EXPECT_DOUBLE_EQ(host->opacity(), 0.25);
    }
    window->setContentState(PanelContentState::resting(PanelEdge::right));
    EXPECT_EQ(host->position(), QPointF(0, 0));
}

TEST_F(PanelWindowTest, InputRegionCoversEveryPixelARegionTouches) {
    auto window = make(PanelWindow::Kind::drawer);
    window->setInputRegion(std::vector<QRectF>{QRectF(10.5, 20.25, 30, 40), QRectF(5, 5, 0, 10)});
    const auto id = window->winId();
    EXPECT_EQ(windowSystem_->inputRegions[id], (std::vector<PixelRect>{PixelRect{10, 20, 31, 41}}));

    window->setInputRegion(std::nullopt);
    EXPECT_EQ(windowSystem_->inputRegions[id], std::nullopt);
}

TEST_F(PanelWindowTest, KeyFilterHandsTheShownKeyWindowsPressesToThePanelFirst) {
    auto window = make(PanelWindow::Kind::drawer);
    QQmlEngine engine;
    auto content = test::loadItem(engine, "import QtQuick\nItem { property int keys: 0; Keys.onPressed: keys += 1 }");
    ASSERT_TRUE(content);
    QQuickItem* field = content.get();
    window->hostContent(content.release());
    std::vector<std::uint32_t> panelKeys;
    new PanelKeyEventFilter(*window, [&](const KeyEvent& key) { // owned by the window
        panelKeys.push_back(key.keyCode);
        return key.keyCode == 53; // Escape
    });
    const auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    };

    press(Qt::Key_Escape); // hidden: nothing reaches the panel
    EXPECT_TRUE(panelKeys.empty());

    window->show();
    window->requestActivate();
    QDeadlineTimer deadline(30000);
    while (QGuiApplication::focusWindow() != window.get() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_EQ(QGuiApplication::focusWindow(), window.get());
    field->forceActiveFocus();

    press(Qt::Key_Escape);
    press(Qt::Key_Space);
    EXPECT_EQ(panelKeys, (std::vector<std::uint32_t>{53, 49}));
    EXPECT_EQ(field->property("keys").toInt(), 1); // only the key the panel left alone
}

} // namespace
} // namespace tavrilune
