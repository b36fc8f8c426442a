#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/capture/session/CaptureFrames.h"
#include "app/capture/session/ScreenshotRecording.h"
#include "app/panels/design/PanelTheme.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/CancellationCheck.h"

namespace tavrilune {

namespace {

constexpr double kCountdownStepSeconds = 1;
constexpr int kCountdownFrom = 3;

constexpr const char* kCancelledText = "已取消录屏";
constexpr const char* kFailedPrefix = "录屏失败：";

// The session's error when it keeps a temporary file or folder for the user.
std::optional<ScreenRecordSession::SessionError> keptFileError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ScreenRecordSession::SessionError& failure) {
        if (!failure.recoveryPath().empty()) {
            return failure;
        }
    } catch (...) {
    }
    return std::nullopt;
}

bool isRecordingPhase(CaptureInteractionState phase) {
    return phase == CaptureInteractionState::countdown || phase == CaptureInteractionState::recording ||
           phase == CaptureInteractionState::exporting;
}

ScreenRecordAccent themeAccent() {
    const ThemeColor& accent = PanelTheme::current().palette.accent;
    return {accent.red, accent.green, accent.blue};
}

} // namespace

// What a recording attempt captures when it starts.
struct ScreenshotRecording::Attempt {
    ScreenRecordSettings settings;
    QUuid sessionID;
    std::uint32_t displayID = 1;
    ScreenshotRect selection;
};

std::optional<std::size_t> ScreenshotRecording::screenIndexShowing(const ScreenshotRect& screenFrame,
                                                                   const std::vector<PanelScreen>& screens) {
    const PanelScreenFrame frame = frameOf(screenFrame);
    for (std::size_t index = 0; index < screens.size(); ++index) {
        if (screens[index].frame == frame) {
            return index;
        }
    }
    for (std::size_t index = 0; index < screens.size(); ++index) {
        if (screens[index].frame.intersects(frame)) {
            return index;
        }
    }
    return std::nullopt;
}

std::uint32_t ScreenshotRecording::displayID(const ScreenshotRect& screenFrame, const std::vector<PanelScreen>& screens,
                                             const std::optional<PanelScreen>& mainScreen) {
    if (const auto index = screenIndexShowing(screenFrame, screens)) {
        return static_cast<std::uint32_t>(*index + 1);
    }
    if (mainScreen) {
        for (std::size_t index = 0; index < screens.size(); ++index) {
            if (screens[index].id == mainScreen->id) {
                return static_cast<std::uint32_t>(index + 1);
            }
        }
    }
    return 1;
}

void ScreenshotRecording::start() {
    if (!host_ || host_->phase() != CaptureInteractionState::annotating || !host_->selectionRect()) {
        return;
    }
    setPopoverShown(false);
    host_->hideRecordSettingsPanel();
    host_->letTextEngineGo();
    ScreenRecordSettings settings = draft_;
    settings.durationSeconds = ScreenRecordSettings::clampDuration(settings.durationSeconds);
    setDraft(settings);
    // A refused write is reported by the store; the recording goes on with the draft.
    if (const auto appState = host_->appState()) {
        appState->updateSettings([settings](AppSettings& stored) { stored.screenRecordSettings = settings; });
    }
    const std::uint32_t display =
        deps_.desktop ? displayID(host_->screenFrame(), deps_.desktop->screens(), deps_.desktop->mainScreen()) : 1;
    setProgress(0, settings.durationSeconds, settings.durationSeconds);
    setCountdownValue(std::nullopt);
    setKeyHUDUnavailable(false);
    clearAudioUnavailable();
    host_->setStatusMessage(std::nullopt);
    sessionID_ = QUuid::createUuid();
    host_->dropAnnotationEdits();
    const ScreenshotRect selection = *host_->selectionRect();
    host_->enterClickThroughRecordingChrome(selection);

    if (prepareTask_) {
        prepareTask_->cancel();
    }
    auto task = std::make_shared<RecordingTask>();
    prepareTask_ = task;
    (void)runPrepare(QPointer(this), std::move(task), Attempt{settings, sessionID_, display, selection});
}

void ScreenshotRecording::checkAttempt(const QUuid& sessionID) const {
    if (sessionID_ != sessionID) {
        throw CancellationError();
    }
}

