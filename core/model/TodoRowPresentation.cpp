#include "core/model/TodoRowPresentation.h"

#include "core/support/DateText.h"

namespace tavrilune {

namespace {

// A due date in the future is written with the year, where the history card leaves it out.
constexpr const char* kFutureDueSkeleton = "yMMMd";

TodoRowAccent accentOf(const TodoItem& todo, TodoDueState due) {
    if (todo.isCompleted) {
        return TodoRowAccent::success;
    }
    if (due == TodoDueState::today) {
        return TodoRowAccent::warning;
    }
    if (due == TodoDueState::overdue || todo.priority == TodoPriority::high) {
        return TodoRowAccent::danger;
    }
    return TodoRowAccent::accent;
}

std::optional<TodoRowPresentation::DueStatus> dueStatusOf(const TodoItem& todo, TodoDueState due,
                                                          const Calendar& calendar) {
    if (todo.isCompleted) {
        return TodoRowPresentation::DueStatus{"已完成", "checkmark.circle.fill"};
    }
    return openTodoDueStatus(todo, due, calendar, kFutureDueSkeleton);
}

} // namespace

std::optional<TodoRowPresentation::DueStatus> openTodoDueStatus(const TodoItem& todo, TodoDueState due,
                                                                const Calendar& calendar,
                                                                std::string_view futureSkeleton) {
    switch (due) {
    case TodoDueState::none:
        if (todo.priority == TodoPriority::high) {
            return TodoRowPresentation::DueStatus{"高优先级", "exclamationmark.circle.fill"};
        }
        return std::nullopt;
    case TodoDueState::today: return TodoRowPresentation::DueStatus{"今天", "calendar.badge.clock"};
    case TodoDueState::overdue: return TodoRowPresentation::DueStatus{"已逾期", "exclamationmark.triangle.fill"};
    case TodoDueState::future:
        return TodoRowPresentation::DueStatus{DateText::format(*todo.dueDate, futureSkeleton, calendar), "calendar"};
    }
    return std::nullopt;
}

std::string todoPriorityTitle(TodoPriority priority) {
    switch (priority) {
    case TodoPriority::low: return "低";
    case TodoPriority::normal: return "普通";
    case TodoPriority::high: return "高";
    }
    return "普通";
}

TodoRowPresentation TodoRowPresentation::of(const TodoItem& todo, Date now, const Calendar& calendar) {
    const TodoDueState due = todo.dueState(now, calendar);
    TodoRowPresentation result;
    result.accent = accentOf(todo, due);
    // Completion does not lift the warning: a finished todo that was late stays marked.
    result.isAttention = due == TodoDueState::overdue;
    result.priorityTitle = todoPriorityTitle(todo.priority);
    result.dueStatus = dueStatusOf(todo, due, calendar);
    result.accessibilityLabel = std::string(todo.isCompleted ? "已完成" : "未完成") + "，" + todo.title;
    return result;
}

std::string TodoRowPresentation::accessibilityHint(bool isSelected) {
    return isSelected ? "已选择；空格切换完成状态，回车编辑" : "单击选择";
}

} // namespace tavrilune
