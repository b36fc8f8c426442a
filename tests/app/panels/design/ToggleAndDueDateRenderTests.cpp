#include <QCoreApplication>
#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "app/panels/design/DueDateLogic.h"
#include "core/support/fake/ManualClock.h"

namespace tavrilune {
namespace {

using test::at;
using test::over;

const QByteArray kToggleAndDueDateScene = R"(
import QtQuick
import Tavrilune.Design

Rectangle {
    id: root
    width: 360; height: 340
    color: Theme.bgBase
    property var due: null
    property int edits: 0
    property bool flag: false

    PanelToggle { objectName: "on"; x: 20; y: 20; text: "开"; checked: true }
    PanelToggle { objectName: "off"; x: 120; y: 20; text: "关" }
    PanelToggle {
        objectName: "disabled"; x: 220; y: 20; text: "停用"; enabled: false
        checked: root.flag; onToggled: root.flag = checked
    }
    OptionalDueDateControl {
        objectName: "due"; x: 20; y: 60
        dueDate: root.due
        onEdited: { root.due = dueDate; root.edits++ }
    }
}
)";

class ToggleAndDueDateRenderTests : public test::ThemedControlTest {
protected:
    // 2026-05-03 15:20 in Shanghai; 1 May 2026 is a Friday.
    Calendar calendar_{"Asia/Shanghai"};
    ManualClock clock_{calendar_.date({2026, 5, 3, 15, 20, 7, 0})};

