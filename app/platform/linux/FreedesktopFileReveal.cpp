#include "app/platform/linux/FreedesktopFileReveal.h"

#include <system_error>
#include <utility>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace tavrilune {

namespace {

// The folder to open in place of showing the item: itself when it is one.
std::filesystem::path folderOf(const std::filesystem::path& item) {
    std::error_code ignored;
    return std::filesystem::is_directory(item, ignored) ? item : item.parent_path();
}

} // namespace

FreedesktopFileReveal::FreedesktopFileReveal(QDBusConnection connection, FolderOpener openFolder)
    : connection_(std::move(connection)), openFolder_(std::move(openFolder)) {
    if (!openFolder_) {
        openFolder_ = [](const std::filesystem::path& folder) {
            QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(folder.string())});
        };
    }
}

void FreedesktopFileReveal::reveal(const std::filesystem::path& item) {
    if (!connection_.isConnected()) {
        openFolder_(folderOf(item));
        return;
    }
    auto message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(item.string()));
    message << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    // A file manager that is slow to start, or none at all, never stalls the caller; without
    // an answer in time the folder opens instead.
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message, callTimeoutMilliseconds),
                                                QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [item, openFolder = openFolder_](QDBusPendingCallWatcher* call) {
                         if (call->isError()) {
                             openFolder(folderOf(item));
                         }
                         call->deleteLater();
                     });
}

} // namespace tavrilune
