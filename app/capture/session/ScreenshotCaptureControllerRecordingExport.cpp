#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "app/capture/recording/ScreenRecordGIFImage.h"
#include "app/capture/session/ScreenshotCaptureController.h"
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
constexpr const char* kExportFailedPrefix = "导出失败：";
constexpr const char* kKeptFilesText = "。临时文件保留在 ";
constexpr const char* kNotKeptText = "录屏未能保存。";
constexpr const char* kStillFinishingText = "录屏在退出前没有结束，临时文件保留在 ";
constexpr const char* kGIFFramesKeptText = "GIF 在退出前没有写完，录下的帧保留在 ";
constexpr const char* kGIFFramesTail = "-GIF帧";
constexpr mode_t kOutputFolderMode = 0700;

void removeAllQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// The sentence of a failure without its closing full stop, so that the message can go on.
std::string clauseOf(const std::exception_ptr& error) {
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

FileTypeFilter filterFor(ScreenRecordFileFormat format) {
    return format == ScreenRecordFileFormat::gif ? FileTypeFilter{"GIF 动图", {"gif"}}
                                                 : FileTypeFilter{"MP4 视频", {"mp4"}};
}

} // namespace

// One export to a chosen destination.
struct ScreenshotCaptureController::RecordingExport {
    ScreenRecordFileFormat format = ScreenRecordFileFormat::mp4;
    ScreenRecordSession::Result result;
    QUuid sessionID;
    fs::path destination;
    std::int64_t framesPerSecond = 15;
};

bool ScreenshotCaptureController::keepRecordingAtQuit(std::function<void(RecordingKeptAtQuit)> done) {
    if (phase_ == CaptureInteractionState::recording && recordSession_) {
        quitKeeping_ = std::move(done);
        recordSession_->stopAndExport();
        return true;
    }
    const bool asking = recordingSavePanel_ && pendingRecordingResult_;
    if (phase_ != CaptureInteractionState::exporting || !(asking || recordPrepareTask_ || recordExportTask_)) {
        return false;
    }
    quitKeeping_ = std::move(done);
    dropAutoZoomAtQuit();
    if (asking) {
        // Nobody will answer the dialog now: the recording goes where it would have gone
        // without one.
        ++savePanelGeneration_;
        std::exchange(recordingSavePanel_, nullptr)->reject();
        ScreenRecordSettings settings = recordDraft_;
        settings.exportFormat =
            pendingRecordingResult_->gifSpool ? ScreenRecordFileFormat::gif : ScreenRecordFileFormat::mp4;
        finishRecordingExport(settings, recordingSessionID_);
    }
    // Otherwise the stop or the export under way answers when it ends.
    return true;
}

void ScreenshotCaptureController::keepRecordingAsItStandsAtQuit() {
    if (!quitKeeping_) {
        return;
    }
    keptAsItStoodAtQuit_ = true;
    // The install or the GIF's writing stops at its token; the zoom at its own.
    if (recordExportTask_) {
        recordExportTask_->cancel();
    }
    dropAutoZoomAtQuit();
    RecordingKeptAtQuit kept = keepRecordingAsItStands();
    if (deps_.log) {
        deps_.log(kept.file ? DiagnosticLogLevel::warn : DiagnosticLogLevel::error,
                  "record export given up at quit kept=" +
                      (kept.file ? kept.file->string() : std::string("none reason=") + kept.failure));
    }
    answerQuitKeeping(std::move(kept.file), std::move(kept.failure));
}

// Only names change here, on the main thread: a move within one file system touches no
// data, and the end of the program waits for nothing else.
RecordingKeptAtQuit ScreenshotCaptureController::keepRecordingAsItStands() {
    RecordingKeptAtQuit kept;
    const std::shared_ptr<FileSystem> files = deps_.outputs.fileSystem;
    if (!pendingRecordingResult_ || !files) {
        // The recording's own writer is still finishing it.
        const fs::path temporary = deps_.recordingTemporaryFolder ? deps_.recordingTemporaryFolder() : fs::path();
        kept.failure = kStillFinishingText + temporary.string();
        return kept;
    }
    const ScreenRecordSession::Result& result = *pendingRecordingResult_;
    const bool movie = result.mp4TempURL.has_value();
    const fs::path from = movie ? *result.mp4TempURL : (result.gifSpool ? result.gifSpool->directory : fs::path());
    if (from.empty()) {
        kept.failure = kNotKeptText;
        return kept;
    }
    const fs::path folder = recordingsFolder();
    try {
        files->createDirectories(folder, kOutputFolderMode);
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
            kept.failure = kExportFailedPrefix + clauseOf(std::current_exception()) + kKeptFilesText + from.string();
        }
    }
    pendingRecordingResult_.reset();
    return kept;
}

