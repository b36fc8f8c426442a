#include "app/panels/framework/PanelWindowInput.h"

#include <QGuiApplication>
#include <QMetaProperty>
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

// An open popup whose close policy names Escape. Popups are told apart by their
// properties, since Qt keeps their classes to itself.
bool isOpenAndClosesOnEscape(const QObject& object) {
    const QMetaObject& meta = *object.metaObject();
    const int policyIndex = meta.indexOfProperty("closePolicy");
    const int openedIndex = meta.indexOfProperty("opened");
    if (policyIndex < 0 || openedIndex < 0) {
        return false;
    }
    const QMetaProperty policy = meta.property(policyIndex);
    const int onEscape = policy.enumerator().keyToValue("CloseOnEscape");
    return onEscape > 0 && meta.property(openedIndex).read(&object).toBool() &&
           (policy.read(&object).toInt() & onEscape) != 0;
}

// The deepest such popup under `item`: one opened from inside another is the inner one.
QObject* innermostPopupClosingOnEscape(const QQuickItem& item) {
    QObject* found = nullptr;
    for (QObject* child : item.children()) {
        if (qobject_cast<QQuickItem*>(child) == nullptr && isOpenAndClosesOnEscape(*child)) {
            found = child;
        }
    }
    for (const QQuickItem* child : item.childItems()) {
        if (QObject* inner = innermostPopupClosingOnEscape(*child)) {
            found = inner;
        }
    }
    return found;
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

bool closePopupForEscape(QQuickWindow& window) {
    QObject* popup = innermostPopupClosingOnEscape(*window.contentItem());
    return popup != nullptr && QMetaObject::invokeMethod(popup, "close");
}

} // namespace tavrilune::PanelWindowInput
