#pragma once

#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "tests/support/TemporaryFolder.h"
#include "tests/x11/e2e/RunningProgram.h"

// What the tests of the real program share: an application for their own event loop, the
// windows of the display as xdotool reports them, and a program launched in a home of
// its own.
namespace tavrilune::testing {

// The event loop that collects the output of the programs a test starts; a GUI one, so
// that a test can read the screen as a user sees it. Each test program registers one.
class ProgramApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QGuiApplication>(argumentCount_, arguments_); }
    void TearDown() override { application_.reset(); }

private:
    int argumentCount_ = 1;
    char name_[16] = "program_tests";
    char* arguments_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

// Reads the database without writing it, as another process beside the running program.
inline std::vector<std::vector<std::optional<std::string>>> query(const std::filesystem::path& database,
                                                                  const std::string& sql) {
    std::vector<std::vector<std::optional<std::string>>> rows;
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(database.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(connection);
        return rows;
    }
    sqlite3_busy_timeout(connection, 2000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::optional<std::string>> row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
                row.push_back(bytes == nullptr
                                  ? std::nullopt
                                  : std::optional<std::string>(std::string(
                                        bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))));
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return rows;
}

inline QString commandOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A window's place and size on the screen, from xdotool.
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

inline std::optional<WindowGeometry> windowGeometry(const QString& window) {
    const QString output = commandOutput("xdotool", {"getwindowgeometry", "--shell", window});
    std::map<QString, int> values;
    for (const QString& line : output.split('\n')) {
        const auto parts = line.split('=');
        if (parts.size() == 2) {
            values[parts[0]] = parts[1].toInt();
        }
    }
    if (!values.contains("WIDTH")) {
        return std::nullopt;
    }
    return WindowGeometry{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

// The PNG on the CLIPBOARD selection as a pasting client gets it; empty without one.
inline QByteArray clipboardPNGBytes() {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    xclip.waitForFinished(10000);
    return xclip.readAllStandardOutput();
}

// The mapped window titled exactly `title`, if there is one.
inline QString visibleWindowNamed(const QString& title) {
    return commandOutput("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}).section('\n', 0, 0);
}

// The windows named as the capture overlay that are mapped now.
inline QStringList visibleOverlays() {
    const QString found = commandOutput("xdotool", {"search", "--onlyvisible", "--name", "Tavrilune 截图"});
    return found.isEmpty() ? QStringList() : found.split('\n');
}

// The program's windows that are mapped now.
inline QStringList visibleWindowsOf(const RunningProgram& program) {
    const QString found =
        commandOutput("xdotool", {"search", "--onlyvisible", "--pid", QString::number(program.processId())});
    return found.isEmpty() ? QStringList() : found.split('\n');
}

// The program's windows on the screen, a line each with its title and frame, and the one
// that has the keyboard: what a test says when a click or a key seemed to go nowhere (a
// menu left open takes the next click to close itself).
inline std::string shownWindows(const RunningProgram& program) {
    std::string shown;
    for (const QString& window : visibleWindowsOf(program)) {
        shown += "shown: " + window.toStdString() + " \"" +
                 commandOutput("xdotool", {"getwindowname", window}).toStdString() + "\"";
        if (const std::optional<WindowGeometry> frame = windowGeometry(window)) {
            shown += " at " + std::to_string(frame->x) + "," + std::to_string(frame->y) + " " +
                     std::to_string(frame->width) + "x" + std::to_string(frame->height);
        }
        shown += '\n';
    }
    return shown + "in front: " + commandOutput("xdotool", {"getactivewindow", "getwindowname"}).toStdString();
}

// The screenshot hot key (or `key`) with the pointer at (x, y); true once the overlay
// holds the keyboard.
inline bool startCapture(int x = 700, int y = 600, const QString& key = QStringLiteral("alt+s")) {
    if (QProcess::execute("xdotool", {"mousemove", QString::number(x), QString::number(y), "key", key}) != 0 ||
        !processEventsUntil([] { return !visibleOverlays().isEmpty(); })) {
        return false;
    }
    return processEventsUntil(
        [] { return commandOutput("xdotool", {"getactivewindow"}) == visibleOverlays().value(0); });
}

// Whether every pixel of the image is the same: nothing is drawn there but a fill.
inline bool isOneColour(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0)) {
                return false;
            }
        }
    }
    return true;
}

// How long the sanitised program may take to start on a busy machine.
inline constexpr int kStartBound = 60000;

// A test of the program started in a home folder of its own.
class LaunchedProgramTest : public ::testing::Test {
protected:
    std::unique_ptr<RunningProgram> launch(QProcessEnvironment environment) {
        auto program = std::make_unique<RunningProgram>(environment);
        EXPECT_TRUE(program->waitForLine("first-poll", kStartBound)) << program->standardError();
        return program;
    }
    std::unique_ptr<RunningProgram> launch() { return launch(home.environment()); }

    // Launching is over once the hot-key manager has said how many keys it registered;
    // the log is written behind the main thread, so the lines arrive a little later.
    bool waitForLaunchLines(std::size_t launchesBefore = 0) {
        return processEventsUntil(
            [&] {
                const auto lines = home.logLines();
                return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                           return line.starts_with("hotkey start registered=");
                       })) > launchesBefore;
            },
            kStartBound);
    }

    // Whether the log has this line ("<category> <message>"), waiting for it a while.
    bool waitForLogLine(const std::string& wanted) {
        return processEventsUntil([&] {
            const auto lines = home.logLines();
            return std::find(lines.begin(), lines.end(), wanted) != lines.end();
        });
    }

    static void endWithSignal(RunningProgram& program, int signal = SIGTERM) {
        program.signal(signal);
        ASSERT_TRUE(program.waitForExit());
        EXPECT_TRUE(program.exitedNormally());
        EXPECT_EQ(program.exitCode(), 0) << program.standardError();
    }

    TemporaryFolder folder;
    ProgramHome home{folder.path()};
};

} // namespace tavrilune::testing
