#pragma once

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/x11/ClipboardPeer.h"

// Pointer and keyboard input as a user gives it, through the X server by xdotool.
namespace tavrilune::testing {

// Runs xdotool with these arguments; the test at hand fails when xdotool does.
inline void xdotool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
}

// Runs xdotool while this process goes on handling events, so that a press is answered
// before the pointer moves on.
inline void xdotoolLive(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(processEventsUntil([&] { return process.state() == QProcess::NotRunning; }));
    ASSERT_EQ(process.exitCode(), 0) << arguments.join(' ').toStdString();
}

// Moves the pointer to the screen point and clicks the button there.
inline void clickAt(QPoint point, int button = 1) {
    xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", QString::number(button)});
}

inline void clickAt(int x, int y, int button = 1) { clickAt(QPoint(x, y), button); }

} // namespace tavrilune::testing
