#pragma once

#include <sys/types.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "tests/x11/ClipboardPeer.h"

namespace tavrilune::testing {

// A home folder of the program's own: its support folder, settings and autostart entry
// all land under it.
struct ProgramHome {
    std::filesystem::path home;

    std::filesystem::path dataHome() const { return home / ".local" / "share"; }
    std::filesystem::path supportFolder() const { return dataHome() / "Tavrilune"; }
    std::filesystem::path database() const { return supportFolder() / "database.sqlite3"; }
    std::filesystem::path log() const { return supportFolder() / "Logs" / "app.log"; }

    // Where the program's requests to the desktop's opener (a folder to show, a link) are
    // written, one per line, in place of starting whatever the machine has for them.
    std::filesystem::path openedByDesktop() const { return home / "opened-by-desktop"; }

    // The environment of the test with the home folders replaced and the first poll
    // reported on standard output. The desktop's opener is a stand-in: a browser the
    // machine happens to have would otherwise come up seconds later over a later test's
    // windows and take the keyboard.
    QProcessEnvironment environment() const {
        const std::filesystem::path bin = home / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$*\" >> '" << openedByDesktop().string() << "'\n";
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", QString::fromStdString(bin.string()) + ':' + environment.value("PATH"));
        environment.remove("BROWSER");
        environment.insert("HOME", QString::fromStdString(home.string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(dataHome().string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / ".config").string()));
        environment.insert("XDG_CACHE_HOME", QString::fromStdString((home / ".cache").string()));
        return environment;
    }

    // The log's lines without their time stamps: "<category> <message>".
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::ifstream stream(log());
        for (std::string line; std::getline(stream, line);) {
            // "<time> <LEVEL> <category> <message>", the level padded to five letters.
            const std::size_t level = line.find(' ');
            const std::size_t category = level == std::string::npos ? level : line.find_first_not_of(' ', level + 6);
            lines.push_back(category == std::string::npos ? line : line.substr(category));
        }
        return lines;
    }
};

// The real program, started for one test. Standard output is collected line by line;
// a program still running at the end is asked to end and, failing that, killed.
class RunningProgram {
public:
    explicit RunningProgram(const QProcessEnvironment& environment) {
        process_.setProcessEnvironment(environment);
        process_.start(TAVRILUNE_PROGRAM, {});
    }
    ~RunningProgram() {
        if (process_.state() == QProcess::NotRunning) {
            return;
        }
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool waitForLine(const QString& line, int milliseconds = kEventBound) {
        return processEventsUntil([&] { return hasLine(line) || process_.state() == QProcess::NotRunning; },
                                  milliseconds) &&
               hasLine(line);
    }
    bool hasLine(const QString& line) { return lines().contains(line); }
    // Every line written to standard output so far.
    const QStringList& lines() {
        while (process_.canReadLine()) {
            lines_.append(QString::fromUtf8(process_.readLine()).chopped(1));
        }
        return lines_;
    }

    // Writes one request line to the program's standard input.
    void request(const QString& line) {
        process_.write((line + '\n').toUtf8());
        process_.waitForBytesWritten(10000);
    }

    bool isRunning() const { return process_.state() == QProcess::Running; }
    void signal(int number) { ::kill(static_cast<pid_t>(process_.processId()), number); }
    qint64 processId() const { return process_.processId(); }
    // A guard only: a sanitized program that has run many captures takes seconds to
    // tear down and check its heap on a busy machine.
    bool waitForExit() { return process_.waitForFinished(30000); }
    bool exitedNormally() const { return process_.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return process_.exitCode(); }
    std::string standardError() { return process_.readAllStandardError().toStdString(); }

private:
    QProcess process_;
    QStringList lines_;
};

} // namespace tavrilune::testing
