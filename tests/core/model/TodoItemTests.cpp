#include "core/model/TodoItem.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrilune {
namespace {

// Berlin changes its clocks on both test days: 2026-03-29 has 23 hours and 2026-10-25
// has 25, so a day taken as 86,400 seconds from midnight (or a day in UTC) is caught.
class TodoCalendarTest : public ::testing::Test {
protected:
    Calendar berlin{"Europe/Berlin"};

    Date at(int year, int month, int day, int hour, int minute = 0) const {
        return berlin.date({year, month, day, hour, minute, 0, 0});
    }

    static TodoItem todo(std::string title, bool completed, std::optional<Date> due, double created,
                         std::string category = "") {
        TodoItem item;
        item.id = Uuid{};
        item.title = std::move(title);
        item.isCompleted = completed;
        item.categoryPath = std::move(category);
        item.dueDate = due;
        item.createdAt = Date{created};
        return item;
    }

    static std::vector<std::string> titles(const std::vector<TodoItem>& items) {
        std::vector<std::string> result;
        for (const auto& item : items) {
            result.push_back(item.title);
        }
        return result;
    }
};

TEST_F(TodoCalendarTest, DueStateFollowsCalendarDaysAcrossDaylightSavingChanges) {
    struct Case {
        const char* name;
        Date now;
        std::optional<Date> due;
        TodoDueState expected;
    };
    const Case cases[] = {
        {"no due date", at(2026, 3, 29, 15), std::nullopt, TodoDueState::none},
        {"midnight of a short day", at(2026, 3, 29, 15), at(2026, 3, 29, 0), TodoDueState::today},
        {"earlier on the short day", at(2026, 3, 29, 15), at(2026, 3, 29, 9), TodoDueState::today},
        {"last minute of the short day", at(2026, 3, 29, 1), at(2026, 3, 29, 23, 59), TodoDueState::today},
        {"last minute of yesterday", at(2026, 3, 29, 15), at(2026, 3, 28, 23, 59), TodoDueState::overdue},
        {"just after the short day", at(2026, 3, 29, 15), at(2026, 3, 30, 0, 30), TodoDueState::future},
        {"midnight of tomorrow", at(2026, 3, 29, 15), at(2026, 3, 30, 0), TodoDueState::future},
        {"late on a long day", at(2026, 10, 25, 0, 30), at(2026, 10, 25, 23, 30), TodoDueState::today},
        {"yesterday before a long day", at(2026, 10, 25, 0, 30), at(2026, 10, 24, 23, 59), TodoDueState::overdue},
        {"tomorrow after a long day", at(2026, 10, 25, 23, 30), at(2026, 10, 26, 0), TodoDueState::future},
    };
    for (const auto& c : cases) {
        const TodoItem item = todo("t", false, c.due, 0);
        EXPECT_EQ(item.dueState(c.now, berlin), c.expected) << c.name;
    }
}

TEST_F(TodoCalendarTest, DueStateUsesTheGivenCalendarNotUtc) {
    // 23:30 in Berlin on 10-25 is already 10-26 in Shanghai.
    const TodoItem item = todo("t", false, at(2026, 10, 25, 23, 30), 0);
    const Date now = at(2026, 10, 25, 12);
    EXPECT_EQ(item.dueState(now, berlin), TodoDueState::today);
    EXPECT_EQ(item.dueState(now, Calendar("Asia/Shanghai")), TodoDueState::future);
}

TEST_F(TodoCalendarTest, DueDateOutsideTheCalendarRangeIsNotToday) {
    const Date now = at(2026, 10, 25, 12);
    EXPECT_EQ(todo("t", false, Date{1e300}, 0).dueState(now, berlin), TodoDueState::future);
    EXPECT_EQ(todo("t", false, Date{-1e300}, 0).dueState(now, berlin), TodoDueState::overdue);
    const auto kept = TodoListPresentation::items({todo("far", false, Date{1e300}, 0)}, TodoListFilter::today,
                                                  std::nullopt, now, berlin);
    EXPECT_TRUE(kept.empty());
}

TEST_F(TodoCalendarTest, ItemsFiltersByCategoryAndStateAndOrdersOpenDatedNewest) {
    // now is 2026-10-25 12:00, the 25-hour day.
    const Date now = at(2026, 10, 25, 12);
    const std::vector<TodoItem> input = {
        todo("A", false, std::nullopt, 100, "工作"),
        todo("B", false, at(2026, 10, 26, 9), 50),
        todo("C", true, at(2026, 10, 24, 10), 300, "工作"),
        todo("D", false, at(2026, 11, 1, 9), 10, "工作"),
        todo("E", false, std::nullopt, 200),
        todo("F", true, at(2026, 10, 25, 23, 30), 20, "工作"),
        todo("G", false, at(2026, 10, 25, 8), 5, "生活"),
        todo("H", false, std::nullopt, 200, "工作"),
    };
    struct Case {
        TodoListFilter filter;
        std::optional<std::string> category;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {TodoListFilter::all, std::nullopt, {"G", "B", "D", "E", "H", "A", "C", "F"}},
        {TodoListFilter::today, std::nullopt, {"G", "F"}},
        {TodoListFilter::incomplete, std::nullopt, {"G", "B", "D", "E", "H", "A"}},
        {TodoListFilter::completed, std::nullopt, {"C", "F"}},
        {TodoListFilter::all, "工作", {"D", "H", "A", "C", "F"}},
        {TodoListFilter::all, "", {"B", "E"}},
        {TodoListFilter::today, "工作", {"F"}},
        {TodoListFilter::incomplete, "不存在", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(titles(TodoListPresentation::items(input, c.filter, c.category, now, berlin)), c.expected)
            << rawValue(c.filter) << " / " << c.category.value_or("(no category)");
    }
}

TEST_F(TodoCalendarTest, ItemsKeepInputOrderForFullTies) {
    const Date due = at(2026, 3, 30, 9);
    const std::vector<TodoItem> input = {todo("first", false, due, 7), todo("second", false, due, 7),
                                         todo("third", false, due, 7)};
    EXPECT_EQ(
        titles(TodoListPresentation::items(input, TodoListFilter::all, std::nullopt, at(2026, 3, 29, 12), berlin)),
        (std::vector<std::string>{"first", "second", "third"}));
}

TEST(TodoItemRename, TrimsWhiteSpaceAndRefusesEmptyTitles) {
    struct Case {
        std::string input;
        bool accepted;
        std::string title;
    };
    const Case cases[] = {
        {"   ", false, "旧标题"},      {"\n", false, "旧标题"},     {"", false, "旧标题"},
        {"\u3000\t", false, "旧标题"}, {"  Word \n", true, "Word"}, {"\u3000买牛奶\u3000", true, "买牛奶"},
        {"a  b", true, "a  b"},
    };
    for (const auto& c : cases) {
        TodoItem item;
        item.title = "旧标题";
        item.detail = "细节";
        item.dueDate = Date{5};
        TodoItem expected = item;
        expected.title = c.title;
        EXPECT_EQ(item.rename(c.input), c.accepted) << c.input;
        EXPECT_EQ(item, expected) << c.input;
    }
}

TEST(TodoEnumerations, RawValuesAreExactCaseNames) {
    for (TodoPriority priority : allTodoPriorities()) {
        EXPECT_EQ(fromRawValue<TodoPriority>(rawValue(priority)), priority);
        EXPECT_EQ(fromJson<TodoPriority>(toJson(priority)), priority);
    }
    for (TodoListFilter filter : allTodoListFilters()) {
        EXPECT_EQ(fromRawValue<TodoListFilter>(rawValue(filter)), filter);
    }
    EXPECT_EQ(rawValue(allTodoPriorities().back()), "high");
    EXPECT_EQ(rawValue(allTodoListFilters()[2]), "incomplete");
    EXPECT_EQ(fromRawValue<TodoPriority>("High"), std::nullopt);
    EXPECT_EQ(fromRawValue<TodoListFilter>("Today"), std::nullopt);
    EXPECT_THROW(fromJson<TodoPriority>(JsonValue("urgent")), JsonDecodingError);
    EXPECT_THROW(fromJson<TodoPriority>(JsonValue(1)), JsonDecodingError);
}

TEST(TodoItemEquality, CoversEveryField) {
    TodoItem a;
    a.title = "t";
    TodoItem b = a;
    EXPECT_EQ(a, b);
    b.sourceRecordID = Uuid{};
    EXPECT_NE(a, b);
    b = a;
    b.priority = TodoPriority::high;
    EXPECT_NE(a, b);
}

} // namespace
} // namespace tavrilune
