#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include "core/model/QuickAction.h"

namespace tavrilune {

// The quick-action rules of the shortcuts page, one row per rule keyed by its id: an
// update changes, inserts and removes rows one by one, so that the rows of rules that
// stay keep their views (a shortcut field in the middle of recording among them).
class QuickActionRuleListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the settings panel")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role {
        ruleIDRole = Qt::UserRole + 1,
        titleRole,
        actionRole,
        sourceRole,
        positionRole,
    };

    explicit QuickActionRuleListModel(QObject* parent = nullptr);

    void update(const std::vector<QuickActionBinding>& rules);
    const std::vector<QuickActionBinding>& rules() const { return rules_; }
    int count() const { return static_cast<int>(rules_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    std::vector<QuickActionBinding> rules_;
};

} // namespace tavrilune
