#pragma once

#include <functional>
#include <optional>

#include "app/platform/HistoryPanelCallbacks.h"
#include "core/model/ClipboardRecord.h"

class QQuickItem;

namespace tavrilune {

class ClotheslineHitRegionStore;
class UpdateControls;

struct TodoPanelCallbacks {
    std::function<void(bool pinned)> onTogglePinned;
    std::function<void()> onClose;
    std::function<void(bool suspended)> onAutoHideSuspensionChange;
};

struct CollagePanelCallbacks {
    std::function<void()> onClose;
};

// Where each panel's view comes from. Every slot builds a new item tree (owned by the
// panel from then on) for the shell's callbacks; the subsystem that draws a panel fills
// its slot in the composition root. A panel whose slot is empty stays empty.
struct PanelContentRegistry {
    // The card layout; also what the history panel holds under the cursor style.
    std::function<QQuickItem*(const HistoryPanelCallbacks&)> historyCards;
    // The clothesline layout, which declares its hit regions into the store.
    std::function<QQuickItem*(const ClotheslinePanelCallbacks&, ClotheslineHitRegionStore&)> historyClothesline;
    std::function<QQuickItem*(const TodoPanelCallbacks&)> todo;
    std::function<QQuickItem*(UpdateControls&)> settings;
    std::function<QQuickItem*(const CollagePanelCallbacks&)> collage;
};

} // namespace tavrilune
