#include "app/platform/linux/FreedesktopFileReveal.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/x11/FakeFileManager.h"
#include "tests/x11/PrivateSessionBus.h"
#include "tests/x11/X11Application.h"

namespace tavrilune {
namespace {

using testing::FakeFileManager;
using testing::PrivateSessionBus;
using testing::processEventsUntil;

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
            *client, [this](const std::filesystem::path& folder) { openedFolders.push_back(folder); });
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
};

TEST_F(FreedesktopFileRevealTest, AsksTheFileManagerWithoutWaitingForItsAnswer) {
    ASSERT_TRUE(fileManagerBus->registerVirtualObject("/org/freedesktop/FileManager1", &fileManager));
    ASSERT_TRUE(fileManagerBus->registerService("org.freedesktop.FileManager1"));

    // The file manager has not answered when reveal returns: the answer is awaited later.
    reveal->reveal("/tmp/日志 文件夹/app.log");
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
}

TEST_F(FreedesktopFileRevealTest, OpensTheFolderWhenNoFileManagerAnswers) {
    reveal->reveal("/tmp/Logs/app.log");
    EXPECT_THAT(openedFolders, IsEmpty()) << "decided on the event loop, not in the call";
    ASSERT_TRUE(processEventsUntil([this] { return !openedFolders.empty(); }));
    EXPECT_THAT(openedFolders, ElementsAre(std::filesystem::path("/tmp/Logs")));
}

} // namespace
} // namespace tavrilune
