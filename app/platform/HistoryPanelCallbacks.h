#pragma once

#include <functional>
#include <optional>

#include "app/platform/WindowServer.h"
#include "core/model/ClipboardRecord.h"

namespace tavrilune {

// What a history panel's view tells the shell, in every layout.
struct HistoryPanelCallbacks {
    // Hide the panel and paste a history record into the application that was in front.
    std::function<void(const ClipboardRecord&)> onPaste;
    // The same for a record made from a todo or a QR code rather than a stored record.
    std::function<void(const ClipboardRecord&)> onPasteDerived;
    std::function<void()> onViewTodos;
    std::function<void()> onOpenCollage;
    // Hide the panel and show the settings window.
    std::function<void()> onOpenSettings;
    std::function<void()> onClose;
    // True while the panel must not hide by itself.
    std::function<void(bool suspended)> onAutoHideSuspensionChange;
};

// What the clothesline layout needs beyond the other layouts: the paste target for a
// drop, and the pointer handling of its drag windows.
struct ClotheslinePanelCallbacks {
    HistoryPanelCallbacks history;
    std::function<std::optional<RunningApplication>()> onResolveFallbackPasteTarget;
    std::function<void(bool dragging)> onDragWindowStateChange;
    // The view hands over how to recover from a drag that ends without the view seeing
    // it; the panel runs it at its next hide or content change.
    std::function<void(std::function<void()> recovery)> onRegisterDragRecovery;
};

} // namespace tavrilune
