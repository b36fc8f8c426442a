#include <QFontInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "DesignTestSupport.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "core/theme/SettingsControlStyles.h"
#include "core/theme/ThemeCatalog.h"

namespace tavrilune {
namespace {

const QByteArray kPanel = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    width: 300; height: 200
    color: "#7f7f7f"
    PanelBackground {
        objectName: "panel"
        x: 20; y: 20; width: 260; height: 160
        CardSurface { objectName: "card"; x: 20; y: 20; width: 120; height: 70 }
        AppIcon { objectName: "icon"; x: 170; y: 30; systemName: ""; size: "xl"; style: "subtleContainer" }
    }
}
)";

QColor color(const ThemeColor& value) { return PanelDesign::toQColor(value); }

class ThemeRedrawTests : public ::testing::Test {
protected:
    void TearDown() override {
        desktop_ = {};
        PanelThemeController::shared().readAccessibility(desktop_);
        PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{});
    }

    FakeSystemAccessibility desktop_;
};

TEST_F(ThemeRedrawTests, ViewsTakeTheNewThemeWithoutBeingRecreated) {
    PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{});
    QRectF panel, icon;
    QImage before;
    const QImage after = test::render(kPanel, {300, 200}, [&](QQuickWindow& window, QQuickItem& root) {
        panel = test::sceneRect(root, "panel");
        icon = test::sceneRect(root, "icon");
        before = window.grabWindow();
        PanelThemeController::shared().applyTheme(AppTheme::paper, std::nullopt);
    });
    ASSERT_FALSE(after.isNull());
    const QPoint backdrop = (panel.topLeft() + QPointF(200, 140)).toPoint();
    const QPoint container = (icon.center() + QPointF(0, 14)).toPoint();
    EXPECT_TRUE(test::near(before.pixelColor(backdrop), color(ThemeCatalog::ink().palette.bgBase)));
    EXPECT_TRUE(test::near(after.pixelColor(backdrop), color(ThemeCatalog::paper().palette.bgBase)));
    EXPECT_TRUE(test::near(after.pixelColor(container), color(ThemeCatalog::paper().palette.bgHighlight)));
}

TEST_F(ThemeRedrawTests, ReducedTransparencyFlattensGlassAndThickensItsVeil) {
    desktop_.reduceTransparencyValue = true;
    PanelThemeController::shared().readAccessibility(desktop_);
    PanelThemeController::shared().applyTheme(AppTheme::glass, ThemeSurfaceSolidityMap{});
    QRectF panel, card;
    const QImage image = test::render(kPanel, {300, 200}, [&](QQuickWindow&, QQuickItem& root) {
        panel = test::sceneRect(root, "panel");
        card = test::sceneRect(root, "card");
    });
    ASSERT_FALSE(image.isNull());
    test::keepRender(image, QStringLiteral("glass-reduced-transparency"));
    const ThemePalette& p = ThemeCatalog::glass().palette;
    const QColor backdrop = test::over(QColor(255, 255, 255, qRound(0.52 * 255)), color(p.bgBase));
    EXPECT_TRUE(test::near(image.pixelColor((panel.topLeft() + QPointF(200, 140)).toPoint()), backdrop));
    EXPECT_TRUE(test::near(image.pixelColor((panel.bottomRight() - QPointF(20, 10)).toPoint()), backdrop));
    const QColor cardFill =
        test::over(QColor(255, 255, 255, qRound(0.52 * 255)), test::over(color(p.bgElevated), backdrop));
    EXPECT_TRUE(test::near(image.pixelColor(card.center().toPoint()), cardFill, 4));
}

TEST_F(ThemeRedrawTests, SolidityMakesGlassSurfacesOpaque) {
    const auto cardCentre = [](double solidity) {
        PanelThemeController::shared().applyTheme(AppTheme::glass,
                                                  ThemeSurfaceSolidityMap{{AppTheme::glass, solidity}});
        QRectF card;
        const QImage image = test::render(
            kPanel, {300, 200}, [&](QQuickWindow&, QQuickItem& root) { card = test::sceneRect(root, "card"); });
        return image.pixelColor(card.center().toPoint());
    };
    // Translucent, the light-blue base shows through; opaque, only white and the
    // faint middle of the veil's gradient remain.
    EXPECT_FALSE(test::near(cardCentre(0), Qt::white, 6));
    EXPECT_TRUE(test::near(cardCentre(1), Qt::white, 6)) << cardCentre(1).name().toStdString();
}

// Bound as the kit's controls bind them: straight to the notifying properties.
const QByteArray kKitText = R"(
import QtQuick
import Tavrilune.Design

Item {
    width: 200; height: 80
    Text { objectName: "title"; text: "标题"; font: ControlStyle.kitBodyFont }
    Text { objectName: "hint"; y: 30; text: "说明"; font: ControlStyle.kitFootnoteRegularFont }
    Item { objectName: "segment"; property real corner: ControlStyle.segmentCorner }
}
)";

TEST_F(ThemeRedrawTests, KitFontsAndInsetCornersFollowAThemeAppliedAfterLoading) {
    PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{});
    QFont titleBefore, title, hint;
    double corner = -1;
    test::render(kKitText, {200, 80}, [&](QQuickWindow&, QQuickItem& root) {
        titleBefore = root.findChild<QObject*>("title")->property("font").value<QFont>();
        PanelThemeController::shared().applyTheme(AppTheme::brutalism, std::nullopt);
        title = root.findChild<QObject*>("title")->property("font").value<QFont>();
        hint = root.findChild<QObject*>("hint")->property("font").value<QFont>();
        corner = root.findChild<QObject*>("segment")->property("corner").toDouble();
    });
    EXPECT_NE(QFontInfo(titleBefore).family(), "DejaVu Sans Mono");
    EXPECT_EQ(QFontInfo(title).family(), "DejaVu Sans Mono");
    EXPECT_EQ(title.pixelSize(), 13);
    EXPECT_EQ(title.weight(), QFont::Medium);
    EXPECT_EQ(hint.pixelSize(), 11);
    EXPECT_EQ(hint.weight(), QFont::Normal);
    EXPECT_EQ(corner, SettingsControlStyles::innerCorner(ThemeCatalog::brutalism().recipe.metrics, 2));
}

} // namespace
} // namespace tavrilune
