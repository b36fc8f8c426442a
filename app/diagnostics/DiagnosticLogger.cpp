#include "app/diagnostics/DiagnosticLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app/platform/FileReveal.h"
#include "app/platform/PlatformInfo.h"
#include "core/model/HotKeyDisplay.h"
#include "core/support/FileSystem.h"
#include "core/support/Text.h"

namespace tavrilune {
namespace {

std::mutex sharedMutex;
std::shared_ptr<DiagnosticLogger> sharedLogger;

// Every step of the log is best effort: a failure here loses at most the line. The log
// names what the user copied, so its folder is as private as the rest of the data: new
// folders get 0700, and a folder an earlier version made with a wider mode is tightened
// (never through a link).
void createFolderQuietly(const std::filesystem::path& folder) {
    PosixFileSystem files;
    try {
        files.createDirectories(folder, 0700);
        const std::optional<FileStatus> status = files.status(folder);
        if (status && status->isDirectory() && status->mode != 0700) {
            files.setMode(folder, 0700);
        }
    } catch (const FileSystemError&) {
    }
}

std::int64_t fileSize(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return 0;
    }
    return static_cast<std::int64_t>(info.st_size);
}

// 0 once every byte is in the file, else the errno of the failure.
int appendBytes(const std::filesystem::path& file, std::string_view bytes) {
    // One open that appends or creates, so a file that exists but cannot be opened is
    // never replaced by the new line alone. The log names what the user copied and
    // pasted where: only its owner may read it.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return errno;
    }
    // Only this queue appends, so the end found now is where the line begins.
    struct stat before {};
    const bool measured = ::fstat(descriptor, &before) == 0;
    std::size_t written = 0;
    int error = 0;
    while (written < bytes.size()) {
        const ssize_t result = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            error = result < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<std::size_t>(result);
    }
    // A line the disk took only part of is taken back: the next line must not continue
    // it, and a reader must never see half of one.
    if (written > 0 && written < bytes.size() && measured) {
        while (::ftruncate(descriptor, before.st_size) != 0 && errno == EINTR) {
        }
    }
    ::close(descriptor);
    return error;
}

// The whole file, or nothing when it is missing, unreadable or not valid UTF-8.
std::optional<std::string> readText(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << stream.rdbuf();
    if (stream.bad()) {
        return std::nullopt;
    }
    std::string text = std::move(content).str();
    if (!Text::isValidUtf8(text)) {
        return std::nullopt;
    }
    return text;
}

// The errno of a failed unlink, or nothing when the file is gone now.
std::optional<int> removeIfPresent(const std::filesystem::path& file) {
    if (::unlink(file.c_str()) == 0 || errno == ENOENT) {
        return std::nullopt;
    }
    return errno;
}

// A build that carries no version (a developer's build) still reports something.
std::string trimmedOr(const std::string& value, std::string_view fallback) {
    std::string trimmed = Text::trimmed(value);
    return trimmed.empty() ? std::string(fallback) : trimmed;
}

} // namespace

DiagnosticLogger::DiagnosticLogger(std::filesystem::path supportFolder, std::shared_ptr<const Clock> clock,
                                   std::shared_ptr<FileReveal> fileReveal)
    : supportFolder_(std::move(supportFolder)),
      clock_(std::move(clock)),
      fileReveal_(std::move(fileReveal)),
      sessionLaunchedAt_(clock_->now()) {}

DiagnosticLogger::~DiagnosticLogger() = default;

void DiagnosticLogger::install(std::shared_ptr<DiagnosticLogger> logger) {
    const std::lock_guard lock(sharedMutex);
    sharedLogger = std::move(logger);
}

std::shared_ptr<DiagnosticLogger> DiagnosticLogger::shared() {
    const std::lock_guard lock(sharedMutex);
    return sharedLogger;
}

std::string DiagnosticLogger::pathForLog(const std::filesystem::path& path) {
    return DiagnosticLogPolicy::pathForLog(path);
}

void DiagnosticLogger::log(DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) {
    if (const auto logger = shared()) {
        logger->write(level, category, message);
    }
}

void DiagnosticLogger::write(DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message) {
    std::string line = DiagnosticLogPolicy::formatLine(clock_->now(), level, category, message);
    queue_.async([this, line = std::move(line)] { appendLine(line); });
}

std::filesystem::path DiagnosticLogger::logDirectory() const {
    return supportFolder_ / DiagnosticLogPolicy::directoryName;
}

