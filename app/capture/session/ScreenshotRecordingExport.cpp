#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "app/capture/recording/ScreenRecordGIFImage.h"
#include "app/capture/session/ScreenshotExport.h"
#include "app/capture/session/ScreenshotRecording.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/platform/FileDialogs.h"
#include "app/platform/FileReveal.h"
#include "app/state/AppState.h"
#include "app/state/CancellationCheck.h"
#include "app/state/DetachedAwait.h"
#include "core/recording/ScreenRecordExporter.h"
#include "core/recording/ScreenRecordTemporaryFolder.h"
#include "core/support/FileErrorText.h"
#include "core/support/Text.h"
#include "media/module/MediaModuleLoader.h"

namespace tavrilune {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNothingToExportText = "没有可导出的内容。";
constexpr const char* kNoFramesText = "没有可导出的帧。";
constexpr const char* kNoVideoText = "没有可导出的视频。";
constexpr const char* kSavingText = "正在保存…";
constexpr const char* kSavingVideoPrefix = "正在保存视频… ";
constexpr const char* kSavingGIFPrefix = "正在保存 GIF… ";
constexpr const char* kExportCancelledText = "已取消导出";

void removeAllQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

FileTypeFilter filterFor(ScreenRecordFileFormat format) {
    return format == ScreenRecordFileFormat::gif ? FileTypeFilter{"GIF 动图", {"gif"}}
                                                 : FileTypeFilter{"MP4 视频", {"mp4"}};
}

} // namespace

// The sentence of a failure without its closing full stop, so that the message can go on.
std::string ScreenshotRecording::clauseOf(const std::exception_ptr& error) {
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const FileSystemError& failure) {
        text = fileErrorText(failure.errorNumber());
    } catch (...) {
        text = describeFailure(error);
    }
    constexpr std::string_view fullStop = "。";
    if (text.size() >= fullStop.size() && text.compare(text.size() - fullStop.size(), fullStop.size(), fullStop) == 0) {
        text.resize(text.size() - fullStop.size());
    }
    return text;
}

// What a failure keeps of a recording: its temporary MP4, else its GIF's frames.
fs::path ScreenshotRecording::keptPathOf(const ScreenRecordSession::Result& result) {
    return result.mp4TempURL ? *result.mp4TempURL : (result.gifSpool ? result.gifSpool->directory : fs::path());
}

// One export to a chosen destination.
struct ScreenshotRecording::Export {
    ScreenRecordFileFormat format = ScreenRecordFileFormat::mp4;
    ScreenRecordSession::Result result;
    QUuid sessionID;
    fs::path destination;
    std::int64_t framesPerSecond = 15;
};

fs::path ScreenshotRecording::recordingsFolder() const {
    const std::shared_ptr<AppState> appState = host_->appState();
    return ScreenRecordExporter::resolvedOutputDirectory(appState ? appState->settings().screenRecordSettings
                                                                  : ScreenRecordSettings{},
                                                         deps_.moviesFolder ? deps_.moviesFolder() : fs::path());
}

fs::path ScreenshotRecording::freeRecordingName(const fs::path& folder, std::string_view extension,
                                                std::string_view tail, const std::optional<fs::path>& taken) const {
    const std::string name = timestampedCaptureName(deps_.clock.get(), extension.empty() ? "x" : extension);
    const std::string stem = name.substr(0, name.rfind('.')) + std::string(tail);
    const std::string dotted = extension.empty() ? "" : "." + std::string(extension);
    fs::path destination = folder / (stem + dotted);
    for (int suffix = 2; destination == taken || deps_.fileSystem->status(destination); ++suffix) {
        destination = folder / (stem + "-" + std::to_string(suffix) + dotted);
    }
    return destination;
}

