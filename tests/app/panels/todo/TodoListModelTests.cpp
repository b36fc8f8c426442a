#include <string>
#include <vector>

#include <QObject>
#include <gtest/gtest.h>

#include "app/panels/todo/TodoListModel.h"
#include "tests/app/state/AppStateTestSupport.h"

namespace tavrilune::testing {
namespace {

// Follows the model's change signals on a copy of its ids, as a view would; if the
// signals are right, the copy ends up in the model's order.
class MirroringView {
public:
    explicit MirroringView(TodoListModel& model) : model_(model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row) {
                ids_.insert(ids_.begin() + row, idAt(row));
            }
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            ids_.erase(ids_.begin() + first, ids_.begin() + last + 1);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex&, int first, int, const QModelIndex&, int destination) {
                             const std::string moved = ids_[static_cast<std::size_t>(first)];
                             ids_.erase(ids_.begin() + first);
                             ids_.insert(ids_.begin() + (destination > first ? destination - 1 : destination), moved);
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex&, const QModelIndex&) { ++changes_; });
    }

    const std::vector<std::string>& ids() const { return ids_; }
    int changes() const { return changes_; }

private:
    std::string idAt(int row) const {
        return model_.data(model_.index(row), TodoListModel::todoIDRole).toString().toStdString();
    }

    TodoListModel& model_;
    std::vector<std::string> ids_;
    int changes_ = 0;
};

TodoItem item(std::uint64_t n, bool completed = false) {
    return TodoItem{uuid(n),      "待办",       "",   completed, "", std::nullopt, TodoPriority::normal,
                    std::nullopt, std::nullopt, at(0)};
}

std::vector<std::string> idStringsOf(const std::vector<TodoItem>& todos) {
    std::vector<std::string> ids;
    for (const TodoItem& todo : todos) {
        ids.push_back(todo.id.uuidString());
    }
    return ids;
}

TEST(TodoListModelTest, UpdatesRowByRowSoThatAViewFollowsEveryChange) {
    const Calendar calendar("Asia/Shanghai");
    TodoListModel model;
    MirroringView view(model);
    const std::vector<std::vector<TodoItem>> steps = {
        {item(1), item(2), item(3), item(4)},
        {item(1), item(3), item(4), item(2, true)},          // ticked: moves to the end
        {item(5), item(1), item(3), item(4), item(2, true)}, // created
        {item(5), item(3), item(2, true)},                   // deleted and filtered
        {item(2, true), item(3), item(5)},                   // reordered
        {item(5), item(2, true), item(3)},                   // the last went to the top
        {},
        {item(6), item(7)},
    };
    for (std::size_t step = 0; step < steps.size(); ++step) {
        SCOPED_TRACE(step);
        model.update(steps[step], at(0), calendar);
        EXPECT_EQ(view.ids(), idStringsOf(steps[step]));
        EXPECT_EQ(model.rowCount(), static_cast<int>(steps[step].size()));
    }
    // Only the ticked todo's row changed its contents.
    EXPECT_EQ(view.changes(), 1);
}

} // namespace
} // namespace tavrilune::testing
