#include "app/panels/history/HistoryPanelStoreForwarding.h"

#include "app/panels/history/HistoryPanelViewModel.h"
#include "app/state/AppState.h"

namespace tavrilune {

HistoryPanelStoreForwarding::HistoryPanelStoreForwarding(AppState& appState, HistoryPanelViewModel& model,
                                                         QObject* parent)
    : QObject(parent), appState_(appState), model_(model), seenQuery_(appState.loadedHistoryQuery()) {
    connectStore();
    connectModel();
}

void HistoryPanelStoreForwarding::connectStore() {
    connect(&appState_, &AppState::historyPresentationIDChanged, this, [this] { model_.resetForPresentation(); });
    connect(&appState_, &AppState::loadedHistoryQueryChanged, this, &HistoryPanelStoreForwarding::loadedQueryChanged);
    connect(&appState_, &AppState::recordsChanged, this, &HistoryPanelStoreForwarding::recordsChanged);
    connect(&appState_, &AppState::groupsChanged, this, [this] {
        listsChanged();
        // The store raises its revision before it refreshes its folders, so the load that
        // the revision starts can still find a folder just deleted; this one cannot.
        model_.folderGrid().reload();
    });
    // The store publishes the folders before their members: colours follow the members.
    connect(&appState_, &AppState::groupMembershipChanged, this, [this] { model_.rebuildGroupColors(); });
    connect(&appState_, &AppState::todosChanged, this, [this] { model_.sourceDataChanged(); });
    connect(&appState_, &AppState::qrCodesChanged, this, [this] { model_.sourceDataChanged(); });
    connect(&appState_, &AppState::historyRevisionChanged, this, [this] { model_.folderGrid().reload(); });
    connect(&appState_, &AppState::historyTotalCountChanged, &model_, &HistoryPanelViewModel::itemCountTextChanged);
    connect(&appState_, &AppState::historyTotalCountChanged, &model_, &HistoryPanelViewModel::windowLimitNoteChanged);
    // What the views read of the store through the model.
    connect(&appState_, &AppState::collectingGroupIDChanged, &model_, &HistoryPanelViewModel::collectingGroupChanged);
    connect(&appState_, &AppState::groupsChanged, &model_, &HistoryPanelViewModel::collectingGroupChanged);
    connect(&appState_, &AppState::settingsChanged, &model_, &HistoryPanelViewModel::hotKeysChanged);
    connect(&appState_, &AppState::clipboardFeedbackChanged, &model_, &HistoryPanelViewModel::refreshBanner);
}

void HistoryPanelStoreForwarding::connectModel() {
    connect(&model_, &HistoryPanelViewModel::selectedFilterChanged, this, [this] {
        model_.folderGrid().close();
        const HistoryFilter filter = model_.selectedFilter();
        if (filter == HistoryFilter::todos || filter == HistoryFilter::qrCodes) {
            model_.exitMultiSelect();
        }
        model_.requestDatabasePage();
    });
    connect(&model_, &HistoryPanelViewModel::searchTextChanged, this, [this] { model_.scheduleSearchDebounce(); });
    connect(&model_, &HistoryPanelViewModel::debouncedSearchTextChanged, this,
            [this] { model_.requestDatabasePage(); });
    connect(&model_, &HistoryPanelViewModel::selectedItemIDChanged, this, [this] {
        const auto& mode = model_.inspectorMode();
        if (mode && (mode->modeCase == HistoryInspectorMode::Case::todo ||
                     mode->modeCase == HistoryInspectorMode::Case::qrCode)) {
            model_.resetInspectorForms();
        }
    });
}

void HistoryPanelStoreForwarding::viewAppeared() {
    model_.rebuildDisplayedRecords();
    model_.requestDatabasePage();
    if (!model_.selectedItemID()) {
        model_.selectFirstRecord();
    }
}

void HistoryPanelStoreForwarding::viewDisappeared() { model_.cancelSearchDebounce(); }

void HistoryPanelStoreForwarding::panelVisibilityChanged(bool isVisible) {
    if (!isVisible) {
        model_.folderGrid().close();
    }
}

void HistoryPanelStoreForwarding::loadedQueryChanged() {
    if (appState_.loadedHistoryQuery() == seenQuery_) {
        return;
    }
    seenQuery_ = appState_.loadedHistoryQuery();
    if (model_.isDismissingAfterPaste()) {
        return;
    }
    model_.rebuildDisplayedRecords();
    model_.bumpResultsRevision();
    model_.selectFirstRecord();
    model_.searchResultsInstalled();
}

// The store installs a new query's first page by publishing its records just before
// the query; that query's change rebuilds, so the page costs one rebuild, not two.
void HistoryPanelStoreForwarding::recordsChanged() {
    const std::optional<HistoryQuery>& pending = appState_.pendingHistoryQuery();
    const bool installingNewPage =
        pending && *pending == appState_.activeHistoryQuery() && appState_.activeHistoryQuery() != seenQuery_;
    if (installingNewPage) {
        return;
    }
    listsChanged();
}

void HistoryPanelStoreForwarding::listsChanged() {
    model_.rebuildDisplayedRecords();
    model_.ensureValidSelection();
}

} // namespace tavrilune
