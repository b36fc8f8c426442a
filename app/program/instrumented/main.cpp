// The program as the end-to-end tests and the start-up benchmark run it: the same
// composition root, and on standard output "launched" once launching is over and
// "first-poll" once the clipboard poll has run for the first time. SIGUSR1 toggles the
// monitoring pause, as the pause switch would, and then ends the program as SIGTERM
// does, so that a test can change a setting of the running program from outside right
// before it ends. TAVRILUNE_IDLE_RELEASE_SECONDS shortens the wait
// before memory is given back after the last window closed, and "memory-released" says
// each time it has been. A line "controls" on standard input is answered, once every
// event the X server sent before has been handled, with the shown windows and the
// controls a user can click now (see `reportControls`), then "end controls".

#include <unistd.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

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

// One control as "control<TAB>window title<TAB>path<TAB>name<TAB>x y width height" in root
// pixels: the path is the object names of its named ancestors, outermost first, joined
// by "/", and the name its title, text or object name.
void reportControl(const QString& window, const QString& path, const QString& name, const QRect& rect) {
    if (rect.width() <= 1 || rect.height() <= 1) {
        return;
    }
    std::printf("control\t%s\t%s\t%s\t%d %d %d %d\n", qPrintable(window), qPrintable(path), qPrintable(name), rect.x(),
                rect.y(), rect.width(), rect.height());
}

QString nameOf(const QObject& object) {
    for (const char* property : {"title", "accessibilityTitle", "text"}) {
        const QString value = object.property(property).toString();
        if (!value.isEmpty()) {
            return value;
        }
    }
    return object.objectName();
}

// The enabled buttons (Qt Quick's abstract buttons) of a shown item tree, popups
// included: they are items of the window's overlay layer.
void reportButtons(const QQuickWindow& window, const QQuickItem& item, QString path) {
    if (!item.isVisible()) {
        return;
    }
    if (!item.objectName().isEmpty()) {
        path += (path.isEmpty() ? "" : "/") + item.objectName();
    }
    if (item.inherits("QQuickAbstractButton") && item.isEnabled()) {
        const QRectF scene = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
        reportControl(window.title(), path, nameOf(item),
                      QRect(window.mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize()));
    }
    for (const QQuickItem* child : item.childItems()) {
        reportButtons(window, *child, path);
    }
}

// The shown windows as "window<TAB>title", then every control a user can click now: the
// buttons of the shown Qt Quick windows, the shown buttons of the widget windows (a pin's
// close button) and the entries of an open menu.
void reportControls() {
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            std::printf("window\t%s\n", qPrintable(window->title()));
        }
    }
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        const auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick != nullptr && quick->isVisible() && quick->isExposed()) {
            reportButtons(*quick, *quick->contentItem(), {});
        }
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) {
            continue;
        }
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            for (QAction* action : menu->actions()) {
                if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                    reportControl(QStringLiteral("menu"), {}, action->text(),
                                  QRect(menu->mapToGlobal(menu->actionGeometry(action).topLeft()),
                                        menu->actionGeometry(action).size()));
                }
            }
            continue;
        }
        for (const QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled()) {
                const QString name = button->accessibleName().isEmpty() ? nameOf(*button) : button->accessibleName();
                reportControl(widget->windowTitle(), {}, name,
                              QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
            }
        }
    }
    say("end controls");
}

// What the X server sent before now is handled first: a round trip puts every earlier
// event in the queue, and handling the queue runs what those events start, such as a
// click's handlers and the calls they leave for later.
void settleInput() {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* connection = x11->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
    }
}

// Answers the requests that arrive line by line on standard input.
void answerRequests() {
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pending] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            notifier->setEnabled(false);
            return;
        }
        pending->append(buffer, count);
        for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            const QByteArray request = pending->left(end).trimmed();
            pending->remove(0, end + 1);
            if (request == "controls") {
                settleInput();
                reportControls();
            }
        }
    });
}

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
        answerRequests();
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
