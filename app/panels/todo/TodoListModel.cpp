#include "app/panels/todo/TodoListModel.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "app/platform/QtStrings.h"

namespace tavrilune {

namespace {

const char* accentName(TodoRowAccent accent) {
    switch (accent) {
    case TodoRowAccent::success: return "success";
    case TodoRowAccent::warning: return "warning";
    case TodoRowAccent::danger: return "danger";
    case TodoRowAccent::accent: break;
    }
    return "accent";
}

} // namespace

TodoListModel::TodoListModel(QObject* parent) : QAbstractListModel(parent) {}

const TodoRowPresentation& TodoListModel::presentation(const TodoItem& todo, Date now, const Calendar& calendar) {
    auto found = presentations_.find(todo.id);
    if (found != presentations_.end() && found->second.todo == todo) {
        return found->second.presentation;
    }
    Row row{todo, TodoRowPresentation::of(todo, now, calendar)};
    if (found != presentations_.end()) {
        found->second = std::move(row);
        return found->second.presentation;
    }
    return presentations_.emplace(todo.id, std::move(row)).first->second.presentation;
}

void TodoListModel::update(const std::vector<TodoItem>& todos, Date now, const Calendar& calendar) {
    Date day = now;
    try {
        day = calendar.startOfDay(now);
    } catch (const std::out_of_range&) {
    }
    if (presentationDay_ != day) {
        presentations_.clear();
        presentationDay_ = day;
    }
    std::vector<Row> next;
    next.reserve(todos.size());
    for (const TodoItem& todo : todos) {
        next.push_back(Row{todo, presentation(todo, now, calendar)});
    }
    std::unordered_set<Uuid> listed;
    listed.reserve(next.size());
    for (const Row& row : next) {
        listed.insert(row.todo.id);
    }
    if (presentations_.size() > 2 * todos.size() + 64) {
        // Deleted todos would otherwise stay for the rest of the day.
        std::erase_if(presentations_, [&](const auto& entry) { return !listed.contains(entry.first); });
    }

    // Rows that are gone, from the bottom up so that the indexes stay right.
    for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
        if (!listed.contains(rows_[static_cast<std::size_t>(row)].todo.id)) {
            beginRemoveRows({}, row, row);
            rows_.erase(rows_.begin() + row);
            endRemoveRows();
        }
    }
    moveSingleDisplacedRow(next);
    // Then each place in order: keep, move up from further down, or insert.
    for (std::size_t index = 0; index < next.size(); ++index) {
        const int row = static_cast<int>(index);
        if (index < rows_.size() && rows_[index].todo.id == next[index].todo.id) {
            if (!(rows_[index] == next[index])) {
                rows_[index] = next[index];
                Q_EMIT dataChanged(this->index(row), this->index(row));
            }
            continue;
        }
        const auto found = std::find_if(rows_.begin() + static_cast<std::ptrdiff_t>(index), rows_.end(),
                                        [&](const Row& candidate) { return candidate.todo.id == next[index].todo.id; });
        if (found == rows_.end()) {
            beginInsertRows({}, row, row);
            rows_.insert(rows_.begin() + row, next[index]);
            endInsertRows();
            continue;
        }
        const int from = static_cast<int>(found - rows_.begin());
        beginMoveRows({}, from, from, {}, row);
        std::rotate(rows_.begin() + row, found, found + 1);
        endMoveRows();
        if (!(rows_[index] == next[index])) {
            rows_[index] = next[index];
            Q_EMIT dataChanged(this->index(row), this->index(row));
        }
    }
}

void TodoListModel::moveSingleDisplacedRow(const std::vector<Row>& next) {
    if (rows_.size() != next.size()) {
        return;
    }
    const std::size_t count = rows_.size();
    std::size_t first = 0;
    while (first < count && rows_[first].todo.id == next[first].todo.id) {
        ++first;
    }
    std::size_t end = count;
    while (end > first && rows_[end - 1].todo.id == next[end - 1].todo.id) {
        --end;
    }
    if (end - first < 2) {
        return;
    }
    const auto sameIDs = [](auto from, auto to, auto other) {
        return std::equal(from, to, other, [](const Row& a, const Row& b) { return a.todo.id == b.todo.id; });
    };
    const auto oldFirst = rows_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto oldEnd = rows_.begin() + static_cast<std::ptrdiff_t>(end);
    const auto newFirst = next.begin() + static_cast<std::ptrdiff_t>(first);
    const auto newEnd = next.begin() + static_cast<std::ptrdiff_t>(end);
    if (oldFirst->todo.id == (newEnd - 1)->todo.id && sameIDs(oldFirst + 1, oldEnd, newFirst)) {
        // The first row of the stretch went down to its end.
        beginMoveRows({}, static_cast<int>(first), static_cast<int>(first), {}, static_cast<int>(end));
        std::rotate(oldFirst, oldFirst + 1, oldEnd);
        endMoveRows();
    } else if ((oldEnd - 1)->todo.id == newFirst->todo.id && sameIDs(oldFirst, oldEnd - 1, newFirst + 1)) {
        // The last row of the stretch went up to its start.
        beginMoveRows({}, static_cast<int>(end - 1), static_cast<int>(end - 1), {}, static_cast<int>(first));
        std::rotate(oldFirst, oldEnd - 1, oldEnd);
        endMoveRows();
    }
}

int TodoListModel::rowOf(const Uuid& id) const {
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return row.todo.id == id; });
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

int TodoListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TodoListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    const TodoItem& todo = row.todo;
    const TodoRowPresentation& shown = row.presentation;
    switch (role) {
    case todoIDRole: return qString(todo.id.uuidString());
    case titleRole: return qString(todo.title);
    case detailRole: return qString(todo.detail);
    case isCompletedRole: return todo.isCompleted;
    case categoryPathRole: return qString(todo.categoryPath);
    case hasLinkRole: return todo.externalLinkString.has_value();
    case priorityTitleRole: return qString(shown.priorityTitle);
    case accentRole: return QString::fromLatin1(accentName(shown.accent));
    case isAttentionRole: return shown.isAttention;
    case hasDueStatusRole: return shown.dueStatus.has_value();
    case dueTitleRole: return shown.dueStatus ? qString(shown.dueStatus->title) : QString();
    case dueSymbolRole: return shown.dueStatus ? qString(shown.dueStatus->symbol) : QString();
    case accessibilityLabelRole: return qString(shown.accessibilityLabel);
    default: return {};
    }
}

QHash<int, QByteArray> TodoListModel::roleNames() const {
    return {
        {todoIDRole, "todoID"},
        {titleRole, "title"},
        {detailRole, "detail"},
        {isCompletedRole, "isCompleted"},
        {categoryPathRole, "categoryPath"},
        {hasLinkRole, "hasLink"},
        {priorityTitleRole, "priorityTitle"},
        {accentRole, "accent"},
        {isAttentionRole, "needsAttention"},
        {hasDueStatusRole, "hasDueStatus"},
        {dueTitleRole, "dueTitle"},
        {dueSymbolRole, "dueSymbol"},
        {accessibilityLabelRole, "accessibilityLabel"},
    };
}

} // namespace tavrilune
