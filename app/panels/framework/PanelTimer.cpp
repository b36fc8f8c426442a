#include "app/panels/framework/PanelTimer.h"

#include <cmath>
#include <utility>

#include <QTimer>

namespace tavrilune {

namespace {

class QtPanelTimer final : public PanelTimer {
public:
    QtPanelTimer() { timer_.setTimerType(Qt::PreciseTimer); }

    void start(double intervalSeconds, std::function<void()> onFire) override {
        timer_.disconnect();
        QObject::connect(&timer_, &QTimer::timeout, std::move(onFire));
        timer_.start(static_cast<int>(std::lround(intervalSeconds * 1000)));
    }

    void stop() override {
        timer_.stop();
        timer_.disconnect();
    }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<PanelTimer> makeQtPanelTimer() { return std::make_unique<QtPanelTimer>(); }

} // namespace tavrilune
