#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "app/platform/Notifier.h"

namespace tavrilune {

// Notifications through the desktop's notification server (org.freedesktop.Notifications
// on the session bus). A notification posted under an identifier replaces the one the
// server still shows under it; a click on a notification's body comes back as its
// default action. Without a bus connection nothing is shown and authorisation is
// refused. Main thread only.
class FreedesktopNotifier final : public QObject, public Notifier {
    Q_OBJECT

public:
    static constexpr int callTimeoutMilliseconds = 5000;

    explicit FreedesktopNotifier(QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Granted when a notification server answers on the bus.
    void requestAuthorization(AuthorizationCompletion completion) override;
    void post(const UserNotification& notification, PostCompletion completion) override;
    void remove(const std::string& identifier) override;
    void setResponseHandler(std::function<void(const NotificationResponse&)> handler) override;

private Q_SLOTS:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    struct Entry {
        // The server's id of what is on screen under the identifier; 0 when nothing is.
        std::uint32_t id = 0;
        // The post sequence number at the latest removal: a post sent before it that
        // answers afterwards is taken off the screen at once.
        std::uint64_t removedAfter = 0;
    };

    void forget(std::uint32_t id);

    QDBusConnection connection_;
    std::function<void(const NotificationResponse&)> responseHandler_;
    std::map<std::string, Entry> entries_;
    std::map<std::uint32_t, std::string> identifiers_;
    std::uint64_t postSequence_ = 0;
};

} // namespace tavrilune
