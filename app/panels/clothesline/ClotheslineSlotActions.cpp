#include "app/panels/clothesline/ClotheslineSlotActions.h"

#include <string>

#include "app/panels/clothesline/ClotheslineDragSession.h"
#include "app/panels/clothesline/ClotheslinePanelController.h"
#include "app/state/AppState.h"
#include "core/model/HistoryLayout.h"

namespace tavrilune {

ClotheslineSlotActions::ClotheslineSlotActions(ClotheslinePanelController& panel) : QObject(&panel), panel_(panel) {
    connect(&panel, &HistoryPanelCommands::folderArrowEdgeChanged, this,
            &ClotheslineSlotActions::folderArrowEdgeChanged);
}

void ClotheslineSlotActions::select(const HistoryPanelItem& item, std::uint32_t modifiers) {
    panel_.endIntroNow();
    panel_.model()->handleClick(item, modifiers);
}

void ClotheslineSlotActions::activate(const HistoryPanelItem& item) { panel_.model()->activate(item); }

void ClotheslineSlotActions::closeFolder() { panel_.model()->folderGrid().close(); }

QString ClotheslineSlotActions::folderArrowEdge() const { return panel_.folderArrowEdge(); }

void ClotheslineSlotActions::dragBegan(const HistoryPanelItem& item, Point origin) { panel_.beginLift(item, origin); }

void ClotheslineSlotActions::dragEnded(const HistoryPanelItem& item, PanelPoint point, bool accepted) {
    panel_.endLift(item, point, accepted, panel_.dragEndReason());
}

void ClotheslineSlotActions::dragFailed() {
    panel_.appState().showClipboardFeedback(std::string(ClotheslinePanelController::dragFailedMessage));
}

void ClotheslineSlotActions::dragEndReason(ClotheslineDropPolicy::EndReason reason) { panel_.setDragEndReason(reason); }

std::vector<HistoryMenuEntry> ClotheslineSlotActions::contextMenuItems(const HistoryPanelItem& item) {
    if (panel_.model()->isMultiSelecting()) {
        return {};
    }
    return panel_.model()->menuEntries(item);
}

void ClotheslineSlotActions::loadMore() { panel_.requestMoreHistory(); }

std::optional<std::uint32_t> ClotheslineSlotActions::tiltSeed(const QString& key) const {
    const std::optional<HistoryPanelItem> item = panel_.displayedItem(key);
    if (!item) {
        return std::nullopt;
    }
    return ClotheslineLayout::tiltSeed(item->stableUUID());
}

Scheduler& ClotheslineSlotActions::scheduler() const { return panel_.scheduler(); }

void ClotheslineSlotActions::selectKey(const QString& key, quint32 modifiers) {
    if (const std::optional<HistoryPanelItem> item = panel_.displayedItem(key)) {
        panel_.notePointerSelection(item->id());
        select(*item, modifiers);
    }
}

std::vector<HistoryMenuEntry> ClotheslineSlotActions::contextMenuItems(const QString& key) {
    const std::optional<HistoryPanelItem> item = panel_.displayedItem(key);
    return item ? contextMenuItems(*item) : std::vector<HistoryMenuEntry>{};
}

void ClotheslineSlotActions::dragMayStart(const QString& key) {
    if (const std::optional<HistoryPanelItem> item = panel_.displayedItem(key)) {
        panel_.prepareDrag(*item);
    }
}

void ClotheslineSlotActions::dragItem(const QString& key, QPointF position, double surfaceHeight) {
    if (const std::optional<HistoryPanelItem> item = panel_.displayedItem(key)) {
        ClotheslineDragSession::run(panel_, *item, position, surfaceHeight);
    }
}

void ClotheslineSlotActions::dragTile(const HistoryPanelItem& item, QPointF position, double surfaceHeight) {
    // A tile that could not be dragged only says why: its folder stays open.
    if (ClotheslineDragSession::run(panel_, item, position, surfaceHeight)) {
        closeFolder();
    }
}

void ClotheslineSlotActions::activateKey(const QString& key) {
    if (const std::optional<HistoryPanelItem> item = panel_.displayedItem(key)) {
        activate(*item);
    }
}

} // namespace tavrilune
