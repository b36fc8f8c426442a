#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "DesignTestSupport.h"
#include "app/panels/design/PanelDesign.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/PanelThemeController.h"
#include "app/platform/fake/FakeSystemAccessibility.h"
#include "core/theme/ThemeCatalog.h"

namespace tavrilune {
namespace {

using test::at;
using test::nearerTo;
using test::over;
using test::render;

// Every piece of chrome once, inside a panel, on a grey window.
const QByteArray kSheet = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    width: 780; height: 440
    color: "#7f7f7f"
    PanelBackground {
        objectName: "panel"
        x: 30; y: 30; width: 720; height: 380
        Text { x: 30; y: 16; text: "复制历史"; font: Theme.pageTitleFont; color: Theme.textPrimary }
        Text { x: 200; y: 24; text: "最近项目 Recent"; font: Theme.sectionTitleFont; color: Theme.textSecondary }
        CardSurface {
            objectName: "cardNormal"; x: 30; y: 70; width: 200; height: 100
            Text { x: 14; y: 12; text: "一段复制的文字"; font: Theme.labelFont; color: Theme.textPrimary }
        }
        CardSurface {
            objectName: "cardSelected"; x: 260; y: 70; width: 200; height: 100; isSelected: true
            Text { x: 14; y: 12; text: "已选中"; font: Theme.labelFont; color: Theme.textPrimary }
        }
        CardSurface {
            objectName: "cardAttention"; x: 490; y: 70; width: 200; height: 100; isSelected: true; isAttention: true
            Text { x: 14; y: 12; text: "需要注意"; font: Theme.labelFont; color: Theme.danger }
        }
        CapsuleButton { objectName: "plain"; x: 30; y: 210; text: "取消" }
        CapsuleButton { objectName: "prominent"; x: 130; y: 210; text: "保存"; isProminent: true }
        CapsuleButton { objectName: "disabled"; x: 230; y: 210; text: "删除"; enabled: false }
        IconButton { objectName: "icon"; x: 330; y: 211; systemName: "trash" }
        IconButton { x: 375; y: 211; systemName: "star.fill"; iconColor: Theme.warning }
        HoverSurface {
            x: 430; y: 204; width: 150; height: 44; hovering: true
            SymbolLabel { anchors.centerIn: parent; text: "收藏夹"; symbol: "folder" }
        }
        HoverSurface {
            objectName: "restingSurface"
            x: 600; y: 204; width: 100; height: 44; hovering: false
        }
        HoverSurface {
            objectName: "restingTile"
            x: 630; y: 270; width: 64; height: 64; cornerRadius: 12; hovering: false
        }
        Row {
            x: 30; y: 280; spacing: 16
            AppIcon { objectName: "plainIcon"; systemName: "magnifyingglass"; size: "md" }
            AppIcon { objectName: "badgeIcon"; systemName: "photo"; size: "lg"; style: "badge"; badgeColor: "red" }
            AppIcon { systemName: "qrcode"; size: "xl"; style: "solid" }
            AppIcon { objectName: "subtleIcon"; systemName: "gearshape"; size: "lg"; style: "subtleContainer" }
            AppIcon {
                systemName: "doc.on.clipboard"; style: "subtleContainer"
                size: ({pointSize: 18, containerSize: 36, corner: 10})
            }
            AppIcon { systemName: "no.such.symbol"; size: "lg"; style: "subtleContainer" }
            AppIcon { systemName: "star.slash"; size: "lg"; style: "badge"; badgeColor: Theme.warning }
            AppIcon { systemName: "calendar.badge.clock"; size: "lg"; style: "plain"; foregroundColor: Theme.accent }
        }
    }
}
)";

class ChromeRenderTests : public ::testing::TestWithParam<AppTheme> {
protected:
    void SetUp() override {
        // Animations end at once, so a grab right after an input shows the end state.
        desktop_.reduceMotionValue = true;
        PanelThemeController::shared().readAccessibility(desktop_);
        PanelThemeController::shared().applyTheme(GetParam(), ThemeSurfaceSolidityMap{});
    }
    void TearDown() override {
        desktop_.reduceMotionValue = false;
        PanelThemeController::shared().readAccessibility(desktop_);
        PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{});
    }

    static QColor palette(ThemeColor ThemePalette::*member, double opacity = 1) {
        return PanelDesign::toQColor((PanelTheme::current().palette.*member).opacity(opacity));
    }
    static QString name() { return QString::fromLatin1(rawValue(GetParam()).data()); }
    static bool isGlass() { return GetParam() == AppTheme::glass; }
    static bool isPixel() { return GetParam() == AppTheme::pixel; }

    FakeSystemAccessibility desktop_;
};

