#include "app/platform/linux/QtMainExecutor.h"

#include <utility>

#include <QCoreApplication>
#include <QMetaObject>

namespace tavrilune {

void QtMainExecutor::post(std::function<void()> job) {
    // instance() is read on the posting thread; the application object lives until the
    // end of main, after every queue that posts here has stopped.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        ++posted_;
        QMetaObject::invokeMethod(application, std::move(job), Qt::QueuedConnection);
    }
}

} // namespace tavrilune
