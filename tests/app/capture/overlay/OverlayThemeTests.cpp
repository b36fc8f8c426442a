// Every state of the overlay and the control kit in each of the six themes, kept in
// build/test-renders/ for people to look at, with the theme's own colours checked.

#include <gtest/gtest.h>

#include <QPainter>
#include <QQmlContext>
#include <QQmlProperty>

#include "app/capture/overlay/ScreenshotToolbarChromeTheme.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "core/capture/ScreenshotToolbarChrome.h"
#include "tests/app/capture/overlay/OverlayTestSupport.h"

namespace tavrilune {
namespace {

using test::at;
using test::near;
using testing::dimmed;
using testing::kBase;
using testing::OverlayScene;

class OverlayThemes : public test::ThemedControlTest {
protected:
    static QColor kitColor(ThemeColor (*member)(const ThemeDefinition&)) {
        return PanelDesign::toQColor(member(PanelTheme::current()));
    }
};

// A desktop to capture: a window with a title bar and lines of "text" on the plain base.
QImage desktop() {
    QImage image = OverlayScene::plainScreen(kBase);
    QPainter painter(&image);
    painter.fillRect(QRect(80, 60, 640, 380), QColor(250, 250, 247));
    painter.fillRect(QRect(80, 60, 640, 26), QColor(58, 66, 86));
    for (int line = 0; line < 12; ++line) {
        painter.fillRect(QRect(110, 110 + line * 26, 260 + (line * 97) % 300, 8), QColor(90, 110, 140));
    }
    return image;
}

// A session annotating (120, 80) to (620, 400) with one annotation of every kind, the
// last drawn selected and another under the pointer.
void annotateEverything(OverlayScene& scene) {
    ScreenshotCaptureController& controller = scene.controller();
    // A click on an empty spot drops the selection, so a new colour recolours nothing.
    const auto deselect = [&] {
        scene.press({610, 230});
        scene.release({610, 230});
    };
    scene.annotate({120, 80, 500, 320});
    controller.document()->updateSessionCornerRadius(12);
    controller.document()->selectAnnotationTool(ScreenshotAnnotationKind::mosaic);
    scene.drag({460, 260}, {590, 380});
    controller.document()->selectAnnotationTool(ScreenshotAnnotationKind::rectangle);
    scene.drag({150, 110}, {300, 200});
    deselect();
    controller.document()->updateAnnotationColor(ScreenshotAnnotationColor::blue());
    controller.document()->selectAnnotationTool(ScreenshotAnnotationKind::arrow);
    scene.drag({330, 120}, {440, 190});
    controller.document()->setArrowCurved(true);
    scene.drag({330, 240}, {440, 300});
    deselect();
    controller.document()->updateAnnotationColor(ScreenshotAnnotationColor::green());
    controller.document()->setLineStyle(ScreenshotLineStyle::wavy);
    controller.document()->selectAnnotationTool(ScreenshotAnnotationKind::line);
    scene.drag({150, 370}, {420, 370});
    deselect();
    controller.document()->updateAnnotationColor(ScreenshotAnnotationColor::purple());
    controller.document()->setLineStyle(ScreenshotLineStyle::solid);
    controller.document()->selectAnnotationTool(ScreenshotAnnotationKind::pen);
    scene.press({470, 110});
    for (int step = 1; step <= 20; ++step) {
        scene.dragTo({470.0 + step * 6, 130 + 20 * std::sin(step / 3.0)});
    }
    scene.release({590, 130});
    deselect();
    controller.document()->updateAnnotationColor(ScreenshotAnnotationColor::orange());
    controller.document()->toggleNumberedText();
    controller.document()->selectAnnotationTool(ScreenshotAnnotationKind::text);
    scene.press({150, 240});
    scene.release({150, 240});
    controller.document()->updateTextDraft(QStringLiteral("编号说明文字"));
    controller.document()->commitTextDraft();
    // The pointer rests on the rectangle's edge.
    scene.move({150, 150});
}

TEST_P(OverlayThemes, EveryStateOfTheOverlayDrawsInTheThemesColours) {
    OverlayScene choosing(desktop());
    choosing.session.windowList->windows = {{21, 99, true, {80, 150, 400, 300}}};
    choosing.open();
    choosing.move({300, 250});
    choosing.session.scheduler->advance(0.14);
    choosing.session.detection->answer(OverlayScene::desktopRect({220, 200, 160, 48}));
    QImage image = choosing.grab();
    keep(image, QStringLiteral("overlay-choosing"));
    EXPECT_TRUE(near(at(image, {220, 224}), palette(&ThemePalette::accent), 2));

    OverlayScene dragging(desktop());
    dragging.open();
    dragging.press({150, 120});
    dragging.dragTo({480, 330});
    keep(dragging.grab(), QStringLiteral("overlay-dragging"));

    OverlayScene annotating(desktop());
    annotateEverything(annotating);
    ASSERT_EQ(annotating.controller().document()->annotations().size(), 7U);
    image = annotating.grab();
    keep(image, QStringLiteral("overlay-annotating"));
    EXPECT_TRUE(near(at(image, {300, 80}), palette(&ThemePalette::accent), 2)) << "the frame";
    const QRectF badge = test::rectOf(annotating.root(), "sizeBadge");
    EXPECT_TRUE(near(at(image, {badge.left() + 4, badge.center().y()}),
                     test::over(kitColor([](const ThemeDefinition& theme) {
                                    return ScreenshotToolbarChrome::panelFill(theme, 0).opacity(0.92);
                                }),
                                dimmed(kBase, 0.5)),
                     3));

    OverlayScene moving;
    moving.annotate({120, 80, 500, 320});
    moving.controller().document()->setLiveShadowEnabled(true);
    moving.controller().document()->updateSessionContentPadding(40);
    moving.move({370, 240});
    image = moving.grab();
    keep(image, QStringLiteral("overlay-move-badge"));
    const QRectF mover = test::rectOf(moving.root(), "selectionMoveBadge");
    EXPECT_TRUE(near(at(image, {mover.left() + 3, mover.top() + 15}),
                     test::over(palette(&ThemePalette::accent, 0.94), kBase), 3));

    OverlayScene exporting(desktop());
    annotateEverything(exporting);
    exporting.controller().setPhase(CaptureInteractionState::exporting);
    keep(exporting.grab(), QStringLiteral("overlay-exporting"));
}

const QByteArray kKit = R"(
import QtQuick
import Tavrilune.Design
import Tavrilune.Capture

Rectangle {
    width: 360; height: 150
    color: Theme.bgBase
    property var written: []

    Row {
        x: 10; y: 10; spacing: 8
        ScreenshotToolButtonStyle {
            objectName: "selectedTool"; isSelected: true; isSquare: true
            contentItem: SymbolImage { name: "pencil"; pointSize: 14; color: parent.foreground }
        }
        ScreenshotToolButtonStyle {
            objectName: "tool"; isSquare: true
            contentItem: SymbolImage { name: "pencil"; pointSize: 14; color: parent.foreground }
        }
        ScreenshotToolButtonStyle {
            contentItem: Text { text: "复制"; color: parent.foreground; verticalAlignment: Text.AlignVCenter }
        }
        ScreenshotChoiceButtonStyle { objectName: "selectedChoice"; text: "MP4"; isSelected: true }
        ScreenshotChoiceButtonStyle { text: "GIF" }
    }
    ScreenshotChipSurface {
        objectName: "chip"
        x: 10; y: 56; width: 330; height: 30
        Row {
            anchors.centerIn: parent; spacing: 10
            ScreenshotStrokeSample { kind: "solid"; color: ScreenshotToolbarChrome.label }
            ScreenshotStrokeSample { kind: "dashed"; color: ScreenshotToolbarChrome.label }
            ScreenshotStrokeSample { kind: "wavy"; color: ScreenshotToolbarChrome.label }
            ScreenshotStrokeSample { kind: "curvedArrow"; color: ScreenshotToolbarChrome.label }
            ScreenshotCompactSlider { objectName: "slider"; width: 56; from: 6; to: 36; value: 14 }
            ScreenshotCompactToggle { objectName: "toggleOn"; isOn: true; accessibilityTitle: "阴影" }
            ScreenshotCompactToggle { objectName: "toggleOff"; accessibilityTitle: "阴影" }
        }
    }
}
)";

TEST_P(OverlayThemes, TheControlKitDrawsInTheThemesColours) {
    QRectF selected, choice;
    const QImage image = test::render(kKit, {360, 150}, [&](QQuickWindow&, QQuickItem& root) {
        selected = test::rectOf(root, "selectedTool");
        choice = test::rectOf(root, "selectedChoice");
    });
    ASSERT_FALSE(image.isNull());
    keep(image, QStringLiteral("overlay-kit"));
    const QColor accent = palette(&ThemePalette::accent);
    // Selected buttons: the accent, with the technical or pixel gradient over it.
    const QPointF lowerRight = selected.bottomRight() - QPointF(5, 5);
    switch (chrome()) {
    case ThemeButtonChrome::technical:
        EXPECT_TRUE(near(at(image, lowerRight), palette(&ThemePalette::accentSecondary), 3));
        break;
    case ThemeButtonChrome::pixel: EXPECT_TRUE(near(at(image, lowerRight), palette(&ThemePalette::warning), 3)); break;
    case ThemeButtonChrome::brutal:
    case ThemeButtonChrome::soft:
    case ThemeButtonChrome::glass: EXPECT_TRUE(near(at(image, selected.center() + QPointF(5, 5)), accent, 3)); break;
    }
    EXPECT_TRUE(near(at(image, {choice.left() + 4, choice.top() + 4}), accent, 3));
}

TEST_P(OverlayThemes, TheChromeSingletonFollowsTheThemeInForce) {
    ScreenshotToolbarChromeTheme singleton;
    int changes = 0;
    QObject::connect(&singleton, &ScreenshotToolbarChromeTheme::changed, [&] { ++changes; });
    EXPECT_EQ(singleton.panelFill(), PanelDesign::toQColor(ScreenshotToolbarChrome::panelFill(definition(), 0)));
    EXPECT_EQ(singleton.badgeShadowColor(),
              PanelDesign::toQColor(ScreenshotToolbarChrome::shadowColor(definition(), 0.25)));
    EXPECT_EQ(singleton.font(11, QStringLiteral("semibold"), true).weight(), QFont::DemiBold);
    PanelThemeController::shared().applyTheme(theme() == AppTheme::ink ? AppTheme::paper : AppTheme::ink, {});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(singleton.label(), PanelDesign::toQColor(ScreenshotToolbarChrome::label(PanelTheme::current())));
}

INSTANTIATE_TEST_SUITE_P(Themes, OverlayThemes,
                         ::testing::Values(AppTheme::ink, AppTheme::paper, AppTheme::blueprint, AppTheme::glass,
                                           AppTheme::pixel, AppTheme::brutalism),
                         test::themeTestName);

// The compact slider and toggle under the pointer, in the theme that happens to be in force.
const QByteArray kControls = R"(
import QtQuick
import Tavrilune.Capture

Item {
    width: 200; height: 60
    property var written: []
    property var flips: []
    ScreenshotCompactSlider {
        objectName: "equal"; x: 10; y: 10; width: 48; from: 4; to: 4; value: 4
        onMoved: (value) => written.push(value)
    }
    ScreenshotCompactSlider {
        objectName: "ranged"; x: 100; y: 10; width: 56; from: 6; to: 36; value: 50
        onMoved: (value) => written.push(value)
    }
    ScreenshotCompactToggle {
        objectName: "toggle"; x: 10; y: 40; accessibilityTitle: "阴影"
        onToggled: (isOn) => flips.push(isOn)
    }
}
)";

