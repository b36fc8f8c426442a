#include <algorithm>

#include <QFontInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "app/panels/design/PanelThemeController.h"

namespace tavrilune {
namespace {

using test::at;
using test::over;

const QByteArray kSettingsKitScene = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    id: root
    width: 540; height: 360
    color: Theme.bgBase
    property bool flag: false
    property bool dimmedFlag: false

    SettingsGroup {
        objectName: "group"; x: 20; y: 20; width: 300
        title: "通用"; footer: "修改会立即生效，并在下次启动时保留。"
        SettingsRow {
            objectName: "row"; title: "开机启动"; detail: "登录桌面时自动启动，并在后台记录复制的内容。"
            SettingsToggle { objectName: "toggle"; checked: root.flag; onToggled: root.flag = checked }
        }
        SettingsDivider { objectName: "divider" }
        SettingsRow { objectName: "titleOnly"; title: "只有标题" }
        SettingsDivider {}
        SettingsRow {
            objectName: "dimmedRow"; title: "已停用的设置"; isEnabled: false
            SettingsToggle { objectName: "dimmedToggle"; checked: root.dimmedFlag; onToggled: root.dimmedFlag = checked }
        }
    }
    SettingsGroup {
        objectName: "emptyTitle"; x: 350; y: 20; width: 170; title: ""
        SettingsRow { title: "甲" }
    }
    SettingsGroup {
        objectName: "untitled"; x: 350; y: 140; width: 170; footer: ""
        SettingsRow { title: "乙" }
    }
    SettingsGroupHeader {
        objectName: "header"; x: 350; y: 260; width: 170; title: "快捷键"
        Text { objectName: "accessory"; text: "恢复默认"; color: Theme.accent }
    }
}
)";

class SettingsKitRenderTests : public test::ThemedControlTest {};

TEST_P(SettingsKitRenderTests, GroupCardsTakeTheElevatedFillAndTheThemesShadow) {
    QRectF card, divider;
    const QImage image = test::render(kSettingsKitScene, {540, 360}, [&](QQuickWindow&, QQuickItem& root) {
        card = test::rectOf(root, "groupCard");
        divider = test::rectOf(root, "divider");
    });
    ASSERT_FALSE(image.isNull());
    keep(image, QStringLiteral("settings-kit"));
    const QColor base = palette(&ThemePalette::bgBase);
    const QColor fill = over(palette(&ThemePalette::bgElevated), base);
    EXPECT_TRUE(test::near(at(image, QPointF(card.left() + 6, divider.center().y() + 10)), fill));

    const QColor beside = at(image, QPointF(card.right() + 2, card.center().y()));
    if (chrome() == ThemeButtonChrome::pixel) {
        EXPECT_TRUE(test::near(beside, palette(&ThemePalette::border))) << beside.name().toStdString();
        EXPECT_TRUE(test::near(at(image, QPointF(card.left() + 5, card.bottom() + 2)), palette(&ThemePalette::border)));
    } else if (chrome() == ThemeButtonChrome::brutal) {
        EXPECT_TRUE(test::near(beside, base));
        EXPECT_TRUE(test::near(at(image, QPointF(card.center().x(), card.bottom() + 2)), base));
    }

    // The divider starts where the row text starts, 14 points in.
    const double y = divider.top();
    EXPECT_TRUE(test::near(at(image, QPointF(card.left() + 7, y)), fill));
    if (GetParam() != AppTheme::ink && GetParam() != AppTheme::brutalism) {
        // Elsewhere the subtle border is too faint to tell from the fill by a few levels.
        EXPECT_FALSE(test::near(at(image, QPointF(card.left() + 30, y)), fill, 2));
    }
}

TEST_P(SettingsKitRenderTests, HeaderLinesAndFootnotesShowOnlyWhenGiven) {
    QRectF emptyTitle, emptyTitleCard, untitled, untitledCard, group, groupCard, header, accessory;
    test::render(kSettingsKitScene, {540, 360}, [&](QQuickWindow& window, QQuickItem& root) {
        window.grabWindow();
        emptyTitle = test::rectOf(root, "emptyTitle");
        untitled = test::rectOf(root, "untitled");
        group = test::rectOf(root, "group");
        emptyTitleCard = test::rectOf(*test::item(root, "emptyTitle"), "groupCard");
        untitledCard = test::rectOf(*test::item(root, "untitled"), "groupCard");
        groupCard = test::rectOf(*test::item(root, "group"), "groupCard");
        header = test::rectOf(root, "header");
        accessory = test::rectOf(root, "accessory");
    });
    // An accessory sits at the header's right end, inside its 4-point padding.
    EXPECT_EQ(accessory.right(), header.right() - 4);
    // An empty title still keeps its line and the 7-point gap; no title keeps neither.
    EXPECT_GT(emptyTitleCard.top() - emptyTitle.top(), 7 + 10);
    EXPECT_EQ(untitledCard.top(), untitled.top());
    // An empty footer leaves nothing below the card.
    EXPECT_EQ(untitledCard.bottom(), untitled.bottom());
    EXPECT_GT(group.bottom() - groupCard.bottom(), 7 + 10);
}

