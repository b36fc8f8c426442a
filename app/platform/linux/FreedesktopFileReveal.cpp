#include "app/platform/linux/FreedesktopFileReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace tavrilune {

void FreedesktopFileReveal::reveal(const std::filesystem::path& item) {
    const QString path = QString::fromStdString(item.string());
    auto message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                  QStringLiteral("/org/freedesktop/FileManager1"),
                                                  QStringLiteral("org.freedesktop.FileManager1"),
                                                  QStringLiteral("ShowItems"));
    message << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // A short timeout: a missing file manager must not stall the caller.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 2000);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return;
    }
    const auto folder = std::filesystem::is_directory(item) ? item : item.parent_path();
    QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(folder.string())});
}

} // namespace tavrilune
