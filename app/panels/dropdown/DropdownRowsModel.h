#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tavrilune {

// A short list of keyed rows, each a map of values its delegate reads as `row`. A new
// list keeps the rows at both ends whose keys stay, changing only their values, so
// that a long row (the favourites masonry) is never built again for a change above it.
class DropdownRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dropdown's model owns its rows.")

public:
    struct Row {
        QString key;
        QVariantMap values;
        friend bool operator==(const Row&, const Row&) = default;
    };

    enum Role { RowRole = Qt::UserRole + 1, KeyRole };

    explicit DropdownRowsModel(QObject* parent = nullptr);

    void setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Row> rows_;
};

} // namespace tavrilune
