#include "app/platform/linux/FreedesktopNotifier.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/x11/PrivateSessionBus.h"
#include "tests/x11/X11Application.h"

namespace tavrilune {
namespace {

using testing::PrivateSessionBus;
using testing::processEventsUntil;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// A notification server that records what it is asked and numbers notifications as
// the real ones do: a replacement keeps the id it replaces.
class FakeNotificationServer final : public QDBusVirtualObject {
public:
    struct Notify {
        QString applicationName;
        uint replacesID = 0;
        QString summary;
        QString body;
        QStringList actions;
        uint id = 0;
    };
    std::vector<Notify> notifies;
    std::vector<uint> closed;
    // Replies to Notify wait until released, to play a slow server.
    bool holdsReplies = false;
    std::vector<QDBusMessage> heldReplies;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const auto arguments = message.arguments();
        if (message.member() == "GetServerInformation") {
            connection.send(message.createReply(QVariantList{"fake", "tests", "1.0", "1.2"}));
        } else if (message.member() == "Notify" && arguments.size() == 8) {
            Notify notify{arguments[0].toString(), arguments[1].toUInt(),       arguments[3].toString(),
                          arguments[4].toString(), arguments[5].toStringList(), 0};
            notify.id = notify.replacesID != 0 ? notify.replacesID : nextID_++;
            notifies.push_back(notify);
            auto reply = message.createReply(QVariant::fromValue(notify.id));
            if (holdsReplies) {
                heldReplies.push_back(reply);
            } else {
                connection.send(reply);
            }
        } else if (message.member() == "CloseNotification" && arguments.size() == 1) {
            closed.push_back(arguments[0].toUInt());
            connection.send(message.createReply());
        } else {
            return false;
        }
        return true;
    }

private:
    uint nextID_ = 1;
};

// A private session bus with the fake server on one connection and the notifier on
// another, as on a desktop.
class FreedesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        x11::application();
        const QString address = bus.start();
        serverConnection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "server"));
        clientConnection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "client"));
        ASSERT_TRUE(serverConnection->isConnected());
        ASSERT_TRUE(clientConnection->isConnected());
        ASSERT_TRUE(serverConnection->registerVirtualObject(kPath, &server));
        ASSERT_TRUE(serverConnection->registerService(kService));
        notifier = std::make_unique<FreedesktopNotifier>(*clientConnection);
        notifier->setResponseHandler([this](const NotificationResponse& response) { responses.push_back(response); });
    }

    void TearDown() override {
        notifier.reset();
        serverConnection.reset();
        clientConnection.reset();
        QDBusConnection::disconnectFromBus("server");
        QDBusConnection::disconnectFromBus("client");
    }

    // Posts and waits for the server's answer; returns the id the server gave.
    uint post(const std::string& identifier, const std::string& title) {
        std::optional<std::optional<std::string>> result;
        notifier->post({identifier, title, "正文"},
                       [&result](const std::optional<std::string>& error) { result = error; });
        EXPECT_TRUE(processEventsUntil([&result] { return result.has_value(); }));
        EXPECT_EQ(result.value_or("no answer"), std::nullopt);
        return server.notifies.empty() ? 0 : server.notifies.back().id;
    }

    void emitSignal(const QString& name, const QVariantList& arguments) {
        auto signal = QDBusMessage::createSignal(kPath, kService, name);
        signal.setArguments(arguments);
        serverConnection->send(signal);
    }

    PrivateSessionBus bus;
    FakeNotificationServer server;
    std::unique_ptr<QDBusConnection> serverConnection;
    std::unique_ptr<QDBusConnection> clientConnection;
    std::unique_ptr<FreedesktopNotifier> notifier;
    std::vector<NotificationResponse> responses;
};

TEST_F(FreedesktopNotifierTest, AuthorisationFollowsWhetherAServerAnswers) {
    std::optional<bool> granted;
    notifier->requestAuthorization([&granted](bool answer, const std::optional<std::string>&) { granted = answer; });
    ASSERT_TRUE(processEventsUntil([&granted] { return granted.has_value(); }));
    EXPECT_TRUE(*granted);

    serverConnection->unregisterService(kService);
    granted.reset();
    std::optional<std::string> reason;
    notifier->requestAuthorization([&](bool answer, const std::optional<std::string>& error) {
        granted = answer;
        reason = error;
    });
    ASSERT_TRUE(processEventsUntil([&granted] { return granted.has_value(); }));
    EXPECT_FALSE(*granted);
    EXPECT_TRUE(reason.has_value());
}

