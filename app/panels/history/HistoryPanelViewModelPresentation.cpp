#include "app/platform/QtStrings.h"
#include <algorithm>

#include <QVariantList>
#include <QVariantMap>

#include "app/panels/history/HistoryCardValues.h"
#include "app/panels/history/HistoryFilterPresentation.h"
#include "app/panels/history/HistoryPanelViewModel.h"
#include "app/state/AppState.h"
#include "core/qrcode/QRCodeFactory.h"

// What the views read of the model beyond its own state: the values the header, the
// rail and the banner bind to.

namespace tavrilune {

QVariantList HistoryPanelViewModel::filterChips() const {
    QVariantList chips;
    for (const HistoryFilter filter : allHistoryFilters()) {
        chips.append(QVariantMap{{"title", qString(title(filter))}, {"tint", qString(rawValue(tint(filter)))}});
    }
    return chips;
}

bool HistoryPanelViewModel::selectedRecordIsFavorite() const {
    const std::optional<ClipboardRecord> record = selectedRecord();
    return record && record->isFavorite();
}

bool HistoryPanelViewModel::selectedRecordHasQRContent() const {
    const std::optional<ClipboardRecord> record = selectedRecord();
    return record && QRCodeFactory::defaultContent(*record).has_value();
}

bool HistoryPanelViewModel::displaysRecords() const {
    const auto& items = displayedItems();
    return std::any_of(items.begin(), items.end(),
                       [](const HistoryPanelItem& item) { return item.asRecord() || item.asMember(); });
}

QString HistoryPanelViewModel::windowLimitNote() const {
    const std::size_t loaded = appState_.records().size();
    if (loaded < AppState::historyWindowLimit || appState_.historyTotalCount() <= static_cast<std::int64_t>(loaded) ||
        !displaysRecords()) {
        return {};
    }
    return QStringLiteral("这里最多显示 %1 条，更早的记录请用搜索查找").arg(AppState::historyWindowLimit);
}

QVariantMap HistoryPanelViewModel::emptyStateValue() const {
    const std::string_view refusal =
        appState_.refusesCaptures() ? appState_.persistenceLoadState().message() : std::string_view();
    const HistoryEmptyState state = emptyState(selectedFilter_, !searchText_.empty(), refusal);
    return QVariantMap{
        {"symbol", qString(state.symbol)}, {"title", qString(state.title)}, {"detail", qString(state.detail)}};
}

QString HistoryPanelViewModel::inspectorModeName() const {
    if (!inspectorMode_) {
        return {};
    }
    switch (inspectorMode_->modeCase) {
    case HistoryInspectorMode::Case::todo: return QStringLiteral("todo");
    case HistoryInspectorMode::Case::qrCode: return QStringLiteral("qrCode");
    case HistoryInspectorMode::Case::newGroup: return QStringLiteral("newGroup");
    case HistoryInspectorMode::Case::editGroup: return QStringLiteral("editGroup");
    }
    return {};
}

QString HistoryPanelViewModel::openFolderKey() const {
    const std::optional<Uuid>& open = folderGrid_->openFolderID();
    return open ? itemKey(HistoryPanelItemID::group(*open)) : QString();
}

QString HistoryPanelViewModel::folderAnchorKey() const {
    if (!folderGrid_->openFolderID()) {
        return {};
    }
    const std::optional<HistoryPanelItemID> anchor = folderAnchorID();
    return anchor ? itemKey(*anchor) : QString();
}

QVariant HistoryPanelViewModel::collectingGroupValue() const {
    const std::optional<Uuid>& collecting = appState_.collectingGroupID();
    const std::optional<ClipboardGroup> folder = collecting ? appState_.group(*collecting) : std::nullopt;
    return folder ? QVariant(folderValue(*folder)) : QVariant();
}

QString HistoryPanelViewModel::favoriteHotKeyText() const {
    return QString::fromStdString(KeyAdapter::displayText(appState_.settings().favoriteHotKey));
}

QString HistoryPanelViewModel::pinHotKeyText() const {
    return QString::fromStdString(KeyAdapter::displayText(appState_.settings().pinHotKey));
}

} // namespace tavrilune
