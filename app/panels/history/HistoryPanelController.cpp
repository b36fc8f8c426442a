#include "app/panels/history/HistoryPanelController.h"

#include <utility>

namespace tavrilune {

HistoryPanelController::HistoryPanelController(Dependencies dependencies, Callbacks callbacks, QObject* parent)
    : HistoryPanelCommands(std::move(dependencies), std::move(callbacks), parent) {}

// ---- Keys

bool HistoryPanelController::handleKey(const KeyEvent& event, HistoryKeyMap::FocusContext focus) {
    const HistoryKeyMap::Hooks hooks{[this] { pinSelectedRecord(); }, [this] { close(); }, {}};
    return HistoryKeyMap::handleKey(*model(), event, focus, hooks);
}

// ---- From the view

void HistoryPanelController::cardEnteredView(const QString& key) {
    model()->cardShown();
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