fs::path ScreenshotCaptureController::recordingsFolder() const {
    const std::shared_ptr<AppState> appState = state();
    return ScreenRecordExporter::resolvedOutputDirectory(appState ? appState->settings().screenRecordSettings
                                                                  : recordDraft_,
                                                         deps_.moviesFolder ? deps_.moviesFolder() : fs::path());
}

fs::path ScreenshotCaptureController::freeRecordingName(const fs::path& folder, std::string_view extension,
                                                        std::string_view tail,
                                                        const std::optional<fs::path>& taken) const {
    const std::string name = timestampedCaptureName(deps_.outputs.clock.get(), extension.empty() ? "x" : extension);
    const std::string stem = name.substr(0, name.rfind('.')) + std::string(tail);
    const std::string dotted = extension.empty() ? "" : "." + std::string(extension);
    fs::path destination = folder / (stem + dotted);
    for (int suffix = 2; destination == taken || deps_.outputs.fileSystem->status(destination); ++suffix) {
        destination = folder / (stem + "-" + std::to_string(suffix) + dotted);
    }
    return destination;
}

void ScreenshotCaptureController::answerQuitKeeping(std::optional<fs::path> file, std::string failure) {
    if (!quitKeeping_) {
        return;
    }
    RecordingKeptAtQuit outcome;
    outcome.file = std::move(file);
    if (!outcome.file) {
        outcome.failure = !failure.empty() ? std::move(failure) : statusMessage_.value_or(kNotKeptText);
    }
    std::exchange(quitKeeping_, nullptr)(std::move(outcome));
}

void ScreenshotCaptureController::finishRecordingExport(const ScreenRecordSettings& settings, const QUuid& sessionID) {
    const bool asks = settings.askOutputPathEveryTime && !quitKeeping_;
    if (asks || !deps_.outputs.fileSystem) {
        exportRecordedFrames(settings.exportFormat, std::nullopt, sessionID);
        return;
    }
    const fs::path folder =
        ScreenRecordExporter::resolvedOutputDirectory(settings, deps_.moviesFolder ? deps_.moviesFolder() : fs::path());
    try {
        deps_.outputs.fileSystem->createDirectories(folder, kOutputFolderMode);
    } catch (const std::exception&) {
        if (quitKeeping_ && recordingSessionID_ == sessionID && pendingRecordingResult_) {
            // No dialog can ask any more: the temporary file stays, and the message says where.
            const ScreenRecordSession::Result& result = *pendingRecordingResult_;
            const fs::path kept =
                result.mp4TempURL ? *result.mp4TempURL : (result.gifSpool ? result.gifSpool->directory : fs::path());
            leaveClickThroughRecordingChrome(true);
            setPhase(CaptureInteractionState::annotating);
            setStatusMessage(kExportFailedPrefix + clauseOf(std::current_exception()) + kKeptFilesText + kept.string());
            pendingRecordingResult_.reset();
            answerQuitKeeping(std::nullopt);
            return;
        }
        // The save dialog asks instead; the folder's trouble needs no message of its own.
        exportRecordedFrames(settings.exportFormat, std::nullopt, sessionID);
        return;
    }
    exportRecordedFrames(settings.exportFormat, freeRecordingName(folder, pathExtension(settings.exportFormat)),
                         sessionID);
}

void ScreenshotCaptureController::exportRecordedFrames(ScreenRecordFileFormat format,
                                                       std::optional<fs::path> preferredURL, const QUuid& sessionID) {
    const auto backToAnnotating = [this](const char* message) {
        leaveClickThroughRecordingChrome(true);
        setPhase(CaptureInteractionState::annotating);
        setStatusMessage(message);
        answerQuitKeeping(std::nullopt);
    };
    if (recordingSessionID_ != sessionID || !pendingRecordingResult_) {
        backToAnnotating(kNothingToExportText);
        return;
    }
    ScreenRecordSession::Result result = *pendingRecordingResult_;
    const std::int64_t framesPerSecond = recordDraft_.framesPerSecond;
    if (format == ScreenRecordFileFormat::gif && !result.gifSpool) {
        backToAnnotating(kNoFramesText);
        discardRecordingResult(result);
        pendingRecordingResult_.reset();
        return;
    }
    if (format == ScreenRecordFileFormat::mp4 && !result.mp4TempURL) {
        // The result stays pending.
        backToAnnotating(kNoVideoText);
        return;
    }
    if (preferredURL) {
        startRecordingExport({format, std::move(result), sessionID, std::move(*preferredURL), framesPerSecond});
        return;
    }

    leaveClickThroughRecordingChrome(false);
    setPhase(CaptureInteractionState::exporting);
    if (!deps_.outputs.fileDialogs) {
        answerRecordingSavePanel(savePanelGeneration_, sessionID, std::move(result), format, framesPerSecond,
                                 std::nullopt);
        return;
    }
    const std::string formatName(displayName(format));
    SaveFileRequest request;
    request.title = "保存录屏";
    request.message = "将录屏保存为 " + formatName;
    request.proposedName = timestampedCaptureName(deps_.outputs.clock.get(), pathExtension(format));
    request.filter = filterFor(format);
    request.defaultSuffix = std::string(pathExtension(format));
    if (const auto appState = state()) {
        const std::string& stored = appState->settings().screenRecordSettings.outputDirectoryPath;
        if (!Text::trimmed(stored).empty()) {
            request.startFolder = fs::path(stored);
        }
    }
    request.modality = DialogModality::freeStanding();
    const std::uint64_t dialog = ++savePanelGeneration_;
    // A dialog kept before is let go, not closed.
    recordingSavePanel_ =
        deps_.outputs.fileDialogs->save(std::move(request), [this, alive = alive_, dialog, sessionID, result, format,
                                                             framesPerSecond](std::optional<fs::path> path) {
            if (*alive) {
                answerRecordingSavePanel(dialog, sessionID, result, format, framesPerSecond, std::move(path));
            }
        });
}

