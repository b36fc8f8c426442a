#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "DesignTestSupport.h"
#include "app/panels/design/PanelThemeController.h"

namespace tavrilune {
namespace {

using test::render;

const QByteArray kIcons = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    width: 240; height: 80
    color: "white"
    Row {
        x: 10; y: 10; spacing: 10
        AppIcon { objectName: "plain"; systemName: "magnifyingglass"; size: "md" }
        AppIcon {
            objectName: "badge"; systemName: "photo"; size: "lg"; style: "badge"
            badgeColor: "#ff0000"; foregroundColor: "#0000ff"
        }
        AppIcon { objectName: "still"; systemName: "minus"; size: "xl"; foregroundColor: "black" }
        AppIcon { objectName: "shifted"; systemName: "minus"; size: "xl"; foregroundColor: "black"; opticalYOffset: 1 }
        AppIcon {
            objectName: "custom"; systemName: "doc"; style: "subtleContainer"
            size: ({pointSize: 9, containerSize: 18, corner: 3})
        }
    }
}
)";

class AppIconViewTests : public ::testing::Test {
protected:
    void SetUp() override { PanelThemeController::shared().applyTheme(AppTheme::paper, ThemeSurfaceSolidityMap{}); }
    void TearDown() override { PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{}); }
};

int firstDarkRow(const QImage& image, const QRectF& area) {
    for (int y = qRound(area.top()); y < qRound(area.bottom()); ++y) {
        for (int x = qRound(area.left()); x < qRound(area.right()); ++x) {
            if (image.pixelColor(x, y).lightness() < 128) {
                return y;
            }
        }
    }
    return -1;
}

TEST_F(AppIconViewTests, IconsTakeTheirContainerSquareAndClicksAcrossIt) {
    bool insideEdge = false, inCorner = true, squareCorner = false;
    QRectF plain, custom;
    render(kIcons, {240, 80}, [&](QQuickWindow&, QQuickItem& root) {
        plain = test::sceneRect(root, "plain");
        custom = test::sceneRect(root, "custom");
        auto* icon = root.findChild<QQuickItem*>(QStringLiteral("plain"));
        insideEdge = icon->contains(QPointF(1.5, 12));
        // The rounded container of the theme leaves its corners out of the target...
        inCorner = icon->contains(QPointF(0.5, 0.5));
        // ...which a square theme does not have.
        PanelThemeController::shared().applyTheme(AppTheme::pixel, std::nullopt);
        squareCorner = icon->contains(QPointF(0.5, 0.5));
    });
    EXPECT_EQ(plain.size(), QSizeF(24, 24));
    EXPECT_EQ(custom.size(), QSizeF(18, 18));
    EXPECT_TRUE(insideEdge);
    EXPECT_FALSE(inCorner);
    EXPECT_TRUE(squareCorner);
}

TEST_F(AppIconViewTests, BadgeTintsItsContainerAndAForegroundColourOnlyTheGlyph) {
    QRectF badge;
    const QImage image =
        render(kIcons, {240, 80}, [&](QQuickWindow&, QQuickItem& root) { badge = test::sceneRect(root, "badge"); });
    ASSERT_FALSE(image.isNull());
    test::keepRender(image.scaled(image.size() * 3), QStringLiteral("app-icons-paper"));
    const QColor fill = image.pixelColor(QPoint(qRound(badge.left()) + 4, qRound(badge.center().y())));
    EXPECT_TRUE(test::near(fill, test::over(QColor(255, 0, 0, qRound(0.14 * 255)), Qt::white)))
        << fill.name().toStdString();
    const QColor border = image.pixelColor(QPoint(qRound(badge.left()), qRound(badge.center().y())));
    EXPECT_LT(border.green(), fill.green() - 20) << border.name().toStdString();
    EXPECT_GT(border.red(), 250);

    int blueGlyphPixels = 0;
    for (int y = qRound(badge.top()); y < qRound(badge.bottom()); ++y) {
        for (int x = qRound(badge.left()); x < qRound(badge.right()); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            blueGlyphPixels += pixel.blue() > 200 && pixel.red() < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(blueGlyphPixels, 40);
}

TEST_F(AppIconViewTests, OpticalOffsetMovesTheGlyphButNotTheContainer) {
    QRectF still, shifted;
    const QImage image = render(kIcons, {240, 80}, [&](QQuickWindow&, QQuickItem& root) {
        still = test::sceneRect(root, "still");
        shifted = test::sceneRect(root, "shifted");
    });
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(still.top(), shifted.top());
    EXPECT_EQ(firstDarkRow(image, shifted), firstDarkRow(image, still) + 1);
}

} // namespace
} // namespace tavrilune
