#include "app/panels/framework/PanelWindowInput.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace tavrilune::PanelWindowInput {

namespace {

// A window-modal dialog attached to `window` is shown.
bool hasSheet(const QWindow& window) {
    for (const QWindow* other : QGuiApplication::topLevelWindows()) {
        if (other != &window && other->isVisible() && other->modality() == Qt::WindowModal &&
            other->transientParent() == &window) {
            return true;
        }
    }
    return false;
}

} // namespace

PanelEventRouting::PanelWindow<QWindow> routingWindow(const QWindow& window) {
    return {&window, window.isVisible(), hasSheet(window)};
}

bool acceptsEvent(const QWindow& window) {
    return PanelEventRouting::accepts<QWindow>(&window, routingWindow(window), QGuiApplication::modalWindow());
}

bool isTextInput(const QQuickItem* item) {
    return item != nullptr && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

bool hasTextFocus(const QQuickWindow& window) { return isTextInput(window.activeFocusItem()); }

} // namespace tavrilune::PanelWindowInput
