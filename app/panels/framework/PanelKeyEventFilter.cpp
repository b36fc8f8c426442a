#include "app/panels/framework/PanelKeyEventFilter.h"

#include <utility>

#include <QGuiApplication>
#include <QKeyEvent>

#include "app/platform/QtKeyTranslator.h"

namespace tavrilune {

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

PanelKeyEventFilter::PanelKeyEventFilter(QWindow& window, Handler onKeyDown)
    : QObject(&window), window_(&window), monitor_(std::move(onKeyDown)) {
    window.installEventFilter(this);
}

bool PanelKeyEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || watched != window_) {
        return false;
    }
    const auto key = QtKeyTranslator::translate(*static_cast<QKeyEvent*>(event));
    if (!key) {
        return false;
    }
    const PanelEventRouting::PanelWindow<QWindow> panel{window_, window_->isVisible(), hasSheet(*window_)};
    const bool isKeyWindow = QGuiApplication::focusWindow() == window_;
    return monitor_.keyDown(*key, window_, panel, isKeyWindow, QGuiApplication::modalWindow());
}

} // namespace tavrilune
