#include <algorithm>

#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "ControlTestSupport.h"

namespace tavrilune {
namespace {

using test::at;
using test::over;

const QByteArray kSearchAndFeedbackScene = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    id: root
    width: 480; height: 320
    color: Theme.bgBase
    property int request: 0
    property string query: ""
    property string reports: ""
    property int submits: 0
    property int actions: 0
    property int dismissals: 0

    PanelSearchField {
        objectName: "search"; x: 20; y: 20; width: 240
        placeholder: "搜索历史"; text: root.query; focusRequestID: root.request
        onEdited: (text) => root.query = text
        onSubmitted: root.submits++
        onFocusStateChanged: (focused) => root.reports += focused ? "+" : "-"
    }
    TextInput { objectName: "elsewhere"; x: 300; y: 20; width: 100; text: "x" }
    PanelFeedbackBanner {
        objectName: "banner"; x: 20; y: 80; width: 300
        message: "已复制到剪贴板"; systemImage: "checkmark"; tint: Theme.success
        actionTitle: "撤销"; action: function() { root.actions++ }
        onDismissed: root.dismissals++
    }
    PanelFeedbackBanner {
        objectName: "titleOnly"; x: 20; y: 130; width: 300
        message: "这是一条很长很长很长很长很长很长很长很长很长很长很长很长的提示"; systemImage: "checkmark"; actionTitle: "撤销"
    }
    PanelEmptyState {
        objectName: "empty"; x: 20; y: 180; width: 200; minHeight: 60
        systemName: "tray"; title: "暂无记录"
        detail: "复制的文字、链接、图片和文件都会出现在这里，按下快捷键就能找到。"
    }
}
)";

class SearchAndFeedbackRenderTests : public test::ThemedControlTest {};

QQuickItem* item(QQuickItem& root, const char* name) { return root.findChild<QQuickItem*>(QString::fromLatin1(name)); }

TEST_P(SearchAndFeedbackRenderTests, ANewFocusRequestFocusesTheFieldAndLightsItsBorderAndMagnifier) {
    QRectF search, magnifier;
    QImage before;
    QVariant reports;
    bool focusedAtFirst = true;
    const QImage after = test::render(kSearchAndFeedbackScene, {480, 320}, [&](QQuickWindow& window, QQuickItem& root) {
        search = test::sceneRect(root, "search");
        magnifier = test::sceneRect(root, "searchMagnifier");
        focusedAtFirst = item(root, "search")->property("isFocused").toBool();
        before = window.grabWindow();
        root.setProperty("request", 1);
        reports = root.property("reports");
    });
    ASSERT_FALSE(after.isNull());
    keep(after, QStringLiteral("search-banner"));
    EXPECT_FALSE(focusedAtFirst);
    EXPECT_EQ(reports.toString(), "+");

    const QColor accent = palette(&ThemePalette::accent);
    const QPointF edge(search.center().x(), search.top() - 1);
    EXPECT_LT(test::distance(at(after, edge), accent), test::distance(at(before, edge), accent));
    const auto closestTo = [&](const QImage& image, const QColor& target) {
        int best = 765;
        for (int y = qRound(magnifier.top()); y < qRound(magnifier.bottom()); ++y) {
            for (int x = qRound(magnifier.left()); x < qRound(magnifier.right()); ++x) {
                best = std::min(best, test::distance(image.pixelColor(x, y), target));
            }
        }
        return best;
    };
    // The thin glyph never covers a pixel fully, so it only comes near the accent.
    EXPECT_LT(closestTo(after, accent), 80);
    EXPECT_GT(closestTo(before, accent), closestTo(after, accent) + 40)
        << closestTo(before, accent) << " " << closestTo(after, accent);
    const QColor fill = at(after, QPointF(search.right() - 6, search.center().y()));
    EXPECT_TRUE(test::near(fill, over(palette(&ThemePalette::bgHighlight), palette(&ThemePalette::bgBase))));
}

TEST_P(SearchAndFeedbackRenderTests, BlanksAreClearableAndClearingLeavesFocusWhereItWas) {
    QVariant typed, cleared, submits, stillFocused, stayedUnfocused, clearShown;
    test::render(kSearchAndFeedbackScene, {480, 320}, [&](QQuickWindow& window, QQuickItem& root) {
        QQuickItem* search = item(root, "search");
        root.setProperty("request", 1);
        test::typeText(window, QStringLiteral("  "));
        test::pressKey(window, Qt::Key_Return);
        typed = root.property("query");
        submits = root.property("submits");
        clearShown = item(root, "searchClear")->property("visible");
        test::click(window, test::sceneRect(root, "searchClear").center());
        cleared = root.property("query");
        stillFocused = search->property("isFocused");

        item(root, "elsewhere")->forceActiveFocus();
        root.setProperty("query", QStringLiteral("链接"));
        test::click(window, test::sceneRect(root, "searchClear").center());
        stayedUnfocused = !search->property("isFocused").toBool() && root.property("query").toString().isEmpty();
    });
    EXPECT_EQ(typed.toString(), "  ");
    EXPECT_TRUE(clearShown.toBool());
    EXPECT_EQ(submits.toInt(), 1);
    EXPECT_EQ(cleared.toString(), "");
    EXPECT_TRUE(stillFocused.toBool());
    EXPECT_TRUE(stayedUnfocused.toBool());
}

