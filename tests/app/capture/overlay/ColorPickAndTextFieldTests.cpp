// The colour picker's panel and the text field of the overlay over the real controller.

#include <algorithm>
#include <cmath>
#include <limits>

#include <QInputMethodEvent>
#include <gtest/gtest.h>

#include "app/capture/overlay/QtTextInputProbe.h"
#include "app/capture/render/ScreenshotRenderSnapshot.h"
#include "core/clipboard/PasteboardTypes.h"
#include "tests/app/capture/overlay/OverlayTestSupport.h"

namespace tavrilune {
namespace {

using test::at;
using test::near;
using testing::ClickableOverlayScene;
using testing::OverlayScene;

const QRectF kPickedSelection(100, 60, 500, 300);

// Each pixel a colour of its own, so that the loupe's cells can be told apart.
QImage ramp() {
    QImage image(OverlayScene::width, OverlayScene::height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixelColor(x, y, QColor(x % 256, y % 256, (x / 256) * 60 + 20));
        }
    }
    return image;
}

TEST(ColorPickHUD, TheLoupeDrawsTheEightyOnePixelsAroundThePointerWithTheCentreOutlined) {
    ClickableOverlayScene scene(ramp());
    scene.annotate(kPickedSelection);
    scene.controller().toggleColorPicker();
    scene.move({300, 200});
    const QImage image = scene.grab();
    test::keepRender(image, QStringLiteral("color-pick-hud"));
    const QRectF loupe = scene.rect("colorLoupe");
    ASSERT_EQ(loupe.size(), QSizeF(63, 63));
    for (const auto& [row, column] : {std::pair{0, 0}, std::pair{0, 8}, std::pair{8, 0}, std::pair{3, 6}}) {
        SCOPED_TRACE(::testing::Message() << row << "," << column);
        const QColor expected((300 - 4 + column) % 256, 200 - 4 + row, 80);
        EXPECT_TRUE(near(at(image, loupe.topLeft() + QPointF(column * 7 + 3.5, row * 7 + 3.5)), expected, 1));
    }
    const QColor picked(300 % 256, 200, 80);
    EXPECT_TRUE(near(at(image, loupe.topLeft() + QPointF(4 * 7 + 3.5, 4 * 7 + 3.5)), picked, 1));
    for (const QPointF edge : {QPointF(28.5, 31.5), QPointF(31.5, 34.5)}) {
        EXPECT_GT(test::distance(at(image, loupe.topLeft() + edge), picked), 150) << "the centre cell is outlined";
    }
    EXPECT_TRUE(near(at(image, loupe.topLeft() + QPointF(3 * 7 + 3.5, 4 * 7 + 3.5)), QColor(43, 200, 80), 1))
        << "its neighbour is not";
    EXPECT_TRUE(near(at(image, scene.rect("pickedSwatch").center()), picked, 1));
    EXPECT_EQ(scene.find("pickedText")->property("text").toString(), QStringLiteral("#2CC850"));

    // Below and right of the pointer.
    const QRectF hud = scene.rect("colorPickHUD");
    EXPECT_DOUBLE_EQ(hud.center().x(), 300 + 72);
    EXPECT_DOUBLE_EQ(hud.center().y(), 200 + 68);
}

TEST(ColorPickHUD, WithoutSamplesTheLoupeStaysEmptyBesideAGreySwatchAndADash) {
    ClickableOverlayScene scene;
    scene.annotate(kPickedSelection);
    scene.controller().toggleColorPicker();
    const double nowhere = std::numeric_limits<double>::quiet_NaN();
    scene.controller().pointerMoved({nowhere, nowhere});
    ASSERT_TRUE(scene.controller().pickLoupePixels().empty());
    const QImage image = scene.grab();
    test::keepRender(image, QStringLiteral("color-pick-hud-empty"));
    const QRectF loupe = scene.rect("colorLoupe");
    EXPECT_TRUE(near(at(image, loupe.center()), at(image, scene.rect("colorPickHUD").topLeft() + QPointF(5, 30)), 2))
        << "the panel shows through";
    EXPECT_TRUE(near(at(image, scene.rect("pickedSwatch").center()), QColor(128, 128, 128), 1));
    EXPECT_EQ(scene.find("pickedText")->property("text").toString(), QStringLiteral("—"));
}

TEST(ColorPickHUD, AClickUnderThePanelPicksThePixelThere) {
    ClickableOverlayScene scene(ramp());
    scene.annotate(kPickedSelection);
    scene.controller().toggleColorPicker();
    scene.move({300, 200});
    const QPointF under = scene.rect("colorPickHUD").center();
    scene.clickAt(under);
    EXPECT_FALSE(scene.controller().isPickingColor());
    const QColor expected(int(under.x()) % 256, int(under.y()) % 256, 80);
    EXPECT_EQ(scene.session.pasteboard->string(PasteboardTypes::string),
              expected.name(QColor::HexRgb).toUpper().toStdString());
}

// A text draft opened at (180, 120), its field focused.
void openDraft(ClickableOverlayScene& scene) {
    scene.annotate(kPickedSelection);
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    scene.press({180, 120});
    scene.release({180, 120});
    ASSERT_TRUE(scene.controller().document()->textDraft());
    QCoreApplication::processEvents();
}

TEST(TextDraftField, TypedTextReachesTheDraftAndCompositionIsLeftAlone) {
    ClickableOverlayScene scene;
    openDraft(scene);
    QQuickItem* editor = scene.find("textFieldEditor");
    ASSERT_TRUE(editor->hasActiveFocus()) << "the field takes the keyboard";
    EXPECT_TRUE(scene.find("textFieldPlaceholder")->isVisible());
    test::typeText(scene.window(), QStringLiteral("ab"));
    EXPECT_EQ(scene.controller().document()->textDraft()->text, "ab");
    EXPECT_FALSE(scene.find("textFieldPlaceholder")->isVisible());

    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(editor, &composing);
    const QFont font = editor->property("font").value<QFont>();
    const QColor colour = editor->property("color").value<QColor>();
    scene.controller().document()->updateAnnotationColor(ScreenshotAnnotationColor::blue());
    scene.controller().document()->updateTextFontSize(0.08);
    EXPECT_EQ(editor->property("text").toString(), QStringLiteral("ab"));
    EXPECT_EQ(editor->property("font").value<QFont>(), font);
    EXPECT_EQ(editor->property("color").value<QColor>(), colour);
    // What the controller reads of the field: marked text, so Return is the input method's.
    QtTextInputProbe probe([&] { return &scene.window(); });
    EXPECT_TRUE(probe.hasMarkedText());
    EXPECT_EQ(scene.controller().document()->textDraft()->text, "ab");

    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("你"));
    QCoreApplication::sendEvent(editor, &committed);
    EXPECT_FALSE(probe.hasMarkedText());
    EXPECT_EQ(scene.controller().document()->textDraft()->text, "ab你");
    EXPECT_EQ(editor->property("color").value<QColor>(), QColor(0x33, 0x7A, 0xFF)) << "applied once composing ended";
    EXPECT_NE(editor->property("font").value<QFont>(), font);
}

