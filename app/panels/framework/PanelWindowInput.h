#pragma once

#include <QWindow>

#include "app/panels/framework/PanelEventRouting.h"

class QQuickItem;
class QQuickWindow;

namespace tavrilune {

// Questions the input handlers of a panel window ask about it, answered from Qt.
namespace PanelWindowInput {

// What the routing rules need to know about a panel's window at this moment.
PanelEventRouting::PanelWindow<QWindow> routingWindow(const QWindow& window);

// Whether an event that arrived for the panel's own `window` is the panel's under the
// routing rules: the window is shown, no sheet is attached to it and no other window
// runs modally.
bool acceptsEvent(const QWindow& window);

// A text field or editor, or the editor inside a field control.
bool isTextInput(const QQuickItem* item);
// Whether the item holding the keyboard in `window` is a text input.
bool hasTextFocus(const QQuickWindow& window);

// Closes the innermost popup open in the scene of `window` that Escape closes (the month
// page of a form's due date, say) and says whether there was one. Such a popup takes
// Escape before the panel, which would otherwise cancel the whole form under it.
bool closePopupForEscape(QQuickWindow& window);

} // namespace PanelWindowInput

} // namespace tavrilune
