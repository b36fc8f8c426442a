#include "app/platform/linux/FreedesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace tavrilune {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kApplicationName = QStringLiteral("Tavrilune");
const QString kDefaultAction = QStringLiteral("default");
const std::string kNoBus = "no D-Bus session bus";

QDBusMessage methodCall(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection connection, QObject* parent)
    : QObject(parent), connection_(std::move(connection)) {
    if (!connection_.isConnected()) {
        return;
    }
    connection_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                        SLOT(actionInvoked(uint, QString)));
    connection_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                        SLOT(notificationClosed(uint, uint)));
}

void FreedesktopNotifier::requestAuthorization(AuthorizationCompletion completion) {
    if (!connection_.isConnected()) {
        completion(false, kNoBus);
        return;
    }
    // The servers have no permission of their own to ask for; one that answers (or is
    // started by the bus to answer) will show what is posted.
    const QDBusPendingCall call =
        connection_.asyncCall(methodCall(QStringLiteral("GetServerInformation")), callTimeoutMilliseconds);
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [completion = std::move(completion)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError()) {
                    completion(false, finished->error().message().toStdString());
                    return;
                }
                completion(true, std::nullopt);
            });
}

void FreedesktopNotifier::post(const UserNotification& notification, PostCompletion completion) {
    if (!connection_.isConnected()) {
        completion(kNoBus);
        return;
    }
    Entry& entry = entries_[notification.identifier];
    const std::uint64_t sequence = ++postSequence_;
    QDBusMessage message = methodCall(QStringLiteral("Notify"));
    message << kApplicationName << static_cast<uint>(entry.id) << QString()
            << QString::fromStdString(notification.title) << QString::fromStdString(notification.body)
            << QStringList{kDefaultAction, QString()} << QVariantMap() << -1;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message, callTimeoutMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier = notification.identifier, sequence,
             completion = std::move(completion)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    completion(reply.error().message().toStdString());
                    return;
                }
                const std::uint32_t id = reply.value();
                Entry& entry = entries_[identifier];
                if (entry.removedAfter >= sequence) {
                    connection_.asyncCall(methodCall(QStringLiteral("CloseNotification")) << id);
                    completion(std::nullopt);
                    return;
                }
                if (entry.id != 0 && entry.id != id) {
                    identifiers_.erase(entry.id);
                }
                entry.id = id;
                identifiers_[id] = identifier;
                completion(std::nullopt);
            });
}

void FreedesktopNotifier::remove(const std::string& identifier) {
    Entry& entry = entries_[identifier];
    entry.removedAfter = postSequence_;
    if (entry.id == 0) {
        return;
    }
    connection_.asyncCall(methodCall(QStringLiteral("CloseNotification")) << static_cast<uint>(entry.id));
    forget(entry.id);
}

void FreedesktopNotifier::setResponseHandler(std::function<void(const NotificationResponse&)> handler) {
    responseHandler_ = std::move(handler);
}

void FreedesktopNotifier::actionInvoked(uint id, const QString& actionKey) {
    // The signal goes to every client of the server; ids that are not ours are ignored.
    const auto it = identifiers_.find(id);
    if (it == identifiers_.end() || !responseHandler_) {
        return;
    }
    const NotificationResponse response{it->second, actionKey == kDefaultAction};
    responseHandler_(response);
}

void FreedesktopNotifier::notificationClosed(uint id, uint) { forget(id); }

void FreedesktopNotifier::forget(std::uint32_t id) {
    const auto it = identifiers_.find(id);
    if (it == identifiers_.end()) {
        return;
    }
    entries_[it->second].id = 0;
    identifiers_.erase(it);
}

} // namespace tavrilune
