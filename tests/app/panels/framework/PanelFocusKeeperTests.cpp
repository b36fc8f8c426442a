#include "app/panels/framework/PanelFocusKeeper.h"

#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "app/panels/framework/PanelWindow.h"
#include "app/platform/fake/FakePanelWindowSystem.h"

namespace tavrilune {
namespace {

// A search field, controls as Qt makes them (they take the keyboard on a click), a form
// with a field of its own that comes and goes, a combo box with its list, and an item
// that takes keys itself.
constexpr const char* kScene = R"(
import QtQuick
import QtQuick.Controls
Item {
    width: 600; height: 200
    property alias formShown: form.active
    property alias tabsShown: tabs.visible
    TextInput { objectName: "search"; width: 100; height: 20 }
    Item {
        id: tabs
        Button { objectName: "tab"; x: 120; width: 40; height: 20 }
        Switch { objectName: "switch"; x: 120; y: 40; width: 40; height: 20 }
    }
    Loader {
        id: form
        active: false
        x: 200; width: 100; height: 20
        sourceComponent: TextInput { objectName: "formField" }
    }
    ComboBox { objectName: "combo"; x: 320; width: 100; height: 20; model: ["低", "中", "高"] }
    Item { objectName: "recorder"; x: 440; width: 40; height: 20; activeFocusOnTab: true }
}
)";

class PanelFocusKeeperTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<PanelWindow>(PanelWindow::Kind::drawer, "复制历史", QSize(600, 200),
                                               std::make_shared<FakePanelWindowSystem>());
        auto content = test::loadItem(engine, kScene);
        ASSERT_TRUE(content);
        scene = content.get();
        window->hostContent(content.release());
        window->show();
        window->requestActivate();
        ASSERT_TRUE(settleUntil([&] { return QGuiApplication::focusWindow() == window.get(); }));
        item("search")->forceActiveFocus();
        settle();
    }

    template <typename Condition>
    bool settleUntil(Condition condition) {
        QDeadlineTimer deadline(30000);
        while (!condition() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return condition();
    }
    void settle() {
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
        }
    }

    QQuickItem* item(const char* name) { return scene->findChild<QQuickItem*>(QString::fromLatin1(name)); }
    QQuickItem* focus() { return window->activeFocusItem(); }
    QString focusName() { return focus() != nullptr ? focus()->objectName() : QStringLiteral("nothing"); }

    void click(const char* name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name;
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                            std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons()}}) {
            QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(window.get(), &event);
        }
        settle();
    }
    void press(int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &up);
        settle();
    }

    QQmlEngine engine;
    std::unique_ptr<PanelWindow> window;
    QQuickItem* scene = nullptr;
};

TEST_F(PanelFocusKeeperTest, AClickOnAButtonTabOrSwitchLeavesTheKeyboardInTheField) {
    for (const char* control : {"tab", "switch"}) {
        SCOPED_TRACE(control);
        click(control);
        EXPECT_EQ(focusName(), QStringLiteral("search"));
    }
}

TEST_F(PanelFocusKeeperTest, AClosedFormOrPageGivesTheKeyboardBackToTheFieldThatHadItBefore) {
    scene->setProperty("formShown", true);
    item("formField")->forceActiveFocus();
    settle();
    ASSERT_EQ(focusName(), QStringLiteral("formField"));

    scene->setProperty("formShown", false);
    settle();
    EXPECT_EQ(focusName(), QStringLiteral("search"));

    // A page hidden under the keyboard: the form's field is gone, the search field stays.
    scene->setProperty("formShown", true);
    item("formField")->forceActiveFocus();
    item("tab")->forceActiveFocus();
    scene->setProperty("formShown", false);
    scene->setProperty("tabsShown", false);
    settle();
    EXPECT_EQ(focusName(), QStringLiteral("search"));
}

TEST_F(PanelFocusKeeperTest, AComboBoxListKeepsWhatItHoldsWhileOpenAndTheFieldHasTheKeysOnceItCloses) {
    QObject* list = item("combo")->property("popup").value<QObject*>();
    ASSERT_NE(list, nullptr);
    click("combo");
    ASSERT_TRUE(settleUntil([&] { return list->property("opened").toBool(); }));
    QQuickItem* holder = focus();
    settle();
    EXPECT_EQ(focus(), holder) << "the open list lost what it held";
    EXPECT_TRUE(list->property("visible").toBool());

    QMetaObject::invokeMethod(list, "close");
    ASSERT_TRUE(settleUntil([&] { return !list->property("visible").toBool(); }));
    settle();
    EXPECT_EQ(focusName(), QStringLiteral("search"));
}

TEST_F(PanelFocusKeeperTest, TabStillReachesControlsAndAnItemThatTakesKeysKeepsThem) {
    item("tab")->setProperty("focusPolicy", Qt::StrongFocus);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("tab"));

    item("recorder")->forceActiveFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(focusName(), QStringLiteral("recorder"));
}

TEST_F(PanelFocusKeeperTest, NothingIsTakenWhileTheWindowDoesNotHaveTheKeyboard) {
    auto other = std::make_unique<QWindow>();
    other->show();
    other->requestActivate();
    ASSERT_TRUE(settleUntil([&] { return QGuiApplication::focusWindow() == other.get(); }));
    scene->setProperty("formShown", true);
    item("formField")->forceActiveFocus();
    scene->setProperty("formShown", false);
    settle();
    EXPECT_EQ(QGuiApplication::focusWindow(), other.get());

    window->requestActivate();
    ASSERT_TRUE(settleUntil([&] { return QGuiApplication::focusWindow() == window.get(); }));
    EXPECT_TRUE(settleUntil([&] { return focusName() == QStringLiteral("search"); })) << focusName().toStdString();
}

} // namespace
} // namespace tavrilune
