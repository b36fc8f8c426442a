#include "app/panels/history/HistoryItemListModel.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <QStringList>

#include "app/platform/QtStrings.h"

namespace tavrilune {

namespace {

const char* caseName(const HistoryPanelItemID& id) {
    static constexpr const char* names[] = {"record", "todo", "qrCode", "group", "member"};
    return names[id.value.index()];
}

} // namespace

QString itemKey(const HistoryPanelItemID& id) {
    const QString name = QString::fromLatin1(caseName(id));
    if (const auto* member = std::get_if<HistoryPanelItemID::Member>(&id.value)) {
        return name + ':' + qString(member->group.uuidString()) + ':' + qString(member->record.uuidString());
    }
    const Uuid uuid = std::visit(
        [](const auto& payload) -> Uuid {
            if constexpr (std::is_same_v<std::decay_t<decltype(payload)>, HistoryPanelItemID::Member>) {
                return payload.record;
            } else {
                return payload.id;
            }
        },
        id.value);
    return name + ':' + qString(uuid.uuidString());
}

std::optional<HistoryPanelItemID> itemIDForKey(const QString& key) {
    const QStringList parts = key.split(':');
    const auto uuidAt = [&](qsizetype index) { return Uuid::fromString(parts.at(index).toStdString()); };
    if (parts.size() == 3 && parts[0] == "member") {
        const std::optional<Uuid> group = uuidAt(1);
        const std::optional<Uuid> record = uuidAt(2);
        if (!group || !record) {
            return std::nullopt;
        }
        return HistoryPanelItemID::member(*group, *record);
    }
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const std::optional<Uuid> id = uuidAt(1);
    if (!id) {
        return std::nullopt;
    }
    if (parts[0] == "record") {
        return HistoryPanelItemID::record(*id);
    }
    if (parts[0] == "todo") {
        return HistoryPanelItemID::todo(*id);
    }
    if (parts[0] == "qrCode") {
        return HistoryPanelItemID::qrCode(*id);
    }
    if (parts[0] == "group") {
        return HistoryPanelItemID::group(*id);
    }
    return std::nullopt;
}

HistoryItemListModel::HistoryItemListModel(QObject* parent)
    : QAbstractListModel(parent),
      values_(std::make_shared<SystemClock>(), Calendar::current()),
      timedAt_(values_.now()) {}

void HistoryItemListModel::setCardTime(std::shared_ptr<const Clock> clock, Calendar calendar) {
    values_ = HistoryCardValues(std::move(clock), std::move(calendar));
    timedAt_ = values_.now();
}

void HistoryItemListModel::refreshTimedTexts() {
    const Date now = values_.now();
    const Date before = std::exchange(timedAt_, now);
    refreshRows(
        [&](const HistoryPanelItem& item) { return values_.timedText(item, before) != values_.timedText(item, now); },
        cardRole);
}

void HistoryItemListModel::refreshStaleTimedTexts() {
    // A second is far below what an age shows, and every card drawn during a fast scroll
    // would otherwise read the whole list's ages twice.
    if (values_.now().secondsSince1970 - timedAt_.secondsSince1970 >= 1) {
        refreshTimedTexts();
    }
}

int HistoryItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant HistoryItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= items_.size()) {
        return {};
    }
    const HistoryPanelItem& item = items_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case keyRole: return itemKey(item.id());
    case itemCaseRole: return QString::fromLatin1(caseName(item.id()));
    case cardRole: return values_.card(item, timedAt_);
    case checkStateRole: return checkState(item);
    case groupColorsRole: return groupColors(item);
    default: return {};
    }
}

QHash<int, QByteArray> HistoryItemListModel::roleNames() const {
    return {{keyRole, "key"},
            {itemCaseRole, "itemCase"},
            {cardRole, "card"},
            {checkStateRole, "checkState"},
            {groupColorsRole, "groupColors"}};
}

void HistoryItemListModel::refreshRows(const std::function<bool(const HistoryPanelItem&)>& affected, Role role) {
    std::size_t row = 0;
    while (row < items_.size()) {
        if (!affected(items_[row])) {
            ++row;
            continue;
        }
        const std::size_t first = row;
        while (row < items_.size() && affected(items_[row])) {
            ++row;
        }
        Q_EMIT dataChanged(index(static_cast<int>(first)), index(static_cast<int>(row - 1)), {role});
    }
}

