#include "app/platform/linux/FreedesktopFileReveal.h"

#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QSocketNotifier>
#include <QStringList>
#include <QUrl>

#include "app/platform/BackgroundThreads.h"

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
    runInBackground([item, openFolder, completion = std::move(completion)] {
        std::filesystem::path folder = folderOf(item);
        if (QCoreApplication* application = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                application, [folder = std::move(folder), openFolder, completion] { openFolder(folder, completion); },
                Qt::QueuedConnection);
        }
    });
}

// Waits on the event loop for one started opener to end, through a descriptor of its
// process that becomes readable then. Destroyed with the application, it lets an opener
// still at work run on unanswered: it may be showing the user's file manager.
class OpenerWatch final : public QObject {
public:
    OpenerWatch(int processDescriptor, FileReveal::Completion done)
        : QObject(QCoreApplication::instance()),
          descriptor_(processDescriptor),
          done_(std::move(done)),
          notifier_(processDescriptor, QSocketNotifier::Read, this) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { collect(); });
    }
    OpenerWatch(const OpenerWatch&) = delete;
    OpenerWatch& operator=(const OpenerWatch&) = delete;
    ~OpenerWatch() override { ::close(descriptor_); }

private:
    void collect() {
        siginfo_t ended{};
        if (::waitid(P_PIDFD, static_cast<id_t>(descriptor_), &ended, WEXITED | WNOHANG) != 0 || ended.si_pid == 0) {
            return;
        }
        notifier_.setEnabled(false);
        if (ended.si_code == CLD_EXITED && ended.si_status == 0) {
            answer(std::nullopt);
        } else {
            answer(ended.si_code == CLD_EXITED ? "xdg-open exit=" + std::to_string(ended.si_status)
                                               : "xdg-open crashed");
        }
        deleteLater();
    }

    void answer(const std::optional<std::string>& failure) {
        if (done_) {
            done_(failure);
        }
    }

    int descriptor_;
    FileReveal::Completion done_;
    QSocketNotifier notifier_;
};

// A started opener: whether it started, and a descriptor of its process to await its end by.
struct StartedOpener {
    bool started = false;
    int descriptor = -1;
};

// Starts xdg-open with no output of its own (what it says goes to the log through the
// answer) and the signals a program expects.
StartedOpener startXdgOpen(const std::filesystem::path& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        ::posix_spawn_file_actions_addopen(&actions, descriptor, "/dev/null", O_RDWR, 0);
    }
    sigset_t none;
    sigset_t piped;
    ::sigemptyset(&none);
    ::sigemptyset(&piped);
    ::sigaddset(&piped, SIGPIPE);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &piped);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string program = "xdg-open";
    std::string argument = folder.string();
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t process = 0;
    const int started = ::posix_spawnp(&process, program.c_str(), &actions, &attributes, arguments, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (started != 0) {
        return {};
    }
    // A kernel without process descriptors (before 5.3) leaves only that it started.
    return {true, static_cast<int>(::syscall(SYS_pidfd_open, process, 0))};
}

// xdg-open's status is the answer, however long it runs: on a desktop it knows it hands
// the folder over and ends at once, elsewhere it may run the file manager itself and end
// only when that is closed, and an opener that gives up late has still shown nothing.
// It starts off the main thread, as starting a program reads it from disk.
void openWithXdgOpen(const std::filesystem::path& folder, FileReveal::Completion done) {
    runInBackground([folder, done = std::move(done)] {
        const StartedOpener opener = startXdgOpen(folder);
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) {
            if (opener.descriptor >= 0) {
                ::close(opener.descriptor);
            }
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [opener, done] {
                if (opener.descriptor >= 0) {
                    new OpenerWatch(opener.descriptor, done); // deletes itself once the opener has ended
                } else if (done) {
                    done(opener.started ? std::nullopt : std::optional<std::string>("xdg-open did not start"));
                }
            },
            Qt::QueuedConnection);
    });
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
