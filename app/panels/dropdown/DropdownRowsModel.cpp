#include "app/panels/dropdown/DropdownRowsModel.h"

#include <algorithm>
#include <utility>

namespace tavrilune {

DropdownRowsModel::DropdownRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void DropdownRowsModel::setRows(std::vector<Row> rows) {
    const std::size_t oldCount = rows_.size();
    const std::size_t newCount = rows.size();
    std::size_t prefix = 0;
    while (prefix < oldCount && prefix < newCount && rows_[prefix].key == rows[prefix].key) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           rows_[oldCount - 1 - suffix].key == rows[newCount - 1 - suffix].key) {
        ++suffix;
    }
    // The rows between the kept ends go, then the new ones come in their place.
    if (oldCount - prefix - suffix > 0) {
        beginRemoveRows(QModelIndex(), static_cast<int>(prefix), static_cast<int>(oldCount - suffix - 1));
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(prefix),
                    rows_.begin() + static_cast<std::ptrdiff_t>(oldCount - suffix));
        endRemoveRows();
    }
    if (newCount - prefix - suffix > 0) {
        beginInsertRows(QModelIndex(), static_cast<int>(prefix), static_cast<int>(newCount - suffix - 1));
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(prefix),
                     rows.begin() + static_cast<std::ptrdiff_t>(prefix),
                     rows.begin() + static_cast<std::ptrdiff_t>(newCount - suffix));
        endInsertRows();
    }
    for (std::size_t i = 0; i < newCount; ++i) {
        if (rows_[i].values != rows[i].values) {
            rows_[i].values = std::move(rows[i].values);
            Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)), {RowRole});
        }
    }
}

int DropdownRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant DropdownRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    return role == RowRole ? QVariant(row.values) : role == KeyRole ? QVariant(row.key) : QVariant();
}

QHash<int, QByteArray> DropdownRowsModel::roleNames() const { return {{RowRole, "row"}, {KeyRole, "rowKey"}}; }

} // namespace tavrilune
