#include "app/platform/linux/QtScheduler.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QTimer>

namespace tavrilune {

namespace {

// The job may end its own task while it runs, inside the timer's signal: the timer is
// stopped at once and deleted once the signal has returned.
struct StopAndDeleteLater {
    void operator()(QTimer* timer) const {
        timer->stop();
        timer->disconnect();
        timer->deleteLater();
    }
};

class QtTask final : public ScheduledTask {
public:
    QtTask(double seconds, bool repeating, Qt::TimerType type, std::function<void()> job)
        : timer_(std::make_unique<QTimer>().release()) {
        timer_->setSingleShot(!repeating);
        timer_->setTimerType(type);
        timer_->setInterval(static_cast<int>(std::clamp(std::lround(seconds * 1000), 0L, 1L << 30)));
        QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), std::move(job));
        timer_->start();
    }

private:
    std::unique_ptr<QTimer, StopAndDeleteLater> timer_;
};

} // namespace

std::unique_ptr<ScheduledTask> QtScheduler::schedule(double delaySeconds, std::function<void()> job) {
    return std::make_unique<QtTask>(std::max(0.0, delaySeconds), false, Qt::PreciseTimer, std::move(job));
}

std::unique_ptr<ScheduledTask> QtScheduler::scheduleRepeating(double intervalSeconds, double,
                                                              std::function<void()> job) {
    return std::make_unique<QtTask>(intervalSeconds, true, Qt::CoarseTimer, std::move(job));
}

} // namespace tavrilune
