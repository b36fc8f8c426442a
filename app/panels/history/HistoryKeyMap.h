#pragma once

#include <functional>

#include "app/platform/KeyAdapter.h"

class QQuickWindow;

namespace tavrilune {

class HistoryPanelViewModel;

// The keyboard of every history surface: the open delete dialog first, then the user's
// favourite and pin keys, the Ctrl shortcuts, Escape, Tab and the navigation keys, each
// kept out of the way of a text field being edited. It decides from the key, the focus
// and the model alone; what only the host can do comes in through the hooks.
namespace HistoryKeyMap {

// Where the keyboard focus is when the key arrives.
struct FocusContext {
    // The focused item is, or lies inside, a text field or text editor.
    bool isTextView = false;
    // An input method is composing text in that item.
    bool isComposing = false;

    friend bool operator==(const FocusContext&, const FocusContext&) = default;
};

struct Hooks {
    // The pin key: pins the selected record, or says why it cannot.
    std::function<void()> pinSelectedRecord;
    // Escape with nothing left to close hides the panel.
    std::function<void()> close;
    // A card is being lifted out of the panel: Escape belongs to the drag then. None:
    // never.
    std::function<bool()> isLiftInProgress;
};

// Acts on one key press; true when the key is used up, false when it goes on to the
// focused item and the rest of the program.
bool handleKey(HistoryPanelViewModel& model, const KeyEvent& event, FocusContext focus, const Hooks& hooks);

// The focus of `window` as the map reads it.
FocusContext focusContext(const QQuickWindow& window);

} // namespace HistoryKeyMap

} // namespace tavrilune
