#pragma once

#include <initializer_list>
#include <vector>

#include <QObject>
#include <QPointer>

#include "app/capture/session/ScreenshotCaptureController.h"

namespace tavrilune {

// The session's controller as an overlay item holds it: set from QML as a plain object,
// kept typed, with the item's refresh connected to the change signals of the controller
// and of its annotation document that it draws from. A controller that goes away reads as none.
class ControllerBinding {
public:
    using Signal = void (ScreenshotCaptureController::*)();
    using DocumentSignal = void (ScreenshotAnnotationDocument::*)();

    ScreenshotCaptureController* get() const { return controller_.data(); }

    // False when `controller` is the one already held.
    template <typename Receiver>
    bool set(QObject* controller, Receiver* receiver, void (Receiver::*refresh)(),
             std::initializer_list<Signal> signals, std::initializer_list<DocumentSignal> documentSignals = {}) {
        auto* typed = qobject_cast<ScreenshotCaptureController*>(controller);
        if (typed == controller_) {
            return false;
        }
        for (const QMetaObject::Connection& connection : connections_) {
            QObject::disconnect(connection);
        }
        connections_.clear();
        controller_ = typed;
        if (typed != nullptr) {
            for (Signal signal : signals) {
                connections_.push_back(QObject::connect(typed, signal, receiver, refresh));
            }
            for (DocumentSignal signal : documentSignals) {
                connections_.push_back(QObject::connect(typed->document(), signal, receiver, refresh));
            }
        }
        return true;
    }

private:
    QPointer<ScreenshotCaptureController> controller_;
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace tavrilune
