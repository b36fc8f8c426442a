#include <memory>
#include <vector>

#include <QAction>
#include <QDateTime>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMenu>
#include <QTextLayout>
#include <QTextOption>
#include <gtest/gtest.h>

#include "app/panels/design/ControlStyle.h"
#include "app/panels/design/DueDateLogic.h"
#include "app/panels/design/MenuChipMenus.h"
#include "app/panels/design/PanelTheme.h"
#include "app/panels/design/SearchFieldLogic.h"
#include "core/support/fake/ManualClock.h"

namespace tavrilune {
namespace {

TEST(SearchFieldLogicTests, OnlyANewRequestNumberAfterAppearingAsksForFocus) {
    SearchFieldLogic field;
    int requests = 0;
    QObject::connect(&field, &SearchFieldLogic::focusRequested, [&] { ++requests; });
    field.classBegin();
    field.setFocusRequestID(7);
    field.componentComplete();
    EXPECT_EQ(requests, 0);

    field.setFocusRequestID(7);
    EXPECT_EQ(requests, 0);
    field.setFocusRequestID(8);
    EXPECT_EQ(requests, 1);
    // Focus gained and lost in between does not stop the next number from asking.
    field.setFocused(true);
    field.setFocused(false);
    field.setFocusRequestID(9);
    EXPECT_EQ(requests, 2);
}

TEST(SearchFieldLogicTests, ReportsEveryGainAndLossOfFocusOnce) {
    SearchFieldLogic field;
    std::vector<bool> reports;
    QObject::connect(&field, &SearchFieldLogic::focusReported, [&](bool focused) { reports.push_back(focused); });
    field.setFocused(true);
    field.setFocused(true);
    field.setFocused(false);
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

class DueDateLogicTests : public ::testing::Test {
protected:
    void SetUp() override {
        clock_.setNow(calendar_.date({2026, 5, 3, 15, 20, 7, 0}));
        logic_.useTime(clock_, calendar_);
        QObject::connect(&logic_, &DueDateLogic::dueDateEdited, [this] { ++edits_; });
    }

    Calendar calendar_{"Asia/Shanghai"};
    ManualClock clock_;
    DueDateLogic logic_;
    int edits_ = 0;
};

TEST_F(DueDateLogicTests, SwitchingOnStoresTheStartOfTodayAndOffThenOnForgetsTheOldDate) {
    const Date startOfToday = calendar_.date({2026, 5, 3, 0, 0, 0, 0});
    logic_.setDueDate(calendar_.date({2026, 7, 9, 18, 0, 0, 0}));
    EXPECT_TRUE(logic_.hasDueDate());
    logic_.setHasDueDate(true);
    EXPECT_EQ(edits_, 0) << "an existing date stays";
    logic_.setHasDueDate(false);
    EXPECT_EQ(logic_.dueDate(), std::nullopt);
    EXPECT_TRUE(logic_.dueDateValue().isNull());
    logic_.setHasDueDate(true);
    EXPECT_EQ(logic_.dueDate(), startOfToday);
    EXPECT_EQ(logic_.dayText(), "2026/5/3");
    EXPECT_EQ(edits_, 2);
}

TEST_F(DueDateLogicTests, PickingADayKeepsTheTimeAndShowsThatMonth) {
    logic_.setDueDate(calendar_.date({2026, 5, 3, 9, 30, 0, 0}));
    logic_.pickDay(2026, 6, 14);
    EXPECT_EQ(logic_.dueDate(), calendar_.date({2026, 6, 14, 9, 30, 0, 0}));
    EXPECT_EQ(logic_.month(), 6);
    EXPECT_EQ(logic_.day(), 14);
}

TEST_F(DueDateLogicTests, DatesFromQmlRoundTripAndDatesBeyondTheCalendarDoNotBreakIt) {
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1'780'000'000'123);
    logic_.setDueDateValue(moment);
    EXPECT_EQ(logic_.dueDateValue().toDateTime(), moment);
    logic_.setDueDateValue(QVariant::fromValue(nullptr));
    EXPECT_FALSE(logic_.hasDueDate());

    logic_.setDueDate(Date::fromSecondsSince1970(1e18));
    EXPECT_EQ(logic_.dayText(), "");
    EXPECT_EQ(logic_.year(), 2026) << "the picker falls back to today's month";
    logic_.pickDay(2026, 5, 20);
    EXPECT_EQ(logic_.dueDate(), calendar_.date({2026, 5, 20, 15, 20, 7, 0}));
}

TEST(ControlStyleTests, SelectedIndexMatchesAcrossNumberTypesAndOtherwiseIsMinusOne) {
    ControlStyle style;
    const QVariantList values{QStringLiteral("a"), 2, 3.5};
    EXPECT_EQ(style.selectedIndex(values, QStringLiteral("a")), 0);
    EXPECT_EQ(style.selectedIndex(values, 2.0), 1);
    EXPECT_EQ(style.selectedIndex(values, QStringLiteral("z")), -1);
    EXPECT_EQ(style.selectedIndex(values, QVariant()), -1);
}

TEST(ControlStyleTests, ThemeCardsDescribeTheirOwnThemeWhateverIsInForce) {
    ControlStyle style;
    PanelTheme::apply(AppTheme::paper, ThemeSurfaceSolidityMap{});
    const QVariantMap pixel = style.themePreview(QStringLiteral("pixel"));
    EXPECT_EQ(pixel.value(QStringLiteral("name")).toString(), "像素背包");
    EXPECT_EQ(pixel.value(QStringLiteral("accent")).value<QColor>(), QColor(0xFF, 0xD3, 0x5A));
    EXPECT_EQ(style.themeIds(), (QStringList{"ink", "paper", "blueprint", "glass", "pixel", "brutalism"}));
    EXPECT_EQ(QFontInfo(style.themeOptionTitleFont(QStringLiteral("brutalism"))).family(), "DejaVu Sans Condensed");
    EXPECT_EQ(style.themePickerColumns(301), 1);
    EXPECT_EQ(style.themePickerColumns(302), 2);
    PanelTheme::apply(AppTheme::ink, ThemeSurfaceSolidityMap{});
}

TEST(ControlStyleTests, KitFontIsMenloUnderBrutalismWithTheWeightAsked) {
    ControlStyle style;
    PanelTheme::apply(AppTheme::brutalism, ThemeSurfaceSolidityMap{});
    const QFont title = style.kitFont(13, QStringLiteral("semibold"));
    EXPECT_EQ(QFontInfo(title).family(), "DejaVu Sans Mono");
    EXPECT_EQ(title.weight(), QFont::DemiBold);
    EXPECT_EQ(title.pixelSize(), 13);
    PanelTheme::apply(AppTheme::pixel, ThemeSurfaceSolidityMap{});
    EXPECT_EQ(QFontInfo(style.kitFont(11)).family(), "Noto Sans Mono CJK SC");
    PanelTheme::apply(AppTheme::ink, ThemeSurfaceSolidityMap{});
    EXPECT_EQ(style.kitFont(11).weight(), QFont::Medium);
    EXPECT_EQ(style.menuChipAccessibleName(QStringLiteral("位置"), QStringLiteral("第 1 条")), "位置：第 1 条");
}

// The lines a text breaks into at `width` in the settings kit's detail font.
QStringList linesOf(const QString& text, double width) {
    QTextLayout layout(text, ControlStyle().kitFont(11));
    // As a Text item with Text.Wrap lays its lines out.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString shown = text.mid(line.textStart(), line.textLength());
        shown.remove(QChar(0x2060)).replace(QChar(0xA0), QLatin1Char(' '));
        lines << shown.trimmed();
    }
    layout.endLayout();
    return lines;
}

TEST(ControlStyleTests, DetailsBreakBetweenClausesAndALongClauseStillFits) {
    const ControlStyle style;
    const QString zoom = QStringLiteral("远：最多放大 1.5 倍；近：最多放大 2.2 倍。");
    const double whole = QFontMetricsF(style.kitFont(11)).horizontalAdvance(zoom);
    // Too narrow for the whole, wide enough for each half.
    EXPECT_EQ(linesOf(style.keepingPhrases(zoom), whole * 0.7),
              (QStringList{QStringLiteral("远：最多放大 1.5 倍；"), QStringLiteral("近：最多放大 2.2 倍。")}));
    EXPECT_EQ(linesOf(style.keepingPhrases(zoom), whole - 4),
              (QStringList{QStringLiteral("远：最多放大 1.5 倍；"), QStringLiteral("近：最多放大 2.2 倍。")}))
        << "never at the space before the last number";
    EXPECT_EQ(linesOf(style.keepingPhrases(zoom), whole + 2), QStringList{zoom}) << "one line where it fits";
    const QStringList squeezed = linesOf(style.keepingPhrases(zoom), whole * 0.25);
    EXPECT_GT(squeezed.size(), 2) << "a clause wider than its line still breaks";
    EXPECT_EQ(squeezed.join(QString()).remove(QLatin1Char(' ')), QString(zoom).remove(QLatin1Char(' ')));
    EXPECT_EQ(style.keepingPhrases(QString()), QString());
}

// A clause too long for its line breaks inside, but never so that closing punctuation
// starts a line, at any width from a third of the text to all of it.
TEST(ControlStyleTests, AnOverflowingClauseNeverStartsALineWithClosingPunctuation) {
    const ControlStyle style;
    const QFont font = style.kitFont(11);
    const QString closing = QStringLiteral("。，、；：！？）」");
    for (const QString& text : {QStringLiteral("识别文字（当前构建未提供离线翻译）。"),
                                QStringLiteral("远：最多放大 1.5 倍；近：最多放大 2.2 倍。")}) {
        SCOPED_TRACE(text.toStdString());
        const double whole = QFontMetricsF(font).horizontalAdvance(text);
        for (double width = whole / 3; width < whole + 2; width += 0.5) {
            const QStringList lines = linesOf(style.keepingPhrases(text, font, width), width);
            for (qsizetype index = 1; index < lines.size(); ++index) {
                ASSERT_FALSE(!lines[index].isEmpty() && closing.contains(lines[index].front()))
                    << width << ": " << lines.join(QLatin1Char('|')).toStdString();
            }
            ASSERT_EQ(lines.join(QString()).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
        }
    }
    const QString zoom = QStringLiteral("远：最多放大 1.5 倍；近：最多放大 2.2 倍。");
    const double whole = QFontMetricsF(font).horizontalAdvance(zoom);
    EXPECT_EQ(linesOf(style.keepingPhrases(zoom, font, whole * 0.7), whole * 0.7),
              (QStringList{QStringLiteral("远：最多放大 1.5 倍；"), QStringLiteral("近：最多放大 2.2 倍。")}))
        << "clauses that fit are still held together";
}

TEST(MenuChipMenusTests, ChoosingAnUncheckedItemSelectsItAndTheCheckedOneCallsNothing) {
    std::vector<QString> chosen;
    std::vector<MenuChipOption> options;
    for (const auto& [id, selected] : {std::pair{"paste", true}, std::pair{"pin", false}}) {
        const QString name = QString::fromLatin1(id);
        options.push_back(
            {name, name + QStringLiteral(" title"), selected, [&chosen, name] { chosen.push_back(name); }});
    }
    const std::unique_ptr<QMenu> menu = MenuChipMenus::buildMenu(options);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "paste title");
    EXPECT_TRUE(actions[0]->isCheckable());
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_FALSE(actions[1]->isChecked());

    actions[0]->trigger();
    EXPECT_TRUE(chosen.empty());
    actions[1]->trigger();
    EXPECT_EQ(chosen, (std::vector<QString>{"pin"}));
}

} // namespace
} // namespace tavrilune
