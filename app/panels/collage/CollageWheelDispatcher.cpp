#include "app/panels/collage/CollageWheelDispatcher.h"

#include <algorithm>
#include <cmath>

#include <QQuickWindow>
#include <QWheelEvent>

#include "app/panels/collage/CollageWheelCatchers.h"
#include "app/panels/framework/PanelWindowInput.h"

namespace tavrilune {

namespace {

// Movements this small are noise from touchpads coming to rest.
constexpr double kMinimumDelta = 0.01;
constexpr double kAngleUnitsPerNotch = 120.0;

} // namespace

CollageWheelDispatcher::CollageWheelDispatcher(QWindow& window) : QObject(&window), window_(&window) {
    window.installEventFilter(this);
}

CollageWheelDispatcher* CollageWheelDispatcher::of(const QWindow& window) {
    for (auto* dispatcher : window.findChildren<CollageWheelDispatcher*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!dispatcher->isRetired_) {
            return dispatcher;
        }
    }
    return nullptr;
}

void CollageWheelDispatcher::add(CollageWheelCatcher& catcher, QWindow& window) {
    CollageWheelDispatcher* dispatcher = of(window);
    if (dispatcher == nullptr) {
        dispatcher = new CollageWheelDispatcher(window); // owned by the window
    }
    if (std::find(dispatcher->catchers_.begin(), dispatcher->catchers_.end(), &catcher) ==
        dispatcher->catchers_.end()) {
        dispatcher->catchers_.emplace_back(&catcher);
    }
}

void CollageWheelDispatcher::remove(CollageWheelCatcher& catcher, QWindow& window) {
    CollageWheelDispatcher* dispatcher = of(window);
    if (dispatcher == nullptr) {
        return;
    }
    std::erase_if(dispatcher->catchers_, [&catcher](const QPointer<CollageWheelCatcher>& entry) {
        return entry.isNull() || entry == &catcher;
    });
    if (!dispatcher->catchers_.empty()) {
        return;
    }
    // It may be dispatching right now (a catcher's report can remove catchers), so it
    // stops filtering at once and goes once control is back in the event loop.
    dispatcher->isRetired_ = true;
    window.removeEventFilter(dispatcher);
    dispatcher->deleteLater();
}

double CollageWheelDispatcher::verticalDelta(const QWheelEvent& event) {
    const bool sideways = event.modifiers().testFlag(Qt::AltModifier);
    const QPoint pixels = event.pixelDelta();
    const double pixel = sideways ? pixels.x() : pixels.y();
    if (pixel != 0) {
        return pixel;
    }
    const QPoint angle = event.angleDelta();
    return (sideways ? angle.x() : angle.y()) / kAngleUnitsPerNotch;
}

bool CollageWheelDispatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || watched != window_ || isRetired_) {
        return false;
    }
    if (!PanelWindowInput::acceptsEvent(*window_)) {
        return false;
    }
    return dispatch(static_cast<const QWheelEvent&>(*event));
}

bool CollageWheelDispatcher::dispatch(const QWheelEvent& event) {
    const double delta = verticalDelta(event);
    if (std::abs(delta) <= kMinimumDelta) {
        return false;
    }
    std::vector<QPointer<CollageWheelCatcher>> ordered = catchers_;
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return (a ? a->rank() : CollageWheelCatcher::Rank::slot) < (b ? b->rank() : CollageWheelCatcher::Rank::slot);
    });
    for (const QPointer<CollageWheelCatcher>& catcher : ordered) {
        if (!catcher || !catcher->isVisible() || !catcher->isEnabled() || catcher->window() != window_.data()) {
            continue;
        }
        // Scene to item, so that the scale and translation of its ancestors count.
        if (!catcher->contains(catcher->mapFromScene(event.position()))) {
            continue;
        }
        if (catcher->takeWheel(delta, event.modifiers())) {
            return true;
        }
    }
    return false;
}

} // namespace tavrilune
