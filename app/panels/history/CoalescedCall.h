#pragma once

#include <functional>
#include <utility>

#include <QMetaObject>
#include <QObject>

namespace tavrilune {

// Runs a call once on the owner's next turn of the event loop, however often it was
// asked for before then: QML sets a view's properties one by one, and work that needs
// several of them waits until all are in. Nothing runs once the owner is gone.
class CoalescedCall {
public:
    CoalescedCall(QObject& owner, std::function<void()> call) : owner_(owner), call_(std::move(call)) {}

    void request() {
        if (pending_) {
            return;
        }
        pending_ = true;
        QMetaObject::invokeMethod(
            &owner_,
            [this] {
                pending_ = false;
                call_();
            },
            Qt::QueuedConnection);
    }

private:
    QObject& owner_;
    std::function<void()> call_;
    bool pending_ = false;
};

} // namespace tavrilune