void ScreenshotRecording::finishExport(const ScreenRecordSettings& settings, const QUuid& sessionID) {
    const bool asks = settings.askOutputPathEveryTime && !quitKeeping_;
    if (asks || !deps_.fileSystem) {
        exportRecordedFrames(settings.exportFormat, std::nullopt, sessionID);
        return;
    }
    const fs::path folder =
        ScreenRecordExporter::resolvedOutputDirectory(settings, deps_.moviesFolder ? deps_.moviesFolder() : fs::path());
    try {
        deps_.fileSystem->createDirectories(folder, outputFolderMode);
    } catch (const std::exception&) {
        if (quitKeeping_ && sessionID_ == sessionID && pendingResult_) {
            keepAfterFailedFolder(std::current_exception());
            return;
        }
        // The save dialog asks instead; the folder's trouble needs no message of its own.
        exportRecordedFrames(settings.exportFormat, std::nullopt, sessionID);
        return;
    }
    exportRecordedFrames(settings.exportFormat, freeRecordingName(folder, pathExtension(settings.exportFormat)),
                         sessionID);
}

// No dialog can ask any more: the temporary file stays, and the message says where.
void ScreenshotRecording::keepAfterFailedFolder(const std::exception_ptr& error) {
    const fs::path kept = keptPathOf(*pendingResult_);
    host_->leaveClickThroughRecordingChrome(true);
    host_->setPhase(CaptureInteractionState::annotating);
    host_->setStatusMessage(exportFailedPrefix + clauseOf(error) + keptFilesText + kept.string());
    pendingResult_.reset();
    answerQuitKeeping(std::nullopt);
}

void ScreenshotRecording::backToAnnotating(const char* message) {
    host_->leaveClickThroughRecordingChrome(true);
    host_->setPhase(CaptureInteractionState::annotating);
    host_->setStatusMessage(message);
    answerQuitKeeping(std::nullopt);
}

void ScreenshotRecording::exportRecordedFrames(ScreenRecordFileFormat format, std::optional<fs::path> preferredURL,
                                               const QUuid& sessionID) {
    if (sessionID_ != sessionID || !pendingResult_) {
        backToAnnotating(kNothingToExportText);
        return;
    }
    ScreenRecordSession::Result result = *pendingResult_;
    const std::int64_t framesPerSecond = draft_.framesPerSecond;
    if (format == ScreenRecordFileFormat::gif && !result.gifSpool) {
        backToAnnotating(kNoFramesText);
        discardResult(result);
        pendingResult_.reset();
        return;
    }
    if (format == ScreenRecordFileFormat::mp4 && !result.mp4TempURL) {
        // The result stays pending.
        backToAnnotating(kNoVideoText);
        return;
    }
    if (preferredURL) {
        startExport({format, std::move(result), sessionID, std::move(*preferredURL), framesPerSecond});
        return;
    }
    askForDestination(std::move(result), format, framesPerSecond, sessionID);
}

void ScreenshotRecording::askForDestination(ScreenRecordSession::Result result, ScreenRecordFileFormat format,
                                            std::int64_t framesPerSecond, const QUuid& sessionID) {
    host_->leaveClickThroughRecordingChrome(false);
    host_->setPhase(CaptureInteractionState::exporting);
    if (!deps_.fileDialogs) {
        answerSaveDialog(saveDialogGeneration_, sessionID, std::move(result), format, framesPerSecond, std::nullopt);
        return;
    }
    SaveFileRequest request;
    request.title = "保存录屏";
    request.message = "将录屏保存为 " + std::string(displayName(format));
    request.proposedName = timestampedCaptureName(deps_.clock.get(), pathExtension(format));
    request.filter = filterFor(format);
    request.defaultSuffix = std::string(pathExtension(format));
    if (const auto appState = host_->appState()) {
        const std::string& stored = appState->settings().screenRecordSettings.outputDirectoryPath;
        if (!Text::trimmed(stored).empty()) {
            request.startFolder = fs::path(stored);
        }
    }
    request.modality = DialogModality::freeStanding();
    const std::uint64_t dialog = ++saveDialogGeneration_;
    // A dialog kept before is let go, not closed.
    saveDialog_ = deps_.fileDialogs->save(std::move(request), [self = QPointer(this), dialog, sessionID, result, format,
                                                               framesPerSecond](std::optional<fs::path> path) {
        if (self) {
            self->answerSaveDialog(dialog, sessionID, result, format, framesPerSecond, std::move(path));
        }
    });
}

