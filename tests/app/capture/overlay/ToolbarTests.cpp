// The annotation toolbar of the overlay over the real controller and its doubles: its
// place and reported frame, its buttons clicked where they are drawn, its header and
// option chips in the six themes.

#include <set>

#include <gtest/gtest.h>

#include "core/capture/ScreenshotToolbarLayout.h"
#include "tests/app/capture/overlay/OverlayTestSupport.h"

namespace tavrilune {
namespace {

using testing::kToolbarSelection;
using testing::OverlayScene;

// A clickable scene that reads the properties of its items.
struct ClickableScene : testing::ClickableOverlayScene {
    QVariant property(const char* name, const char* property) { return find(name)->property(property); }
};

ScreenshotViewRect viewRect(const QRectF& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

TEST(Toolbar, ItHangsUnderTheSelectionAndReportsItsFrameInDesktopPoints) {
    OverlayScene scene;
    scene.annotate(kToolbarSelection);
    QQuickItem* toolbar = test::item(scene.root(), "toolbar");
    ASSERT_TRUE(toolbar);
    const QRectF drawn = test::rectOf(*toolbar);
    EXPECT_DOUBLE_EQ(drawn.width(), 720);
    EXPECT_DOUBLE_EQ(drawn.center().x(), 372) << "12 points from the left edge";
    EXPECT_DOUBLE_EQ(drawn.center().y(), 300 + 24 + 48) << "below the padding";
    const ScreenshotRect desktop{drawn.x(), OverlayScene::height - drawn.bottom(), drawn.width(), drawn.height()};
    EXPECT_EQ(scene.controller().annotationToolbarFrame(), desktop);

    // A selection reaching the bottom pushes the toolbar up to 52 points above it.
    scene.controller().document()->updateSessionContentPadding(0);
    scene.annotate({100, 300, 600, 200});
    const QRectF pushed = test::rectOf(*test::item(scene.root(), "toolbar"));
    EXPECT_DOUBLE_EQ(pushed.center().y(), OverlayScene::height - 52);
    EXPECT_EQ(scene.controller().annotationToolbarFrame(),
              ScreenshotToolbarLayout::desktopRect(viewRect(pushed), scene.controller().screenFrame()));
}

TEST(Toolbar, EachToolButtonSelectsItsTool) {
    ClickableScene scene;
    scene.annotate(kToolbarSelection);
    for (const char* tool : {"line", "pen", "arrow", "mosaic", "text", "rectangle"}) {
        SCOPED_TRACE(tool);
        const std::string name = std::string("tool-") + tool;
        scene.click(name.c_str());
        EXPECT_EQ(scene.controller().document()->annotationToolName(), QString::fromLatin1(tool));
        EXPECT_TRUE(scene.property(name.c_str(), "isSelected").toBool());
        EXPECT_EQ(scene.property(name.c_str(), "tip").toString(), scene.property(name.c_str(), "title").toString());
    }
    EXPECT_EQ(scene.controller().selection()->draft(), std::nullopt) << "no click started a selection drag";
    EXPECT_TRUE(scene.controller().document()->annotations().empty()) << "nor an annotation";
    EXPECT_EQ(scene.controller().selection()->rect(), OverlayScene::desktopRect(kToolbarSelection));
}

TEST(Toolbar, TheOutputButtonsStartTheirOutputs) {
    struct Case {
        const char* button;
        const char* status;
        std::size_t dialogs;
    };
    for (const Case& c : {Case{"button-copy", "正在生成图片…", 0}, Case{"button-pin", "正在生成贴图…", 0},
                          Case{"button-download", "", 1}}) {
        SCOPED_TRACE(c.button);
        ClickableScene scene;
        scene.annotate(kToolbarSelection);
        scene.click(c.button);
        EXPECT_EQ(scene.controller().statusMessage().value_or(""), c.status);
        EXPECT_EQ(scene.session.dialogs->saves.size(), c.dialogs);
    }
}

TEST(Toolbar, UndoAndRedoAreDimmedAndInertOnEmptyStacks) {
    ClickableScene scene;
    scene.annotate(kToolbarSelection);
    for (const char* button : {"button-undo", "button-redo"}) {
        EXPECT_FALSE(scene.find(button)->isEnabled());
        EXPECT_DOUBLE_EQ(scene.find(button)->opacity(), 0.45);
    }
    scene.click("button-undo");
    EXPECT_FALSE(scene.controller().document()->canRedo());
    EXPECT_EQ(scene.controller().document()->draftAnnotation(), std::nullopt)
        << "the press under a dimmed button is still the toolbar's";

    scene.drag({200, 100}, {300, 200});
    ASSERT_EQ(scene.controller().document()->annotations().size(), 1U);
    EXPECT_TRUE(scene.find("button-undo")->isEnabled());
    EXPECT_DOUBLE_EQ(scene.find("button-undo")->opacity(), 1);
    EXPECT_EQ(scene.property("button-undo", "tip").toString(), QStringLiteral("撤销（Ctrl+Z）"));
    scene.click("button-undo");
    EXPECT_TRUE(scene.controller().document()->annotations().empty());
    EXPECT_EQ(scene.property("button-redo", "tip").toString(), QStringLiteral("取消撤销（Ctrl+Shift+Z）"));
    scene.click("button-redo");
    EXPECT_EQ(scene.controller().document()->annotations().size(), 1U);
}

TEST(Toolbar, WithRecognitionOpenNoToolIsSelectedButRecognitionIs) {
    ClickableScene scene;
    scene.annotate(kToolbarSelection);
    EXPECT_EQ(scene.property("button-ocr", "tip").toString(), QStringLiteral("识别并选择截图文字"));
    scene.click("button-ocr");
    ASSERT_TRUE(scene.controller().recognition()->presented());
    EXPECT_TRUE(scene.property("button-ocr", "isSelected").toBool());
    EXPECT_EQ(scene.property("button-ocr", "tip").toString(), QStringLiteral("退出 OCR 文本模式（Esc）"));
    for (const char* tool : {"tool-line", "tool-pen", "tool-rectangle", "tool-arrow", "tool-mosaic", "tool-text"}) {
        EXPECT_FALSE(scene.property(tool, "isSelected").toBool()) << tool;
    }
    // A tool closes recognition and shows as selected.
    scene.click("tool-arrow");
    EXPECT_FALSE(scene.controller().recognition()->presented());
    EXPECT_TRUE(scene.property("tool-arrow", "isSelected").toBool());
}

TEST(Toolbar, ALongImageDimsOnlyRecordingAndLongCapture) {
    ClickableScene scene;
    scene.annotate(kToolbarSelection);
    scene.controller().setLongImageSession(true);
    const std::set<std::string> dimmed{"button-record", "button-scrollingCapture"};
    for (const char* button : {"button-colorPicker", "button-download", "button-record", "button-scrollingCapture",
                               "button-ocr", "button-pin", "button-copy", "button-cancel", "tool-pen"}) {
        SCOPED_TRACE(button);
        const bool isDimmed = dimmed.contains(button);
        EXPECT_EQ(scene.find(button)->isEnabled(), !isDimmed);
        EXPECT_DOUBLE_EQ(scene.find(button)->opacity(), isDimmed ? 0.45 : 1);
    }
    EXPECT_TRUE(scene.property("button-copy", "isSelected").toBool()) << "copy is the prominent button";
    scene.click("button-colorPicker");
    EXPECT_TRUE(scene.controller().isPickingColor());
    EXPECT_EQ(scene.property("button-colorPicker", "tip").toString(), QStringLiteral("退出取色（Esc）"));
}

TEST(Toolbar, TheHotKeysShowInThePinAndCopyTooltips) {
    ClickableScene scene;
    AppState& store = scene.session.withStore();
    store.updateSettings([](AppSettings& settings) { settings.copyHotKey = HotKey::unset(); });
    scene.annotate(kToolbarSelection);
    EXPECT_EQ(scene.property("button-copy", "tip").toString(),
              QStringLiteral("复制到剪贴板（未设置 / 回车 / 双击选区）"));
    EXPECT_EQ(scene.property("button-pin", "tip").toString(),
              QStringLiteral("贴图到屏幕（%1）").arg(QString::fromStdString(scene.controller().pinHotKeyDisplay())));
}

// A click says the user knows the button: its tip goes and stays away while the pointer
// rests there, so it never lies over the popover the button opened.
TEST(Toolbar, AClickedButtonsTipGoesUntilThePointerComesBack) {
    ClickableScene scene;
    scene.annotate(kToolbarSelection);
    QQuickItem* record = scene.find("button-record");
    QObject* tip = test::toolTipOf(*record);
    ASSERT_TRUE(tip);
    const QPointF on = scene.rect(*record).center();
    test::movePointer(scene.window(), on);
    ASSERT_TRUE(tip->property("visible").toBool());
    scene.click(*record);
    EXPECT_TRUE(scene.controller().recording()->popoverShown());
    EXPECT_FALSE(tip->property("visible").toBool());
    test::movePointer(scene.window(), on + QPointF(1, 0));
    EXPECT_FALSE(tip->property("visible").toBool());

    scene.controller().recording()->closePopover();
    test::movePointer(scene.window(), {20, 20});
    test::movePointer(scene.window(), on);
    EXPECT_TRUE(tip->property("visible").toBool());
}

class ToolbarThemes : public test::ThemedControlTest {};

// The toolbar alone, cut out of the overlay.
QImage toolbarImage(OverlayScene& scene) {
    return scene.grab().copy(test::rectOf(scene.root(), "toolbar").toAlignedRect().adjusted(-16, -16, 16, 24));
}

TEST_P(ToolbarThemes, TheHeaderShowsOnlyUnderTechnicalPixelAndBrutalButtons) {
    OverlayScene scene;
    scene.annotate(kToolbarSelection);
    QQuickItem* header = test::item(scene.root(), "panelHeader");
    QQuickItem* buttons = test::item(scene.root(), "buttonRow");
    const QRectF toolbar = test::rectOf(scene.root(), "toolbar");
    const ThemeButtonChrome chromeKind = chrome();
    const bool shown = chromeKind == ThemeButtonChrome::technical || chromeKind == ThemeButtonChrome::pixel ||
                       chromeKind == ThemeButtonChrome::brutal;
    EXPECT_EQ(header->isVisible(), shown);
    if (shown) {
        EXPECT_GT(test::rectOf(*buttons).top(), test::rectOf(*header).bottom());
        EXPECT_EQ(test::item(scene.root(), "technicalHeader")->isVisible(), chromeKind == ThemeButtonChrome::technical);
        EXPECT_EQ(test::item(scene.root(), "pixelHeader")->isVisible(), chromeKind == ThemeButtonChrome::pixel);
        EXPECT_EQ(test::item(scene.root(), "brutalHeader")->isVisible(), chromeKind == ThemeButtonChrome::brutal);
    } else {
        EXPECT_DOUBLE_EQ(test::rectOf(*buttons).top(), toolbar.top() + 8) << "no header and no gap";
    }
    for (const char* tool : {"line", "pen", "rectangle", "arrow", "mosaic", "text"}) {
        scene.controller().document()->selectAnnotationTool(QString::fromLatin1(tool));
        keep(toolbarImage(scene), QStringLiteral("toolbar-%1").arg(QString::fromLatin1(tool)));
    }
}

TAVRILUNE_ALL_THEMES(ToolbarThemes);

} // namespace
} // namespace tavrilune