// Every step after a wait first checks that the attempt is still the current one; a
// cancel or a new start has then taken care of the screen already.
QCoro::Task<> ScreenshotRecording::runPrepare(QPointer<ScreenshotRecording> self, std::shared_ptr<RecordingTask> task,
                                              Attempt attempt) {
    try {
        auto starting = self->startSession(attempt);
        if (attempt.settings.countdownEnabled) {
            co_await countDown(self, task, attempt.sessionID);
        }
        task->throwIfCancelled();
        self->checkAttempt(attempt.sessionID);
        self->beginRecording(attempt.settings.durationSeconds);
        ScreenRecordSession::Result result = co_await std::move(starting);
        if (!self || self->keptAsItStoodAtQuit_) {
            co_return;
        }
        if (self->sessionID_ != attempt.sessionID) {
            self->discardResult(result);
            co_return;
        }
        self->handOver(std::move(result), attempt);
    } catch (...) {
        if (self) {
            self->failPrepare(std::current_exception(), attempt);
        }
    }
    if (self && self->prepareTask_ == task) {
        self->prepareTask_.reset();
    }
}

// The session gets ready while the countdown runs: its stream, sound and encoder are warm
// when the countdown ends, and only its clock is left to start.
QCoro::Task<ScreenRecordSession::Result> ScreenshotRecording::startSession(const Attempt& attempt) {
    if (!deps_.makeRecordSession) {
        throw ScreenRecordSession::SessionError::streamStartFailed("当前构建无法录屏。");
    }
    const QUuid id = attempt.sessionID;
    session_ = deps_.makeRecordSession();
    session_->setAudioUnavailableHandler([self = QPointer(this), id](AudioSource source) {
        if (self && self->sessionID_ == id) {
            self->setAudioUnavailable(source);
        }
    });
    if (attempt.settings.countdownEnabled) {
        session_->holdStart();
    }
    auto onProgress = [self = QPointer(this), id](double elapsed, double remaining) {
        if (self && self->sessionID_ == id) {
            self->setProgress(elapsed, remaining, self->totalDuration());
        }
    };
    const ScreenshotRect& screen = host_->screenFrame();
    return session_->start(attempt.selection, Rect{{screen.x, screen.y}, {screen.width, screen.height}},
                           attempt.displayID, host_->recordChromeWindowIDs(), attempt.settings, deps_.recordOverlay,
                           themeAccent(), std::move(onProgress));
}

QCoro::Task<> ScreenshotRecording::countDown(QPointer<ScreenshotRecording> self, std::shared_ptr<RecordingTask> task,
                                             QUuid sessionID) {
    self->host_->setPhase(CaptureInteractionState::countdown);
    self->host_->updateRecordCountdownPanel();
    for (int value = kCountdownFrom; value >= 1; --value) {
        task->throwIfCancelled();
        self->setCountdownValue(value);
        self->host_->updateRecordCountdownPanel();
        RecordingSleep second(*self->deps_.scheduler, kCountdownStepSeconds, task);
        co_await second;
        if (!self) {
            throw CancellationError();
        }
        self->checkAttempt(sessionID);
    }
    self->setCountdownValue(std::nullopt);
    self->host_->takeDownCountdownPanel();
    self->host_->updateRecordCountdownPanel();
}

// With the countdown off the screen the recording may read it. A cancel or a new start
// would have replaced the attempt, and with it the session.
void ScreenshotRecording::beginRecording(double duration) {
    host_->setPhase(CaptureInteractionState::recording);
    setProgress(0, duration, duration);
    host_->updateRecordCountdownPanel();
    session_->releaseStart();
}

void ScreenshotRecording::handOver(ScreenRecordSession::Result result, const Attempt& attempt) {
    if (quitKeeping_) {
        // The zoom's render could outlast the end of the session: at quit the recording is
        // kept as it was taken.
        result.autoZoom.reset();
    }
    if (attempt.settings.showKeyHUD && deps_.recordOverlay && !deps_.recordOverlay->keyCaptureAvailable()) {
        setKeyHUDUnavailable(true);
    }
    const bool prerenders = result.autoZoom && result.mp4TempURL;
    const bool logsPlan = !result.autoZoom;
    const std::optional<ScreenRecordTelemetry> telemetry = result.telemetry;
    pendingResult_ = std::move(result);
    if (prerenders) {
        startAutoZoomPrerender(attempt.sessionID);
    } else if (logsPlan) {
        logAutoZoomPlan(telemetry, attempt.settings);
    }
    setProgress(totalDuration_, 0, totalDuration_);
    host_->setPhase(CaptureInteractionState::exporting);
    host_->updateRecordCountdownPanel();
    finishExport(attempt.settings, attempt.sessionID);
}

