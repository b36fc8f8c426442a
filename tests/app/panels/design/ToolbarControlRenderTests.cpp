#include <algorithm>

#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "ControlTestSupport.h"

namespace tavrilune {
namespace {

using test::at;
using test::over;

const QByteArray kToolbar = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    width: 420; height: 120
    color: Theme.bgBase
    property int clicks: 0
    PanelAccentRail { objectName: "railSelected"; x: 20; y: 10; height: 80; isSelected: true }
    PanelAccentRail { objectName: "railResting"; x: 40; y: 10; height: 80; tint: "#ff0000" }
    PanelToolbarIconButton { objectName: "tool"; x: 60; y: 20; systemName: "trash"; helpText: "删除" }
    PanelToolbarIconButton {
        objectName: "compactTool"; x: 110; y: 20; systemName: "trash"; helpText: "删除"; compactToolbar: true
    }
    PanelFilterButton {
        objectName: "tabSelected"; x: 160; y: 20; title: "全部"; isSelected: true; tint: "#00ff00"
        onClicked: parent.clicks++
    }
    PanelFilterButton { objectName: "tab"; x: 240; y: 20; title: "文本"; tint: "#00ff00" }
    PanelFilterButton { objectName: "compactTab"; x: 320; y: 20; title: "文本"; isCompact: true; tint: "#00ff00" }
    PanelStatusChip { objectName: "chip"; x: 160; y: 70; text: "共 42 条"; systemImage: "tray" }
    PanelStatusChip { objectName: "plainChip"; x: 280; y: 70; text: "共 42 条" }
}
)";

class ToolbarControlRenderTests : public test::ThemedControlTest {};

// Columns along row `y` from `left` that differ clearly from `background`.
int coloredRun(const QImage& image, int left, int y, const QColor& background) {
    int run = 0;
    while (test::distance(image.pixelColor(left + run, y), background) > 60) {
        ++run;
    }
    return run;
}

bool hasGreen(const QImage& image, const QRectF& area) {
    for (int y = qRound(area.top()); y < qRound(area.bottom()); ++y) {
        for (int x = qRound(area.left()); x < qRound(area.right()); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.green() - std::max(pixel.red(), pixel.blue()) > 60) {
                return true;
            }
        }
    }
    return false;
}

TEST_P(ToolbarControlRenderTests, RailsAreWiderUnderPixelAndBrutalismAndGrowWhenSelected) {
    QRectF selected, resting;
    const QImage image = test::render(kToolbar, {420, 120}, [&](QQuickWindow&, QQuickItem& root) {
        selected = test::sceneRect(root, "railSelected");
        resting = test::sceneRect(root, "railResting");
    });
    ASSERT_FALSE(image.isNull());
    keep(image, QStringLiteral("toolbar"));
    const QColor base = palette(&ThemePalette::bgBase);
    const int expectedWidth = chrome() == ThemeButtonChrome::brutal ? 6 : chrome() == ThemeButtonChrome::pixel ? 4 : 3;
    EXPECT_EQ(coloredRun(image, qRound(selected.left()), qRound(selected.center().y()), base), expectedWidth);

    // Just inside the padding, the full-height selected rail is drawn and the resting
    // one, scaled to 78 %, is not.
    const int nearTop = qRound(selected.top()) + 12;
    EXPECT_GT(test::distance(image.pixelColor(qRound(selected.left()) + 1, nearTop), base), 60);
    EXPECT_TRUE(test::near(image.pixelColor(qRound(resting.left()) + 1, nearTop), base));
    const QColor restingFill = at(image, resting.center());
    EXPECT_TRUE(test::near(restingFill, over(QColor(255, 0, 0, qRound(0.55 * 255)), base), 4))
        << restingFill.name().toStdString();
    EXPECT_TRUE(test::nearerTo(at(image, QPointF(selected.left() + 1, nearTop)), palette(&ThemePalette::accent),
                               palette(&ThemePalette::accentSecondary)));
}

