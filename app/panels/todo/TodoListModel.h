#pragma once

#include <unordered_map>
#include <vector>

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include "core/model/TodoItem.h"
#include "core/model/TodoRowPresentation.h"

namespace tavrilune {

// The todo list's rows: each todo with what its row shows at the moment of the last
// update. An update moves, inserts, removes and changes rows one by one, so that the
// view keeps its rows, their hover state and its scroll position.
class TodoListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the todo panel")

public:
    enum Role {
        todoIDRole = Qt::UserRole + 1,
        titleRole,
        detailRole,
        isCompletedRole,
        categoryPathRole,
        hasLinkRole,
        priorityTitleRole,
        accentRole,
        isAttentionRole,
        hasDueStatusRole,
        dueTitleRole,
        dueSymbolRole,
        accessibilityLabelRole,
    };

    struct Row {
        TodoItem todo;
        TodoRowPresentation presentation;
        friend bool operator==(const Row&, const Row&) = default;
    };

    explicit TodoListModel(QObject* parent = nullptr);

    // The rows for `todos` in this order, as they look at `now`.
    void update(const std::vector<TodoItem>& todos, Date now, const Calendar& calendar);
    const std::vector<Row>& rows() const { return rows_; }
    int rowOf(const Uuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // What a row shows depends on the todo and the calendar day only; it is kept per
    // todo so that a change of one todo works out one row again.
    const TodoRowPresentation& presentation(const TodoItem& todo, Date now, const Calendar& calendar);
    // One row that changed place (a tick, a new due date) is moved in one step, where
    // the general walk would move every row it passed one place up.
    void moveSingleDisplacedRow(const std::vector<Row>& next);

    std::vector<Row> rows_;
    std::unordered_map<Uuid, Row> presentations_;
    std::optional<Date> presentationDay_;
};

} // namespace tavrilune
