// The toolbar's option chips and colour wheel over the real controller: every chip shows
// the controller's value and writes through its operation, so a refusal springs back.

#include <vector>

#include <QMetaObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "app/panels/design/AppToolTip.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "core/capture/ScreenshotColorWheel.h"
#include "tests/app/capture/overlay/OverlayTestSupport.h"

namespace tavrilune {
namespace {

using testing::kToolbarSelection;
using testing::OverlayScene;

struct OptionScene : testing::ClickableOverlayScene {
    // The slider of a chip, and the value it shows.
    QQuickItem* slider(const char* chip) { return find(*find(chip), "slider"); }
    double shown(const char* chip) { return slider(chip)->property("value").toDouble(); }
    QString valueText(const char* chip) { return find(*find(chip), "valueText")->property("text").toString(); }
    // A press in the middle of a slider's track and a drag to a fraction of it (past its
    // ends too), as the user's.
    void dragSlider(const char* chip, double fraction) {
        const QRectF track = rect(*slider(chip));
        const QPointF to(track.left() + track.width() * fraction, track.center().y());
        test::pressMouse(window(), track.center());
        dragTo(to);
        releaseAt(to);
    }
};

TEST(ToolbarOptions, TheStrokeWidthShowsOnItsOneToTwentyScaleAndDragsWriteTheController) {
    OptionScene scene;
    scene.annotate(kToolbarSelection);
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::pen);
    for (const auto& [width, text] : {std::pair{0.0025, "1"}, std::pair{0.012, "5"}, std::pair{0.05, "20"}}) {
        scene.controller().document()->updateStrokeWidth(width);
        EXPECT_EQ(scene.valueText("strokeWidthChip"), QString::fromLatin1(text)) << width;
        EXPECT_DOUBLE_EQ(scene.shown("strokeWidthChip"), width);
    }
    scene.dragSlider("strokeWidthChip", 0.5);
    EXPECT_NEAR(scene.controller().document()->strokeWidthNormalized(), 0.0025 + 0.0475 / 2, 0.0475 / 56);
    EXPECT_EQ(scene.controller().document()->draftAnnotation(), std::nullopt) << "the press was the chip's";
    EXPECT_TRUE(scene.controller().document()->annotations().empty());
}

TEST(ToolbarOptions, ARefusedMosaicSizeAndARefusedNumberingSpringBack) {
    OptionScene scene;
    scene.annotate(kToolbarSelection);
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::mosaic);
    ASSERT_TRUE(scene.find("mosaicOptions")->isEnabled());
    scene.dragSlider("mosaicChip", 1.5);
    EXPECT_DOUBLE_EQ(scene.controller().document()->mosaicBlockSize(), 36);
    EXPECT_DOUBLE_EQ(scene.shown("mosaicChip"), 36);
    // Without a frozen screen no mosaic preview can be made: the size is refused.
    QQuickItem* mosaicSlider = scene.slider("mosaicChip");
    scene.controller().cancel();
    QMetaObject::invokeMethod(mosaicSlider, "moved", Q_ARG(double, 10.0));
    EXPECT_DOUBLE_EQ(scene.controller().document()->mosaicBlockSize(), 36);
    EXPECT_DOUBLE_EQ(mosaicSlider->property("value").toDouble(), 36) << "no copy of its own to keep";

    scene.annotate(kToolbarSelection);
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    scene.press({200, 150});
    scene.release({200, 150});
    ASSERT_TRUE(scene.controller().document()->textDraft());
    scene.session.textInput->markedText = true;
    QQuickItem* numbering = scene.find(*scene.find("textOptions"), "numberedTextChip");
    QQuickItem* toggle = scene.find(*numbering, "toggle");
    scene.click(*toggle);
    EXPECT_FALSE(scene.controller().document()->numberedTextEnabled()) << "the draft could not be committed";
    EXPECT_FALSE(toggle->property("isOn").toBool());
    scene.session.textInput->markedText = false;
    scene.click(*toggle);
    EXPECT_TRUE(scene.controller().document()->numberedTextEnabled());
    EXPECT_TRUE(toggle->property("isOn").toBool());
}