TEST_P(ChromeRenderTests, DrawsPanelsAndCardsInTheThemeColours) {
    QRectF panel, normal, selected, attention;
    const QImage image = render(kSheet, {780, 440}, [&](QQuickWindow&, QQuickItem& root) {
        panel = test::sceneRect(root, "panel");
        normal = test::sceneRect(root, "cardNormal");
        selected = test::sceneRect(root, "cardSelected");
        attention = test::sceneRect(root, "cardAttention");
    });
    ASSERT_FALSE(image.isNull());
    test::keepRender(image, QStringLiteral("chrome-") + name());

    const QColor base = palette(&ThemePalette::bgBase);
    // Off every grid line and marker of the grid backdrops.
    const QColor backdrop = at(image, panel.topLeft() + QPointF(12, 12));
    const QColor normalFill = at(image, normal.center() + QPointF(5, 5));
    const QColor selectedFill = at(image, selected.center() + QPointF(5, 5));
    if (isGlass()) {
        // Gradients and glows over a light base; the veiled card is lighter still.
        EXPECT_GT(backdrop.lightness(), 200) << backdrop.name().toStdString();
        EXPECT_GT(normalFill.lightness(), backdrop.lightness() - 5);
    } else {
        EXPECT_TRUE(test::near(backdrop, base)) << backdrop.name().toStdString();
        EXPECT_TRUE(test::near(normalFill, palette(&ThemePalette::bgElevated))) << normalFill.name().toStdString();
        const QColor expected =
            isPixel() ? palette(&ThemePalette::bgHighlight) : over(palette(&ThemePalette::accent, 0.14), base);
        EXPECT_TRUE(test::near(selectedFill, expected, 4)) << selectedFill.name().toStdString();
    }

    // Just outside the left edge the border stroke covers at least three quarters of
    // the pixel: accent when selected, danger when the card needs attention.
    const auto edgeOf = [&](const QRectF& card) { return at(image, QPointF(card.left() - 1, card.center().y() + 5)); };
    const auto besideEdge = [&](const QRectF& card) {
        return at(image, QPointF(card.left() - 7, card.center().y() + 5));
    };
    const QColor accent = palette(&ThemePalette::accent);
    const QColor danger = palette(&ThemePalette::danger);
    EXPECT_TRUE(nearerTo(edgeOf(selected), accent, besideEdge(selected))) << edgeOf(selected).name().toStdString();
    EXPECT_LT(test::distance(edgeOf(attention), danger), test::distance(besideEdge(attention), danger) * 3 / 4)
        << edgeOf(attention).name().toStdString();
    EXPECT_LT(test::distance(edgeOf(normal), palette(&ThemePalette::border)),
              test::distance(besideEdge(normal), palette(&ThemePalette::border)));
}

TEST_P(ChromeRenderTests, DrawsTheBorderDecorationOfTheTheme) {
    QRectF panel, normal, resting, tile;
    const QImage image = render(kSheet, {780, 440}, [&](QQuickWindow&, QQuickItem& root) {
        panel = test::sceneRect(root, "panel");
        normal = test::sceneRect(root, "cardNormal");
        resting = test::sceneRect(root, "restingSurface");
        tile = test::sceneRect(root, "restingTile");
    });
    ASSERT_FALSE(image.isNull());
    const QColor base = palette(&ThemePalette::bgBase);
    switch (GetParam()) {
    case AppTheme::blueprint: {
        // The hazard line along the top edge, 2 points thick on a panel, in the accent.
        const QColor hazard = at(image, panel.topLeft() + QPointF(20, 1));
        EXPECT_TRUE(test::near(hazard, over(palette(&ThemePalette::accent, 0.92), base), 6))
            << hazard.name().toStdString();
        // The alert line ends 8 points before the bottom-right corner, in the danger colour.
        const QColor alert = at(image, panel.bottomRight() + QPointF(-12, -1));
        EXPECT_TRUE(nearerTo(alert, palette(&ThemePalette::danger), base)) << alert.name().toStdString();
        // A row and a tile at rest have a clear outline but keep both lines: the hazard
        // line in their calibration colour, the alert line in the danger colour.
        test::keepRender(image, QStringLiteral("chrome-decoration-") + name());
        for (const QRectF& surface : {resting, tile}) {
            const QColor backdrop = at(image, surface.topLeft() + QPointF(20, 10));
            const QColor restingHazard = at(image, surface.topLeft() + QPointF(14, 1));
            EXPECT_TRUE(nearerTo(restingHazard, palette(&ThemePalette::accentSecondary), backdrop))
                << restingHazard.name().toStdString() << " on " << surface.width() << " wide";
            const QColor restingAlert = at(image, surface.bottomRight() + QPointF(-14, -1));
            EXPECT_TRUE(nearerTo(restingAlert, palette(&ThemePalette::danger), backdrop))
                << restingAlert.name().toStdString() << " on " << surface.width() << " wide";
        }
        break;
    }
    case AppTheme::pixel: {
        // Two-point bevel: highlight along the top, shadow along the bottom of a card.
        EXPECT_TRUE(test::near(at(image, QPointF(normal.center().x(), normal.top() + 1)),
                               palette(&ThemePalette::borderSubtle)));
        EXPECT_TRUE(
            test::near(at(image, QPointF(normal.center().x(), normal.bottom() - 1)), palette(&ThemePalette::border)));
        break;
    }
    case AppTheme::glass: {
        // The specular stroke brightens the top-left of a card's outline.
        const QColor rim = at(image, QPointF(normal.left() + 40, normal.top()));
        EXPECT_GT(rim.lightness(), 235) << rim.name().toStdString();
        break;
    }
    case AppTheme::ink:
    case AppTheme::paper:
    case AppTheme::brutalism: {
        // A single stroke and nothing inside it.
        const QColor inside = at(image, QPointF(normal.center().x(), normal.top() + 3));
        EXPECT_TRUE(test::near(inside, palette(&ThemePalette::bgElevated))) << inside.name().toStdString();
        break;
    }
    }
}