void ScreenshotCaptureController::answerRecordingSavePanel(std::uint64_t dialog, const QUuid& sessionID,
                                                           ScreenRecordSession::Result result,
                                                           ScreenRecordFileFormat format, std::int64_t framesPerSecond,
                                                           std::optional<fs::path> path) {
    if (dialog != savePanelGeneration_) {
        return;
    }
    recordingSavePanel_.reset();
    if (recordingSessionID_ != sessionID) {
        discardRecordingResult(result);
        return;
    }
    if (path) {
        startRecordingExport({format, std::move(result), sessionID, std::move(*path), framesPerSecond});
        return;
    }
    discardRecordingResult(result);
    pendingRecordingResult_.reset();
    recordSession_.reset();
    tearDownSession();
}

void ScreenshotCaptureController::startRecordingExport(RecordingExport job) {
    if (recordingSessionID_ != job.sessionID) {
        discardRecordingResult(job.result);
        return;
    }
    setStatusMessage(kSavingText);
    exportDestination_ = job.destination;
    auto task = std::make_shared<RecordingTask>();
    recordExportTask_ = task;
    (void)runRecordingExport(QPointer(this), std::move(task), std::move(job));
}

QCoro::Task<> ScreenshotCaptureController::reportKeptFile(QPointer<ScreenshotCaptureController> self, QUuid sessionID,
                                                          fs::path kept,
                                                          std::function<std::string(const fs::path&)> describe) {
    const std::shared_ptr<FileSystem> files = self->deps_.outputs.fileSystem;
    if (kept.empty() || !files || !self->deps_.runDetached) {
        self->setStatusMessage(describe(kept));
        self->answerQuitKeeping(std::nullopt);
        co_return;
    }
    const std::shared_ptr<AppState> appState = self->state();
    const fs::path folder = ScreenRecordExporter::resolvedOutputDirectory(
        appState ? appState->settings().screenRecordSettings : ScreenRecordSettings{},
        self->deps_.moviesFolder ? self->deps_.moviesFolder() : fs::path());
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
    if (!self || self->recordingSessionID_ != sessionID || self->keptAsItStoodAtQuit_) {
        co_return;
    }
    fs::path where = kept;
    if (moved.succeeded()) {
        where = moved.value();
    } else if (self->deps_.log) {
        self->deps_.log(DiagnosticLogLevel::warn, "record kept file stays in the temporary folder reason=" +
                                                      diagnosticFailureText(moved.error()));
    }
    self->setStatusMessage(describe(where));
    self->answerQuitKeeping(std::nullopt);
}

std::function<void(double)> ScreenshotCaptureController::recordingProgressReporter(std::string prefix,
                                                                                   const QUuid& sessionID) const {
    return [self = QPointer(const_cast<ScreenshotCaptureController*>(this)), executor = deps_.mainExecutor,
            prefix = std::move(prefix), sessionID](double fraction) {
        const int percent = static_cast<int>(std::trunc(std::clamp(fraction, 0.0, 1.0) * 100));
        executor->post([self, prefix, sessionID, percent] {
            if (self && self->recordingSessionID_ == sessionID) {
                self->setStatusMessage(prefix + std::to_string(percent) + "%");
            }
        });
    };
}