TEST(TextDraftField, TheFieldLiesOverTheTextBoxWithAFillThatSetsTheTextOff) {
    for (const auto& [colour, fill] :
         {std::pair{ScreenshotAnnotationColor::black(), QColor::fromRgbF(1, 1, 1, 0.96F)},
          std::pair{ScreenshotAnnotationColor::white(), QColor::fromRgbF(0.12F, 0.13F, 0.16F, 0.96F)}}) {
        SCOPED_TRACE(colour.hexString());
        ClickableOverlayScene scene;
        scene.annotate(kPickedSelection);
        scene.controller().document()->updateAnnotationColor(colour);
        scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
        scene.press({180, 120});
        scene.release({180, 120});
        scene.controller().document()->updateTextDraft(QStringLiteral("说明文字"));
        const QImage image = scene.grab();
        test::keepRender(image, QStringLiteral("text-draft-field-%1").arg(QString::fromStdString(colour.title())));
        const QRectF field = scene.rect("textDraftField");
        EXPECT_DOUBLE_EQ(field.left(), 180 - 8) << "8 points left of the anchor";
        EXPECT_DOUBLE_EQ(field.top(), 120 - 5);
        EXPECT_TRUE(near(at(image, field.bottomRight() - QPointF(4, 3)),
                         test::over(fill, OverlayScene::plainScreen().pixelColor(0, 0)), 3));
    }
}

