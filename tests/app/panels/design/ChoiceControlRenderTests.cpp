#include <algorithm>
#include <functional>

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "app/panels/design/MenuChipMenus.h"

namespace tavrilune {
namespace {

using test::at;
using test::over;

const QByteArray kChoiceScene = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    id: root
    width: 420; height: 200
    color: Theme.bgBase
    property var choice: "dark"
    property string action: "paste"
    property int selects: 0
    readonly property var appearance: [
        {value: "light", title: "浅色"},
        {value: "dark", title: "深色", systemImage: "gearshape"},
        {value: "auto", title: "自动"}
    ]

    SettingsSegmentedPicker {
        objectName: "picker"; x: 20; y: 20
        selection: root.choice; options: root.appearance
        onActivated: (value) => root.choice = value
    }
    SettingsSegmentedPicker { objectName: "unmatched"; x: 20; y: 70; selection: "sepia"; options: root.appearance }
    SettingsMenuChip {
        objectName: "chip"; x: 20; y: 130
        segments: [
            {id: "action", label: "动作", title: root.action === "paste" ? "粘贴" : "固定", options: [
                {id: "paste", title: "粘贴", isSelected: root.action === "paste",
                 select: function() { root.action = "paste"; root.selects++ }},
                {id: "pin", title: "固定", isSelected: root.action === "pin",
                 select: function() { root.action = "pin"; root.selects++ }}]},
            {id: "history", label: "历史", title: "全部历史", options: []},
            {id: "position", label: "位置", title: "第 1 条", options: []}
        ]
    }
    SettingsMenuChip {
        objectName: "narrowChip"; x: 300; y: 130; width: 90
        segments: [{id: "long", label: "位置", title: "最近一次复制的第一条记录", options: []}]
    }
}
)";

class ChoiceControlRenderTests : public test::ThemedControlTest {};

QRectF segment(QQuickItem& root, const char* picker, const char* title) {
    const QByteArray name = QByteArray("segment-") + title;
    return test::rectOf(*test::item(root, picker), name.constData());
}

TEST_P(ChoiceControlRenderTests, TheChosenSegmentSitsOnTheRaisedHighlight) {
    QRectF dark, light, picker;
    const QImage image = test::render(kChoiceScene, {420, 200}, [&](QQuickWindow& window, QQuickItem& root) {
        window.grabWindow();
        dark = segment(root, "picker", "深色");
        light = segment(root, "picker", "浅色");
        picker = test::rectOf(root, "picker");
    });
    ASSERT_FALSE(image.isNull());
    keep(image, QStringLiteral("choices"));
    const QColor base = palette(&ThemePalette::bgBase);
    const QColor bar = over(palette(&ThemePalette::bgHighlight), base);
    EXPECT_EQ(picker.height(), 28);
    EXPECT_GE(light.width(), 56);
    EXPECT_TRUE(test::near(at(image, light.topLeft() + QPointF(4, 4)), bar));
    if (GetParam() != AppTheme::glass) {
        EXPECT_TRUE(test::near(at(image, dark.topLeft() + QPointF(4, 4)), palette(&ThemePalette::bgElevated)));
    }
    // Just under the highlight: a hard 2-point shadow in the border colour under pixel
    // (where it meets the bar's own bevel), nothing under brutalism, where the spot
    // looks as it does under a segment without the highlight.
    const QColor underHighlight = at(image, QPointF(dark.center().x(), dark.bottom() + 1));
    const QColor underPlain = at(image, QPointF(light.center().x(), light.bottom() + 1));
    if (chrome() == ThemeButtonChrome::pixel) {
        EXPECT_TRUE(test::near(underHighlight, palette(&ThemePalette::border))) << underHighlight.name().toStdString();
    } else if (chrome() == ThemeButtonChrome::brutal) {
        EXPECT_TRUE(test::near(underHighlight, underPlain));
    }
}

TEST_P(ChoiceControlRenderTests, ASelectionMatchingNoOptionShowsNoHighlightAndOnlyMutedTitles) {
    QRectF segments[3];
    bool highlightShown = true;
    std::vector<QColor> titleColours;
    const QImage image = test::render(kChoiceScene, {420, 200}, [&](QQuickWindow& window, QQuickItem& root) {
        window.grabWindow();
        const char* titles[] = {"浅色", "深色", "自动"};
        for (int index = 0; index < 3; ++index) {
            segments[index] = segment(root, "unmatched", titles[index]);
            const QByteArray name = QByteArray("segment-") + titles[index];
            QQuickItem* button = test::item(*test::item(root, "unmatched"), name.constData());
            titleColours.push_back(test::item(*button, "segmentTitle")->property("color").value<QColor>());
        }
        highlightShown = test::item(*test::item(root, "unmatched"), "segmentHighlight")->isVisible();
    });
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(highlightShown);
    const QColor bar = over(palette(&ThemePalette::bgHighlight), palette(&ThemePalette::bgBase));
    for (const QRectF& area : segments) {
        EXPECT_TRUE(test::near(at(image, area.topLeft() + QPointF(4, 4)), bar));
    }
    for (const QColor& colour : titleColours) {
        EXPECT_EQ(colour.rgba(), palette(&ThemePalette::textMuted).rgba());
    }
}

