#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/diagnostics/DiagnosticStateValues.h"
#include "app/platform/FileReveal.h"
#include "core/diagnostics/DiagnosticExport.h"
#include "core/diagnostics/DiagnosticLog.h"
#include "core/support/Clock.h"
#include "core/support/SerialQueue.h"

namespace tavrilune {

class FileSystem;
class PlatformInfo;

// The one diagnostic log: lines are formatted on the caller's thread with the time of
// the call, then appended, rotated and deleted only on the serial queue
// "local.tavrilune.diagnostic-log". Logging never blocks on file I/O and never fails.
// Lines a full disk has no room for wait, in order, until a later line finds room, and
// go to standard error meanwhile.
// Destroying the log writes every line queued before.
class DiagnosticLogger {
public:
    DiagnosticLogger(std::filesystem::path supportFolder, std::shared_ptr<const Clock> clock,
                     std::shared_ptr<FileReveal> fileReveal);
    ~DiagnosticLogger();

    // The process-wide log that `log` writes to; set once at start-up. Without one,
    // lines are dropped (tests and tools that never install a log).
    static void install(std::shared_ptr<DiagnosticLogger> logger);
    static std::shared_ptr<DiagnosticLogger> shared();

    // The one logging call of the program, callable from any thread.
    static void log(DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message);
    // `path` as a log line names it: inside the home folder it starts with "~", so that
    // the user's name stays out of the log.
    static std::string pathForLog(const std::filesystem::path& path);

    void write(DiagnosticLogLevel level, DiagnosticLogCategory category, std::string_view message);
    // Deletes both generations once every line queued before has been written. Nothing
    // when both are gone (a missing file counts as gone); otherwise the errno of the
    // removal that failed, the current log's when both failed.
    std::optional<int> clear();
    // Creates the log folder and shows it in the file browser; `completion` says whether
    // a file browser showed it.
    void revealInFinder(FileReveal::Completion completion);
    // Waits until every line queued so far has been written.
    void flush();

    // The file's whole content as UTF-8, or nothing when it is missing, unreadable or
    // not valid UTF-8. Runs on the log queue, after every line queued before.
    std::optional<std::string> readIfPresent(const std::filesystem::path& file);

    std::filesystem::path logDirectory() const;
    const std::filesystem::path& supportFolder() const { return supportFolder_; }

    // When this launch began, as the diagnostics export reports it.
    Date sessionLaunchedAt() const { return sessionLaunchedAt_; }
    void setSessionLaunchedAt(Date date) { sessionLaunchedAt_ = date; }

    // The facts the launch lines and the export report, from the state store's values
    // (read on the main thread) and the platform, which opens its own X connections and
    // reads /proc: any thread.
    DiagnosticExportSnapshot makeSnapshot(const DiagnosticStateValues& state, PlatformInfo& platform) const;
    // The diagnostics document: the snapshot's header and the three log files, read in
    // one hop onto the log queue so that every line logged before is in it and no
    // rotation or clear runs between the reads. Blocks the caller meanwhile.
    std::string exportText(const DiagnosticExportSnapshot& snapshot);
    // Writes `exportText` to `file` atomically. Throws FileSystemError; a file that
    // existed at the path is then unchanged.
    void writeExport(const std::filesystem::path& file, const DiagnosticExportSnapshot& snapshot,
                     FileSystem& fileSystem);

private:
    // Lines kept while the disk has no room for them, at most this many.
    static constexpr std::size_t kWaitingLineLimit = 1000;

    void appendLine(const std::string& line);
    // 0 once the line is in the current file (rotated first when due), else the errno.
    int appendToCurrentFile(const std::string& line);

    std::filesystem::path supportFolder_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<FileReveal> fileReveal_;
    Date sessionLaunchedAt_;
    // Only touched on the queue.
    std::deque<std::string> waitingLines_;
    SerialQueue queue_{"local.tavrilune.diagnostic-log"};
};

} // namespace tavrilune