TEST_F(FreedesktopNotifierTest, SameIdentifierReplacesAndRemovalClosesIt) {
    const uint available = post("local.tavrilune.update.available", "Tavrilune v1.2 可以更新了");
    ASSERT_EQ(server.notifies.size(), 1u);
    const auto& first = server.notifies[0];
    EXPECT_EQ(first.applicationName, "Tavrilune");
    EXPECT_EQ(first.replacesID, 0u);
    EXPECT_EQ(first.summary, "Tavrilune v1.2 可以更新了");
    EXPECT_EQ(first.body, "正文");
    EXPECT_EQ(first.actions.value(0), "default");

    EXPECT_EQ(post("local.tavrilune.update.available", "Tavrilune v1.3 可以更新了"), available);
    EXPECT_EQ(server.notifies[1].replacesID, available);

    const uint installed = post("local.tavrilune.update.installed", "Tavrilune 已更新到 v1.3");
    EXPECT_EQ(server.notifies[2].replacesID, 0u);
    EXPECT_NE(installed, available);

    notifier->remove("local.tavrilune.update.available");
    ASSERT_TRUE(processEventsUntil([this] { return !server.closed.empty(); }));
    EXPECT_THAT(server.closed, ElementsAre(available));

    post("local.tavrilune.update.available", "Tavrilune v1.4 可以更新了");
    EXPECT_EQ(server.notifies.back().replacesID, 0u) << "a removed notification is not replaced";
}

TEST_F(FreedesktopNotifierTest, ClickOnOurNotificationReachesTheHandler) {
    const uint available = post("local.tavrilune.update.available", "可以更新了");
    const uint installed = post("local.tavrilune.update.installed", "已更新");

    // Another program's notification; signals of one sender arrive in order, so it is
    // handled by the time the two after it are.
    emitSignal("ActionInvoked", {QVariant::fromValue(uint(999)), "default"});
    emitSignal("ActionInvoked", {QVariant::fromValue(available), "default"});
    emitSignal("ActionInvoked", {QVariant::fromValue(installed), "other"});
    ASSERT_TRUE(processEventsUntil([this] { return responses.size() >= 2; }));

    EXPECT_THAT(responses, ElementsAre(NotificationResponse{"local.tavrilune.update.available", true},
                                       NotificationResponse{"local.tavrilune.update.installed", false}));
}

TEST_F(FreedesktopNotifierTest, NotificationClosedByTheServerIsNotReplacedOrClickedLater) {
    const uint available = post("local.tavrilune.update.available", "可以更新了");
    const uint installed = post("local.tavrilune.update.installed", "已更新");
    emitSignal("NotificationClosed", {QVariant::fromValue(available), QVariant::fromValue(uint(2))});
    emitSignal("ActionInvoked", {QVariant::fromValue(available), "default"});
    // Signals of one sender arrive in order: once this click is in, so are the two above.
    emitSignal("ActionInvoked", {QVariant::fromValue(installed), "default"});
    ASSERT_TRUE(processEventsUntil([this] { return !responses.empty(); }));
    EXPECT_THAT(responses, ElementsAre(NotificationResponse{"local.tavrilune.update.installed", true}));

    post("local.tavrilune.update.available", "可以更新了");
    EXPECT_EQ(server.notifies.back().replacesID, 0u);
}

TEST_F(FreedesktopNotifierTest, RemovalBeforeTheServerAnswersClosesTheLateNotification) {
    server.holdsReplies = true;
    bool answered = false;
    notifier->post({"local.tavrilune.update.available", "可以更新了", "正文"},
                   [&answered](const std::optional<std::string>&) { answered = true; });
    ASSERT_TRUE(processEventsUntil([this] { return !server.heldReplies.empty(); }));
    notifier->remove("local.tavrilune.update.available");
    serverConnection->send(server.heldReplies.front());

    ASSERT_TRUE(processEventsUntil([&] { return answered && !server.closed.empty(); }));
    EXPECT_THAT(server.closed, ElementsAre(server.notifies[0].id));
}

TEST(FreedesktopNotifierWithoutBus, RefusesAndShowsNothing) {
    x11::application();
    FreedesktopNotifier notifier(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("missing")));
    std::optional<bool> granted;
    notifier.requestAuthorization([&granted](bool answer, const std::optional<std::string>&) { granted = answer; });
    std::optional<std::string> postError;
    notifier.post({"local.tavrilune.update.installed", "已更新", "正文"},
                  [&postError](const std::optional<std::string>& error) { postError = error; });
    notifier.remove("local.tavrilune.update.installed");
    EXPECT_EQ(granted, false);
    EXPECT_TRUE(postError.has_value());
    QDBusConnection::disconnectFromBus(QStringLiteral("missing"));
}

} // namespace
} // namespace tavrilune
