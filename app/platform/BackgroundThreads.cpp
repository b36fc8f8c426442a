#include "app/platform/BackgroundThreads.h"

#include <utility>

#include <QThreadPool>

namespace tavrilune {

namespace {

// Destroyed as the process ends, once the work it still holds has finished.
QThreadPool& backgroundThreads() {
    static QThreadPool pool;
    return pool;
}

} // namespace

void runInBackground(std::function<void()> job) { backgroundThreads().start(std::move(job)); }

void waitForBackgroundWork() { backgroundThreads().waitForDone(); }

} // namespace tavrilune
