#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/support/Calendar.h"
#include "core/support/Date.h"
#include "core/support/Json.h"
#include "core/support/RawValue.h"
#include "core/support/Uuid.h"

namespace tavrilune {

enum class TodoPriority { low, normal, high };

std::string_view rawValue(TodoPriority priority);
template <>
std::optional<TodoPriority> fromRawValue<TodoPriority>(std::string_view raw);
const std::array<TodoPriority, 3>& allTodoPriorities();

// The JSON form is the raw value; an unknown string throws JsonDecodingError.
JsonValue toJson(TodoPriority priority);
template <>
TodoPriority fromJson<TodoPriority>(const JsonValue& value);

// Which todos the list shows.
enum class TodoListFilter { all, today, incomplete, completed };

std::string_view rawValue(TodoListFilter filter);
template <>
std::optional<TodoListFilter> fromRawValue<TodoListFilter>(std::string_view raw);
const std::array<TodoListFilter, 4>& allTodoListFilters();

// Where a todo's due date lies relative to the current calendar day.
enum class TodoDueState { none, overdue, today, future };

// One todo. Its identity is `id`; equality covers every field.
struct TodoItem {
    Uuid id;
    std::string title;
    std::string detail;
    bool isCompleted = false;
    // Compared exactly by the list filter; normalised by whoever builds the todo.
    std::string categoryPath;
    std::optional<std::string> externalLinkString;
    TodoPriority priority = TodoPriority::normal;
    std::optional<Date> dueDate;
    std::optional<Uuid> sourceRecordID;
    Date createdAt;

    // Sets the title to `newTitle` without surrounding white space and line breaks.
    // A title that is empty after trimming is refused: false, and nothing changes.
    bool rename(std::string_view newTitle);

    // A due time earlier today is still `today`, not `overdue`.
    TodoDueState dueState(Date now, const Calendar& calendar) const;

    friend bool operator==(const TodoItem&, const TodoItem&) = default;
};

namespace TodoListPresentation {

// The todos that pass the category (when one is given; compared exactly) and the
// filter, open ones first, then by due date (dated before undated, earlier first),
// then newest created first; ties keep their input order.
std::vector<TodoItem> items(const std::vector<TodoItem>& todos, TodoListFilter filter,
                            const std::optional<std::string>& categoryPath, Date now, const Calendar& calendar);

} // namespace TodoListPresentation

} // namespace tavrilune
