#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/HotKey.h"
#include "core/model/PersistenceLoadState.h"
#include "core/model/QuickAction.h"

namespace tavrilune {

// The state store's values that a diagnostics snapshot reports, copied out on the main
// thread: the global hot keys, the quick-action bindings in stored order, how storage
// loaded at launch and the last message about hot keys.
struct DiagnosticStateValues {
    HotKey historyHotKey;
    HotKey todoHotKey;
    HotKey collageHotKey;
    HotKey screenshotHotKey;
    HotKey ocrScreenshotHotKey;
    std::vector<QuickActionBinding> quickActions;
    PersistenceLoadState persistenceLoadState;
    std::optional<std::string> hotKeyMessage;
};

} // namespace tavrilune