TEST(OverlayControls, TheSliderWritesExactBoundsAndTheToggleReportsItsValue) {
    test::render(kControls, {200, 60}, [](QQuickWindow& window, QQuickItem& root) {
        QQuickItem* equal = test::item(root, "equal");
        QQuickItem* ranged = test::item(root, "ranged");
        EXPECT_EQ(test::rectOf(*equal, "knob").center().x(), 10) << "f = 0 at equal bounds";
        EXPECT_EQ(test::rectOf(*equal, "fill").width(), 2);
        EXPECT_EQ(test::rectOf(*ranged, "knob").center().x(), 156) << "a value past the range shows at its end";

        test::click(window, {40, 17});
        // Pressed at 10 points in, dragged past both ends, released.
        test::pressMouse(window, {110, 17});
        for (const double x : {50.0, 300.0}) {
            QMouseEvent drag(QEvent::MouseMove, QPointF(x, 17), window.mapToGlobal(QPointF(x, 17)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &drag);
        }
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(300, 17), window.mapToGlobal(QPointF(300, 17)),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &up);
        const QVariantList written = root.property("written").toList();
        ASSERT_EQ(written.size(), 4);
        EXPECT_EQ(written[0].toDouble(), 4);
        EXPECT_DOUBLE_EQ(written[1].toDouble(), 6 + 30 * 10.0 / 56);
        EXPECT_EQ(written[2].toDouble(), 6);
        EXPECT_EQ(written[3].toDouble(), 36);

        QQuickItem* toggle = test::item(root, "toggle");
        const auto accessible = [toggle](const char* name) {
            return QQmlProperty::read(toggle, QStringLiteral("Accessible.") + QLatin1String(name), qmlContext(toggle))
                .toString();
        };
        EXPECT_EQ(accessible("name"), QStringLiteral("阴影"));
        EXPECT_EQ(accessible("description"), QStringLiteral("关"));
        test::click(window, {20, 46});
        EXPECT_EQ(root.property("flips").toList(), QVariantList{true});
        toggle->setProperty("isOn", true);
        EXPECT_EQ(accessible("description"), QStringLiteral("开"));
    });
}

} // namespace
} // namespace tavrilune
