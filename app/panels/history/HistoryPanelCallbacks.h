#pragma once

#include <functional>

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

} // namespace tavrilune
