#include <memory>
#include <vector>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>

#include <gtest/gtest.h>

#include "app/capture/overlay/RecordHUDPanel.h"
#include "app/platform/fake/FakePanelWindowSystem.h"

namespace tavrilune::testing {
namespace {

// Counts the key presses that reach the content's focused item.
class KeyTarget final : public QQuickItem {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++presses;
        event->accept();
    }
};

struct OffscreenPanel {
    OffscreenPanel() {
        auto root = std::make_unique<QQuickItem>();
        background = new RecordHUDWindowDragView(root.get());
        background->setSize(QSizeF(200, 60));
        target = new KeyTarget();
        // Owned by the root, as an item made in QML would be.
        target->setParent(root.get());
        target->setParentItem(root.get());
        target->setFlag(QQuickItem::ItemIsFocusScope);
        panel.setContent(std::move(root));
        panel.setGeometry(100, 100, 200, 60);
        panel.setKeyHandler([this](const KeyEvent& key) {
            handled.push_back(key.keyCode);
            return key.keyCode == 53;
        });
        panel.present();
        target->forceActiveFocus();
    }

    void sendKey(int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&panel, &event);
    }
    void sendMouse(QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, panel.mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&panel, &event);
    }

    std::shared_ptr<FakePanelWindowSystem> windows = std::make_shared<FakePanelWindowSystem>();
    RecordHUDPanel panel{windows};
    RecordHUDWindowDragView* background = nullptr;
    KeyTarget* target = nullptr;
    std::vector<std::uint32_t> handled;
};

TEST(RecordHUDPanel, OffersEveryKeyToItsHandlerBeforeTheContent) {
    OffscreenPanel hud;
    EXPECT_EQ(hud.windows->preparedDrawers.size(), 1u);
    EXPECT_EQ(hud.windows->activations.size(), 1u);
    hud.sendKey(Qt::Key_Escape);
    hud.sendKey(Qt::Key_5);
    EXPECT_EQ(hud.handled, (std::vector<std::uint32_t>{53, 23}));
    // The handler took Escape; the digit went on to the focused item.
    EXPECT_EQ(hud.target->presses, 1);
}

TEST(RecordHUDPanel, FollowsThePointerItselfWhereTheWindowSystemOffersNoMove) {
    OffscreenPanel hud;
    hud.sendMouse(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    hud.sendMouse(QEvent::MouseMove, {70, 50}, Qt::LeftButton);
    EXPECT_EQ(hud.panel.position(), QPoint(150, 130));
    hud.sendMouse(QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
    hud.sendMouse(QEvent::MouseMove, {90, 90}, Qt::NoButton);
    EXPECT_EQ(hud.panel.position(), QPoint(150, 130));
}

TEST(RecordHUDPanel, IsCutToItsShapeOnlyWithoutACompositingManager) {
    OffscreenPanel hud;
    hud.panel.setVisibleShape(QRectF(10, 5, 180, 50), 25);
    EXPECT_TRUE(hud.panel.mask().isEmpty());
    hud.windows->compositing = false;
    hud.panel.setVisibleShape(QRectF(10, 5, 180, 50), 25);
    EXPECT_TRUE(hud.panel.mask().contains(QPoint(100, 30)));
    EXPECT_FALSE(hud.panel.mask().contains(QPoint(11, 6)));
    EXPECT_FALSE(hud.panel.mask().contains(QPoint(5, 30)));
}

} // namespace
} // namespace tavrilune::testing
