#pragma once

#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

namespace tavrilune::testing {

// How long a wait for something that should happen may take before the test gives up.
// Generous: a sanitised build on two busy cores is slow, and a wait that succeeds ends at once.
inline constexpr int kEventBound = 30000;

// Processes events until the condition holds or `milliseconds` have passed; the Qt
// event loop must run meanwhile, since it answers other clients' clipboard requests.
template <class Condition>
bool processEventsUntil(Condition condition, int milliseconds = kEventBound) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    QCoreApplication::processEvents();
    return true;
}

// Another X client: a program run for one test and terminated at its end, whose
// standard output is collected line by line.
class PeerProcess {
public:
    PeerProcess(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setProcessEnvironment(environment);
        process_.start(program, arguments);
    }
    ~PeerProcess() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Every line written so far, the partial last one excluded.
    const QStringList& lines() {
        while (process_.canReadLine()) {
            lines_.append(QString::fromUtf8(process_.readLine()).chopped(1));
        }
        return lines_;
    }
    bool hasLine(const QString& line) { return lines().contains(line); }
    // Waits for the line, running the event loop.
    bool waitForLine(const QString& line) {
        return processEventsUntil([&] { return hasLine(line) || process_.state() == QProcess::NotRunning; }) &&
               hasLine(line);
    }
    qint64 processId() const { return process_.processId(); }
    bool hasExited() const { return process_.state() == QProcess::NotRunning; }
    // Writes to the program's standard input.
    void write(const QString& text) {
        process_.write(text.toUtf8());
        process_.waitForBytesWritten(5000);
    }

private:
    QProcess process_;
    QStringList lines_;
};

// The clipboard_peer test tool (tests/x11/helper).
inline std::unique_ptr<PeerProcess> startClipboardPeer(const QStringList& arguments) {
    auto peer = std::make_unique<PeerProcess>(TAVRILUNE_CLIPBOARD_PEER, arguments);
    EXPECT_TRUE(peer->waitForLine("ready")) << "clipboard_peer " << arguments.join(' ').toStdString();
    return peer;
}

} // namespace tavrilune::testing