QCoro::Task<> ScreenshotCaptureController::runRecordingExport(QPointer<ScreenshotCaptureController> self,
                                                              std::shared_ptr<RecordingTask> task,
                                                              RecordingExport job) {
    const ScreenRecordSession::Result& result = job.result;
    std::optional<fs::path> rendered;
    try {
        FileSystem& files = *self->deps_.outputs.fileSystem;
        UuidSource& uuids = *self->deps_.uuids;
        const std::stop_token stop = task->stopToken();
        if (job.format == ScreenRecordFileFormat::mp4 && result.mp4TempURL) {
            auto finishing = self->finishAutoZoom(result.autoZoom, *result.mp4TempURL, job.sessionID, task);
            const fs::path finalFile = co_await std::move(finishing);
            if (!self || self->keptAsItStoodAtQuit_) {
                co_return;
            }
            task->throwIfCancelled();
            if (finalFile != *result.mp4TempURL) {
                rendered = finalFile;
            }
            std::function<void()> install = [&files, &uuids, finalFile, to = job.destination, stop,
                                             onProgress =
                                                 self->recordingProgressReporter(kSavingVideoPrefix, job.sessionID)] {
                ScreenRecordExporter::installFinishedFile(files, uuids, finalFile, to, onProgress, stop);
            };
            auto installing =
                awaitDetached<void>(self->deps_.runDetached, self->deps_.mainExecutor, std::move(install));
            const PersistenceResult<void> installed = co_await installing;
            installed.value();
            if (rendered) {
                rendered.reset();
                removeAllQuietly(*result.mp4TempURL);
            }
        } else if (job.format == ScreenRecordFileFormat::gif && result.gifSpool) {
            const int fps = static_cast<int>(std::min(job.framesPerSecond, ScreenRecordSettings::gifMaxFPS));
            std::function<void()> write = [&files, &uuids, spool = *result.gifSpool, fps, to = job.destination, stop,
                                           onProgress =
                                               self->recordingProgressReporter(kSavingGIFPrefix, job.sessionID)] {
                mediaModule().exportGIF(files, uuids, spool, fps, to, onProgress,
                                        ScreenRecordGIFPixels::decodeImageFile, stop);
                // The spool's frames are no longer needed; a folder that will not go stays.
                (void)removeTree(files, spool.directory);
            };
            auto writing = awaitDetached<void>(self->deps_.runDetached, self->deps_.mainExecutor, std::move(write));
            const PersistenceResult<void> written = co_await writing;
            written.value();
        }
        if (!self || self->keptAsItStoodAtQuit_) {
            co_return;
        }
        if (self->recordingSessionID_ != job.sessionID) {
            removeAllQuietly(job.destination);
            self->discardRecordingResult(result);
            co_return;
        }
        self->pendingRecordingResult_.reset();
        self->recordExportTask_.reset();
        self->recordSession_.reset();
        self->leaveClickThroughRecordingChrome(false);
        self->tearDownSession();
        if (self->quitKeeping_) {
            // A file browser opening as the program ends would outlive what asked for it.
            self->answerQuitKeeping(job.destination);
        } else if (self->deps_.fileReveal) {
            // The recording's windows are gone by now: the log is where a desktop without a
            // file browser hears of it.
            self->deps_.fileReveal->reveal(
                job.destination, [log = self->deps_.log](const std::optional<std::string>& failure) {
                    if (failure && log) {
                        log(DiagnosticLogLevel::warn, "record reveal failed reason=" + *failure);
                    }
                });
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self || self->keptAsItStoodAtQuit_) {
            co_return;
        }
        if (self->recordExportTask_ == task) {
            self->recordExportTask_.reset();
        }
        if (rendered) {
            removeAllQuietly(*rendered);
        }
        const bool current = self->recordingSessionID_ == job.sessionID;
        if (isCancellation(error)) {
            self->discardRecordingResult(result);
        } else if (self->deps_.log) {
            // Whether the destination was chosen in the dialog or named by itself, the status
            // line goes with the session: the log keeps why the file was not written.
            self->deps_.log(DiagnosticLogLevel::error, "record export failed=" + diagnosticFailureText(error));
        }
        if (current) {
            self->pendingRecordingResult_.reset();
            self->leaveClickThroughRecordingChrome(true);
            self->setPhase(CaptureInteractionState::annotating);
            if (isCancellation(error)) {
                self->setStatusMessage(kExportCancelledText);
                self->answerQuitKeeping(std::nullopt);
            } else {
                const fs::path kept = result.mp4TempURL ? *result.mp4TempURL
                                                        : (result.gifSpool ? result.gifSpool->directory : fs::path());
                (void)reportKeptFile(self, job.sessionID, kept, [clause = clauseOf(error)](const fs::path& where) {
                    return kExportFailedPrefix + clause + kKeptFilesText + where.string();
                });
            }
            self->recordSession_.reset();
        }
    }
}

} // namespace tavrilune
