// The program as the end-to-end tests and the start-up benchmark run it: the same
// composition root, and on standard output "launched" once launching is over and
// "first-poll" once the clipboard poll has run for the first time. SIGUSR1 toggles the
// monitoring pause, as the pause switch would, so that a test can change a setting of
// the running program from outside. TAVRILUNE_IDLE_RELEASE_SECONDS shortens the wait
// before memory is given back after the last window closed, and "memory-released" says
// each time it has been.

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include <QElapsedTimer>
#include <QTimer>

#include "app/program/Program.h"
#include "app/state/AppState.h"

namespace tavrilune {
namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// At launch the first job the poll's scheduler runs is the first poll: ingestion jobs
// start only from a poll.
class FirstPollReportingScheduler final : public Scheduler {
public:
    explicit FirstPollReportingScheduler(std::shared_ptr<Scheduler> inner) : inner_(std::move(inner)) {}

    std::unique_ptr<ScheduledTask> schedule(double delaySeconds, std::function<void()> job) override {
        return inner_->schedule(delaySeconds, reporting(std::move(job)));
    }

    std::unique_ptr<ScheduledTask> scheduleRepeating(double intervalSeconds, double toleranceSeconds,
                                                     std::function<void()> job) override {
        return inner_->scheduleRepeating(intervalSeconds, toleranceSeconds, reporting(std::move(job)));
    }

private:
    std::function<void()> reporting(std::function<void()> job) {
        return [job = std::move(job), reported = reported_] {
            job();
            if (!*reported) {
                *reported = true;
                say("first-poll");
            }
        };
    }

    std::shared_ptr<Scheduler> inner_;
    std::shared_ptr<bool> reported_ = std::make_shared<bool>(false);
};

} // namespace
} // namespace tavrilune

int main(int argc, char** argv) {
    using namespace tavrilune;
    ProgramHooks hooks;
    hooks.wrapPollScheduler = [](std::shared_ptr<Scheduler> scheduler) -> std::shared_ptr<Scheduler> {
        return std::make_shared<FirstPollReportingScheduler>(std::move(scheduler));
    };
    hooks.didFinishLaunching = [] {
        say("launched");
        if (qEnvironmentVariableIsSet("TAVRILUNE_REPORT_STALLS")) {
            auto* timer = new QTimer(QCoreApplication::instance());
            auto since = std::make_shared<QElapsedTimer>();
            since->start();
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, [since] {
                const qint64 late = since->restart() - 10;
                if (late > 50) {
                    std::printf("stall:%lld\n", static_cast<long long>(late + 10));
                    std::fflush(stdout);
                }
            });
            timer->start(10);
        }
    };
    if (const QByteArray delay = qgetenv("TAVRILUNE_IDLE_RELEASE_SECONDS"); !delay.isEmpty()) {
        hooks.idleReleaseSeconds = delay.toDouble();
    }
    hooks.didReleaseMemory = [] { say("memory-released"); };
    hooks.onUserSignal = [](AppState& state) {
        state.updateSettings([](AppSettings& settings) { settings.isMonitoringPaused = !settings.isMonitoringPaused; });
    };
    return runProgram(argc, argv, hooks);
}
