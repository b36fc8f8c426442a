// The real program in a private X server with a home folder of its own: what it writes
// at start-up, what it records and pastes, and how it ends.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/settings/AppSettings.h"
#include "core/storage/PersistentSettings.h"
#include "tests/core/storage/StorageTestSupport.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/e2e/RunningProgram.h"

namespace tavrilune {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::processEventsUntil;
using testing::RunningProgram;
using testing::startClipboardPeer;

int argumentCount = 1;
char programName[] = "program_tests";
char* arguments[] = {programName, nullptr};

// The event loop that collects the output of the programs a test starts.
class ApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QCoreApplication>(argumentCount, arguments); }
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<QCoreApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(std::make_unique<ApplicationEnvironment>().release());

// Reads the database without writing it, as another process beside the running program.
std::vector<std::vector<std::optional<std::string>>> query(const fs::path& database, const std::string& sql) {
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
                row.push_back(bytes == nullptr ? std::nullopt
                                               : std::optional<std::string>(std::string(
                                                     bytes, static_cast<std::size_t>(
                                                                sqlite3_column_bytes(statement, column)))));
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return rows;
}

std::optional<AppSettings> storedSettings(const fs::path& database) {
    const auto rows = query(database, "SELECT payload FROM settings WHERE id = 1");
    if (rows.empty() || !rows.front().front()) {
        return std::nullopt;
    }
    return PersistentSettings::decode(*rows.front().front()).domainSettings();
}

// The contents of every file in the folder, by name.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        contents[entry.path().filename().string()] =
            entry.is_regular_file() ? testing::readBytes(entry.path()) : std::string("<folder>");
    }
    return contents;
}

// What the program logged about hot keys and pastes.
std::string pasteLines(const std::vector<std::string>& lines) {
    std::string result;
    for (const std::string& line : lines) {
        if (line.starts_with("paste ") || line.starts_with("hotkey pressed")) {
            result += line + "\n";
        }
    }
    return result;
}

QString commandOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class ProgramTest : public ::testing::Test {
protected:
    std::unique_ptr<RunningProgram> launch(QProcessEnvironment environment) {
        auto program = std::make_unique<RunningProgram>(environment);
        EXPECT_TRUE(program->waitForLine("first-poll")) << program->standardError();
        return program;
    }
    std::unique_ptr<RunningProgram> launch() { return launch(home.environment()); }

    // Launching is over once the hot-key manager has said how many keys it registered;
    // the log is written behind the main thread, so the lines arrive a little later.
    bool waitForLaunchLines(std::size_t launchesBefore = 0) {
        return processEventsUntil([&] {
            const auto lines = home.logLines();
            return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                       return line.starts_with("hotkey start registered=");
                   })) > launchesBefore;
        });
    }

    static void endWithSignal(RunningProgram& program) {
        program.signal(SIGTERM);
        ASSERT_TRUE(program.waitForExit());
        EXPECT_TRUE(program.exitedNormally());
        EXPECT_EQ(program.exitCode(), 0) << program.standardError();
    }

    testing::TemporaryFolder folder;
    testing::ProgramHome home{folder.path()};
};

TEST_F(ProgramTest, LaunchLogsTheStartUpInOrderAndCreatesStorageWithDefaultSettings) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());

    const std::vector<std::string> lines = home.logLines();
    const std::vector<std::string> expectedInOrder = {
        "launch applicationDidFinishLaunching", "persist load state=",      "launch session version=",
        "launch hotkeys history=",              "launch configureStatusItem begin", "hotkey start registered=",
    };
    auto next = lines.begin();
    for (const std::string& expected : expectedInOrder) {
        next = std::find_if(next, lines.end(), [&](const std::string& line) { return line.starts_with(expected); });
        ASSERT_NE(next, lines.end()) << "no \"" << expected << "\" after the lines before it in\n"
                                     << ::testing::PrintToString(lines);
    }
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr("writesAllowed=true")));
    // No update channel in this build: no updater line.
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(HasSubstr("updater configured"))));

    // The first write made the first backup beside the database.
    ASSERT_TRUE(processEventsUntil([&] { return fs::exists(home.database().string() + ".bak"); }));
    EXPECT_EQ(testing::modeOf(home.supportFolder()), 0700u);
    EXPECT_EQ(testing::modeOf(home.database()), 0600u);
    EXPECT_EQ(testing::modeOf(home.database().string() + ".bak"), 0600u);
    const std::optional<AppSettings> settings = storedSettings(home.database());
    ASSERT_TRUE(settings.has_value()) << "no settings row";
    EXPECT_EQ(*settings, AppSettings::defaults());

    endWithSignal(*program);
}