void ScreenshotRecording::failPrepare(const std::exception_ptr& error, const Attempt& attempt) {
    if (sessionID_ != attempt.sessionID) {
        return;
    }
    host_->leaveClickThroughRecordingChrome(true);
    if (isCancellation(error)) {
        if (isRecordingPhase(host_->phase())) {
            host_->setPhase(CaptureInteractionState::annotating);
            host_->setStatusMessage(kCancelledText);
        }
        answerQuitKeeping(std::nullopt);
        return;
    }
    host_->setPhase(CaptureInteractionState::annotating);
    if (const std::optional<ScreenRecordSession::SessionError> kept = keptFileError(error)) {
        (void)reportKeptFile(QPointer(this), attempt.sessionID, kept->recoveryPath(),
                             [failure = *kept](const std::filesystem::path& where) {
                                 return kFailedPrefix + failure.keptAt(where.string()).description();
                             });
    } else {
        host_->setStatusMessage(std::string(kFailedPrefix) + describeFailure(error));
        answerQuitKeeping(std::nullopt);
    }
    session_.reset();
}

void ScreenshotRecording::stopEarly() {
    if (!host_ || host_->phase() != CaptureInteractionState::recording || !session_) {
        return;
    }
    session_->stopAndExport();
}

void ScreenshotRecording::cancel() {
    if (!host_) {
        return;
    }
    sessionID_ = QUuid::createUuid();
    if (auto exporting = std::exchange(exportTask_, nullptr)) {
        exporting->cancel();
    }
    if (auto preparing = std::exchange(prepareTask_, nullptr)) {
        preparing->cancel();
    }
    setCountdownValue(std::nullopt);
    if (session_) {
        session_->cancel();
        session_.reset();
    }
    discardResult(std::exchange(pendingResult_, std::nullopt));
    host_->leaveClickThroughRecordingChrome(false);
    host_->setPhase(CaptureInteractionState::idle);
    host_->tearDownSession();
    answerQuitKeeping(std::nullopt);
}

void ScreenshotRecording::abandon() {
    sessionID_ = QUuid::createUuid();
    if (exportTask_) {
        std::exchange(exportTask_, nullptr)->cancel();
    }
    if (host_ && isRecordingPhase(host_->phase())) {
        if (prepareTask_) {
            std::exchange(prepareTask_, nullptr)->cancel();
        }
        if (session_) {
            session_->cancel();
        }
        session_.reset();
    }
    setPopoverShown(false);
    discardResult(std::exchange(pendingResult_, std::nullopt));
}

void ScreenshotRecording::endWithSession() {
    if (std::unique_ptr<DialogHandle> dialog = std::move(saveDialog_)) {
        dialog->reject();
    }
    session_.reset();
    cancelAutoZoomPrerender();
    pendingResult_.reset();
    setPopoverShown(false);
    setKeyHUDUnavailable(false);
    for (std::shared_ptr<RecordingTask>* task : {&prepareTask_, &exportTask_}) {
        if (*task) {
            std::exchange(*task, nullptr)->cancel();
        }
    }
    setCountdownValue(std::nullopt);
}

void ScreenshotRecording::discardResult(const std::optional<ScreenRecordSession::Result>& result) {
    cancelAutoZoomPrerender();
    // What the end of the program kept or named stays where it is.
    if (!result || keptAsItStoodAtQuit_) {
        return;
    }
    std::vector<std::filesystem::path> doomed;
    if (result->mp4TempURL) {
        doomed.push_back(*result->mp4TempURL);
    }
    if (result->gifSpool) {
        doomed.push_back(result->gifSpool->directory);
    }
    if (doomed.empty()) {
        return;
    }
    deps_.runDetached([doomed = std::move(doomed)] {
        for (const std::filesystem::path& path : doomed) {
            // A file that cannot go stays in the temporary folder; the other still goes.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    });
}

} // namespace tavrilune
