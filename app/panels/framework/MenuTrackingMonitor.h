#pragma once

#include <QObject>
#include <QSet>

class QWindow;

namespace tavrilune {

// Tells when any menu of the program starts and stops tracking the pointer: while a
// popup window (context menus, drop-down lists) is open. Both signals come as queued
// calls, so a click that dismisses a menu is judged while the menu still counts as
// open. Main thread.
class MenuTrackingMonitor final : public QObject {
    Q_OBJECT

public:
    // The one monitor of the application, created on first use.
    static MenuTrackingMonitor& shared();

    explicit MenuTrackingMonitor(QObject* parent = nullptr);

    bool isTracking() const { return !openPopups_.isEmpty(); }

Q_SIGNALS:
    void trackingBegan();
    void trackingEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void popupShown(QWindow* popup);
    void popupGone(QWindow* popup);

    QSet<QWindow*> openPopups_;
};

} // namespace tavrilune
