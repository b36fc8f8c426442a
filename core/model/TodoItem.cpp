#include "core/model/TodoItem.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/support/Text.h"

namespace tavrilune {

namespace {

constexpr RawValueTable<TodoPriority, 3> kPriorityRawValues{{
    {TodoPriority::low, "low"},
    {TodoPriority::normal, "normal"},
    {TodoPriority::high, "high"},
}};
constexpr RawValueTable<TodoListFilter, 4> kListFilterRawValues{{
    {TodoListFilter::all, "all"},
    {TodoListFilter::today, "today"},
    {TodoListFilter::incomplete, "incomplete"},
    {TodoListFilter::completed, "completed"},
}};

} // namespace

std::string_view rawValue(TodoPriority priority) { return rawValueIn(kPriorityRawValues, priority); }

template <>
std::optional<TodoPriority> fromRawValue<TodoPriority>(std::string_view raw) {
    return caseWithRawValue(kPriorityRawValues, raw);
}

const std::array<TodoPriority, 3>& allTodoPriorities() {
    static constexpr std::array<TodoPriority, 3> priorities = casesIn(kPriorityRawValues);
    return priorities;
}

JsonValue toJson(TodoPriority priority) { return Json::rawValueJson(priority); }

template <>
TodoPriority fromJson<TodoPriority>(const JsonValue& value) {
    return Json::readRawValue<TodoPriority>(value, "TodoPriority");
}

std::string_view rawValue(TodoListFilter filter) { return rawValueIn(kListFilterRawValues, filter); }

template <>
std::optional<TodoListFilter> fromRawValue<TodoListFilter>(std::string_view raw) {
    return caseWithRawValue(kListFilterRawValues, raw);
}

const std::array<TodoListFilter, 4>& allTodoListFilters() {
    static constexpr std::array<TodoListFilter, 4> filters = casesIn(kListFilterRawValues);
    return filters;
}

bool TodoItem::rename(std::string_view newTitle) {
    std::string trimmed = Text::trimmed(newTitle);
    if (trimmed.empty()) {
        return false;
    }
    title = std::move(trimmed);
    return true;
}

namespace {

// A stored due date can lie outside the calendar's range (a damaged row); such a date
// is plainly not on today's calendar day, and the list must still show.
bool isSameCalendarDay(Date date, Date now, const Calendar& calendar) {
    try {
        return calendar.isSameDay(date, now);
    } catch (const std::out_of_range&) {
        return false;
    }
}

} // namespace

TodoDueState TodoItem::dueState(Date now, const Calendar& calendar) const {
    if (!dueDate) {
        return TodoDueState::none;
    }
    if (isSameCalendarDay(*dueDate, now, calendar)) {
        return TodoDueState::today;
    }
    if (*dueDate < calendar.startOfDay(now)) {
        return TodoDueState::overdue;
    }
    return TodoDueState::future;
}

namespace TodoListPresentation {

namespace {

bool passesFilter(const TodoItem& todo, TodoListFilter filter, Date now, const Calendar& calendar) {
    switch (filter) {
    case TodoListFilter::all: return true;
    case TodoListFilter::today: return todo.dueDate && isSameCalendarDay(*todo.dueDate, now, calendar);
    case TodoListFilter::incomplete: return !todo.isCompleted;
    case TodoListFilter::completed: return todo.isCompleted;
    }
    return false;
}

// Strict "a is listed before b"; equal items are left to the stable sort.
bool listedBefore(const TodoItem& a, const TodoItem& b) {
    if (a.isCompleted != b.isCompleted) {
        return !a.isCompleted;
    }
    if (a.dueDate.has_value() != b.dueDate.has_value()) {
        return a.dueDate.has_value();
    }
    if (a.dueDate && *a.dueDate != *b.dueDate) {
        return *a.dueDate < *b.dueDate;
    }
    return a.createdAt > b.createdAt;
}

} // namespace

std::vector<TodoItem> items(const std::vector<TodoItem>& todos, TodoListFilter filter,
                            const std::optional<std::string>& categoryPath, Date now, const Calendar& calendar) {
    std::vector<TodoItem> kept;
    for (const TodoItem& todo : todos) {
        if (categoryPath && todo.categoryPath != *categoryPath) {
            continue;
        }
        if (!passesFilter(todo, filter, now, calendar)) {
            continue;
        }
        kept.push_back(todo);
    }
    std::stable_sort(kept.begin(), kept.end(), listedBefore);
    return kept;
}

} // namespace TodoListPresentation

} // namespace tavrilune
