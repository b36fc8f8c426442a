#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "app/panels/collage/CollagePanelContent.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "tests/app/panels/collage/CollagePanelTestSupport.h"
#include "tests/app/panels/design/ControlTestSupport.h"

namespace tavrilune {
namespace {

class CollageKeyTest;

// One key press as the keyboard delivers it.
struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool capsLock = false;
};

struct KeyCase {
    std::string name;
    std::function<void(CollageKeyTest&)> setup;
    std::vector<Press> presses;
    // How many of the presses went on past the panel.
    int passedOn = 0;
    std::function<void(CollageKeyTest&)> check;
};

// The panel's view in a shown window that has the keyboard, with a focused item behind
// it that counts the keys the panel leaves alone, and a text field.
class CollageKeyTest : public testing::CollageViewFixture, public ::testing::WithParamInterface<KeyCase> {
public:
    using CollagePanelFixture::closes;
    using CollagePanelFixture::detached;
    using CollagePanelFixture::dialogs;
    using CollagePanelFixture::finishRender;
    using CollagePanelFixture::folder;
    using CollageViewFixture::panel;
    using CollageViewFixture::status;

    CollageKeyTest() {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nItem { property int keys: 0; focus: true; Keys.onPressed: keys += 1\n"
                          "TextInput { objectName: 'field'; property int keys: 0; Keys.onPressed: (event) => {"
                          " keys += 1; event.accepted = false } } }",
                          QUrl(QStringLiteral("qrc:/tests/KeySink.qml")));
        sink.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!sink) {
            ADD_FAILURE() << "the scene did not load: " << component.errorString().toStdString();
            return;
        }
        showView();
        sink->setParentItem(window.contentItem());
        activateWindow();
        sink->forceActiveFocus();
    }
    ~CollageKeyTest() override { setReduceMotion(false); }

    void setReduceMotion(bool on) {
        desktop.reduceMotionValue = on;
        PanelThemeController::shared().readAccessibility(desktop);
    }
    void focusField() { test::item(*sink, "field")->forceActiveFocus(); }
    int sinkKeys() const { return sink->property("keys").toInt(); }
    int fieldKeys() { return test::item(*sink, "field")->property("keys").toInt(); }

    // Sends the press, and returns whether it went on past the panel.
    bool press(const Press& p) {
        const int before = sinkKeys() + fieldKeys();
        // The X state of a key event carries Lock for Caps Lock.
        QKeyEvent event(QEvent::KeyPress, p.key, p.modifiers, 0, 0, p.capsLock ? 0x02 : 0);
        QCoreApplication::sendEvent(&window, &event);
        return sinkKeys() + fieldKeys() > before;
    }

    void fillSlots(std::initializer_list<int> slots) {
        std::map<int, CollageSlotImage> images;
        for (int slot : slots) {
            images.emplace(slot, CollageSlotImage{std::nullopt, "/p" + std::to_string(slot) + ".png"});
        }
        panel->setSlotImages(images);
    }

    std::unique_ptr<QQuickItem> sink;
    FakeSystemAccessibility desktop;
};

TEST_P(CollageKeyTest, KeysActOnThePanelOrPassOn) {
    const KeyCase& c = GetParam();
    ASSERT_NE(panel, nullptr);
    if (c.setup) {
        c.setup(*this);
    }
    int passed = 0;
    for (const Press& p : c.presses) {
        passed += press(p) ? 1 : 0;
    }
    EXPECT_EQ(passed, c.passedOn);
    c.check(*this);
}

const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

