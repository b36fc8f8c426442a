#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/history/DropdownPaging.h"

namespace tavrilune {

// One paged tab of the dropdown as its list sees it: the loaded records as rows, and
// the paging state its footer and placeholder show. An appended page inserts rows, so
// the list keeps its scroll position; only a start-over that brings other records
// resets it. Main thread.
class DropdownPageModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dropdown's model owns its pages.")
    Q_PROPERTY(int tab READ tabIndex CONSTANT FINAL)
    Q_PROPERTY(int count READ count NOTIFY stateChanged FINAL)
    // The tab has been loaded at least once.
    Q_PROPERTY(bool hasEntry READ hasEntry NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool hasCursor READ hasCursor NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool reachedLimit READ reachedLimit NOTIFY stateChanged FINAL)

public:
    enum Role {
        RecordIDRole = Qt::UserRole + 1,
        KindRole,
        PreviewLineRole,
        PreviewRole,
        CardTextRole,
        ImagePathRole,
        FolderColorsRole,
    };

    using FolderColorIndexes = std::function<std::vector<std::int64_t>(const Uuid&)>;

    DropdownPageModel(PagedTab tab, FolderColorIndexes folderColors, QObject* parent = nullptr);

    PagedTab tab() const { return tab_; }
    int tabIndex() const { return static_cast<int>(tab_); }
    // The state as the paging left it; `hasEntry` turns true with the first call.
    void setState(PagedRecords state);
    const PagedRecords& state() const { return state_; }
    const std::vector<ClipboardRecord>& records() const { return state_.records; }
    // The folders of the records changed: their dots are drawn anew.
    void refreshFolderColors();

    int count() const { return static_cast<int>(state_.records.size()); }
    bool hasEntry() const { return hasEntry_; }
    bool isLoading() const { return state_.isLoading; }
    QString errorMessage() const;
    bool hasCursor() const { return state_.cursor.has_value(); }
    bool reachedLimit() const { return state_.reachedLimit; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void stateChanged();

private:
    PagedTab tab_;
    FolderColorIndexes folderColors_;
    PagedRecords state_;
    bool hasEntry_ = false;
};

} // namespace tavrilune
