#pragma once

#include <string>
#include <vector>

#include <QAbstractItemModel>

namespace tavrilune::testing {

// What the list model announced, in order: "insert 0-0", "remove 3-5", "move 4>0",
// "change 2-2", "reset".
class ListChanges {
public:
    explicit ListChanges(QAbstractItemModel& model) {
        const auto range = [this](const char* what) {
            return [this, what](const QModelIndex&, int first, int last) {
                events.push_back(std::string(what) + " " + std::to_string(first) + "-" + std::to_string(last));
            };
        };
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, range("insert"));
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, range("remove"));
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex&, int from, int, const QModelIndex&, int to) {
                             events.push_back("move " + std::to_string(from) + ">" + std::to_string(to));
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex& b) {
            events.push_back("change " + std::to_string(a.row()) + "-" + std::to_string(b.row()));
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { events.push_back("reset"); });
    }

    std::vector<std::string> events;
};

} // namespace tavrilune::testing