TEST_P(ToolbarControlRenderTests, FilterTabsFillAndOutlineOnlyTheSelectedOne) {
    QRectF selected, plain, compact;
    const QImage image = test::render(kToolbar, {420, 120}, [&](QQuickWindow&, QQuickItem& root) {
        selected = test::sceneRect(root, "tabSelected");
        plain = test::sceneRect(root, "tab");
        compact = test::sceneRect(root, "compactTab");
    });
    ASSERT_FALSE(image.isNull());
    const QColor base = palette(&ThemePalette::bgBase);
    EXPECT_EQ(selected.height(), 28);
    const QPointF fillPoint(-5, 0);
    const QColor selectedFill = at(image, QPointF(selected.right(), selected.center().y()) + fillPoint);
    const QColor expected = chrome() == ThemeButtonChrome::pixel ? palette(&ThemePalette::bgHighlight)
                                                                 : over(palette(&ThemePalette::accent, 0.14), base);
    EXPECT_TRUE(test::near(selectedFill, expected, 4)) << selectedFill.name().toStdString();
    EXPECT_TRUE(test::near(at(image, QPointF(plain.right(), plain.center().y()) + fillPoint), base));

    // The accent outline is half outside the top edge; an unselected tab has none.
    const QColor accent = palette(&ThemePalette::accent);
    const QColor selectedEdge = at(image, QPointF(selected.center().x(), selected.top() - 1));
    const QColor plainEdge = at(image, QPointF(plain.center().x(), plain.top() - 1));
    EXPECT_LT(test::distance(selectedEdge, accent), test::distance(plainEdge, accent));
    EXPECT_TRUE(test::near(plainEdge, base));

    // A compact tab shows no dot, whatever its tint, and is narrower.
    EXPECT_TRUE(hasGreen(image, plain));
    EXPECT_FALSE(hasGreen(image, compact));
    // Three points less padding on each side, and neither the 7-point dot nor its 6-point gap.
    EXPECT_EQ(plain.width() - compact.width(), 2 * 3 + 7 + 6);
}

TEST_P(ToolbarControlRenderTests, ToolbarButtonsKeepTheirSizeAndDrawTheGlyphMuted) {
    QRectF tool, compact, compactIcon;
    const QImage image = test::render(kToolbar, {420, 120}, [&](QQuickWindow&, QQuickItem& root) {
        tool = test::sceneRect(root, "tool");
        compact = test::sceneRect(root, "compactTool");
        compactIcon = test::sceneRect(*root.findChild<QQuickItem*>(QStringLiteral("compactTool")), "toolbarIcon");
    });
    ASSERT_FALSE(image.isNull());
    const double side = definition().recipe.metrics.toolbarIconSize;
    EXPECT_EQ(tool.size(), QSizeF(side, side));
    EXPECT_EQ(compact.size(), QSizeF(side, side));
    EXPECT_EQ(compactIcon.size(), QSizeF(side - 4, side - 4));

    // The glyph is the pixel that stands out most from the button's fill.
    const QColor fill = at(image, tool.topLeft() + QPointF(4, side / 2));
    QColor glyph = fill;
    for (int y = qRound(tool.top()) + 6; y < qRound(tool.bottom()) - 6; ++y) {
        for (int x = qRound(tool.left()) + 6; x < qRound(tool.right()) - 6; ++x) {
            if (test::distance(image.pixelColor(x, y), fill) > test::distance(glyph, fill)) {
                glyph = image.pixelColor(x, y);
            }
        }
    }
    EXPECT_TRUE(test::near(glyph, over(palette(&ThemePalette::textMuted), fill), 24)) << glyph.name().toStdString();
}

TEST_P(ToolbarControlRenderTests, StatusChipsSitOnTheHighlightAndLoseTheGapWithoutAnIcon) {
    QRectF chip, plainChip;
    const QImage image = test::render(kToolbar, {420, 120}, [&](QQuickWindow&, QQuickItem& root) {
        chip = test::sceneRect(root, "chip");
        plainChip = test::sceneRect(root, "plainChip");
    });
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(test::near(at(image, QPointF(chip.left() + 5, chip.center().y())),
                           over(palette(&ThemePalette::bgHighlight), palette(&ThemePalette::bgBase))));
    EXPECT_EQ(chip.height(), 28);
    // The icon and its 6-point gap, nothing more.
    EXPECT_EQ(chip.width() - plainChip.width(), 16 + 6);
}

TEST_P(ToolbarControlRenderTests, ClickingATabReportsIt) {
    QVariant clicks;
    test::render(kToolbar, {420, 120}, [&](QQuickWindow& window, QQuickItem& root) {
        test::click(window, test::sceneRect(root, "tabSelected").center());
        clicks = root.property("clicks");
    });
    EXPECT_EQ(clicks.toInt(), 1);
}

TAVRILUNE_ALL_THEMES(ToolbarControlRenderTests);

} // namespace
} // namespace tavrilune