void ScreenshotRecording::answerSaveDialog(std::uint64_t dialog, const QUuid& sessionID,
                                           ScreenRecordSession::Result result, ScreenRecordFileFormat format,
                                           std::int64_t framesPerSecond, std::optional<fs::path> path) {
    if (dialog != saveDialogGeneration_) {
        return;
    }
    saveDialog_.reset();
    if (sessionID_ != sessionID) {
        discardResult(result);
        return;
    }
    if (path) {
        startExport({format, std::move(result), sessionID, std::move(*path), framesPerSecond});
        return;
    }
    discardResult(result);
    pendingResult_.reset();
    session_.reset();
    host_->tearDownSession();
}

void ScreenshotRecording::startExport(Export job) {
    if (sessionID_ != job.sessionID) {
        discardResult(job.result);
        return;
    }
    host_->setStatusMessage(kSavingText);
    exportDestination_ = job.destination;
    auto task = std::make_shared<RecordingTask>();
    exportTask_ = task;
    (void)runExport(QPointer(this), std::move(task), std::move(job));
}

QCoro::Task<> ScreenshotRecording::runExport(QPointer<ScreenshotRecording> self, std::shared_ptr<RecordingTask> task,
                                             Export job) {
    std::optional<fs::path> rendered;
    try {
        if (job.format == ScreenRecordFileFormat::mp4 && job.result.mp4TempURL) {
            co_await installMovie(self, task, job, rendered);
        } else if (job.format == ScreenRecordFileFormat::gif && job.result.gifSpool) {
            co_await writeGIF(self, task, job);
        }
        if (self && !self->keptAsItStoodAtQuit_) {
            self->exportSucceeded(job);
        }
    } catch (...) {
        if (self && !self->keptAsItStoodAtQuit_) {
            self->exportFailed(task, job, std::current_exception(), rendered);
        }
    }
}

QCoro::Task<> ScreenshotRecording::installMovie(QPointer<ScreenshotRecording> self, std::shared_ptr<RecordingTask> task,
                                                const Export& job, std::optional<fs::path>& rendered) {
    const fs::path movie = *job.result.mp4TempURL;
    auto finishing = self->finishAutoZoom(job.result.autoZoom, movie, job.sessionID, task);
    const fs::path finalFile = co_await std::move(finishing);
    if (!self || self->keptAsItStoodAtQuit_) {
        throw CancellationError();
    }
    task->throwIfCancelled();
    if (finalFile != movie) {
        rendered = finalFile;
    }
    std::function<void()> install = [files = self->deps_.fileSystem, uuids = self->deps_.uuids, finalFile,
                                     to = job.destination, stop = task->stopToken(),
                                     onProgress = self->progressReporter(kSavingVideoPrefix, job.sessionID)] {
        ScreenRecordExporter::installFinishedFile(*files, *uuids, finalFile, to, onProgress, stop);
    };
    auto installing = awaitDetached<void>(self->deps_.runDetached, self->deps_.mainExecutor, std::move(install));
    const PersistenceResult<void> installed = co_await installing;
    installed.value();
    if (rendered) {
        rendered.reset();
        removeAllQuietly(movie);
    }
}

QCoro::Task<> ScreenshotRecording::writeGIF(QPointer<ScreenshotRecording> self, std::shared_ptr<RecordingTask> task,
                                            const Export& job) {
    const int fps = static_cast<int>(std::min(job.framesPerSecond, ScreenRecordSettings::gifMaxFPS));
    std::function<void()> write = [files = self->deps_.fileSystem, uuids = self->deps_.uuids,
                                   spool = *job.result.gifSpool, fps, to = job.destination, stop = task->stopToken(),
                                   onProgress = self->progressReporter(kSavingGIFPrefix, job.sessionID)] {
        mediaModule().exportGIF(*files, *uuids, spool, fps, to, onProgress, ScreenRecordGIFPixels::decodeImageFile,
                                stop);
        // The spool's frames are no longer needed; a folder that will not go stays.
        (void)removeTree(*files, spool.directory);
    };
    auto writing = awaitDetached<void>(self->deps_.runDetached, self->deps_.mainExecutor, std::move(write));
    const PersistenceResult<void> written = co_await writing;
    written.value();
}

