#include "core/model/TodoRowPresentation.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/support/DateText.h"

namespace tavrilune {
namespace {

class TodoRowPresentationTest : public ::testing::Test {
protected:
    Calendar shanghai{"Asia/Shanghai"};

    Date at(int year, int month, int day, int hour) const { return shanghai.date({year, month, day, hour, 0, 0, 0}); }

    static TodoItem todo(bool completed, TodoPriority priority, std::optional<Date> due) {
        TodoItem item;
        item.title = "写周报";
        item.isCompleted = completed;
        item.priority = priority;
        item.dueDate = due;
        return item;
    }
};

TEST_F(TodoRowPresentationTest, AccentAttentionAndDueStatusFollowCompletionDateAndPriority) {
    const Date evening = at(2026, 3, 10, 18);
    const Date nextMorning = at(2026, 3, 11, 9);
    const Date todayEight = at(2026, 3, 10, 8);
    const Date nextWeek = at(2026, 3, 17, 12);
    using P = TodoPriority;
    using A = TodoRowAccent;
    struct Case {
        const char* name;
        TodoItem todo;
        Date now;
        A accent;
        bool attention;
        std::optional<std::string> due;
        std::string symbol;
    };
    const Case cases[] = {
        {"due 08:00 drawn at 18:00", todo(false, P::normal, todayEight), evening, A::warning, false, "今天",
         "calendar.badge.clock"},
        {"the same todo the next day", todo(false, P::normal, todayEight), nextMorning, A::danger, true, "已逾期",
         "exclamationmark.triangle.fill"},
        {"high priority without date", todo(false, P::high, std::nullopt), evening, A::danger, false, "高优先级",
         "exclamationmark.circle.fill"},
        {"high priority due next week", todo(false, P::high, nextWeek), evening, A::danger, false, "2026年3月17日",
         "calendar"},
        {"normal priority due next week", todo(false, P::normal, nextWeek), evening, A::accent, false, "2026年3月17日",
         "calendar"},
        {"low priority without date", todo(false, P::low, std::nullopt), evening, A::accent, false, std::nullopt, ""},
        {"completed and overdue", todo(true, P::high, todayEight), nextMorning, A::success, true, "已完成",
         "checkmark.circle.fill"},
        {"completed due today", todo(true, P::normal, todayEight), evening, A::success, false, "已完成",
         "checkmark.circle.fill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TodoRowPresentation row = TodoRowPresentation::of(c.todo, c.now, shanghai);
        EXPECT_EQ(row.accent, c.accent);
        EXPECT_EQ(row.isAttention, c.attention);
        ASSERT_EQ(row.dueStatus.has_value(), c.due.has_value());
        if (c.due) {
            EXPECT_EQ(row.dueStatus->title, *c.due);
            EXPECT_EQ(row.dueStatus->symbol, c.symbol);
        }
    }
}

TEST_F(TodoRowPresentationTest, TextsNameThePriorityAndTheCompletionState) {
    TodoItem open = todo(false, TodoPriority::low, std::nullopt);
    EXPECT_EQ(TodoRowPresentation::of(open, at(2026, 3, 10, 9), shanghai).priorityTitle, "低");
    EXPECT_EQ(TodoRowPresentation::of(open, at(2026, 3, 10, 9), shanghai).accessibilityLabel, "未完成，写周报");
    open.isCompleted = true;
    EXPECT_EQ(TodoRowPresentation::of(open, at(2026, 3, 10, 9), shanghai).accessibilityLabel, "已完成，写周报");
    EXPECT_EQ(todoPriorityTitle(TodoPriority::normal), "普通");
    EXPECT_EQ(todoPriorityTitle(TodoPriority::high), "高");
    EXPECT_EQ(TodoRowPresentation::accessibilityHint(true), "已选择；空格切换完成状态，回车编辑");
    EXPECT_EQ(TodoRowPresentation::accessibilityHint(false), "单击选择");
}

// The day is the calendar's, not UTC's, and the text is Chinese whatever the locale says.
TEST(DateTextTest, WritesTheDayOfTheCalendarsZoneInChinese) {
    const Calendar shanghai("Asia/Shanghai");
    const Calendar newYork("America/New_York");
    const Date lateUtc = Date::fromSecondsSince1970(1'704'412'800 + 20 * 3600); // 2024-01-05 20:00 UTC
    EXPECT_EQ(DateText::format(lateUtc, "yMMMd", shanghai), "2024年1月6日");
    EXPECT_EQ(DateText::format(lateUtc, "yMMMd", newYork), "2024年1月5日");
    EXPECT_EQ(DateText::format(lateUtc, "MMMd", newYork), "1月5日");
    EXPECT_EQ(DateText::format(Date::fromSecondsSince1970(1e300), "yMMMd", shanghai), "");
}

} // namespace
} // namespace tavrilune
