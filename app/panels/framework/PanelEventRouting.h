#pragma once

#include <functional>
#include <utility>

#include "app/platform/KeyAdapter.h"

namespace tavrilune {

// Event monitors of a panel see every event of the application; these rules tell which
// ones belong to the panel. They are written over any window type (compared by
// identity) so that the same rules serve the toolkit's windows and the tests.
namespace PanelEventRouting {

// What routing needs to know about the panel's window when an event arrives.
template <class Window>
struct PanelWindow {
    const Window* window = nullptr;
    bool isVisible = false;
    // A modal dialog is attached to the window.
    bool hasSheet = false;
};

// Whether an event that arrived for `eventWindow` is the panel's, given the
// application's modal window (if any). Hidden windows, windows under a sheet and
// windows that are not the modal one while another runs modally take nothing.
template <class Window>
bool accepts(const Window* eventWindow, const PanelWindow<Window>& panel, const Window* modalWindow) {
    if (panel.window == nullptr || !panel.isVisible) {
        return false;
    }
    if (eventWindow == nullptr || eventWindow != panel.window) {
        return false;
    }
    if (panel.hasSheet) {
        return false;
    }
    return modalWindow == nullptr || modalWindow == panel.window;
}

// Walks from the item under the pointer up through its parents; true as soon as one is
// a text input (a text field, a text editor or their inner editor).
template <class Node, class ParentOf, class IsTextInput>
bool isOverTextInput(const Node* hit, ParentOf parentOf, IsTextInput isTextInput) {
    for (const Node* node = hit; node != nullptr; node = parentOf(node)) {
        if (isTextInput(node)) {
            return true;
        }
    }
    return false;
}

} // namespace PanelEventRouting

// A panel's handler for the key presses of its own window. The handler answers true
// for a key it used up; every other key goes on to the window's normal handling.
template <class Window>
class PanelKeyMonitor {
public:
    using Handler = std::function<bool(const KeyEvent&)>;

    explicit PanelKeyMonitor(Handler onKeyDown = {}) : onKeyDown_(std::move(onKeyDown)) {}

    // The panel's content changed; the newest handler wins.
    void setOnKeyDown(Handler onKeyDown) { onKeyDown_ = std::move(onKeyDown); }

    // One key press of the application. True when it is swallowed. `panelIsKeyWindow`
    // says whether the panel's window holds the keyboard focus.
    bool keyDown(const KeyEvent& event, const Window* eventWindow, const PanelEventRouting::PanelWindow<Window>& panel,
                 bool panelIsKeyWindow, const Window* modalWindow) const {
        if (panel.window == nullptr || !panelIsKeyWindow) {
            return false;
        }
        if (!PanelEventRouting::accepts(eventWindow, panel, modalWindow) || !onKeyDown_) {
            return false;
        }
        return onKeyDown_(event);
    }

private:
    Handler onKeyDown_;
};

} // namespace tavrilune