TEST_P(ChromeRenderTests, ButtonsShowTheirRestingEnabledAndProminentLook) {
    QRectF plain, prominent, disabled;
    const QImage image = render(kSheet, {780, 440}, [&](QQuickWindow&, QQuickItem& root) {
        plain = test::sceneRect(root, "plain");
        prominent = test::sceneRect(root, "prominent");
        disabled = test::sceneRect(root, "disabled");
    });
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(plain.height(), 32);
    const QColor backdrop = at(image, QPointF(plain.right() + 8, plain.top() - 8));
    const QColor prominentFill = at(image, prominent.topLeft() + QPointF(5, 5));
    const QColor disabledFill = at(image, disabled.topLeft() + QPointF(5, 16));
    if (!isGlass()) {
        EXPECT_TRUE(test::near(prominentFill, palette(&ThemePalette::accent))) << prominentFill.name().toStdString();
        EXPECT_TRUE(test::near(disabledFill, over(palette(&ThemePalette::bgHighlight, 0.42), backdrop), 4))
            << disabledFill.name().toStdString();
    }
    if (isPixel()) {
        // The pixel gradient steps into the warning colour below the middle.
        EXPECT_TRUE(test::near(at(image, prominent.bottomLeft() + QPointF(5, -5)), palette(&ThemePalette::warning)));
        // A hard two-point shadow in the border colour, but none under a disabled button.
        EXPECT_TRUE(
            test::near(at(image, QPointF(plain.right() + 1, plain.center().y())), palette(&ThemePalette::border)));
        EXPECT_TRUE(test::near(at(image, QPointF(disabled.right() + 1, disabled.center().y())), backdrop));
    }
    if (GetParam() == AppTheme::blueprint) {
        // The technical gradient splits hard into the second accent near the far corner.
        EXPECT_TRUE(test::near(at(image, prominent.bottomRight() + QPointF(-6, -8)),
                               palette(&ThemePalette::accentSecondary), 12));
    }
}

// One plain and one prominent capsule and an empty icon button on the base colour.
const QByteArray kButtons = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    width: 360; height: 120
    color: Theme.bgBase
    CapsuleButton { objectName: "capsule"; x: 40; y: 40; width: 160; text: "复制" }
    IconButton { objectName: "icon"; x: 260; y: 41 }
}
)";

