#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

namespace tavrilune::x11 {

// The one application of the display tests (with Widgets), on the xcb platform of the
// private X server the tests run in. Created on first use and destroyed after the last
// test.
QGuiApplication& application();

// Processes events until the condition holds or `milliseconds` have passed; false when
// it never held. The default is only a guard against a hang: a wait that succeeds ends at
// once, and a loaded two-core machine answers some events seconds late.
template <class Condition>
bool processUntil(Condition condition, int milliseconds = 30000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    // Queued calls posted by the events seen so far.
    QCoreApplication::processEvents();
    return true;
}

} // namespace tavrilune::x11
