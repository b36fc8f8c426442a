#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/panels/history/HistoryCardValues.h"
#include "core/history/HistoryPanelItem.h"

namespace tavrilune {

// The key QML knows a card by: "record:<UUID>", "todo:<UUID>", "qrCode:<UUID>",
// "group:<UUID>" or "member:<folder UUID>:<record UUID>".
QString itemKey(const HistoryPanelItemID& id);
std::optional<HistoryPanelItemID> itemIDForKey(const QString& key);

// The cards a history panel shows, as the list QML draws. It owns the displayed items.
// A new list is applied as a keyed difference (rows removed, moved, inserted, changed),
// never as a reset, so that a capture inserts one row at the top, a further page
// appends, and the delegates and previews of the other cards survive. The card role is
// the card's value (HistoryCardValues), which never holds a record's full text.
class HistoryItemListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The history view model provides its list.")

public:
    enum Role { keyRole = Qt::UserRole + 1, itemCaseRole, cardRole, checkStateRole, groupColorsRole };

    // What the owner decides per card: the check mark (absent outside multi-selection
    // and for cards without a record, else checked or not) and the folder colours.
    std::function<QVariant(const HistoryPanelItem&)> checkState = [](const HistoryPanelItem&) { return QVariant(); };
    std::function<QVariant(const HistoryPanelItem&)> groupColors = [](const HistoryPanelItem&) { return QVariant(); };

    // Announces a change of `role` on exactly the rows `affected` picks.
    void refreshRows(const std::function<bool(const HistoryPanelItem&)>& affected, Role role);
    // Every card reads its age and due status as at one moment, so that cards drawn at
    // different times never disagree. This moves the moment to now and announces a new
    // card for the rows that read otherwise now.
    void refreshTimedTexts();
    // The same, unless the moment is less than a second old: for every card drawn anew
    // (come into view, or new in the list), which then reads like the cards beside it.
    void refreshStaleTimedTexts();

    explicit HistoryItemListModel(QObject* parent = nullptr);

    // The clock and calendar of the cards' ages and due dates; the system's by default.
    void setCardTime(std::shared_ptr<const Clock> clock, Calendar calendar);

    const std::vector<HistoryPanelItem>& items() const { return items_; }

    // Makes the list that of `rebuilt`, whose absent items stand for the equal cards
    // shown now.
    void apply(std::vector<HistoryPanelItems::RebuiltItem> rebuilt);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void removeVanishedRows(const std::vector<HistoryPanelItems::RebuiltItem>& rebuilt);
    std::vector<bool> placeRows(std::vector<HistoryPanelItems::RebuiltItem>& rebuilt);
    void replaceChangedRows(std::vector<HistoryPanelItems::RebuiltItem>& rebuilt, const std::vector<bool>& placed);
    void dropExtraRows(std::size_t count);

    std::vector<HistoryPanelItem> items_;
    HistoryCardValues values_;
    // The moment every card reads as at.
    Date timedAt_;
};

} // namespace tavrilune
