#include "app/panels/framework/PanelKeyEventFilter.h"

#include <utility>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>

#include "app/panels/framework/PanelWindowInput.h"
#include "app/platform/QtKeyTranslator.h"

namespace tavrilune {

PanelKeyEventFilter::PanelKeyEventFilter(QWindow& window, Handler onKeyDown)
    : QObject(&window), window_(&window), monitor_(std::move(onKeyDown)) {
    window.installEventFilter(this);
}

bool PanelKeyEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || watched != window_) {
        return false;
    }
    const auto& keyEvent = *static_cast<QKeyEvent*>(event);
    if (auto* scene = qobject_cast<QQuickWindow*>(window_);
        scene != nullptr && keyEvent.key() == Qt::Key_Escape && PanelWindowInput::closePopupForEscape(*scene)) {
        return true;
    }
    const auto key = QtKeyTranslator::translate(keyEvent);
    if (!key) {
        return false;
    }
    const PanelEventRouting::PanelWindow<QWindow> panel = PanelWindowInput::routingWindow(*window_);
    const bool isKeyWindow = QGuiApplication::focusWindow() == window_;
    return monitor_.keyDown(*key, window_, panel, isKeyWindow, QGuiApplication::modalWindow());
}

} // namespace tavrilune