// The toolbar hangs below the padding, so a drag of the padding slider would move the
// slider away from under the pointer: the toolbar stays until the drag ends.
TEST(ToolbarOptions, ThePaddingSliderDoesNotMoveTheToolbarWhileItIsDragged) {
    OptionScene scene;
    scene.annotate(kToolbarSelection);
    scene.controller().document()->updateSessionContentPadding(0);
    const QRectF before = scene.rect("toolbar");
    const QRectF track = scene.rect(*scene.slider("paddingChip"));
    test::pressMouse(scene.window(), track.center());
    scene.dragTo({track.right(), track.center().y()});
    EXPECT_DOUBLE_EQ(scene.controller().document()->liveContentPadding(), 120);
    EXPECT_EQ(scene.rect("toolbar"), before);
    EXPECT_EQ(scene.rect(*scene.slider("paddingChip")), track) << "the slider stays under the pointer";
    scene.releaseAt({track.right(), track.center().y()});
    // Then it goes below the padding, as far as the screen's bottom lets it.
    EXPECT_DOUBLE_EQ(scene.rect("toolbar").center().y(), OverlayScene::height - 52);
    EXPECT_GT(scene.rect("toolbar").center().y(), before.center().y());
}

// Half the knob reaches past the track's ends; it keeps clear of the chip's title and value.
TEST(ToolbarOptions, NoSliderKnobCoversTheTextOfItsChip) {
    OptionScene scene;
    scene.annotate(kToolbarSelection);
    const auto texts = [](QQuickItem& chip) {
        std::vector<QQuickItem*> found;
        std::vector<QQuickItem*> pending{&chip};
        while (!pending.empty()) {
            QQuickItem* item = pending.back();
            pending.pop_back();
            if (item->inherits("QQuickText") && item->isVisible()) {
                found.push_back(item);
            }
            for (QQuickItem* child : item->childItems()) {
                pending.push_back(child);
            }
        }
        return found;
    };
    struct Case {
        ScreenshotAnnotationKind tool;
        const char* chip;
    };
    for (const Case& c :
         {Case{ScreenshotAnnotationKind::rectangle, "rectangleCornerChip"},
          Case{ScreenshotAnnotationKind::pen, "strokeWidthChip"},
          Case{ScreenshotAnnotationKind::pen, "cornerRadiusChip"}, Case{ScreenshotAnnotationKind::pen, "paddingChip"},
          Case{ScreenshotAnnotationKind::text, "fontSizeChip"}, Case{ScreenshotAnnotationKind::mosaic, "mosaicChip"}}) {
        SCOPED_TRACE(c.chip);
        scene.controller().document()->selectAnnotationTool(c.tool);
        QQuickItem* chip = scene.find(c.chip);
        ASSERT_TRUE(chip);
        QQuickItem* slider = scene.slider(c.chip);
        for (const char* end : {"from", "to"}) {
            QMetaObject::invokeMethod(slider, "moved", Q_ARG(double, slider->property(end).toDouble()));
            // With a little air: a knob that only touches a text covers its last glyph.
            const QRectF knob = scene.rect(*scene.find(*slider, "knob")).adjusted(-2, 0, 2, 0);
            for (QQuickItem* text : texts(*chip)) {
                EXPECT_FALSE(knob.intersects(scene.rect(*text)))
                    << end << ": " << text->property("text").toString().toStdString();
            }
        }
    }
    test::keepRender(scene.grab().copy(scene.rect("toolbar").toAlignedRect()), QStringLiteral("toolbar-slider-ends"));
}

TEST(ToolbarOptions, TheFontSizeChipEditsTheOpenDraft) {
    OptionScene scene;
    scene.annotate(kToolbarSelection);
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    scene.controller().document()->updateTextFontSize(0.03);
    scene.press({200, 150});
    scene.release({200, 150});
    ASSERT_TRUE(scene.controller().document()->textDraft());
    EXPECT_DOUBLE_EQ(scene.shown("fontSizeChip"), 0.03);
    scene.dragSlider("fontSizeChip", 1.5);
    EXPECT_DOUBLE_EQ(scene.controller().document()->textDraft()->fontSizeNormalized, 0.09);
    EXPECT_DOUBLE_EQ(scene.shown("fontSizeChip"), 0.09);
}

TEST(ToolbarOptions, ACustomColourAddsASeventhSelectedSwatch) {
    OptionScene scene;
    scene.annotate(kToolbarSelection);
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::rectangle);
    QQuickItem* drawing = scene.find("drawingOptions");
    EXPECT_TRUE(scene.find(*drawing, "swatch-#FF3B30")->property("chosen").toBool());
    scene.controller().document()->updateAnnotationColor(QStringLiteral("#12AB9C"));
    QQuickItem* custom = scene.find(*drawing, "swatch-#12AB9C");
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->property("chosen").toBool());
    EXPECT_EQ(custom->property("title").toString(), QStringLiteral("#12AB9C"));
    EXPECT_FALSE(scene.find(*drawing, "swatch-#FF3B30")->property("chosen").toBool());
    EXPECT_EQ(scene.controller().document()->annotationColorSwatches().size(), 7U);
    scene.click(*scene.find(*drawing, "swatch-#337AFF"));
    EXPECT_EQ(scene.controller().document()->annotationColor(), ScreenshotAnnotationColor::blue());
}