void HistoryItemListModel::apply(std::vector<HistoryPanelItems::RebuiltItem> rebuilt) {
    refreshStaleTimedTexts();
    removeVanishedRows(rebuilt);
    const std::vector<bool> placed = placeRows(rebuilt);
    dropExtraRows(rebuilt.size());
    replaceChangedRows(rebuilt, placed);
}

// From the end, so that the rows still to look at keep their numbers; one removal
// per run of neighbouring rows.
void HistoryItemListModel::removeVanishedRows(const std::vector<HistoryPanelItems::RebuiltItem>& rebuilt) {
    std::unordered_set<HistoryPanelItemID> kept;
    kept.reserve(rebuilt.size());
    for (const auto& entry : rebuilt) {
        kept.insert(entry.id);
    }
    std::size_t row = items_.size();
    while (row > 0) {
        if (kept.contains(items_[row - 1].id())) {
            --row;
            continue;
        }
        const std::size_t last = row - 1;
        std::size_t first = last;
        while (first > 0 && !kept.contains(items_[first - 1].id())) {
            --first;
        }
        beginRemoveRows(QModelIndex(), static_cast<int>(first), static_cast<int>(last));
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(first),
                     items_.begin() + static_cast<std::ptrdiff_t>(last + 1));
        endRemoveRows();
        row = first;
    }
}

// Walks the new order: a row already in place stays, a kept row further down moves
// up, and runs of new cards are inserted together. Answers which rows were inserted.
std::vector<bool> HistoryItemListModel::placeRows(std::vector<HistoryPanelItems::RebuiltItem>& rebuilt) {
    std::vector<bool> inserted(rebuilt.size(), false);
    std::unordered_set<HistoryPanelItemID> present;
    present.reserve(items_.size());
    for (const HistoryPanelItem& item : items_) {
        present.insert(item.id());
    }
    std::size_t row = 0;
    while (row < rebuilt.size()) {
        const HistoryPanelItemID& target = rebuilt[row].id;
        if (row < items_.size() && items_[row].id() == target) {
            ++row;
            continue;
        }
        const auto further =
            present.contains(target)
                ? std::find_if(items_.begin() + static_cast<std::ptrdiff_t>(std::min(row, items_.size())), items_.end(),
                               [&](const HistoryPanelItem& item) { return item.id() == target; })
                : items_.end();
        if (further != items_.end()) {
            const int from = static_cast<int>(further - items_.begin());
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), static_cast<int>(row));
            std::rotate(items_.begin() + static_cast<std::ptrdiff_t>(row), further, further + 1);
            endMoveRows();
            ++row;
            continue;
        }
        // A new card, or a second card with an id shown once: inserted with its run.
        std::size_t end = row;
        while (end < rebuilt.size() && rebuilt[end].item && (end == row || !present.contains(rebuilt[end].id))) {
            ++end;
        }
        if (end == row) {
            // An unchanged card that is not shown cannot be; skip it rather than guess.
            rebuilt.erase(rebuilt.begin() + static_cast<std::ptrdiff_t>(row));
            inserted.erase(inserted.begin() + static_cast<std::ptrdiff_t>(row));
            continue;
        }
        beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(end - 1));
        std::vector<HistoryPanelItem> run;
        run.reserve(end - row);
        for (std::size_t i = row; i < end; ++i) {
            run.push_back(std::move(*rebuilt[i].item));
            inserted[i] = true;
        }
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(row), std::make_move_iterator(run.begin()),
                      std::make_move_iterator(run.end()));
        endInsertRows();
        row = end;
    }
    return inserted;
}

void HistoryItemListModel::dropExtraRows(std::size_t count) {
    if (items_.size() <= count) {
        return;
    }
    beginRemoveRows(QModelIndex(), static_cast<int>(count), static_cast<int>(items_.size() - 1));
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(count), items_.end());
    endRemoveRows();
}

// One dataChanged per run of neighbouring changed rows.
void HistoryItemListModel::replaceChangedRows(std::vector<HistoryPanelItems::RebuiltItem>& rebuilt,
                                              const std::vector<bool>& placed) {
    std::size_t row = 0;
    while (row < rebuilt.size()) {
        if (!rebuilt[row].item || placed[row]) {
            ++row;
            continue;
        }
        const std::size_t first = row;
        while (row < rebuilt.size() && rebuilt[row].item && !placed[row]) {
            items_[row] = std::move(*rebuilt[row].item);
            ++row;
        }
        Q_EMIT dataChanged(index(static_cast<int>(first)), index(static_cast<int>(row - 1)));
    }
}

} // namespace tavrilune