TEST_P(SettingsKitRenderTests, RowsAreAtLeast46HighAndCentreATitleWithoutDetail) {
    QRectF titleOnly, texts, row, rowTexts;
    test::render(kSettingsKitScene, {540, 360}, [&](QQuickWindow& window, QQuickItem& root) {
        window.grabWindow();
        titleOnly = test::rectOf(root, "titleOnly");
        texts = test::rectOf(*test::item(root, "titleOnly"), "rowTexts");
        row = test::rectOf(root, "row");
        rowTexts = test::rectOf(*test::item(root, "row"), "rowTexts");
    });
    EXPECT_EQ(titleOnly.height(), 46);
    EXPECT_NEAR(texts.center().y(), titleOnly.center().y(), 0.5);
    // A long detail wraps and the row grows with it.
    EXPECT_GT(row.height(), 46);
    EXPECT_EQ(row.height(), rowTexts.height() + 18);
    EXPECT_EQ(rowTexts.left() - row.left(), 14);
}

TEST_P(SettingsKitRenderTests, ADimmedRowKeepsItsControlWorking) {
    QRectF row, dimmedRow;
    QVariant dimmedFlag;
    QImage image;
    test::render(kSettingsKitScene, {540, 360}, [&](QQuickWindow& window, QQuickItem& root) {
        image = window.grabWindow();
        row = test::rectOf(root, "titleOnly");
        dimmedRow = test::rectOf(root, "dimmedRow");
        test::click(window, test::rectOf(root, "dimmedToggle").center());
        dimmedFlag = root.property("dimmedFlag");
    });
    EXPECT_TRUE(dimmedFlag.toBool());
    // The dimmed title stands out less from the card than an ordinary one.
    const auto contrast = [&](const QRectF& area) {
        const QColor fill = at(image, area.topLeft() + QPointF(4, 4));
        int strongest = 0;
        for (int y = qRound(area.top()) + 10; y < qRound(area.bottom()) - 10; ++y) {
            for (int x = qRound(area.left()) + 14; x < qRound(area.left()) + 90; ++x) {
                strongest = std::max(strongest, test::distance(image.pixelColor(x, y), fill));
            }
        }
        return strongest;
    };
    EXPECT_LT(contrast(dimmedRow), contrast(row) * 0.7);
}

TEST_P(SettingsKitRenderTests, TheSwitchOfARowWritesItsSetting) {
    QVariant flag;
    test::render(kSettingsKitScene, {540, 360}, [&](QQuickWindow& window, QQuickItem& root) {
        test::click(window, test::rectOf(root, "toggle").center());
        flag = root.property("flag");
    });
    EXPECT_TRUE(flag.toBool());
}

TAVRILUNE_ALL_THEMES(SettingsKitRenderTests);

TEST(SettingsKitThemeChangeTests, TextsTakeTheKitFontOfANewThemeWithoutBeingRebuilt) {
    test::parkPointer();
    PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{});
    QString before, after;
    test::render(kSettingsKitScene, {540, 360}, [&](QQuickWindow&, QQuickItem& root) {
        QQuickItem* texts = test::item(*test::item(root, "titleOnly"), "rowTexts");
        const auto family = [&] {
            return QFontInfo(texts->childItems().at(0)->property("font").value<QFont>()).family();
        };
        before = family();
        PanelThemeController::shared().applyTheme(AppTheme::brutalism, std::nullopt);
        after = family();
    });
    PanelThemeController::shared().applyTheme(AppTheme::ink, ThemeSurfaceSolidityMap{});
    EXPECT_EQ(before, "Noto Sans CJK SC");
    EXPECT_EQ(after, "DejaVu Sans Mono");
}

} // namespace
} // namespace tavrilune