// The groups of every tool lie on top of each other. With the text tool's options shown,
// the pointer on a swatch is on that swatch, not on one of the faded drawing options
// above it, and the tip names its colour.
TEST(ToolbarOptions, TheShownSwatchesTakeThePointerAndNameTheirOwnColours) {
    // Reduced motion: a switch of tool takes effect at once.
    const test::ThemeUnderTest reduced(AppTheme::ink);
    OptionScene scene;
    scene.annotate(kToolbarSelection);
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    QQuickItem* shown = scene.find("textOptions");
    QQuickItem* hidden = scene.find("drawingOptions");
    for (const char* hex : {"#FF3B30", "#FF9400", "#FFD60A", "#33C759", "#337AFF", "#BA66FA"}) {
        SCOPED_TRACE(hex);
        const std::string name = std::string("swatch-") + hex;
        QQuickItem* swatch = scene.find(*shown, name.c_str());
        ASSERT_TRUE(swatch);
        QObject* tip = test::toolTipOf(*swatch);
        ASSERT_TRUE(tip);
        test::movePointer(scene.window(), scene.rect(*swatch).center());
        EXPECT_TRUE(swatch->property("hovered").toBool());
        for (QQuickItem* faded : test::items(*hidden, name.c_str())) {
            EXPECT_FALSE(faded->property("hovered").toBool()) << "a faded swatch took the pointer";
        }
        EXPECT_TRUE(tip->property("shown").toBool());
        EXPECT_EQ(ToolTipWindow::shared().text(), swatch->property("title").toString());
    }
}

TEST(ToolbarOptions, ASwitchOfToolCrossFadesTheGroupsUnlessMotionIsReduced) {
    FakeSystemAccessibility desktop;
    PanelThemeController::shared().readAccessibility(desktop);
    {
        OptionScene scene;
        scene.annotate(kToolbarSelection);
        scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::pen);
        QQuickItem* drawing = scene.find("drawingOptions");
        EXPECT_TRUE(scene.find(*drawing, "lineStyle-wavy")->isVisible()) << "pen has the line styles";
        scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
        EXPECT_GT(drawing->opacity(), 0) << "still fading out";
        EXPECT_TRUE(drawing->isVisible());
        EXPECT_FALSE(drawing->isEnabled());
        EXPECT_TRUE(scene.find("textOptions")->isEnabled());
    }

    // Reduced motion: a switch of tool takes effect at once.
    const test::ThemeUnderTest reduced(AppTheme::ink);
    OptionScene scene;
    scene.annotate(kToolbarSelection);
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::pen);
    QQuickItem* drawing = scene.find("drawingOptions");
    QQuickItem* text = scene.find("textOptions");
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    EXPECT_DOUBLE_EQ(drawing->opacity(), 0) << "at once";
    EXPECT_FALSE(drawing->isVisible()) << "faded out, it takes no pointer";
    EXPECT_DOUBLE_EQ(drawing->y(), 0) << "without the slide";
    EXPECT_DOUBLE_EQ(text->opacity(), 1);
    EXPECT_DOUBLE_EQ(text->y(), 0);
}

struct WheelScene : OptionScene {
    QQuickItem* button() { return find(*find("drawingOptions"), "colorWheelButton"); }
    QQuickItem* disc() { return find("colorWheelDisc"); }
    void open() {
        click(*button());
        ASSERT_TRUE(test::child(*window().contentItem(), "colorWheelDisc")) << "the wheel did not open";
    }
};

