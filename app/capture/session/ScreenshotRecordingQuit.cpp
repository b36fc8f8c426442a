#include <string>
#include <utility>

#include "app/capture/session/ScreenshotRecording.h"
#include "core/support/FileSystem.h"

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStillFinishingText = "录屏在退出前没有结束，临时文件保留在 ";
constexpr const char* kGIFFramesKeptText = "GIF 在退出前没有写完，录下的帧保留在 ";
constexpr const char* kGIFFramesTail = "-GIF帧";

} // namespace

bool ScreenshotRecording::keepAtQuit(std::function<void(RecordingKeptAtQuit)> done) {
    if (!host_) {
        return false;
    }
    const CaptureInteractionState phase = host_->phase();
    if (phase == CaptureInteractionState::recording && session_) {
        quitKeeping_ = std::move(done);
        session_->stopAndExport();
        return true;
    }
    const bool asking = saveDialog_ && pendingResult_;
    if (phase != CaptureInteractionState::exporting || !(asking || prepareTask_ || exportTask_)) {
        return false;
    }
    quitKeeping_ = std::move(done);
    dropAutoZoomAtQuit();
    if (asking) {
        // Nobody will answer the dialog now: the recording goes where it would have gone
        // without one.
        ++saveDialogGeneration_;
        std::exchange(saveDialog_, nullptr)->reject();
        ScreenRecordSettings settings = draft_;
        settings.exportFormat = pendingResult_->gifSpool ? ScreenRecordFileFormat::gif : ScreenRecordFileFormat::mp4;
        finishExport(settings, sessionID_);
    }
    // Otherwise the stop or the export under way answers when it ends.
    return true;
}

void ScreenshotRecording::keepAsItStandsAtQuit() {
    if (!quitKeeping_) {
        return;
    }
    keptAsItStoodAtQuit_ = true;
    // The install or the GIF's writing stops at its token; the zoom at its own.
    if (exportTask_) {
        exportTask_->cancel();
    }
    dropAutoZoomAtQuit();
    RecordingKeptAtQuit kept = keepAsItStands();
    log(kept.file ? DiagnosticLogLevel::warn : DiagnosticLogLevel::error,
        "record export given up at quit kept=" +
            (kept.file ? kept.file->string() : std::string("none reason=") + kept.failure));
    answerQuitKeeping(std::move(kept.file), std::move(kept.failure));
}

// Only names change here, on the main thread: a move within one file system touches no
// data, and the end of the program waits for nothing else.
RecordingKeptAtQuit ScreenshotRecording::keepAsItStands() {
    RecordingKeptAtQuit kept;
    const std::shared_ptr<FileSystem> files = deps_.fileSystem;
    if (!pendingResult_ || !files) {
        // The recording's own writer is still finishing it.
        const fs::path temporary = deps_.recordingTemporaryFolder ? deps_.recordingTemporaryFolder() : fs::path();
        kept.failure = kStillFinishingText + temporary.string();
        return kept;
    }
    const bool movie = pendingResult_->mp4TempURL.has_value();
    const fs::path from = keptPathOf(*pendingResult_);
    if (from.empty()) {
        kept.failure = notKeptText;
        return kept;
    }
    const fs::path folder = recordingsFolder();
    try {
        files->createDirectories(folder, outputFolderMode);
        const fs::path to = movie ? freeRecordingName(folder, "mp4", {}, exportDestination_)
                                  : freeRecordingName(folder, "", kGIFFramesTail, exportDestination_);
        files->moveNoReplace(from, to);
        if (movie) {
            files->setMode(to, newUserFileMode());
            kept.file = to;
        } else {
            kept.failure = kGIFFramesKeptText + to.string();
        }
    } catch (...) {
        if (movie && exportDestination_ && files->status(*exportDestination_)) {
            // The install got there first.
            kept.file = *exportDestination_;
        } else {
            kept.failure = exportFailedPrefix + clauseOf(std::current_exception()) + keptFilesText + from.string();
        }
    }
    pendingResult_.reset();
    return kept;
}

void ScreenshotRecording::answerQuitKeeping(std::optional<fs::path> file, std::string failure) {
    if (!quitKeeping_) {
        return;
    }
    RecordingKeptAtQuit outcome;
    outcome.file = std::move(file);
    if (!outcome.file) {
        outcome.failure = !failure.empty() ? std::move(failure) : host_->statusMessage().value_or(notKeptText);
    }
    std::exchange(quitKeeping_, nullptr)(std::move(outcome));
}

} // namespace tavrilune
