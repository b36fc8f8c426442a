// The program beside clipboard owners that misbehave: one that never answers, a storm of
// owners, and a temporary folder that leads elsewhere.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include "tests/core/storage/StorageTestSupport.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/e2e/ProgramTestSupport.h"
#include "tests/x11/e2e/RunningProgram.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using testing::commandOutput;
using testing::processEventsUntil;
using testing::startClipboardPeer;
using testing::visibleWindowNamed;

class ClipboardOwnerTest : public testing::LaunchedProgramTest {
protected:
    // Records matching an SQL condition, read from beside the running program.
    int recordCount(const std::string& condition) {
        return commandOutput("sqlite3",
                             {"-readonly", QString::fromStdString(home.database().string()),
                              QString::fromStdString("SELECT count(*) FROM clipboard_records WHERE " + condition)})
            .trimmed()
            .toInt();
    }

    bool logHasLineStartingWith(const std::string& prefix) {
        return processEventsUntil([&] {
            const auto lines = home.logLines();
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.starts_with(prefix); });
        });
    }

    static bool openDrawer() {
        return QProcess::execute("xdotool", {"key", "alt+v"}) == 0 &&
               processEventsUntil([] { return !visibleWindowNamed("复制历史").isEmpty(); });
    }
    static bool closeDrawer() {
        return QProcess::execute("xdotool", {"key", "Escape"}) == 0 &&
               processEventsUntil([] { return visibleWindowNamed("复制历史").isEmpty(); });
    }
};

TEST_F(ClipboardOwnerTest, AnOwnerThatNeverAnswersHoldsUpNeitherTheDrawerNorAPasteAndIsLoggedOnce) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    const std::string text = "挂起的剪贴板 still pastes";
    {
        auto owner = startClipboardPeer({"--text", QString::fromStdString(text)});
        ASSERT_TRUE(processEventsUntil([&] { return recordCount("text = '" + text + "'") == 1; }));
    }
    std::unique_ptr<testing::PeerProcess> field = startClipboardPeer({"--field"});
    const QString fieldProcess = QString::number(field->processId());
    ASSERT_TRUE(processEventsUntil([&] {
        return commandOutput("xdotool", {"getactivewindow", "getwindowpid"}) == fieldProcess;
    }));
    ASSERT_TRUE(openDrawer());
    ASSERT_TRUE(closeDrawer());

    auto hung = startClipboardPeer({"--never-answer"});
    EXPECT_TRUE(logHasLineStartingWith("paste clipboard capture skipped reason=noAnswer"));
    EXPECT_TRUE(openDrawer()) << "the drawer never showed";
    ASSERT_TRUE(closeDrawer());
    ASSERT_EQ(QProcess::execute("xdotool", {"windowactivate", visibleWindowNamed("clipboard_peer field")}), 0);
    ASSERT_TRUE(processEventsUntil([&] {
        return commandOutput("xdotool", {"getactivewindow", "getwindowpid"}) == fieldProcess;
    }));

    // The first quick action writes the newest record over the hung owner and pastes it.
    ASSERT_EQ(QProcess::execute("xdotool", {"keydown", "ctrl+1"}), 0);
    EXPECT_TRUE(logHasLineStartingWith("hotkey pressed"));
    ASSERT_EQ(QProcess::execute("xdotool", {"keyup", "1", "keyup", "ctrl"}), 0);
    EXPECT_TRUE(field->waitForLine("text:" + QString::fromStdString(text))) << field->lines().join('\n').toStdString();
    // Only the program's clipboard reader, on its own window, ever asked the hung owner: a
    // request from anywhere else (the history key, the paste) would have waited on it.
    ASSERT_TRUE(hung->waitForLine("cleared")) << "the paste did not take the clipboard from the hung owner";
    QStringList requestors;
    for (const QString& line : hung->lines()) {
        if (line.startsWith("request ") && !requestors.contains(line)) {
            requestors.append(line);
        }
    }
    EXPECT_EQ(requestors.size(), 1) << requestors.join(", ").toStdString();

    const auto lines = home.logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.starts_with("paste clipboard capture skipped reason=noAnswer");
                            }),
              1)
        << "one line for the one owner change";
    endWithSignal(*program);
}

