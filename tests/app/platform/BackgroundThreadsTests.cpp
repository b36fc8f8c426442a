#include "app/platform/BackgroundThreads.h"

#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include <QImage>
#include <QThread>

namespace tavrilune {
namespace {

// Every background thread held, as by recognitions waiting on their engines: the main
// thread's large image work, which Qt spreads over its shared pool, still finishes. On
// Qt's pool this would wait for the held work, which waits for the image: it never ends.
TEST(BackgroundThreadsTest, MainThreadImageWorkIsNotHeldUpByBackgroundWork) {
    std::mutex mutex;
    std::condition_variable changed;
    int holding = 0;
    bool released = false;
    const int threads = QThread::idealThreadCount();
    for (int job = 0; job < threads + 2; ++job) {
        runInBackground([&] {
            std::unique_lock lock(mutex);
            ++holding;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        });
    }
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding >= threads; });
    }

    QImage photo(2400, 1800, QImage::Format_ARGB32);
    photo.fill(Qt::darkCyan);
    const QImage scaled = photo.scaled(600, 450, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage converted = photo.convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(scaled.size(), QSize(600, 450));
    EXPECT_EQ(scaled.pixelColor(300, 200), QColor(Qt::darkCyan));
    EXPECT_EQ(converted.pixelColor(2000, 1500), QColor(Qt::darkCyan));

    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    waitForBackgroundWork();
    EXPECT_EQ(holding, threads + 2);
}

} // namespace
} // namespace tavrilune
