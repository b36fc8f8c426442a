#include "app/panels/framework/StandardEditKeys.h"

#include <memory>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "app/panels/framework/PanelWindow.h"
#include "app/platform/fake/FakePanelWindowSystem.h"
#include "core/model/HotKey.h"

namespace tavrilune {
namespace {

using Action = StandardEditKeys::Action;

// X keycodes of the keys in the positions of A and W.
constexpr quint32 xKeycodeA = 38;
constexpr quint32 xKeycodeW = 25;

TEST(StandardEditKeysTest, OnlyCtrlAloneWithAKeyOfTheTableIsAShortcut) {
    constexpr auto command = HotKey::commandFlag;
    constexpr auto capsLock = 0x10000u;
    struct Case {
        std::uint32_t keyCode;
        std::uint32_t flags;
        std::optional<Action> expected;
    };
    for (const Case& test : {
             Case{0, command, Action::selectAll},
             Case{7, command, Action::cut},
             Case{8, command, Action::copy},
             Case{9, command, Action::paste},
             Case{13, command, Action::close},
             Case{8, command | capsLock, Action::copy},
             Case{9, command | HotKey::shiftFlag, std::nullopt},
             Case{8, command | HotKey::optionFlag, std::nullopt},
             Case{8, HotKey::controlFlag, std::nullopt},
             Case{8, 0, std::nullopt},
             Case{1, command, std::nullopt},
         }) {
        EXPECT_EQ(StandardEditKeys::action(KeyEvent{test.keyCode, test.flags, "", false}), test.expected)
            << test.keyCode << " " << test.flags;
    }
}

class PanelWindowKeysTest : public ::testing::Test {
protected:
    void open(PanelWindow::Kind kind, const QByteArray& qml) {
        window_ = std::make_unique<PanelWindow>(kind, "复制历史", QSize(400, 200), windowSystem_);
        auto content = test::loadItem(engine_, qml);
        ASSERT_TRUE(content);
        window_->hostContent(content.release());
        window_->show();
    }

    // Ctrl with the key in `xKeycode`'s position while a layout puts `key` there.
    void pressCtrl(quint32 xKeycode, int key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier, xKeycode, 0, 0x4, text);
        QCoreApplication::sendEvent(window_.get(), &event);
        accepted_ = event.isAccepted();
    }

    QQmlEngine engine_;
    std::shared_ptr<FakePanelWindowSystem> windowSystem_ = std::make_shared<FakePanelWindowSystem>();
    std::unique_ptr<PanelWindow> window_;
    bool accepted_ = false;
};

constexpr char fieldScene[] = R"(
    import QtQuick
    Item {
        TextInput { objectName: "field"; width: 200; height: 30; text: "привет"; focus: true }
    })";

TEST_F(PanelWindowKeysTest, SelectAllGoesByKeyPositionWhateverTheLayout) {
    open(PanelWindow::Kind::drawer, fieldScene);
    QQuickItem* field = test::findItem(*window_->content(), "field");
    field->forceActiveFocus();
    ASSERT_EQ(window_->activeFocusItem(), field);

    pressCtrl(xKeycodeA, 0x0444 /* the key a Russian layout puts there */, QStringLiteral("ф"));

    EXPECT_TRUE(accepted_);
    EXPECT_EQ(field->property("selectedText").toString(), QStringLiteral("привет"));
}

TEST_F(PanelWindowKeysTest, WithoutAFocusedResponderTheFieldBeingEditedTakesTheAction) {
    open(PanelWindow::Kind::drawer, R"(
        import QtQuick
        Item {
            FocusScope {
                width: 200; height: 30
                TextInput { objectName: "field"; anchors.fill: parent; text: "привет"; focus: true }
            }
            Item { objectName: "list"; y: 40; width: 200; height: 100 }
        })");
    QQuickItem* field = test::findItem(*window_->content(), "field");
    test::findItem(*window_->content(), "list")->forceActiveFocus();
    ASSERT_NE(window_->activeFocusItem(), field);
    ASSERT_EQ(StandardEditKeys::firstFieldEditor(window_->contentItem()), field);

    EXPECT_TRUE(StandardEditKeys::perform(*window_, Action::selectAll));
    EXPECT_EQ(field->property("selectedText").toString(), QStringLiteral("привет"));
}

TEST_F(PanelWindowKeysTest, WithNothingToEditTheShortcutIsNotHandled) {
    open(PanelWindow::Kind::drawer, "import QtQuick\nItem {}");
    EXPECT_FALSE(StandardEditKeys::perform(*window_, Action::paste));
}

TEST_F(PanelWindowKeysTest, CtrlWClosesAPlainPanelButNotADrawer) {
    int closes = 0;
    open(PanelWindow::Kind::drawer, "import QtQuick\nItem {}");
    window_->setOnClose([&] { ++closes; });
    pressCtrl(xKeycodeW, Qt::Key_W, "w");
    QCoreApplication::processEvents();
    EXPECT_FALSE(accepted_);
    EXPECT_TRUE(window_->isVisible());

    open(PanelWindow::Kind::plain, "import QtQuick\nItem {}");
    window_->setOnClose([&] { ++closes; });
    pressCtrl(xKeycodeW, Qt::Key_W, "w");
    QCoreApplication::processEvents();
    EXPECT_TRUE(accepted_);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(closes, 1);
}

} // namespace
} // namespace tavrilune