TEST_P(ChromeRenderTests, PressingShrinksAndDimsOrUnderPixelSinksOntoTheShadow) {
    QRectF capsule, icon;
    const QImage resting = render(kButtons, {360, 120}, [&](QQuickWindow&, QQuickItem& root) {
        capsule = test::sceneRect(root, "capsule");
        icon = test::sceneRect(root, "icon");
    });
    const QImage pressedCapsule = render(
        kButtons, {360, 120}, [&](QQuickWindow& window, QQuickItem&) { test::pressMouse(window, capsule.center()); });
    const QImage pressedIcon = render(
        kButtons, {360, 120}, [&](QQuickWindow& window, QQuickItem&) { test::pressMouse(window, icon.center()); });
    ASSERT_FALSE(resting.isNull());
    test::keepRender(pressedCapsule, QStringLiteral("pressed-") + name());

    const QColor base = palette(&ThemePalette::bgBase);
    const QPointF fillPoint = capsule.topLeft() + QPointF(8, 6);
    const QColor before = at(resting, fillPoint);
    if (isPixel()) {
        // Down by two points, at full opacity, with the hard shadow covered.
        EXPECT_TRUE(test::near(at(pressedCapsule, fillPoint + QPointF(0, 2)), before));
        EXPECT_TRUE(test::near(at(pressedCapsule, QPointF(capsule.right() + 1, capsule.center().y())), base));
        EXPECT_TRUE(test::near(at(pressedCapsule, QPointF(capsule.center().x(), capsule.top())), base));
        EXPECT_TRUE(test::near(at(pressedIcon, icon.center()), palette(&ThemePalette::bgHover)));
        return;
    }
    // Dimmed to 0.82 as a whole.
    const QColor after = at(pressedCapsule, fillPoint);
    const QColor dimmed = over(QColor(before.red(), before.green(), before.blue(), qRound(0.82 * 255)), base);
    EXPECT_TRUE(test::near(after, dimmed, 4)) << after.name().toStdString() << " " << dimmed.name().toStdString();
    // Scaled about its centre: the left edge moves inwards.
    const QColor leftEdge = at(pressedCapsule, QPointF(capsule.left(), capsule.center().y()));
    EXPECT_TRUE(test::near(leftEdge, base, 4)) << leftEdge.name().toStdString();
    if (!isGlass()) {
        const QColor iconFill = at(pressedIcon, icon.center());
        EXPECT_TRUE(test::near(iconFill, over(palette(&ThemePalette::accent, 0.2), base), 4))
            << iconFill.name().toStdString();
    }
}

TEST_P(ChromeRenderTests, HoveringAnIconButtonLightsItsFillAndBorder) {
    QRectF icon;
    const QImage resting =
        render(kButtons, {360, 120}, [&](QQuickWindow&, QQuickItem& root) { icon = test::sceneRect(root, "icon"); });
    const QImage hovered = render(kButtons, {360, 120},
                                  [&](QQuickWindow& window, QQuickItem&) { test::moveMouse(window, icon.center()); });
    ASSERT_FALSE(hovered.isNull());
    if (isGlass()) {
        return;
    }
    EXPECT_TRUE(test::near(at(hovered, icon.center()), palette(&ThemePalette::bgHover)));
    // The border turns towards the accent.
    const QPointF edge(icon.left() + (isPixel() ? -1 : 0), icon.center().y());
    const QColor accent = palette(&ThemePalette::accent);
    EXPECT_LT(test::distance(at(hovered, edge), accent), test::distance(at(resting, edge), accent))
        << at(hovered, edge).name().toStdString() << " resting " << at(resting, edge).name().toStdString();
}

// Hidden chrome is not painted; it must be painted, as it is now, once it shows.
TEST(ChromeShowingTests, ChromeChangedWhileHiddenShowsItsLatestLookOnceShown) {
    const QByteArray scene = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    width: 100; height: 100
    color: "white"
    Item {
        objectName: "holder"
        anchors.fill: parent
        visible: false
        ChromeShape { objectName: "shape"; anchors.fill: parent; role: "control"; corner: 0; fillColor: "#ff0000" }
    }
}
)";
    QImage hidden;
    const QImage shown = render(scene, {100, 100}, [&](QQuickWindow& window, QQuickItem& root) {
        hidden = window.grabWindow();
        root.findChild<QQuickItem*>("shape")->setProperty("fillColor", QColor("#0000ff"));
        (void)window.grabWindow();
        root.findChild<QQuickItem*>("holder")->setVisible(true);
    });
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(test::near(hidden.pixelColor(50, 50), Qt::white));
    EXPECT_TRUE(nearerTo(shown.pixelColor(50, 50), QColor("#0000ff"), QColor("#ff0000")))
        << shown.pixelColor(50, 50).name().toStdString();
    EXPECT_FALSE(test::near(shown.pixelColor(50, 50), Qt::white));
}

INSTANTIATE_TEST_SUITE_P(AllThemes, ChromeRenderTests,
                         ::testing::Values(AppTheme::ink, AppTheme::paper, AppTheme::blueprint, AppTheme::glass,
                                           AppTheme::pixel, AppTheme::brutalism),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

} // namespace
} // namespace tavrilune