void DiagnosticLogger::appendLine(const std::string& line) {
    waitingLines_.push_back(line);
    while (!waitingLines_.empty()) {
        const int error = appendToCurrentFile(waitingLines_.front());
        if (error == ENOSPC || error == EDQUOT) {
            // A full disk would lose the very lines that say what it refused: they wait,
            // in order, for the next line that finds room, and the session's own log
            // has each of them at once.
            std::fprintf(stderr, "%s\n", line.c_str());
            while (waitingLines_.size() > kWaitingLineLimit) {
                waitingLines_.pop_front();
            }
            return;
        }
        // Any other failure loses the line, as it always has.
        waitingLines_.pop_front();
    }
}

int DiagnosticLogger::appendToCurrentFile(const std::string& line) {
    const auto folder = logDirectory();
    createFolderQuietly(folder);
    const std::string bytes = line + '\n';
    const auto current = folder / DiagnosticLogPolicy::currentFileName;
    const auto rotated = folder / DiagnosticLogPolicy::rotatedFileName;
    if (DiagnosticLogPolicy::shouldRotate(fileSize(current), static_cast<std::int64_t>(bytes.size()))) {
        ::unlink(rotated.c_str());
        ::rename(current.c_str(), rotated.c_str());
    }
    return appendBytes(current, bytes);
}

std::optional<int> DiagnosticLogger::clear() {
    return queue_.sync([this]() -> std::optional<int> {
        waitingLines_.clear();
        const auto folder = logDirectory();
        const std::optional<int> current = removeIfPresent(folder / DiagnosticLogPolicy::currentFileName);
        const std::optional<int> rotated = removeIfPresent(folder / DiagnosticLogPolicy::rotatedFileName);
        return current ? current : rotated;
    });
}

void DiagnosticLogger::flush() {
    queue_.sync([] {});
}

void DiagnosticLogger::revealInFinder(FileReveal::Completion completion) {
    const auto folder = logDirectory();
    createFolderQuietly(folder);
    if (fileReveal_) {
        fileReveal_->reveal(folder, std::move(completion));
    }
}

std::optional<std::string> DiagnosticLogger::readIfPresent(const std::filesystem::path& file) {
    return queue_.sync([&file] { return readText(file); });
}

DiagnosticExportSnapshot DiagnosticLogger::makeSnapshot(const DiagnosticStateValues& state,
                                                        PlatformInfo& platform) const {
    std::vector<std::string> hotKeyFields{
        "history=" + diagnosticToken(state.historyHotKey),
        "todo=" + diagnosticToken(state.todoHotKey),
        "collage=" + diagnosticToken(state.collageHotKey),
        "screenshot=" + diagnosticToken(state.screenshotHotKey),
        "ocrScreenshot=" + diagnosticToken(state.ocrScreenshotHotKey),
    };
    for (const auto& binding : state.quickActions) {
        hotKeyFields.push_back(binding.title() + "=" + diagnosticToken(binding.hotKey));
    }
    return DiagnosticExportSnapshot{
        .version = trimmedOr(platform.version(), "dev"),
        .build = trimmedOr(platform.build(), "0"),
        .bundlePath = platform.executablePath(),
        .macOSVersion = platform.operatingSystemVersion(),
        .pid = platform.processIdentifier(),
        .launchedAt = sessionLaunchedAt_,
        .instanceCount = platform.runningInstanceCount(),
        .accessibilityTrusted = platform.isAccessibilityTrusted(),
        .screenCaptureGranted = platform.isScreenCaptureGranted(),
        .persistenceState = PersistenceLoadStateDiagnostic::label(state.persistenceLoadState),
        .hotKeyFields = std::move(hotKeyFields),
        .lastHotKeyMessage = state.hotKeyMessage,
    };
}

std::string DiagnosticLogger::exportText(const DiagnosticExportSnapshot& snapshot) {
    struct Logs {
        std::optional<std::string> rotated;
        std::optional<std::string> current;
        std::optional<std::string> legacyLaunch;
    };
    const Logs logs = queue_.sync([this] {
        const auto folder = logDirectory();
        return Logs{
            readText(folder / DiagnosticLogPolicy::rotatedFileName),
            readText(folder / DiagnosticLogPolicy::currentFileName),
            readText(supportFolder_ / DiagnosticLogPolicy::legacyLaunchFileName),
        };
    });
    return DiagnosticExportDocument::assemble(snapshot, logs.rotated, logs.current, logs.legacyLaunch);
}

void DiagnosticLogger::writeExport(const std::filesystem::path& file, const DiagnosticExportSnapshot& snapshot,
                                   FileSystem& fileSystem) {
    fileSystem.writeAtomically(file, exportText(snapshot), 0600);
}

} // namespace tavrilune
