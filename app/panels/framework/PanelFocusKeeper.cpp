#include "app/panels/framework/PanelFocusKeeper.h"

#include <algorithm>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/panels/framework/PanelWindowInput.h"

namespace tavrilune {

namespace {

// Enough for a field, a form's fields over it and a page's field over those.
constexpr std::size_t kRememberedFields = 8;

bool isInScenePopup(const QQuickItem* item) {
    for (; item != nullptr; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem")) {
            return true;
        }
    }
    return false;
}

} // namespace

PanelFocusKeeper::PanelFocusKeeper(QQuickWindow& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
    connect(&window, &QQuickWindow::activeFocusItemChanged, this, &PanelFocusKeeper::focusMoved);
    // The window getting the keyboard back finds its items as they were left.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        if (focus == &window_) {
            focusMoved();
        }
    });
}

QQuickItem* PanelFocusKeeper::home() const {
    const auto fit = std::find_if(fields_.rbegin(), fields_.rend(), [this](const QPointer<QQuickItem>& field) {
        return field && field->window() == &window_ && field->isVisible() && field->isEnabled();
    });
    return fit != fields_.rend() ? fit->data() : nullptr;
}

bool PanelFocusKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<const QKeyEvent*>(event)->key();
            lastKeyWasTab_ = key == Qt::Key_Tab || key == Qt::Key_Backtab;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin: lastKeyWasTab_ = false; break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PanelFocusKeeper::focusMoved() {
    QQuickItem* focus = window_.activeFocusItem();
    if (PanelWindowInput::isTextInput(focus)) {
        remember(focus);
        return;
    }
    if (isJudgementPending_) {
        return;
    }
    isJudgementPending_ = true;
    // Focus moves in steps (a form closing, then the item it names taking the keyboard;
    // a popup closing, then its control): judged once the step is over.
    QMetaObject::invokeMethod(this, &PanelFocusKeeper::judge, Qt::QueuedConnection);
}

void PanelFocusKeeper::judge() {
    isJudgementPending_ = false;
    if (awaitedPopup_ && !awaitedPopup_->property("visible").toBool()) {
        disconnect(awaitedPopup_, nullptr, this, nullptr);
        awaitedPopup_ = nullptr;
    }
    if (QGuiApplication::focusWindow() != &window_) {
        return;
    }
    QQuickItem* focus = window_.activeFocusItem();
    if (PanelWindowInput::isTextInput(focus)) {
        remember(focus);
        return;
    }
    if (QObject* popup = openPopupOf(focus)) {
        waitForClose(popup);
        return;
    }
    if (!leavesTypingNowhere(focus)) {
        return;
    }
    if (QQuickItem* field = home(); field != nullptr && field != focus) {
        field->forceActiveFocus(Qt::OtherFocusReason);
    }
}

bool PanelFocusKeeper::leavesTypingNowhere(const QQuickItem* focus) const {
    if (focus == nullptr || focus == window_.contentItem()) {
        return true;
    }
    // A popup of the scene (a combo box's list, a month page) works its own keys.
    if (isInScenePopup(focus)) {
        return false;
    }
    if (focus->inherits("QQuickControl")) {
        return !lastKeyWasTab_;
    }
    // A scope whose focused item went away; an item that takes keys itself keeps them.
    return (focus->flags() & QQuickItem::ItemIsFocusScope) != 0;
}

QObject* PanelFocusKeeper::openPopupOf(const QQuickItem* control) const {
    if (control == nullptr || !control->inherits("QQuickControl")) {
        return nullptr;
    }
    auto* popup = control->property("popup").value<QObject*>();
    return popup != nullptr && popup->property("visible").toBool() ? popup : nullptr;
}

void PanelFocusKeeper::waitForClose(QObject* popup) {
    if (awaitedPopup_ == popup) {
        return;
    }
    if (awaitedPopup_) {
        disconnect(awaitedPopup_, nullptr, this, nullptr);
    }
    awaitedPopup_ = popup;
    connect(popup, SIGNAL(visibleChanged()), this, SLOT(focusMoved()));
}

void PanelFocusKeeper::remember(QQuickItem* field) {
    std::erase_if(fields_, [field](const QPointer<QQuickItem>& known) { return !known || known == field; });
    fields_.emplace_back(field);
    if (fields_.size() > kRememberedFields) {
        fields_.erase(fields_.begin());
    }
}

} // namespace tavrilune
