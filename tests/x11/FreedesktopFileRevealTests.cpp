#include "app/platform/linux/FreedesktopFileReveal.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/x11/FakeFileManager.h"
#include "tests/x11/PrivateSessionBus.h"
#include "tests/x11/X11Application.h"

namespace tavrilune {
namespace {

using testing::FakeFileManager;
using testing::PrivateSessionBus;
using testing::processEventsUntil;
using testing::ScopedEnvironment;
using testing::TemporaryFolder;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FreedesktopFileRevealTest : public ::testing::Test {
protected:
    void SetUp() override {
        x11::application();
        address = bus.start();
        fileManagerBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "file-manager"));
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "reveal-client"));
        ASSERT_TRUE(fileManagerBus->isConnected());
        ASSERT_TRUE(client->isConnected());
        reveal = std::make_unique<FreedesktopFileReveal>(
            *client, [this](const std::filesystem::path& folder, FileReveal::Completion done) {
                openedFolders.push_back(folder);
                openerAnswers.push_back(std::move(done));
            });
    }

    // Asks to show `item`; the answer lands in `answers`.
    void show(const std::filesystem::path& item) {
        reveal->reveal(item, [this](const std::optional<std::string>& failure) { answers.push_back(failure); });
    }

    void TearDown() override {
        reveal.reset();
        fileManagerBus.reset();
        client.reset();
        QDBusConnection::disconnectFromBus("file-manager");
        QDBusConnection::disconnectFromBus("reveal-client");
    }

    PrivateSessionBus bus;
    QString address;
    FakeFileManager fileManager;
    std::unique_ptr<QDBusConnection> fileManagerBus;
    std::unique_ptr<QDBusConnection> client;
    std::unique_ptr<FreedesktopFileReveal> reveal;
    std::vector<std::filesystem::path> openedFolders;
    std::vector<FileReveal::Completion> openerAnswers;
    std::vector<std::optional<std::string>> answers;
};

TEST_F(FreedesktopFileRevealTest, AsksTheFileManagerWithoutWaitingForItsAnswer) {
    ASSERT_TRUE(fileManagerBus->registerVirtualObject("/org/freedesktop/FileManager1", &fileManager));
    ASSERT_TRUE(fileManagerBus->registerService("org.freedesktop.FileManager1"));

    // The file manager has not answered when reveal returns: the answer is awaited later.
    show("/tmp/日志 文件夹/app.log");
    ASSERT_TRUE(processEventsUntil([this] { return !fileManager.shown.empty(); }));
    const QString encoded = "file:///tmp/%E6%97%A5%E5%BF%97%20%E6%96%87%E4%BB%B6%E5%A4%B9/app.log";
    EXPECT_THAT(fileManager.shown, ElementsAre(QStringList{encoded}));

    EXPECT_THAT(openedFolders, IsEmpty());

    // The bus delivers the answer before the reply to a call the client makes after it.
    fileManagerBus->send(fileManager.heldReplies.front());
    fileManagerBus->call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                        "org.freedesktop.DBus", "GetId"));
    client->call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "GetId"));
    QCoreApplication::processEvents();
    EXPECT_THAT(openedFolders, IsEmpty()) << "an answered call opens nothing else";
    EXPECT_THAT(answers, ElementsAre(std::nullopt));
}

TEST_F(FreedesktopFileRevealTest, OpensTheFolderWhenNoFileManagerAnswersAndPassesOnWhetherThatWorked) {
    show("/tmp/Logs/app.log");
    show("/tmp/Logs/app.log.1");
    EXPECT_THAT(openedFolders, IsEmpty()) << "decided on the event loop, not in the call";
    ASSERT_TRUE(processEventsUntil([this] { return openedFolders.size() == 2; }));
    EXPECT_THAT(openedFolders, ElementsAre(std::filesystem::path("/tmp/Logs"), std::filesystem::path("/tmp/Logs")));
    openerAnswers[0](std::nullopt);
    openerAnswers[1](std::string("xdg-open exit=3"));
    EXPECT_THAT(answers, ElementsAre(std::nullopt, std::optional<std::string>("xdg-open exit=3")));
}

struct OpenerCase {
    const char* name;
    // The body of the xdg-open on the path; none: there is none.
    std::optional<std::string> script;
    std::optional<std::string> failure;
};

