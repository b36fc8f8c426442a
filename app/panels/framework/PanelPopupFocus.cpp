#include "app/panels/framework/PanelPopupFocus.h"

#include <algorithm>
#include <utility>

#include <QGuiApplication>
#include <QWindow>

namespace tavrilune {

PanelPopupFocus::PanelPopupFocus(QWindow& panel, Services services, Hooks hooks, QObject* parent)
    : QObject(parent), panel_(panel), services_(std::move(services)), hooks_(std::move(hooks)) {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &PanelPopupFocus::focusMoved);
}

PanelPopupFocus::~PanelPopupFocus() {
    disconnect(popupHidden_);
    disconnect(popupDestroyed_);
}

bool PanelPopupFocus::isPopup(const QWindow* window) const {
    for (const QWindow* parent = window != nullptr ? window->transientParent() : nullptr; parent != nullptr;
         parent = parent->transientParent()) {
        if (parent == &panel_) {
            return true;
        }
    }
    return false;
}

bool PanelPopupFocus::landsInOurs(PanelPoint point) const {
    if (hooks_.panelTakesPress && hooks_.panelTakesPress(point)) {
        return true;
    }
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [&](const QWindow* window) {
        return window->isVisible() && isPopup(window) && QtDesktopSpace::frame(window->geometry()).contains(point);
    });
}

void PanelPopupFocus::focusMoved(QWindow* focus) {
    if (popup_ && focus != popup_) {
        if (!popup_->isVisible()) {
            popupWent();
        } else if (focus != &panel_ && !isPopup(focus)) {
            // Taken from the popup while it still shows: by the user, or by a window
            // that wanted it. A press on the panel that closes the popup may hand the
            // panel the keyboard first; the popup's close still counts then.
            forget();
        }
    }
    if (focus != nullptr && focus != &panel_ && isPopup(focus)) {
        track(focus);
    }
}

void PanelPopupFocus::track(QWindow* popup) {
    release();
    popup_ = popup;
    returnTo_ = popup->transientParent();
    popupHidden_ = connect(popup, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible) {
            popupWent();
        }
    });
    // A popup that goes with its owner (a form closing under its month page) hides no
    // more than that.
    popupDestroyed_ = connect(popup, &QObject::destroyed, this, &PanelPopupFocus::popupWent);
    if (services_.windowSystem && !presses_) {
        presses_ = services_.windowSystem->watchPointerPresses([this](PanelWindowSystem::PixelPoint pixel) {
            const PanelPoint point = services_.desktop->pointerLocation(pixel);
            lastPress_.note(services_.clock->monotonicSeconds(), landsInOurs(point));
        });
    }
}

void PanelPopupFocus::release() {
    disconnect(popupHidden_);
    disconnect(popupDestroyed_);
    popup_ = nullptr;
}

void PanelPopupFocus::forget() {
    release();
    returnTo_ = nullptr;
    if (!isReturnPending_) {
        presses_.reset();
        lastPress_.forget();
    }
}

void PanelPopupFocus::popupWent() {
    release();
    if (isReturnPending_) {
        return;
    }
    isReturnPending_ = true;
    // Judged once the step that closed the popup is over: a paste goes on to hide the
    // panel, and the press that closed it has been seen by then.
    QMetaObject::invokeMethod(this, &PanelPopupFocus::giveBack, Qt::QueuedConnection);
}

void PanelPopupFocus::giveBack() {
    isReturnPending_ = false;
    QWindow* target = returnTo_;
    // The nearest window of the chain still shown; the panel when none is.
    while (target != nullptr && target != &panel_ && !target->isVisible()) {
        target = target->transientParent();
    }
    if (target == nullptr) {
        target = &panel_;
    }
    const bool pressedElsewhere = lastPress_.wentElsewhereBefore(services_.clock->monotonicSeconds());
    if (!popup_) {
        forget();
    }
    if (pressedElsewhere || !hooks_.panelStays || !hooks_.panelStays()) {
        return;
    }
    const QWindow* focus = QGuiApplication::focusWindow();
    if (focus != nullptr && focus != target && focus->isVisible()) {
        return;
    }
    // Asked even when the toolkit thinks the target has the keyboard: it may not have
    // heard yet that the window manager gave it to another program.
    if (!services_.windowSystem || !services_.windowSystem->activate(target->winId())) {
        target->requestActivate();
    }
}

} // namespace tavrilune
