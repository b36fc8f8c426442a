#pragma once

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include "tests/x11/ClipboardPeer.h"

namespace tavrilune::testing {

// A session bus of the test's own: a dbus-daemon started for one test and killed at its
// end, so that services registered on it meet nothing of the desktop's.
class PrivateSessionBus {
public:
    // The bus address, or empty when the daemon did not start (the test has failed then).
    QString start() {
        daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        EXPECT_TRUE(daemon_.waitForStarted(5000));
        EXPECT_TRUE(processEventsUntil([this] { return daemon_.canReadLine(); }, 5000));
        return QString::fromUtf8(daemon_.readLine()).trimmed();
    }

    ~PrivateSessionBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

private:
    QProcess daemon_;
};

} // namespace tavrilune::testing
