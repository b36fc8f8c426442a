#pragma once

#include <cstddef>
#include <vector>

#include <QObject>
#include <QPointer>

class QWheelEvent;
class QWindow;

namespace tavrilune {

class CollageWheelCatcher;

// The one filter of wheel events on a window with collage wheel catchers. It exists
// while the window has a catcher, and offers each movement to the catchers under the
// pointer: the viewport's first, then the slots', whatever order they registered in
// (the order of event filters is the reverse of their installation, so it must not
// decide). The first catcher that uses the movement consumes the event; otherwise it
// passes on. Only events that the panel's routing gives the window are offered.
class CollageWheelDispatcher final : public QObject {
    Q_OBJECT

public:
    // The window's dispatcher, made when the first catcher registers.
    static void add(CollageWheelCatcher& catcher, QWindow& window);
    // Leaves the window's dispatcher, which goes with its last catcher.
    static void remove(CollageWheelCatcher& catcher, QWindow& window);
    // The window's dispatcher, or null while it has no catcher.
    static CollageWheelDispatcher* of(const QWindow& window);

    // The vertical movement of a wheel event in notches: the pixel delta when the
    // device gives one, else the angle delta in notches of 120. Qt's xcb plugin moves
    // the movement into x while Alt is held (sideways scrolling), so x is read then.
    static double verticalDelta(const QWheelEvent& event);

    std::size_t catcherCount() const { return catchers_.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CollageWheelDispatcher(QWindow& window);
    bool dispatch(const QWheelEvent& event);

    // Of the base type: compared while the window is being torn down.
    QPointer<QWindow> window_;
    std::vector<QPointer<CollageWheelCatcher>> catchers_;
    // Emptied and leaving: a new catcher gets a new dispatcher.
    bool isRetired_ = false;
};

} // namespace tavrilune