TEST_F(ProgramTest, CopiedTextBecomesARecordAndTheFirstQuickActionPastesIt) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());

    const std::string text = "端到端 copied by another client";
    auto owner = startClipboardPeer({"--text", QString::fromStdString(text)});
    const std::string recordQuery = "SELECT kind, last_used_at FROM clipboard_records WHERE text = '" + text + "'";
    ASSERT_TRUE(processEventsUntil([&] { return !query(home.database(), recordQuery).empty(); }))
        << "the copied text never became a record";
    EXPECT_EQ(query(home.database(), recordQuery).front().front(), "text");

    std::unique_ptr<testing::PeerProcess> field = startClipboardPeer({"--field"});
    const QString fieldProcess = QString::number(field->processId());
    ASSERT_TRUE(processEventsUntil(
        [&] { return commandOutput("xdotool", {"getactivewindow", "getwindowpid"}) == fieldProcess; }))
        << "the field never came to the front";

    // The first quick action's key, command+1, is Ctrl+1 on Linux. Held as a person
    // holds it: let go only once the program has taken the press, which grabs the
    // keyboard for it until the 1 is up.
    ASSERT_EQ(QProcess::execute("xdotool", {"keydown", "ctrl+1"}), 0);
    EXPECT_TRUE(processEventsUntil([&] {
        const auto lines = home.logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("hotkey pressed"); });
    }));
    ASSERT_EQ(QProcess::execute("xdotool", {"keyup", "1", "keyup", "ctrl"}), 0);
    EXPECT_TRUE(field->waitForLine("text:" + QString::fromStdString(text)))
        << "the field shows \"" << field->lines().join('\n').toStdString() << "\"; the program logged:\n"
        << pasteLines(home.logLines());
    // A paste marks the record as used.
    EXPECT_TRUE(processEventsUntil([&] {
        const auto rows = query(home.database(), recordQuery);
        return !rows.empty() && rows.front()[1].has_value();
    }));

    endWithSignal(*program);
}

TEST_F(ProgramTest, SecondInstanceLeavesWithoutTouchingStorage) {
    auto first = launch();
    ASSERT_TRUE(waitForLaunchLines());
    ASSERT_TRUE(processEventsUntil([&] { return fs::exists(home.database().string() + ".bak"); }));
    const auto before = folderContents(home.supportFolder());

    RunningProgram second(home.environment());
    ASSERT_TRUE(second.waitForExit());
    EXPECT_TRUE(second.exitedNormally());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_THAT(second.standardError(), HasSubstr("Tavrilune 已在运行。"));
    EXPECT_FALSE(second.hasLine("first-poll"));

    EXPECT_EQ(folderContents(home.supportFolder()), before);
    const auto lines = home.logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "launch applicationDidFinishLaunching"), 1);
    endWithSignal(*first);
}

TEST_F(ProgramTest, TerminationSignalStoresTheLastSettingsChangeAndClosesStorageCleanly) {
    auto program = launch();
    ASSERT_TRUE(waitForLaunchLines());
    ASSERT_FALSE(storedSettings(home.database()).value_or(AppSettings::defaults()).isMonitoringPaused);

    // The change is saved 0.3 s after it is made; the request to end comes before that.
    program->signal(SIGUSR1);
    endWithSignal(*program);
    // A closed connection leaves no write-ahead log behind.
    EXPECT_FALSE(fs::exists(home.database().string() + "-wal"));
    const std::optional<AppSettings> settings = storedSettings(home.database());
    ASSERT_TRUE(settings.has_value());
    EXPECT_TRUE(settings->isMonitoringPaused);

    const std::size_t linesBefore = home.logLines().size();
    auto again = launch();
    ASSERT_TRUE(waitForLaunchLines(1));
    const std::vector<std::string> lines = home.logLines();
    const std::vector<std::string> secondLaunch(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end());
    EXPECT_THAT(secondLaunch, ::testing::Contains("persist load state=loaded writesAllowed=true"));
    for (const char* word : {"recover", "quarantin", "corrupt", "damaged"}) {
        EXPECT_THAT(secondLaunch, ::testing::Not(::testing::Contains(HasSubstr(word))));
    }
    for (const auto& entry : fs::directory_iterator(home.supportFolder())) {
        EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr("corrupt")));
    }
    endWithSignal(*again);
}

} // namespace
} // namespace tavrilune
