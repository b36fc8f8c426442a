#include "app/panels/framework/MenuTrackingMonitor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

namespace tavrilune {

MenuTrackingMonitor& MenuTrackingMonitor::shared() {
    // Parented to the application, which takes it down with itself; a later
    // application gets a monitor of its own.
    static QPointer<MenuTrackingMonitor> monitor;
    if (monitor.isNull()) {
        monitor = new MenuTrackingMonitor(QCoreApplication::instance());
    }
    return *monitor;
}

MenuTrackingMonitor::MenuTrackingMonitor(QObject* parent) : QObject(parent) {
    if (auto* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
}

bool MenuTrackingMonitor::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide) {
        return false;
    }
    auto* window = qobject_cast<QWindow*>(watched);
    if (window == nullptr || window->type() != Qt::Popup) {
        return false;
    }
    if (type == QEvent::Show) {
        popupShown(window);
    } else {
        popupGone(window);
    }
    return false;
}

void MenuTrackingMonitor::popupShown(QWindow* popup) {
    const bool wasTracking = isTracking();
    openPopups_.insert(popup);
    if (!wasTracking) {
        QMetaObject::invokeMethod(this, &MenuTrackingMonitor::trackingBegan, Qt::QueuedConnection);
    }
}

void MenuTrackingMonitor::popupGone(QWindow* popup) {
    if (!openPopups_.remove(popup) || isTracking()) {
        return;
    }
    QMetaObject::invokeMethod(this, &MenuTrackingMonitor::trackingEnded, Qt::QueuedConnection);
}

} // namespace tavrilune