// The desktop's own opener, xdg-open, in place of a file manager on the bus: its status
// tells whether the folder was opened.
class XdgOpenTest : public ::testing::TestWithParam<OpenerCase> {};

TEST_P(XdgOpenTest, TheFolderOpensWhenXdgOpenSucceeds) {
    x11::application();
    const OpenerCase& c = GetParam();
    const TemporaryFolder bin;
    const std::filesystem::path argumentsFile = bin.path() / "arguments";
    if (c.script) {
        std::ofstream(bin.path() / "xdg-open") << "#!/bin/sh\necho \"$@\" > '" << argumentsFile.string() << "'\n"
                                               << *c.script << "\n";
        std::filesystem::permissions(bin.path() / "xdg-open", std::filesystem::perms::owner_all);
    }
    // Only the folder: the system's own xdg-open stays out of reach.
    const ScopedEnvironment path("PATH", bin.path().string());
    // A bus without a file manager on it.
    FreedesktopFileReveal reveal{QDBusConnection(QStringLiteral("no-bus"))};
    std::vector<std::optional<std::string>> answers;
    reveal.reveal(bin.path() / "app.log",
                  [&answers](const std::optional<std::string>& failure) { answers.push_back(failure); });
    ASSERT_TRUE(processEventsUntil([&] { return !answers.empty(); }));
    EXPECT_THAT(answers, ElementsAre(c.failure));
    if (c.script) {
        std::ifstream arguments(argumentsFile);
        std::string line;
        std::getline(arguments, line);
        EXPECT_EQ(line, bin.path().string());
    }
}

INSTANTIATE_TEST_SUITE_P(Statuses, XdgOpenTest,
                         ::testing::Values(OpenerCase{"Opened", "exit 0", std::nullopt},
                                           OpenerCase{"NoMethod", "exit 3", "xdg-open exit=3"},
                                           OpenerCase{"Killed", "kill -KILL $$", "xdg-open crashed"},
                                           OpenerCase{"Missing", std::nullopt, "xdg-open did not start"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An opener that runs on, as one does that runs the file manager itself, answers with its
// own status whenever it ends: one that gives up late has still shown nothing. Each
// request has its own opener and its own answer.
TEST(XdgOpenLateTest, EachOpenerAnswersWithItsOwnStatusHoweverLongItRuns) {
    x11::application();
    const TemporaryFolder bin;
    // Each opener says it runs, then waits for the status its folder's pipe gives it.
    std::ofstream(bin.path() / "xdg-open") << "#!/bin/sh\necho \"$1\" >> '" << (bin.path() / "started").string()
                                           << "'\nread code < \"$1/status\"\nexit $code\n";
    std::filesystem::permissions(bin.path() / "xdg-open", std::filesystem::perms::owner_all);
    for (const char* folder : {"first", "second"}) {
        std::filesystem::create_directory(bin.path() / folder);
        ASSERT_EQ(::mkfifo((bin.path() / folder / "status").c_str(), 0600), 0);
    }
    const ScopedEnvironment path("PATH", bin.path().string());
    FreedesktopFileReveal reveal{QDBusConnection(QStringLiteral("no-bus"))};
    std::vector<std::optional<std::string>> answers;
    for (const char* folder : {"first", "second"}) {
        reveal.reveal(bin.path() / folder / "app.log",
                      [&answers](const std::optional<std::string>& failure) { answers.push_back(failure); });
    }
    const auto startedCount = [&] {
        std::ifstream started(bin.path() / "started");
        return std::count(std::istreambuf_iterator<char>(started), std::istreambuf_iterator<char>(), '\n');
    };
    ASSERT_TRUE(processEventsUntil([&] { return startedCount() == 2 || !answers.empty(); }));
    ASSERT_THAT(answers, IsEmpty()) << "nothing is said while the openers run";

    std::ofstream(bin.path() / "second" / "status") << "3\n";
    ASSERT_TRUE(processEventsUntil([&] { return !answers.empty(); }));
    std::ofstream(bin.path() / "first" / "status") << "0\n";
    ASSERT_TRUE(processEventsUntil([&] { return answers.size() == 2; }));
    EXPECT_THAT(answers, ElementsAre(std::optional<std::string>("xdg-open exit=3"), std::nullopt));
}

} // namespace
} // namespace tavrilune