TEST(ColorWheel, ItHangsBelowItsButtonOrAboveItAtTheScreensBottom) {
    WheelScene scene;
    scene.annotate({120, 10, 500, 60});
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::rectangle);
    scene.open();
    const QRectF button = scene.rect(*scene.button());
    const QRectF wheel = scene.rect(*scene.find("colorWheelDisc"));
    EXPECT_GT(wheel.top(), button.bottom()) << "below";
    const QRectF arrow = scene.rect(*scene.find("colorWheelArrow"));
    EXPECT_NEAR(arrow.center().x(), button.center().x(), 1);
    EXPECT_GE(arrow.top(), button.bottom());
    test::keepRender(scene.grab(), QStringLiteral("color-wheel-below"));
    scene.clickAt({780, 20});

    WheelScene bottom;
    bottom.annotate({120, 250, 500, 240});
    bottom.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::rectangle);
    bottom.open();
    const QRectF low = bottom.rect(*bottom.button());
    EXPECT_LT(bottom.rect(*bottom.find("colorWheelDisc")).bottom(), low.top()) << "above";
    EXPECT_LE(bottom.rect(*bottom.find("colorWheelArrow")).bottom(), low.top());
    test::keepRender(bottom.grab(), QStringLiteral("color-wheel-above"));
}

TEST(ColorWheel, TheDiscPicksHueAndSaturationAndCommitsAtTheEndOfADrag) {
    WheelScene scene;
    scene.annotate({120, 40, 500, 150});
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::rectangle);
    scene.open();
    const QRectF disc = scene.rect(*scene.disc());
    ASSERT_DOUBLE_EQ(disc.width(), 150);
    QQuickItem* hex = scene.find("colorWheelHex");
    const QRegularExpression sixDigits(QStringLiteral("^#[0-9A-F]{6}$"));
    EXPECT_TRUE(sixDigits.match(hex->property("text").toString()).hasMatch());

    // A corner of the square is not the disc: nothing starts there.
    scene.clickAt(disc.topLeft() + QPointF(3, 3));
    EXPECT_EQ(scene.controller().document()->annotationColor(), ScreenshotAnnotationColor::red());

    // The centre: no saturation, the grey of the brightness (red opens at full brightness).
    scene.clickAt(disc.center());
    EXPECT_EQ(scene.controller().document()->annotationColor().hex, 0xFFFFFFu);
    EXPECT_TRUE(sixDigits.match(hex->property("text").toString()).hasMatch());

    // A drag that leaves the circle keeps to its rim.
    test::pressMouse(scene.window(), disc.center());
    scene.dragTo(disc.center() + QPointF(0, 40));
    EXPECT_EQ(scene.controller().document()->annotationColor().hex, 0xFFFFFFu) << "nothing is committed while dragging";
    const QPointF outside = disc.center() + QPointF(0, 140);
    scene.dragTo(outside);
    scene.releaseAt(outside);
    EXPECT_EQ(scene.controller().document()->annotationColor().hex,
              ScreenshotColorWheel::selectedColor({0.25, 1, 1}).hex);
    EXPECT_EQ(scene.controller().document()->annotationColorSwatches().size(), 7U) << "the custom colour";
    EXPECT_TRUE(sixDigits.match(hex->property("text").toString()).hasMatch());
}

TEST(ColorWheel, ItStartsFromTheCurrentColourAndTheSliderCommitsOnceOnRelease) {
    WheelScene scene;
    scene.annotate({120, 40, 500, 150});
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::rectangle);
    scene.controller().document()->updateAnnotationColor(QStringLiteral("#000000"));
    scene.open();
    QQuickItem* slider = scene.find("brightnessSlider");
    EXPECT_DOUBLE_EQ(slider->property("value").toDouble(), 0.05);
    scene.clickAt({780, 20});

    scene.controller().document()->updateAnnotationColor(ScreenshotAnnotationColor::black());
    scene.open();
    EXPECT_NEAR(slider->property("value").toDouble(), 26.0 / 255, 1e-9);

    int commits = 0;
    QObject::connect(scene.controller().document(), &ScreenshotAnnotationDocument::styleChanged, [&] { ++commits; });
    const QRectF track = scene.rect(*slider);
    test::pressMouse(scene.window(), {track.left() + track.width() * 0.3, track.center().y()});
    scene.dragTo({track.left() + track.width() * 0.6, track.center().y()});
    scene.dragTo({track.right() - 1, track.center().y()});
    EXPECT_EQ(commits, 0);
    scene.releaseAt({track.right() - 1, track.center().y()});
    EXPECT_EQ(commits, 1);
    // Brighter, of the same hue and saturation: the named black's blue.
    const ScreenshotAnnotationColor::RGB brighter = scene.controller().document()->annotationColor().rgb();
    EXPECT_GT(brighter.blue, 0.95);
    EXPECT_DOUBLE_EQ(brighter.red, brighter.green);
    EXPECT_LT(brighter.red, brighter.blue);
}

} // namespace
} // namespace tavrilune
