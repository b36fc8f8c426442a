#pragma once

#include <csignal>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <QObject>

class QSocketNotifier;

namespace tavrilune {

// Turns the signals that ask a process to end into one call on the main thread, so
// that they end the program the way its own Quit does. The handler only writes the
// signal number into a pipe; the main thread reads it from its event loop. One
// instance per process; destroying it restores the default actions.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal,
                                std::initializer_list<int> signals = {SIGTERM, SIGINT, SIGHUP});
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or a handler could not be installed; the signals then keep
    // their default action.
    bool isInstalled() const { return installed_; }

private:
    void readSignals();

    std::function<void(int)> onSignal_;
    std::vector<int> signals_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};

} // namespace tavrilune