TEST_F(ClipboardOwnerTest, FiveHundredOwnerChangesASecondNeverHoldUpTheEventLoopAndTheLastIsKept) {
    QProcessEnvironment environment = home.environment();
    environment.insert("TAVRILUNE_REPORT_STALLS", "1");
    auto program = launch(environment);
    ASSERT_TRUE(waitForLaunchLines());

    // The reports of stalls among the lines written after `before` that a waiting clipboard
    // conversion would make: it holds the loop for a second or more. A busy machine's own
    // hiccups stay under that (a third of a second was seen at load 25).
    const auto stallsSince = [&](qsizetype before) {
        QStringList stalls;
        for (const QString& line : program->lines().mid(before)) {
            if (line.startsWith("stall:") && line.mid(6).toInt() >= 1000) {
                stalls.append(line);
            }
        }
        return stalls;
    };
    const auto runFor = [](qint64 milliseconds) {
        QElapsedTimer span;
        span.start();
        processEventsUntil([&] { return span.elapsed() > milliseconds; }, static_cast<int>(milliseconds) + 2000);
    };

    // The same span without any clipboard traffic first: on a machine so busy that the
    // program stalls anyway, the storm's share cannot be told.
    const qsizetype idleBefore = program->lines().size();
    runFor(5000);
    if (const QStringList idle = stallsSince(idleBefore); !idle.isEmpty()) {
        GTEST_SKIP() << "the program stalls without any clipboard traffic: " << idle.join(' ').toStdString();
    }

    const qsizetype stormBefore = program->lines().size();
    auto storm = startClipboardPeer({"--storm", "500", "5"});
    ASSERT_TRUE(storm->waitForLine("storm-done"));
    // The moments after the storm, when the last owners' requests are still out.
    runFor(1500);
    const QStringList stalls = stallsSince(stormBefore);
    EXPECT_TRUE(stalls.isEmpty()) << stalls.join(' ').toStdString();
    // Once the owners hold still, the last one's text is kept.
    EXPECT_TRUE(processEventsUntil([&] { return recordCount("text LIKE 'storm %'") >= 1; }));
    endWithSignal(*program);
}

TEST_F(ClipboardOwnerTest, ATemporaryFolderThatIsALinkIsNeitherFollowedNorSweptAndTheRefusalIsLogged) {
    const fs::path elsewhere = folder.path() / "elsewhere";
    fs::create_directories(elsewhere / "Tavrilune-GIF-old");
    std::ofstream(elsewhere / "Tavrilune-Record-old.mp4") << "someone else's";
    std::ofstream(elsewhere / "Tavrilune-GIF-old" / "frame") << "frame";
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    for (const char* name : {"Tavrilune-GIF-old", "Tavrilune-Record-old.mp4"}) {
        fs::last_write_time(elsewhere / name, old);
    }
    const fs::path temporary = folder.path() / ".cache" / "Tavrilune" / "tmp";
    fs::create_directories(temporary.parent_path());
    fs::create_directory_symlink(elsewhere, temporary);

    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    // Named from the home folder, as every path in the log.
    EXPECT_TRUE(logHasLineStartingWith("screenshot temporary folder sweep refused path=~/.cache/Tavrilune/tmp "));
    EXPECT_TRUE(fs::exists(elsewhere / "Tavrilune-Record-old.mp4"));
    EXPECT_TRUE(fs::exists(elsewhere / "Tavrilune-GIF-old" / "frame"));

    // The log's folder is as private as the rest of the data.
    struct stat logs {};
    ASSERT_EQ(::stat((home.supportFolder() / "Logs").c_str(), &logs), 0);
    EXPECT_EQ(logs.st_mode & 07777, 0700u);
    endWithSignal(*program);
}

} // namespace
} // namespace tavrilune