TEST_P(SearchAndFeedbackRenderTests, TheSameRequestNumberAgainDoesNothing) {
    QVariant reports;
    test::render(kSearchAndFeedbackScene, {480, 320}, [&](QQuickWindow&, QQuickItem& root) {
        root.setProperty("request", 1);
        item(root, "elsewhere")->forceActiveFocus();
        root.setProperty("request", 1);
        reports = root.property("reports");
        root.setProperty("request", 2);
        reports = reports.toString() + QLatin1Char('|') + root.property("reports").toString();
    });
    EXPECT_EQ(reports.toString(), "+-|+-+");
}

TEST_P(SearchAndFeedbackRenderTests, BannersCastTheThemesShadowAndShowAnActionOnlyWithBothParts) {
    QRectF banner;
    QVariant actionShown, lonelyTitleShown, closeShown, actions, dismissals;
    QVariant truncated;
    const QImage image = test::render(kSearchAndFeedbackScene, {480, 320}, [&](QQuickWindow& window, QQuickItem& root) {
        banner = test::sceneRect(root, "banner");
        QQuickItem* bannerItem = item(root, "banner");
        QQuickItem* lonely = item(root, "titleOnly");
        actionShown = bannerItem->findChild<QQuickItem*>(QStringLiteral("bannerAction"))->property("visible");
        lonelyTitleShown = lonely->findChild<QQuickItem*>(QStringLiteral("bannerAction"))->property("visible");
        closeShown = lonely->findChild<QQuickItem*>(QStringLiteral("bannerClose"))->property("visible");
        truncated = lonely->findChild<QQuickItem*>(QStringLiteral("bannerMessage"))->property("truncated");
        test::click(window, test::sceneRect(*bannerItem, "bannerAction").center());
        test::click(window, test::sceneRect(*bannerItem, "bannerClose").center());
        actions = root.property("actions");
        dismissals = root.property("dismissals");
    });
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(actionShown.toBool());
    EXPECT_FALSE(lonelyTitleShown.toBool());
    EXPECT_TRUE(closeShown.toBool());
    EXPECT_TRUE(truncated.toBool());
    EXPECT_EQ(actions.toInt(), 1);
    EXPECT_EQ(dismissals.toInt(), 1);
    EXPECT_EQ(banner.height(), 34);

    const QColor base = palette(&ThemePalette::bgBase);
    const QColor beside = at(image, QPointF(banner.right() + 2, banner.center().y() + 4));
    const QColor below = at(image, QPointF(banner.center().x(), banner.bottom() + 2));
    switch (chrome()) {
    case ThemeButtonChrome::pixel:
        // A hard copy three points right and down, in the border colour.
        EXPECT_TRUE(test::near(beside, palette(&ThemePalette::border))) << beside.name().toStdString();
        break;
    case ThemeButtonChrome::brutal:
        EXPECT_TRUE(test::near(beside, base));
        EXPECT_TRUE(test::near(below, base));
        break;
    default:
        // A soft black shadow darkens what lies below the banner, visibly on a light base.
        EXPECT_LE(below.lightness(), base.lightness());
        if (GetParam() == AppTheme::paper) {
            EXPECT_LT(below.lightness(), base.lightness() - 3) << below.name().toStdString();
        }
        break;
    }
}

TEST_P(SearchAndFeedbackRenderTests, AnEmptyStateGrowsToFitALongDetail) {
    QRectF empty;
    QVariant lines;
    const QImage image = test::render(kSearchAndFeedbackScene, {480, 320}, [&](QQuickWindow&, QQuickItem& root) {
        empty = test::sceneRect(root, "empty");
        lines = root.findChild<QQuickItem*>(QStringLiteral("emptyStateDetail"))->property("lineCount");
    });
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(lines.toInt(), 2);
    EXPECT_GT(empty.height(), 60);
    if (GetParam() != AppTheme::glass) {
        const QColor card = at(image, empty.topLeft() + QPointF(6, empty.height() / 2));
        EXPECT_TRUE(test::near(card, palette(&ThemePalette::bgElevated))) << card.name().toStdString();
    }
}

TAVRILUNE_ALL_THEMES(SearchAndFeedbackRenderTests);

} // namespace
} // namespace tavrilune