void ScreenshotRecording::exportSucceeded(const Export& job) {
    if (sessionID_ != job.sessionID) {
        removeAllQuietly(job.destination);
        discardResult(job.result);
        return;
    }
    pendingResult_.reset();
    exportTask_.reset();
    session_.reset();
    host_->leaveClickThroughRecordingChrome(false);
    host_->tearDownSession();
    if (quitKeeping_) {
        // A file browser opening as the program ends would outlive what asked for it.
        answerQuitKeeping(job.destination);
    } else if (deps_.fileReveal) {
        // The recording's windows are gone by now: the log is where a desktop without a
        // file browser hears of it.
        deps_.fileReveal->reveal(job.destination, [log = deps_.log](const std::optional<std::string>& failure) {
            if (failure && log) {
                log(DiagnosticLogLevel::warn, "record reveal failed reason=" + *failure);
            }
        });
    }
}

void ScreenshotRecording::exportFailed(const std::shared_ptr<RecordingTask>& task, const Export& job,
                                       const std::exception_ptr& error, const std::optional<fs::path>& rendered) {
    if (exportTask_ == task) {
        exportTask_.reset();
    }
    if (rendered) {
        removeAllQuietly(*rendered);
    }
    if (isCancellation(error)) {
        discardResult(job.result);
    } else {
        // Whether the destination was chosen in the dialog or named by itself, the status
        // line goes with the session: the log keeps why the file was not written.
        log(DiagnosticLogLevel::error, "record export failed=" + diagnosticFailureText(error));
    }
    if (sessionID_ != job.sessionID) {
        return;
    }
    pendingResult_.reset();
    host_->leaveClickThroughRecordingChrome(true);
    host_->setPhase(CaptureInteractionState::annotating);
    if (isCancellation(error)) {
        host_->setStatusMessage(kExportCancelledText);
        answerQuitKeeping(std::nullopt);
    } else {
        (void)reportKeptFile(QPointer(this), job.sessionID, keptPathOf(job.result),
                             [clause = clauseOf(error)](const fs::path& where) {
                                 return exportFailedPrefix + clause + keptFilesText + where.string();
                             });
    }
    session_.reset();
}

QCoro::Task<> ScreenshotRecording::reportKeptFile(QPointer<ScreenshotRecording> self, QUuid sessionID, fs::path kept,
                                                  std::function<std::string(const fs::path&)> describe) {
    const std::shared_ptr<FileSystem> files = self->deps_.fileSystem;
    if (kept.empty() || !files || !self->deps_.runDetached) {
        self->host_->setStatusMessage(describe(kept));
        self->answerQuitKeeping(std::nullopt);
        co_return;
    }
    const fs::path folder = self->recordingsFolder();
    std::function<fs::path()> keep = [files, kept, folder] {
        const fs::path where = ScreenRecordTemporaryFolder::keepOutside(*files, kept, folder);
        // Out of the private folder a kept recording is the user's own file, like every
        // recording saved.
        if (const std::optional<FileStatus> status = files->status(where); status && status->isRegular()) {
            files->setMode(where, newUserFileMode());
        }
        return where;
    };
    auto keeping = awaitDetached<fs::path>(self->deps_.runDetached, self->deps_.mainExecutor, std::move(keep));
    const PersistenceResult<fs::path> moved = co_await keeping;
    if (!self || self->sessionID_ != sessionID || self->keptAsItStoodAtQuit_) {
        co_return;
    }
    fs::path where = kept;
    if (moved.succeeded()) {
        where = moved.value();
    } else {
        self->log(DiagnosticLogLevel::warn,
                  "record kept file stays in the temporary folder reason=" + diagnosticFailureText(moved.error()));
    }
    self->host_->setStatusMessage(describe(where));
    self->answerQuitKeeping(std::nullopt);
}

std::function<void(double)> ScreenshotRecording::progressReporter(std::string prefix, const QUuid& sessionID) const {
    return [self = QPointer(const_cast<ScreenshotRecording*>(this)), executor = deps_.mainExecutor,
            prefix = std::move(prefix), sessionID](double fraction) {
        const int percent = static_cast<int>(std::trunc(std::clamp(fraction, 0.0, 1.0) * 100));
        executor->post([self, prefix, sessionID, percent] {
            if (self && self->sessionID_ == sessionID) {
                self->host_->setStatusMessage(prefix + std::to_string(percent) + "%");
            }
        });
    };
}

} // namespace tavrilune
