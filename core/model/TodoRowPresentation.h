#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/model/TodoItem.h"
#include "core/support/Calendar.h"
#include "core/support/Date.h"

namespace tavrilune {

// The palette role that colours a todo row's rail, priority chip and due status.
enum class TodoRowAccent { success, warning, danger, accent };

// What a todo row shows besides the todo's own texts, worked out for one moment. Rows
// are recomputed at every redraw; nothing here refreshes by itself.
struct TodoRowPresentation {
    struct DueStatus {
        std::string title;
        std::string symbol;
        friend bool operator==(const DueStatus&, const DueStatus&) = default;
    };

    TodoRowAccent accent = TodoRowAccent::accent;
    // A due date before today: the card's border warns, even on a completed todo.
    bool isAttention = false;
    std::string priorityTitle;
    // None for an open todo without date that is not of high priority.
    std::optional<DueStatus> dueStatus;
    // "已完成，<title>" or "未完成，<title>".
    std::string accessibilityLabel;

    static TodoRowPresentation of(const TodoItem& todo, Date now, const Calendar& calendar);
    static std::string accessibilityHint(bool isSelected);

    friend bool operator==(const TodoRowPresentation&, const TodoRowPresentation&) = default;
};

// "低", "普通", "高".
std::string todoPriorityTitle(TodoPriority priority);

// The status an open todo shows for `due`: "今天", "已逾期", its due date written by
// the date skeleton `futureSkeleton` (always in Chinese), "高优先级" for an undated todo
// of high priority, else none. Completion is each view's own to show.
std::optional<TodoRowPresentation::DueStatus> openTodoDueStatus(const TodoItem& todo, TodoDueState due,
                                                                const Calendar& calendar,
                                                                std::string_view futureSkeleton);

} // namespace tavrilune