    void useTestTime(QQuickItem& root) {
        auto* logic = root.findChild<QQuickItem*>(QStringLiteral("due"))->property("logic").value<DueDateLogic*>();
        ASSERT_NE(logic, nullptr);
        logic->useTime(clock_, calendar_);
    }
    // The centre of a day's 28 × 24 cell in May 2026 on the month page, whose weeks
    // start on Sunday as they do in China.
    QPointF cellCentre(int day) const {
        const int firstWeekday = calendar_.components(calendar_.date({2026, 5, 1, 12, 0, 0, 0})).weekday;
        const int index = firstWeekday - 1 + day - 1;
        return {(index % 7) * 28 + 14.0, (index / 7) * 24 + 12.0};
    }
    Date dueOf(QQuickItem& root) {
        return Date::fromSecondsSince1970(static_cast<double>(root.property("due").toDateTime().toMSecsSinceEpoch()) /
                                          1000);
    }
};

TEST_P(ToggleAndDueDateRenderTests, BrutalismDrawsTheSquareSwitchAndOtherThemesARoundedOne) {
    QRectF on, off;
    const QImage image = test::render(kToggleAndDueDateScene, {360, 340}, [&](QQuickWindow&, QQuickItem& root) {
        on = test::sceneRect(*root.findChild<QQuickItem*>(QStringLiteral("on")), "switchBox");
        off = test::sceneRect(*root.findChild<QQuickItem*>(QStringLiteral("off")), "switchBox");
    });
    ASSERT_FALSE(image.isNull());
    const QColor base = palette(&ThemePalette::bgBase);
    const QColor accent = palette(&ThemePalette::accent);
    const QPointF middle(0, on.height() / 2);
    if (chrome() == ThemeButtonChrome::brutal) {
        EXPECT_EQ(on.size(), QSizeF(36, 20));
        // A 2-point border in the text colour right into the corner, the accent track,
        // and the knob at the trailing end in the accent's foreground colour.
        EXPECT_TRUE(test::near(at(image, on.topLeft()), palette(&ThemePalette::textPrimary)));
        EXPECT_TRUE(test::near(at(image, on.topLeft() + middle + QPointF(3, 0)), accent));
        EXPECT_TRUE(
            test::near(at(image, on.topRight() + middle + QPointF(-10, 0)), palette(&ThemePalette::accentForeground)));
        EXPECT_TRUE(
            test::near(at(image, off.topLeft() + middle + QPointF(10, 0)), palette(&ThemePalette::textPrimary)));
        EXPECT_TRUE(test::near(at(image, off.topRight() + middle + QPointF(-4, 0)), base));
        return;
    }
    // Rounded ends leave the corner to the background; the track takes the accent and
    // the white knob sits at the trailing end.
    EXPECT_TRUE(test::near(at(image, on.topLeft()), base, 8));
    EXPECT_TRUE(test::near(at(image, on.topLeft() + middle + QPointF(4, 0)), accent, 6));
    EXPECT_TRUE(test::near(at(image, on.topRight() + middle + QPointF(-on.height() / 2, 0)), Qt::white, 6));
    EXPECT_FALSE(test::near(at(image, off.topLeft() + middle + QPointF(off.width() - 4, 0)), accent, 40));
}

TEST_P(ToggleAndDueDateRenderTests, ADisabledSwitchIgnoresClicks) {
    QVariant flag;
    test::render(kToggleAndDueDateScene, {360, 340}, [&](QQuickWindow& window, QQuickItem& root) {
        test::click(window, test::sceneRect(root, "disabled").center());
        flag = root.property("flag");
    });
    EXPECT_FALSE(flag.toBool());
}

TEST_P(ToggleAndDueDateRenderTests, SwitchingOnGivesTheStartOfTodayAndThePickerExistsOnlyWhileOn) {
    const Date startOfToday = calendar_.date({2026, 5, 3, 0, 0, 0, 0});
    bool pickerAtFirst = true, pickerWhileOff = true;
    QString shownDay;
    Date firstDue, secondDue;
    QVariant clearedDue, edits;
    QImage withPicker;
    test::render(kToggleAndDueDateScene, {360, 340}, [&](QQuickWindow& window, QQuickItem& root) {
        useTestTime(root);
        const auto picker = [&] { return root.findChild<QQuickItem*>(QStringLiteral("dueDatePicker")); };
        const auto toggle = [&] { test::click(window, test::sceneRect(root, "dueDateSwitch").center()); };
        pickerAtFirst = picker() != nullptr;
        toggle();
        firstDue = dueOf(root);
        shownDay = root.findChild<QQuickItem*>(QStringLiteral("dueDateButton"))->property("text").toString();
        withPicker = window.grabWindow();
        toggle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clearedDue = root.property("due");
        pickerWhileOff = picker() != nullptr;
        toggle();
        secondDue = dueOf(root);
        edits = root.property("edits");
    });
    keep(withPicker, QStringLiteral("due-date"));
    EXPECT_FALSE(pickerAtFirst);
    EXPECT_EQ(firstDue, startOfToday);
    EXPECT_TRUE(clearedDue.isNull());
    EXPECT_FALSE(pickerWhileOff);
    EXPECT_EQ(secondDue, startOfToday);
    EXPECT_EQ(edits.toInt(), 3);
}

TEST_P(ToggleAndDueDateRenderTests, TheMonthPagePicksADayAndMarksTheDueDay) {
    Date picked;
    QImage page;
    QRectF grid;
    test::render(kToggleAndDueDateScene, {360, 340}, [&](QQuickWindow& window, QQuickItem& root) {
        useTestTime(root);
        test::click(window, test::sceneRect(root, "dueDateSwitch").center());
        test::click(window, test::sceneRect(root, "dueDateButton").center());
        // The page shows in the window's popup layer but belongs to the control.
        auto* monthGrid = root.findChild<QQuickItem*>(QStringLiteral("dueDateMonthGrid"));
        ASSERT_NE(monthGrid, nullptr);
        // Grabbing lays the page out; only then does the grid sit where it is drawn.
        page = window.grabWindow();
        grid = monthGrid->mapRectToScene(QRectF(0, 0, monthGrid->width(), monthGrid->height()));
        test::click(window, grid.topLeft() + cellCentre(14));
        picked = dueOf(root);
    });
    keep(page, QStringLiteral("due-date-page"));
    EXPECT_EQ(picked, calendar_.date({2026, 5, 14, 0, 0, 0, 0})) << Iso8601::format(picked);
    // The due day wears the accent.
    const QColor dueCell = at(page, grid.topLeft() + cellCentre(3) - QPointF(9, 0));
    EXPECT_TRUE(test::near(dueCell, palette(&ThemePalette::accent), 6)) << dueCell.name().toStdString();
}

TAVRILUNE_ALL_THEMES(ToggleAndDueDateRenderTests);

} // namespace
} // namespace tavrilune
