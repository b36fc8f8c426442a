#include "app/panels/collage/CollageWheelCatchers.h"

#include <QQuickWindow>

#include "app/panels/collage/CollageWheelDispatcher.h"

namespace tavrilune {

CollageWheelCatcher::CollageWheelCatcher(Rank rank, QQuickItem* parent) : QQuickItem(parent), rank_(rank) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setAcceptTouchEvents(false);
    // A parent given here was set before this class's itemChange could hear of it.
    moveTo(window());
}

CollageWheelCatcher::~CollageWheelCatcher() { moveTo(nullptr); }

void CollageWheelCatcher::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        moveTo(value.window);
    }
}

void CollageWheelCatcher::moveTo(QWindow* window) {
    if (window_ == window) {
        return;
    }
    if (window_) {
        CollageWheelDispatcher::remove(*this, *window_);
    }
    window_ = window;
    if (window_) {
        CollageWheelDispatcher::add(*this, *window_);
    }
}

ViewportScrollZoomCatcher::ViewportScrollZoomCatcher(QQuickItem* parent)
    : CollageWheelCatcher(Rank::viewport, parent) {}

void ViewportScrollZoomCatcher::setSpacePressed(bool pressed) {
    if (pressed == isSpacePressed_) {
        return;
    }
    isSpacePressed_ = pressed;
    Q_EMIT isSpacePressedChanged();
}

bool ViewportScrollZoomCatcher::takeWheel(double delta, Qt::KeyboardModifiers modifiers) {
    // Ctrl stands for command and Alt for option.
    if (!isSpacePressed_ && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        return false;
    }
    Q_EMIT zoom(delta);
    return true;
}

ScrollWheelZoomCatcher::ScrollWheelZoomCatcher(QQuickItem* parent) : CollageWheelCatcher(Rank::slot, parent) {}

bool ScrollWheelZoomCatcher::takeWheel(double delta, Qt::KeyboardModifiers) {
    Q_EMIT scroll(delta);
    return true;
}

} // namespace tavrilune
