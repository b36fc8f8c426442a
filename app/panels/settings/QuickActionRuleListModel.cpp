#include "app/panels/settings/QuickActionRuleListModel.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "app/platform/QtStrings.h"

namespace tavrilune {

namespace {

std::vector<Uuid> idsOf(const std::vector<QuickActionBinding>& rules) {
    std::vector<Uuid> ids;
    ids.reserve(rules.size());
    for (const QuickActionBinding& rule : rules) {
        ids.push_back(rule.id);
    }
    return ids;
}

} // namespace

QuickActionRuleListModel::QuickActionRuleListModel(QObject* parent) : QAbstractListModel(parent) {}

void QuickActionRuleListModel::update(const std::vector<QuickActionBinding>& rules) {
    const int countBefore = count();
    const std::vector<Uuid> nextIDs = idsOf(rules);
    const std::unordered_set<Uuid> listed(nextIDs.begin(), nextIDs.end());
    for (int row = count() - 1; row >= 0; --row) {
        if (!listed.contains(rules_[static_cast<std::size_t>(row)].id)) {
            beginRemoveRows({}, row, row);
            rules_.erase(rules_.begin() + row);
            endRemoveRows();
        }
    }
    // The rules that stay keep their order unless the whole list was put in another;
    // then the rows start over.
    const std::vector<Uuid> keptIDs = idsOf(rules_);
    const std::unordered_set<Uuid> kept(keptIDs.begin(), keptIDs.end());
    std::vector<Uuid> keptInNextOrder;
    std::copy_if(nextIDs.begin(), nextIDs.end(), std::back_inserter(keptInNextOrder),
                 [&](const Uuid& id) { return kept.contains(id); });
    if (keptInNextOrder != keptIDs) {
        beginResetModel();
        rules_ = rules;
        endResetModel();
    }
    for (std::size_t index = 0; index < rules.size(); ++index) {
        const int row = static_cast<int>(index);
        if (index < rules_.size() && rules_[index].id == rules[index].id) {
            if (!(rules_[index] == rules[index])) {
                rules_[index] = rules[index];
                Q_EMIT dataChanged(this->index(row), this->index(row));
            }
            continue;
        }
        beginInsertRows({}, row, row);
        rules_.insert(rules_.begin() + row, rules[index]);
        endInsertRows();
    }
    if (count() != countBefore) {
        Q_EMIT countChanged();
    }
}

int QuickActionRuleListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant QuickActionRuleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const QuickActionBinding& rule = rules_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case ruleIDRole: return QString::fromStdString(rule.id.uuidString());
    case titleRole: return QString::fromStdString(rule.title());
    case actionRole: return qString(rawValue(rule.action));
    case sourceRole: return qString(rawValue(rule.source));
    case positionRole: return static_cast<int>(rule.position);
    default: return {};
    }
}

QHash<int, QByteArray> QuickActionRuleListModel::roleNames() const {
    return {{ruleIDRole, "ruleID"},
            {titleRole, "title"},
            {actionRole, "action"},
            {sourceRole, "source"},
            {positionRole, "position"}};
}

} // namespace tavrilune
