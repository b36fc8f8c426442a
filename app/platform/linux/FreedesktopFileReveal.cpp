#include "app/platform/linux/FreedesktopFileReveal.h"

#include <string>
#include <system_error>
#include <utility>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

namespace tavrilune {

namespace {

// The folder to open in place of showing the item: itself when it is one.
std::filesystem::path folderOf(const std::filesystem::path& item) {
    std::error_code ignored;
    return std::filesystem::is_directory(item, ignored) ? item : item.parent_path();
}

// Opens the folder of `item`, found off the main thread: telling a folder from a file
// asks the file system, which a slow or absent disk may keep waiting.
void openFolderOf(const std::filesystem::path& item, const FreedesktopFileReveal::FolderOpener& openFolder,
                  FileReveal::Completion completion) {
    QThreadPool::globalInstance()->start([item, openFolder, completion = std::move(completion)] {
        std::filesystem::path folder = folderOf(item);
        if (QCoreApplication* application = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                application, [folder = std::move(folder), openFolder, completion] { openFolder(folder, completion); },
                Qt::QueuedConnection);
        }
    });
}

// xdg-open's status is the answer, however long it runs: on a desktop it knows it hands
// the folder over and ends at once, elsewhere it may run the file manager itself and end
// only when that is closed, and an opener that gives up late has still shown nothing.
void openWithXdgOpen(const std::filesystem::path& folder, FileReveal::Completion done) {
    const auto answer = [done = std::move(done)](const std::optional<std::string>& failure) {
        if (done) {
            done(failure);
        }
    };
    auto* process = new QProcess(QCoreApplication::instance()); // deletes itself once it has ended
    // What xdg-open says goes to the log through the answer, not to standard error.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0) {
            answer(std::nullopt);
        } else {
            answer(status == QProcess::NormalExit ? "xdg-open exit=" + std::to_string(code) : "xdg-open crashed");
        }
        process->deleteLater();
    });
    // A program that could not be started never finishes.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            answer("xdg-open did not start");
            process->deleteLater();
        }
    });
    process->start(QStringLiteral("xdg-open"), {QString::fromStdString(folder.string())});
}

} // namespace

FreedesktopFileReveal::FreedesktopFileReveal(QDBusConnection connection, FolderOpener openFolder)
    : connection_(std::move(connection)), openFolder_(std::move(openFolder)) {
    if (!openFolder_) {
        openFolder_ = openWithXdgOpen;
    }
}

void FreedesktopFileReveal::reveal(const std::filesystem::path& item, Completion completion) {
    if (!connection_.isConnected()) {
        openFolderOf(item, openFolder_, std::move(completion));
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
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher,
        [item, completion = std::move(completion), openFolder = openFolder_](QDBusPendingCallWatcher* call) {
            if (call->isError()) {
                openFolderOf(item, openFolder, completion);
            } else if (completion) {
                completion(std::nullopt);
            }
            call->deleteLater();
        });
}

} // namespace tavrilune
