#pragma once

#include <optional>

#include "app/platform/KeyAdapter.h"

class QQuickItem;
class QQuickWindow;

namespace tavrilune {

// The standard editing shortcuts a panel window performs itself when nothing in it
// claimed the key: Ctrl with the keys in the positions of A, X, C, V (and W, which
// closes a window that has a close button). Keys are matched by position, so the
// shortcuts work with any keyboard layout; of Shift, Ctrl, Alt and Super exactly Ctrl
// must be held, and lock keys do not matter.
namespace StandardEditKeys {

enum class Action { selectAll, cut, copy, paste, close };

// The action of a key press, or nothing when it is no standard edit shortcut.
std::optional<Action> action(const KeyEvent& event);

// Performs a select-all, cut, copy or paste in `window`: on the focused item or the
// nearest of its parents that offers the action, else on the text field being edited
// in the window. False when nothing could perform it (and for close, which is the
// window's business).
bool perform(QQuickWindow& window, Action action);

// The editable text field that holds the focus in its scope under `item`, searched
// depth first; nothing when none does.
QQuickItem* firstFieldEditor(QQuickItem* item);

} // namespace StandardEditKeys

} // namespace tavrilune