const KeyCase kCases[] = {
    {"RightWithoutSelectionSelectsTheFirstSlot",
     {},
     {{Qt::Key_Right}},
     0,
     [](auto& t) { EXPECT_EQ(t.panel->selectedSlotID(), 0); }},
    {"LeftWithoutSelectionSelectsTheLastSlot",
     {},
     {{Qt::Key_Left}},
     0,
     [](auto& t) { EXPECT_EQ(t.panel->selectedSlotID(), 3); }},
    {"RightOnTheLastSlotWraps",
     [](auto& t) { t.panel->setSelectedSlotID(3); },
     {{Qt::Key_Right}},
     0,
     [](auto& t) { EXPECT_EQ(t.panel->selectedSlotID(), 0); }},
    {"UpAndDownPassOn",
     [](auto& t) { t.panel->setSelectedSlotID(1); },
     {{Qt::Key_Up}, {Qt::Key_Down}},
     2,
     [](auto& t) { EXPECT_EQ(t.panel->selectedSlotID(), 1); }},
    {"EscapeClearsTheSelectionThenCloses",
     [](auto& t) { t.panel->setSelectedSlotID(2); },
     {{Qt::Key_Escape}},
     0,
     [](auto& t) {
         EXPECT_EQ(t.panel->selectedSlotID(), std::nullopt);
         EXPECT_EQ(t.closes, 0);
         t.press({Qt::Key_Escape});
         EXPECT_EQ(t.closes, 1);
     }},
    {"CtrlZeroResetsTheViewportAnimated",
     [](auto& t) {
         t.panel->adjustViewportZoom(2.5);
         t.panel->panViewport(QPointF(40, -10));
         t.panel->endViewportPan();
     },
     {{Qt::Key_0, kCtrl}},
     0,
     [](auto& t) {
         EXPECT_EQ(t.panel->viewportZoom(), 1);
         EXPECT_EQ(t.panel->viewportOffset(), QPointF());
         EXPECT_TRUE(t.panel->viewportAnimated());
     }},
    {"CtrlZeroUnderReduceMotionResetsAtOnce",
     [](auto& t) {
         t.setReduceMotion(true);
         t.panel->adjustViewportZoom(0.4);
         t.panel->panViewport(QPointF(-3, 7));
         t.panel->endViewportPan();
     },
     {{Qt::Key_0, kCtrl}},
     0,
     [](auto& t) {
         EXPECT_EQ(t.panel->viewportZoom(), 1);
         EXPECT_EQ(t.panel->viewportOffset(), QPointF());
         EXPECT_FALSE(t.panel->viewportAnimated());
     }},
    {"DeleteOnAnEmptySelectedSlotPassesOn",
     [](auto& t) {
         t.fillSlots({0});
         t.panel->setSelectedSlotID(1);
     },
     {{Qt::Key_Backspace}, {Qt::Key_Delete}},
     2,
     [](auto& t) { EXPECT_EQ(t.panel->filledSlotCount(), 1); }},
    {"DeleteOnAFilledSlotRemovesItsImage",
     [](auto& t) {
         t.fillSlots({0, 1});
         t.panel->setSlotPlacements({{1, CollageImagePlacement(2, 0, 0)}});
         t.panel->setSelectedSlotID(1);
     },
     {{Qt::Key_Backspace}},
     0,
     [](auto& t) {
         EXPECT_EQ(t.panel->slotImages().size(), 1u);
         EXPECT_TRUE(t.panel->slotPlacements().empty());
         EXPECT_EQ(t.panel->selectedSlotID(), 1) << "the selection stays";
     }},
    {"CtrlShiftSAndCtrlSWithCapsLockPassOn",
     {},
     {{Qt::Key_S, kCtrl | Qt::ShiftModifier}, {Qt::Key_S, kCtrl, true}},
     2,
     [](auto& t) { EXPECT_TRUE(t.dialogs->saves.empty()); }},
    {"CtrlSAsksWhereToSave", {}, {{Qt::Key_S, kCtrl}}, 0, [](auto& t) { EXPECT_EQ(t.dialogs->saves.size(), 1u); }},
    {"DuringARenderCopyAndSaveAreUsedUpAndTheirRendersDropped",
     [](auto& t) { t.panel->copyCollage(); },
     {{Qt::Key_C, kCtrl}, {Qt::Key_S, kCtrl}},
     0,
     [](auto& t) {
         ASSERT_EQ(t.dialogs->saves.size(), 1u) << "the dialog still opens";
         t.dialogs->saves[0].answer(std::optional(t.folder.path() / "x.png"));
         EXPECT_EQ(t.detached.size(), 1u) << "only the first render runs";
         t.finishRender();
         EXPECT_FALSE(std::filesystem::exists(t.folder.path() / "x.png"));
         EXPECT_EQ(t.status(), "已复制到剪贴板（2160 × 2160）");
     }},
    {"AFocusedTextFieldGetsEveryKey",
     [](auto& t) {
         t.focusField();
         t.fillSlots({0});
         t.panel->setSelectedSlotID(0);
         t.panel->adjustViewportZoom(2);
     },
     {{Qt::Key_Right},
      {Qt::Key_Left},
      {Qt::Key_Escape},
      {Qt::Key_Backspace},
      {Qt::Key_0, kCtrl},
      {Qt::Key_C, kCtrl},
      {Qt::Key_S, kCtrl}},
     7,
     [](auto& t) {
         EXPECT_EQ(t.panel->selectedSlotID(), 0);
         EXPECT_EQ(t.panel->filledSlotCount(), 1);
         EXPECT_EQ(t.panel->viewportZoom(), 2);
         EXPECT_EQ(t.closes, 0);
         EXPECT_FALSE(t.panel->isRendering());
         EXPECT_TRUE(t.dialogs->saves.empty());
     }},
};

INSTANTIATE_TEST_SUITE_P(Keys, CollageKeyTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

} // namespace
} // namespace tavrilune
