#include "app/panels/collage/SpaceKeyTracker.h"

#include <utility>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>

#include "app/panels/framework/PanelWindowInput.h"
#include "app/platform/QtKeyTranslator.h"

namespace tavrilune {

namespace {

constexpr std::uint32_t kSpace = 49;

bool isSpace(const QEvent& event) {
    const auto key = QtKeyTranslator::translate(static_cast<const QKeyEvent&>(event));
    return key && key->keyCode == kSpace;
}

} // namespace

SpaceKeyTracker::SpaceKeyTracker(QQuickWindow& window, std::function<void(bool)> onChange)
    : QObject(&window), window_(&window), onChange_(std::move(onChange)) {
    window.installEventFilter(this);
    // Switching to another window while holding the key sends no release here.
    connect(&window, &QWindow::activeChanged, this, [this] {
        if (window_ && !window_->isActive()) {
            setDown(false);
        }
    });
    connect(&window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible) {
            setDown(false);
        }
    });
}

SpaceKeyTracker::~SpaceKeyTracker() { setDown(false); }

bool SpaceKeyTracker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress: return keyPressed(*event);
    case QEvent::KeyRelease: return keyReleased(*event);
    default: return false;
    }
}

bool SpaceKeyTracker::keyPressed(const QEvent& event) {
    if (QGuiApplication::focusWindow() != window_ || !PanelWindowInput::acceptsEvent(*window_)) {
        return false;
    }
    // Repeats of a held key go on to the panel; a typed space goes into the text.
    const auto* quickWindow = qobject_cast<const QQuickWindow*>(window_.data());
    if (!isSpace(event) || static_cast<const QKeyEvent&>(event).isAutoRepeat() ||
        (quickWindow != nullptr && PanelWindowInput::hasTextFocus(*quickWindow))) {
        return false;
    }
    setDown(true);
    return true;
}

bool SpaceKeyTracker::keyReleased(const QEvent& event) {
    if (!PanelWindowInput::acceptsEvent(*window_) || !isSpace(event)) {
        return false;
    }
    // X repeats a held key as release and press pairs, both marked as repeats: the key
    // is still down, and the pair goes on like the repeated press.
    if (static_cast<const QKeyEvent&>(event).isAutoRepeat()) {
        return false;
    }
    setDown(false);
    return true;
}

void SpaceKeyTracker::setDown(bool down) {
    if (down == isDown_) {
        return;
    }
    isDown_ = down;
    if (onChange_) {
        onChange_(down);
    }
}

} // namespace tavrilune
