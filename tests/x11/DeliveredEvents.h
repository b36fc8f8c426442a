#pragma once

#include <QEvent>
#include <QObject>

namespace tavrilune::x11 {

// Counts the events of one type that reach an object, before it handles them: once the
// count has risen and control is back in the event loop, the object has handled them.
class DeliveredEvents final : public QObject {
public:
    DeliveredEvents(QObject* target, QEvent::Type type) : type_(type) { target->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == type_ ? 1 : 0;
        return false;
    }
    int count = 0;

private:
    QEvent::Type type_;
};

} // namespace tavrilune::x11
