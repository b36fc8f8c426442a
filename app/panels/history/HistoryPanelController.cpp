#include "app/panels/history/HistoryPanelController.h"

#include <utility>

#include "app/panels/history/HistoryPanelStoreForwarding.h"

namespace tavrilune {

HistoryPanelController::HistoryPanelController(Dependencies dependencies, Callbacks callbacks, QObject* parent)
    : HistoryPanelCommands(std::move(dependencies), std::move(callbacks), parent) {
    connect(model(), &HistoryPanelViewModel::resultsRevisionChanged, this, &HistoryPanelController::resultsChanged);
    connect(model(), &HistoryPanelViewModel::selectedItemIDChanged, this, &HistoryPanelController::selectionChanged);
}

// ---- Rail scrolling

void HistoryPanelController::resultsChanged() {
    resultsScrollPending_ = false;
    if (!hasAppeared_ || model()->displayedItems().empty()) {
        return;
    }
    resultsScrollPending_ = true;
    Q_EMIT railScrollRequested(0, true);
}

void HistoryPanelController::selectionChanged() {
    const bool firstCardOfNewResults = std::exchange(resultsScrollPending_, false);
    const std::optional<HistoryPanelItemID>& selected = model()->selectedItemID();
    if (!hasAppeared_ || !selected) {
        return;
    }
    const std::optional<int> index = displayedIndex(*selected);
    if (!index || (firstCardOfNewResults && *index == 0)) {
        return;
    }
    Q_EMIT railScrollRequested(*index, false);
}

// ---- Keys

bool HistoryPanelController::handleKey(const KeyEvent& event, HistoryKeyMap::FocusContext focus) {
    const HistoryKeyMap::Hooks hooks{[this] { pinSelectedRecord(); }, [this] { close(); }, {}};
    return HistoryKeyMap::handleKey(*model(), event, focus, hooks);
}

// ---- From the view

void HistoryPanelController::viewAppeared() {
    if (hasAppeared_) {
        return;
    }
    forwarding().viewAppeared();
    hasAppeared_ = true;
}

void HistoryPanelController::cardEnteredView(const QString& key) {
    const auto& items = model()->displayedItems();
    if (!items.empty() && itemIDForKey(key) == items.back().id()) {
        model()->loadMore();
    }
}

void HistoryPanelController::showMoreMenu() {
    if (const std::optional<HistoryPanelItem> item = model()->selectedItem()) {
        showMenu(model()->menuEntries(*item), HistoryMenuPresenter::Style::view);
    }
}

} // namespace tavrilune