TEST(TextDraftField, TheSequenceLabelStaysOnOneLineAndIsCutAtTheFieldsHeight) {
    ClickableOverlayScene scene;
    scene.annotate({100, 100, 300, 40});
    scene.controller().document()->toggleNumberedText();
    scene.controller().document()->updateTextFontSize(0.09);
    scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    scene.press({150, 110});
    scene.release({150, 110});
    ASSERT_TRUE(scene.controller().document()->textDraft());
    scene.controller().document()->updateTextDraft(QStringLiteral("一段会换行的很长很长很长的说明文字"));
    QQuickItem* prefix = scene.find("textFieldPrefix");
    EXPECT_EQ(prefix->property("text").toString(), QStringLiteral("① "));
    const QRectF field = scene.rect("textDraftField");
    EXPECT_LE(field.height(), 40) << "no taller than the selection";
    EXPECT_DOUBLE_EQ(prefix->height(), std::min(prefix->implicitHeight(), field.height() - 10));
    EXPECT_TRUE(prefix->clip());
    EXPECT_EQ(prefix->property("lineCount").toInt(), 1);
    test::keepRender(scene.grab(), QStringLiteral("text-draft-field-numbered"));
}

// The box of the dark pixels (the text's ink) within `within`.
QRect inkBox(const QImage& image, const QRect& within) {
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

::testing::AssertionResult within1(const QRect& actual, const QRect& expected) {
    const int apart =
        std::max({std::abs(actual.left() - expected.left()), std::abs(actual.top() - expected.top()),
                  std::abs(actual.right() - expected.right()), std::abs(actual.bottom() - expected.bottom())});
    if (!actual.isEmpty() && apart <= 1) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual.x() << "," << actual.y() << " " << actual.width() << "x"
                                         << actual.height() << " against " << expected.x() << "," << expected.y() << " "
                                         << expected.width() << "x" << expected.height();
}

// The text being typed is drawn in the face and size the committed annotation and the
// exported image draw it in: its glyphs cover the same pixels, within one. Black text on
// a white screen, so that the field's near-white fill leaves the same background.
TEST(TextDraftField, TheTypedGlyphsCoverWhatTheCommittedAndExportedTextCovers) {
    const QRectF region(60, 60, 675, 360);
    struct Case {
        const char* text;
        double size;
    };
    for (const Case& c : {Case{"注释 Note 测试", 0.032}, Case{"中文输入测试：截图标注", 0.07}}) {
        SCOPED_TRACE(c.text);
        ClickableOverlayScene scene(OverlayScene::plainScreen(Qt::white));
        scene.annotate(region);
        scene.controller().document()->updateSessionContentPadding(0);
        scene.controller().document()->updateSessionCornerRadius(0);
        scene.controller().document()->updateAnnotationColor(ScreenshotAnnotationColor::black());
        scene.controller().document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
        scene.press({120, 140});
        scene.release({120, 140});
        ASSERT_TRUE(scene.controller().document()->textDraft());
        scene.controller().document()->updateTextFontSize(c.size);
        scene.controller().document()->updateTextDraft(QString::fromUtf8(c.text));
        const QImage typing = scene.grab();
        // Inside the field's border and shadow.
        const QRect inside = scene.rect("textDraftField").toAlignedRect().adjusted(3, 3, -3, -3);
        const QRect typed = inkBox(typing, inside);

        ASSERT_TRUE(scene.controller().document()->commitTextDraft());
        const QImage committed = scene.grab();
        const auto snapshot = scene.controller().currentRenderSnapshot();
        ASSERT_TRUE(snapshot);
        const auto png = renderScreenshotPNG(*snapshot);
        ASSERT_TRUE(png);
        const QImage exported = QImage::fromData(png->data(), static_cast<int>(png->size()), "PNG");
        ASSERT_EQ(exported.size(), region.size().toSize());
        const QString name = QStringLiteral("text-glyphs-%1").arg(c.size);
        test::keepRender(typing, name + QStringLiteral("-typing"));
        test::keepRender(committed, name + QStringLiteral("-committed"));
        test::keepRender(exported, name + QStringLiteral("-exported"));

        const QRect drawn = inkBox(committed, inside);
        EXPECT_TRUE(within1(typed, drawn)) << "typed against committed";
        const QPoint origin = region.topLeft().toPoint();
        EXPECT_TRUE(within1(inkBox(exported, inside.translated(-origin)).translated(origin), drawn))
            << "exported against committed";
    }
}

} // namespace
} // namespace tavrilune
