#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include <QWindow>

#include "app/capture/session/CaptureFrames.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/capture/session/ScreenshotRecognition.h"
#include "app/panels/design/PanelTheme.h"
#include "app/persistence/PersistenceFailureText.h"
#include "app/state/AppState.h"
#include "app/state/CancellationCheck.h"
#include "core/capture/ScreenshotChromeLayout.h"

namespace tavrilune {

namespace {

constexpr double kRecordingHUDWidth = 400;
constexpr double kRecordingHUDHeight = 76;
constexpr double kFrameOutset = 3;
constexpr double kCountdownSide = 120;
constexpr double kCountdownStepSeconds = 1;
constexpr int kCountdownFrom = 3;
const ScreenshotRect kNoScreenBounds{0, 0, 800, 600};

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

// The screen showing `screenFrame`, as the display selection finds it: the one of that very
// frame, else the first meeting it; its place in the list.
std::optional<std::size_t> screenIndexShowing(const ScreenshotRect& screenFrame,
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
struct ScreenshotCaptureController::RecordingAttempt {
    ScreenRecordSettings settings;
    QUuid sessionID;
    std::uint32_t displayID = 1;
    ScreenshotRect selection;
};

std::uint32_t ScreenshotCaptureController::recordingDisplayID(const ScreenshotRect& screenFrame,
                                                              const std::vector<PanelScreen>& screens,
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

ScreenshotRect ScreenshotCaptureController::hudBounds(const ScreenshotRect& screenFrame,
                                                      const std::vector<PanelScreen>& screens,
                                                      const std::optional<PanelScreen>& mainScreen) {
    if (const auto index = screenIndexShowing(screenFrame, screens)) {
        return rectOf(screens[*index].visibleFrame);
    }
    return mainScreen ? rectOf(mainScreen->visibleFrame) : kNoScreenBounds;
}

ScreenshotRect ScreenshotCaptureController::recordHUDFrame(const ScreenshotRect& selection,
                                                           const ScreenshotRect& screenFrame,
                                                           const std::vector<PanelScreen>& screens,
                                                           const std::optional<PanelScreen>& mainScreen) {
    const ScreenshotRect bounds = hudBounds(screenFrame, screens, mainScreen);
    std::vector<ScreenshotRect> visibleFrames;
    for (const PanelScreen& screen : screens) {
        visibleFrames.push_back(rectOf(screen.visibleFrame));
    }
    // With the selection over every screen nowhere is the HUD out of the picture; a
    // recording still shows it at its usual place.
    return ScreenshotChromeLayout::hudFrame(selection, kRecordingHUDWidth, kRecordingHUDHeight, bounds, visibleFrames)
        .value_or(ScreenshotChromeLayout::topCentre(bounds, kRecordingHUDWidth, kRecordingHUDHeight));
}

void ScreenshotCaptureController::setRecordDraft(ScreenRecordSettings draft) {
    if (recordDraft_ == draft) {
        return;
    }
    recordDraft_ = std::move(draft);
    Q_EMIT recordDraftChanged();
}

void ScreenshotCaptureController::beginRecordingFromPopover() {
    if (phase_ != CaptureInteractionState::annotating || !selection_->rect()) {
        return;
    }
    recording_->setPopoverShown(false);
    hideRecordSettingsPanel();
    // A recording reads no text: an engine still loading would take a processor from its
    // first frames.
    recognition_->stopLoading();
    ScreenRecordSettings settings = recordDraft_;
    settings.durationSeconds = ScreenRecordSettings::clampDuration(settings.durationSeconds);
    setRecordDraft(settings);
    // A refused write is reported by the store; the recording goes on with the draft.
    if (const auto appState = state()) {
        appState->updateSettings([settings](AppSettings& stored) { stored.screenRecordSettings = settings; });
    }
    const std::uint32_t displayID =
        recordingDisplayID(screenFrame_, deps_.desktop->screens(), deps_.desktop->mainScreen());
    recording_->setProgress(0, settings.durationSeconds, settings.durationSeconds);
    recording_->setCountdownValue(std::nullopt);
    recording_->setKeyHUDUnavailable(false);
    recording_->clearAudioUnavailable();
    setStatusMessage(std::nullopt);
    recordingSessionID_ = QUuid::createUuid();
    dragSession_.reset();
    document_->setDraftAnnotation(std::nullopt);
    document_->setTextDraft(std::nullopt);
    const ScreenshotRect selection = *selection_->rect();
    enterClickThroughRecordingChrome(selection);

    if (recordPrepareTask_) {
        recordPrepareTask_->cancel();
    }
    auto task = std::make_shared<RecordingTask>();
    recordPrepareTask_ = task;
    (void)runRecordingPrepare(QPointer(this), std::move(task),
                              RecordingAttempt{settings, recordingSessionID_, displayID, selection});
}

// Every step after a wait first checks that the attempt is still the current one; a
// cancel or a new start has then taken care of the screen already.
QCoro::Task<> ScreenshotCaptureController::runRecordingPrepare(QPointer<ScreenshotCaptureController> self,
                                                               std::shared_ptr<RecordingTask> task,
                                                               RecordingAttempt attempt) {
    const auto checkAttempt = [&] {
        if (!self || self->recordingSessionID_ != attempt.sessionID) {
            throw CancellationError();
        }
    };
    try {
        if (!self->deps_.makeRecordSession) {
            throw ScreenRecordSession::SessionError::streamStartFailed("当前构建无法录屏。");
        }
        // The session gets ready while the countdown runs: its stream, sound and encoder
        // are warm when the countdown ends, and only its clock is left to start.
        const QUuid id = attempt.sessionID;
        self->recordSession_ = self->deps_.makeRecordSession();
        self->recordSession_->setAudioUnavailableHandler([self, id](AudioSource source) {
            if (self && self->recordingSessionID_ == id) {
                self->recording_->setAudioUnavailable(source);
            }
        });
        if (attempt.settings.countdownEnabled) {
            self->recordSession_->holdStart();
        }
        auto onProgress = [self, id](double elapsed, double remaining) {
            if (self && self->recordingSessionID_ == id) {
                self->recording_->setProgress(elapsed, remaining, self->recording_->totalDuration());
            }
        };
        auto starting = self->recordSession_->start(
            attempt.selection,
            Rect{{self->screenFrame_.x, self->screenFrame_.y}, {self->screenFrame_.width, self->screenFrame_.height}},
            attempt.displayID, self->recordChromeWindowIDs(), attempt.settings, self->deps_.recordOverlay,
            themeAccent(), std::move(onProgress));
        if (attempt.settings.countdownEnabled) {
            self->setPhase(CaptureInteractionState::countdown);
            self->updateRecordCountdownPanel();
            for (int value = kCountdownFrom; value >= 1; --value) {
                task->throwIfCancelled();
                self->recording_->setCountdownValue(value);
                self->updateRecordCountdownPanel();
                RecordingSleep second(*self->deps_.scheduler, kCountdownStepSeconds, task);
                co_await second;
                checkAttempt();
            }
            self->recording_->setCountdownValue(std::nullopt);
            self->takeDownCountdownPanel();
            self->updateRecordCountdownPanel();
        }
        task->throwIfCancelled();
        checkAttempt();

        const double duration = attempt.settings.durationSeconds;
        self->setPhase(CaptureInteractionState::recording);
        self->recording_->setProgress(0, duration, duration);
        self->updateRecordCountdownPanel();
        // With the countdown off the screen the recording may read it. A cancel or a new
        // start would have replaced the attempt, and with it the session.
        self->recordSession_->releaseStart();
        ScreenRecordSession::Result result = co_await std::move(starting);
        if (!self || self->keptAsItStoodAtQuit_) {
            co_return;
        }
        if (self->recordingSessionID_ != id) {
            self->discardRecordingResult(result);
            co_return;
        }
        if (self->quitKeeping_) {
            // The zoom's render could outlast the end of the session: at quit the
            // recording is kept as it was taken.
            result.autoZoom.reset();
        }
        if (attempt.settings.showKeyHUD && self->deps_.recordOverlay &&
            !self->deps_.recordOverlay->keyCaptureAvailable()) {
            self->recording_->setKeyHUDUnavailable(true);
        }
        const bool prerenders = result.autoZoom && result.mp4TempURL;
        const bool logsPlan = !result.autoZoom;
        const std::optional<ScreenRecordTelemetry> telemetry = result.telemetry;
        self->pendingRecordingResult_ = std::move(result);
        if (prerenders) {
            self->startAutoZoomPrerender(id);
        } else if (logsPlan) {
            self->logAutoZoomPlan(telemetry, attempt.settings);
        }
        self->recording_->setProgress(self->recording_->totalDuration(), 0, self->recording_->totalDuration());
        self->setPhase(CaptureInteractionState::exporting);
        self->updateRecordCountdownPanel();
        self->finishRecordingExport(attempt.settings, id);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self || self->recordingSessionID_ != attempt.sessionID) {
            co_return;
        }
        self->leaveClickThroughRecordingChrome(true);
        if (isCancellation(error)) {
            if (isRecordingPhase(self->phase_)) {
                self->setPhase(CaptureInteractionState::annotating);
                self->setStatusMessage(kCancelledText);
            }
            self->answerQuitKeeping(std::nullopt);
        } else {
            self->setPhase(CaptureInteractionState::annotating);
            if (const std::optional<ScreenRecordSession::SessionError> kept = keptFileError(error)) {
                (void)reportKeptFile(self, attempt.sessionID, kept->recoveryPath(),
                                     [failure = *kept](const std::filesystem::path& where) {
                                         return kFailedPrefix + failure.keptAt(where.string()).description();
                                     });
            } else {
                self->setStatusMessage(std::string(kFailedPrefix) + describeFailure(error));
                self->answerQuitKeeping(std::nullopt);
            }
            self->recordSession_.reset();
        }
    }
    if (self && self->recordPrepareTask_ == task) {
        self->recordPrepareTask_.reset();
    }
}

void ScreenshotCaptureController::stopRecordingEarly() {
    if (phase_ != CaptureInteractionState::recording || !recordSession_) {
        return;
    }
    recordSession_->stopAndExport();
}

void ScreenshotCaptureController::cancelRecording(bool) {
    recordingSessionID_ = QUuid::createUuid();
    if (auto exporting = std::exchange(recordExportTask_, nullptr)) {
        exporting->cancel();
    }
    if (auto preparing = std::exchange(recordPrepareTask_, nullptr)) {
        preparing->cancel();
    }
    recording_->setCountdownValue(std::nullopt);
    if (recordSession_) {
        recordSession_->cancel();
        recordSession_.reset();
    }
    discardRecordingResult(std::exchange(pendingRecordingResult_, std::nullopt));
    leaveClickThroughRecordingChrome(false);
    setPhase(CaptureInteractionState::idle);
    tearDownSession();
    answerQuitKeeping(std::nullopt);
}

// The overlay is unmapped, never made clear: without a compositing manager a clear
// window still shows the frozen screen, which the recording would then read.
void ScreenshotCaptureController::enterClickThroughRecordingChrome(const ScreenshotRect& selection) {
    if (panelOpen_) {
        deps_.panel->setClickThrough(true);
    }
    showRecordRegionFrame(selection);
    showRecordHUDPanel();
    updateRecordCountdownPanel();
}

void ScreenshotCaptureController::showRecordRegionFrame(const ScreenshotRect& selection) {
    takeDown(chrome_.recordFramePanel);
    if (!deps_.recordingChrome) {
        return;
    }
    const ScreenshotRect s = selection.standardized();
    const ScreenshotRect frame{s.x - kFrameOutset, s.y - kFrameOutset, std::max(s.width + 2 * kFrameOutset, 4.0),
                               std::max(s.height + 2 * kFrameOutset, 4.0)};
    chrome_.recordFramePanel = deps_.recordingChrome->showRegionFrame(frame);
}

void ScreenshotCaptureController::showRecordHUDPanel() {
    takeDown(chrome_.recordHUDPanel);
    chrome_.recordHUDHostingView.reset();
    if (!deps_.recordingChrome || !selection_->rect()) {
        return;
    }
    chrome_.recordHUDPanel = deps_.recordingChrome->showRecordHUD(
        recordHUDFrame(*selection_->rect(), screenFrame_, deps_.desktop->screens(), deps_.desktop->mainScreen()));
}

void ScreenshotCaptureController::updateRecordCountdownPanel() {
    if (!recording_->countdownValue() || !selection_->rect() || !deps_.recordingChrome) {
        takeDownCountdownPanel();
        return;
    }
    const ScreenshotRect s = selection_->rect()->standardized();
    const ScreenshotRect frame{s.midX() - kCountdownSide / 2, s.midY() - kCountdownSide / 2, kCountdownSide,
                               kCountdownSide};
    chrome_.recordCountdownPanel = deps_.recordingChrome->showCountdown(std::move(chrome_.recordCountdownPanel), frame,
                                                                        *recording_->countdownValue());
}

// The recording starts only once the server has taken the countdown down, so that no
// frame shows it.
void ScreenshotCaptureController::takeDownCountdownPanel() {
    chrome_.recordCountdownHosting.reset();
    if (!chrome_.recordCountdownPanel) {
        return;
    }
    takeDown(chrome_.recordCountdownPanel);
    if (deps_.recordingChrome) {
        deps_.recordingChrome->sync();
    }
}

} // namespace tavrilune