TEST_P(ChoiceControlRenderTests, ClickingASegmentReportsItsValueAndTheHighlightFollows) {
    QVariant choice;
    QRectF light;
    QImage after;
    QString spoken;
    test::render(kChoiceScene, {420, 200}, [&](QQuickWindow& window, QQuickItem& root) {
        window.grabWindow();
        light = segment(root, "picker", "浅色");
        test::click(window, light.center());
        choice = root.property("choice");
        after = window.grabWindow();
        const QByteArray name = QByteArray("segment-") + "浅色";
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(test::item(*test::item(root, "picker"), name.constData()));
        spoken = accessible ? accessible->text(QAccessible::Name) : QString();
    });
    EXPECT_EQ(choice.toString(), "light");
    EXPECT_EQ(spoken, "浅色");
    if (GetParam() != AppTheme::glass) {
        EXPECT_TRUE(test::near(at(after, light.topLeft() + QPointF(4, 4)), palette(&ThemePalette::bgElevated)));
    }
}

TEST_P(ChoiceControlRenderTests, AMenuChipDividesItsSegmentsAndSpeaksLabelAndChoice) {
    QRectF chip;
    int dividers = 0;
    QRectF firstDivider;
    QString spoken;
    const QImage image = test::render(kChoiceScene, {420, 200}, [&](QQuickWindow& window, QQuickItem& root) {
        window.grabWindow();
        chip = test::rectOf(root, "chip");
        std::function<void(QQuickItem&)> count = [&](QQuickItem& item) {
            if (item.objectName() == QLatin1String("segmentDivider") && item.isVisible()) {
                if (dividers++ == 0) {
                    firstDivider = test::rectOf(item);
                }
            }
            for (QQuickItem* below : item.childItems()) {
                count(*below);
            }
        };
        count(*test::item(root, "chip"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(test::item(root, "segment-action"));
        spoken = accessible ? accessible->text(QAccessible::Name) : QString();
    });
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(chip.height(), 28);
    EXPECT_EQ(dividers, 2);
    EXPECT_EQ(firstDivider.height(), 14);
    EXPECT_EQ(firstDivider.center().y(), chip.center().y());
    EXPECT_EQ(spoken, "动作：粘贴");
    const QColor bar = over(palette(&ThemePalette::bgHighlight), palette(&ThemePalette::bgBase));
    EXPECT_TRUE(test::near(at(image, QPointF(firstDivider.center().x(), chip.top() + 4)), bar));
    int strongest = 0;
    for (int x = qFloor(firstDivider.left()) - 1; x <= qCeil(firstDivider.right()) + 1; ++x) {
        strongest = std::max(strongest, test::distance(image.pixelColor(x, qRound(chip.center().y())), bar));
    }
    EXPECT_GT(strongest, 6);
}

TEST_P(ChoiceControlRenderTests, TheMenuOfASegmentSelectsAnUncheckedItemAndIgnoresTheCheckedOne) {
    QVariant action, selects, title;
    QStringList items;
    bool checkedPaste = false;
    test::render(kChoiceScene, {420, 200}, [&](QQuickWindow& window, QQuickItem& root) {
        auto* menus = root.findChild<MenuChipMenus*>();
        ASSERT_NE(menus, nullptr);
        test::click(window, test::rectOf(root, "segment-action").center());
        QMenu* menu = menus->currentMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction* item : menu->actions()) {
            items.append(item->text());
        }
        checkedPaste = menu->actions().at(0)->isChecked();
        menu->actions().at(1)->trigger();
        menu->close();

        // The owner rebuilt the segments; lay the new ones out before clicking again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.grabWindow();
        test::click(window, test::rectOf(root, "segment-action").center());
        ASSERT_EQ(menus->currentMenu()->actions().size(), 2);
        menus->currentMenu()->actions().at(1)->trigger();
        menus->currentMenu()->close();
        action = root.property("action");
        selects = root.property("selects");
        title = test::item(*test::item(root, "segment-action"), "segmentTitle")->property("text");
    });
    EXPECT_EQ(items, (QStringList{"粘贴", "固定"}));
    EXPECT_TRUE(checkedPaste);
    EXPECT_EQ(action.toString(), "pin");
    EXPECT_EQ(selects.toInt(), 1);
    EXPECT_EQ(title.toString(), "固定");
}

TEST_P(ChoiceControlRenderTests, ALongChoiceShrinksToFourFifthsBeforeItIsCut) {
    QVariant fitted, truncated;
    test::render(kChoiceScene, {420, 200}, [&](QQuickWindow& window, QQuickItem& root) {
        window.grabWindow();
        QQuickItem* title = test::item(*test::item(root, "narrowChip"), "segmentTitle");
        fitted = title->property("fontInfo").toMap().value(QStringLiteral("pixelSize"));
        truncated = title->property("truncated");
    });
    EXPECT_EQ(fitted.toInt(), 9);
    EXPECT_TRUE(truncated.toBool());
}

TAVRILUNE_ALL_THEMES(ChoiceControlRenderTests);

} // namespace
} // namespace tavrilune
