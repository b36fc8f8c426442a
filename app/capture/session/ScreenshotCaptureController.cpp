#include "app/capture/session/ScreenshotCaptureController.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/capture/session/CaptureFrames.h"
#include "app/capture/session/ScreenshotColorSampler.h"
#include "app/state/AppState.h"

namespace tavrilune {

namespace {

constexpr const char* kBusyText = "录制、长截图或导出中，请先结束当前任务。";
// X11 has no screen-recording permission to ask for; what can fail is the X server's
// read of the screen.
constexpr const char* kNoScreenAccessText = "X 服务器不允许读取屏幕，无法截图。";
constexpr const char* kNoScreenText = "无法确定当前屏幕。";
constexpr const char* kGrabFailedText = "截取屏幕失败：无法从 X 服务器读取屏幕图像。";

bool isBusy(CaptureInteractionState phase) {
    switch (phase) {
    case CaptureInteractionState::scrollingCapture:
    case CaptureInteractionState::countdown:
    case CaptureInteractionState::recording:
    case CaptureInteractionState::exporting: return true;
    default: return false;
    }
}

bool frameContains(const PanelScreenFrame& frame, PanelPoint point) {
    return point.x >= frame.x && point.x < frame.maxX() && point.y >= frame.y && point.y < frame.maxY();
}

} // namespace

void ScreenshotCaptureController::attach(std::weak_ptr<AppState> appState, std::function<void()> onPermissionNeeded) {
    appState_ = std::move(appState);
    onPermissionNeeded_ = std::move(onPermissionNeeded);
}

void ScreenshotCaptureController::log(DiagnosticLogLevel level, std::string_view message) const {
    if (deps_.log) {
        deps_.log(level, message);
    }
}

void ScreenshotCaptureController::start(bool autoOpenOCR) {
    if (hasActiveSavePanel()) {
        return;
    }
    if (isBusy(phase_)) {
        setStatusMessage(kBusyText);
        log(DiagnosticLogLevel::warn, "start denied=busy phase=" + std::string(rawValue(phase_)));
        return;
    }
    if (phase_ == CaptureInteractionState::annotating) {
        return;
    }
    if (deps_.canReadScreen && !deps_.canReadScreen()) {
        setStatusMessage(kNoScreenAccessText);
        log(DiagnosticLogLevel::warn, "start denied=screenCapture");
        if (onPermissionNeeded_) {
            onPermissionNeeded_();
        }
        return;
    }
    const QUuid startID = QUuid::createUuid();
    captureStartID_ = startID;

    // The screen under the pointer (minimum edges inside), else the primary, else the first.
    const std::vector<CaptureScreen> screens = deps_.grabber->screens();
    const PanelPoint pointer = deps_.desktop->pointerLocation();
    const CaptureScreen* chosen = nullptr;
    for (const CaptureScreen& screen : screens) {
        if (frameContains(screen.screen.frame, pointer)) {
            chosen = &screen;
            break;
        }
    }
    if (chosen == nullptr) {
        if (const auto main = deps_.desktop->mainScreen()) {
            for (const CaptureScreen& screen : screens) {
                if (screen.screen.id == main->id) {
                    chosen = &screen;
                    break;
                }
            }
        }
    }
    if (chosen == nullptr && !screens.empty()) {
        chosen = &screens.front();
    }
    if (chosen == nullptr) {
        setStatusMessage(kNoScreenText);
        log(DiagnosticLogLevel::error, "capture failed=noScreen");
        return;
    }
    const CaptureScreen screen = *chosen;
    if (phase_ != CaptureInteractionState::selecting || !panelOpen_) {
        grabScreen(autoOpenOCR, startID, screen);
        return;
    }
    // A read of the screen shows every mapped window, the overlay too: it is unmapped
    // first, and without a compositing manager the windows beneath show what it covered
    // only once they have drawn it again.
    deps_.panel->setClickThrough(true);
    restartHidOverlay_ = true;
    restartDelay_ =
        deps_.scheduler->schedule(restartSettleSeconds, [self = QPointer(this), autoOpenOCR, startID, screen] {
            if (self && self->captureStartID_ == startID) {
                self->grabScreen(autoOpenOCR, startID, screen);
            }
        });
}

void ScreenshotCaptureController::grabScreen(bool autoOpenOCR, const QUuid& startID, const CaptureScreen& screen) {
    deps_.grabber->grab(screen, [this, alive = alive_, autoOpenOCR, startID, screen](std::optional<QImage> image) {
        if (*alive) {
            beginCapture(autoOpenOCR, startID, screen, std::move(image));
        }
    });
}

void ScreenshotCaptureController::beginCapture(bool autoOpenOCR, const QUuid& startID, const CaptureScreen& screen,
                                               std::optional<QImage> image) {
    if (captureStartID_ != startID) {
        return;
    }
    if (!image || image->isNull()) {
        // The open session stays as it was, its overlay back on the screen.
        if (std::exchange(restartHidOverlay_, false) && panelOpen_) {
            deps_.panel->restore();
        }
        setStatusMessage(kGrabFailedText);
        log(DiagnosticLogLevel::error, "capture failed=noImage");
        if (onPermissionNeeded_) {
            onPermissionNeeded_();
        }
        return;
    }
    log(DiagnosticLogLevel::info, std::string("capture began ocr=") + (autoOpenOCR ? "true" : "false") + " size=" +
                                      std::to_string(image->width()) + "x" + std::to_string(image->height()));
    if (phase_ == CaptureInteractionState::selecting || phase_ == CaptureInteractionState::annotating) {
        cancel();
    }
    const auto appState = state();
    const ScreenshotRect frame = rectOf(screen.screen.frame);

    shouldOpenOCRAfterSelection_ = autoOpenOCR;
    screenImage_ = *image;
    baselineScreenImage_ = *image;
    document_->setMosaicPreviewImage(std::nullopt);
    captureSessionID_ = QUuid::createUuid();
    export_->cancelRender();
    invalidateOCRCache();
    screenFrame_ = frame;
    sessionScreen_ = screen.screen;
    Q_EMIT screenFrameChanged();
    baselineScreenFrame_ = frame;
    baselineDisplayUUID_ = deps_.grabber->displayUUID(screen);
    currentDisplayUUID_ = baselineDisplayUUID_;
    {
        QImage preview = *image;
        preview.setDevicePixelRatio(screen.screen.backingScale);
        setScreenPreviewImage(std::move(preview));
    }
    windowCandidates_ = collectWindowCandidates(deps_.windowList ? deps_.windowList->onScreenWindows() : std::nullopt,
                                                deps_.ownProcessID, screen.screen.frame);
    windows_.clear();
    for (const ScreenshotWindowCandidate& candidate : windowCandidates_) {
        windows_.push_back(candidate.rect);
    }
    document_->applyStyle(appState ? appState->settings().screenshotStyle : ScreenshotStyle::defaults(),
                          ScreenshotDisplayProfile::key(frame.width, frame.height, screen.screen.backingScale));
    // The previous session's tool stays until annotating restores the starting one.
    setPhase(CaptureInteractionState::selecting);
    document_->resetAnnotations();
    selection_->setRect(std::nullopt);
    selection_->setDraft(std::nullopt);
    document_->setDraftAnnotation(std::nullopt);
    document_->setTextDraft(std::nullopt);
    selection_->setHoverWindow(std::nullopt);
    resetUIElementRecognition();
    setHoverTarget({});
    setDraggingMove(false);
    dragSession_.reset();
    clearColorPick();
    pickedFormat_ = appState ? appState->settings().pickedColorFormat : PickedColorFormat::hex;
    regionHistoryIndex_ = -1;
    activeRegionEntryID_.reset();
    snapshotRestoreID_ = QUuid::createUuid();
    setStatusMessage(std::nullopt);
    setLongImageSession(false);
    scrolling_->setProgress(0, 0);
    scrolling_->setStatusHint(std::nullopt);
    clearPreScrollSnapshot();

    panelOpen_ = true;
    // The recognizer takes a while to load: it does so while the region is chosen, once
    // the overlay is on the screen, which it would otherwise hold up. A recording started
    // before that frame (on a busy machine) reads no text.
    deps_.panel->afterNextFrame([self = QPointer(this), session = captureSessionID_] {
        if (!self || self->captureSessionID_ != session) {
            return;
        }
        switch (self->phase_) {
        case CaptureInteractionState::countdown:
        case CaptureInteractionState::recording:
        case CaptureInteractionState::exporting: return;
        default: self->recognition_->prepareRecognizer();
        }
    });
    hostOverlay();
    removeMonitors();
    installMonitors();
}

void ScreenshotCaptureController::cancel() {
    captureStartID_ = QUuid::createUuid();
    captureSessionID_ = QUuid::createUuid();
    export_->cancelRender();
    recording_->abandon();
    scrollingSessionID_ = QUuid::createUuid();
    if (phase_ == CaptureInteractionState::scrollingCapture || scrollingSession_) {
        if (scrollingSession_) {
            scrollingSession_->cancel();
        }
        scrollingSession_.reset();
        leaveClickThroughScrollingChrome(false);
    }
    hideRecordSettingsPanel();
    leaveClickThroughRecordingChrome(false);
    tearDownSession();
    recording_->answerQuitKeeping(std::nullopt);
}

void ScreenshotCaptureController::tearDownSession() {
    captureSessionID_ = QUuid::createUuid();
    restartDelay_.reset();
    restartHidOverlay_ = false;
    // The overlay window stays warm for the next session: its level comes back with it.
    const bool overlayLowered = export_->endSession();
    recording_->endWithSession();
    invalidateOCRCache();
    recognition_->stopPreparing();
    removeMonitors();
    if (deps_.recordOverlay) {
        deps_.recordOverlay->stop();
        deps_.recordOverlay->setRecordsHistory(false);
        deps_.recordOverlay->clearHistories();
    }
    hideRecordSettingsPanel();
    for (std::unique_ptr<QWindow>* slot :
         {&chrome_.recordCountdownPanel, &chrome_.recordFramePanel, &chrome_.recordHUDPanel}) {
        takeDown(*slot);
    }
    chrome_.recordCountdownHosting.reset();
    chrome_.recordHUDHostingView.reset();
    if (scrollingSession_) {
        scrollingSession_->cancel();
    }
    scrollingSession_.reset();
    clearPreScrollSnapshot();
    pendingScrollingFailToken_.reset();
    setLongImageSession(false);
    scrolling_->reset();
    hideScrollPreviewPanel();
    releaseChromeKeys();
    if (panelOpen_) {
        deps_.panel->close();
        panelOpen_ = false;
    }
    if (overlayLowered) {
        deps_.panel->setRaisedLevel(true);
    }
    setAnnotationToolbarFrame(ScreenshotRect{});
    shouldOpenOCRAfterSelection_ = false;
    snapshotRestoreID_ = QUuid::createUuid();
    isRestoringSnapshot_ = false;
    screenImage_.reset();
    setScreenPreviewImage({});
    baselineScreenImage_.reset();
    baselineScreenFrame_ = {};
    baselineDisplayUUID_.reset();
    currentDisplayUUID_.reset();
    document_->setMosaicPreviewImage(std::nullopt);
    windowCandidates_.clear();
    windows_.clear();
    selection_->setRect(std::nullopt);
    selection_->setDraft(std::nullopt);
    document_->setDraftAnnotation(std::nullopt);
    document_->setTextDraft(std::nullopt);
    selection_->setHoverWindow(std::nullopt);
    resetUIElementRecognition();
    setHoverTarget({});
    setDraggingMove(false);
    document_->resetAnnotations();
    clearColorPick();
    colorSampler_.reset();
    regionHistoryIndex_ = -1;
    activeRegionEntryID_.reset();
    setPhase(CaptureInteractionState::idle);
    dragSession_.reset();
    deps_.cursors->set(CaptureCursor::arrow);
}

std::string ScreenshotCaptureController::pinHotKeyDisplay() const {
    const auto appState = state();
    return KeyAdapter::displayText(appState ? appState->settings().pinHotKey : HotKey::pinDefault());
}

std::string ScreenshotCaptureController::copyHotKeyDisplay() const {
    const auto appState = state();
    return KeyAdapter::displayText(appState ? appState->settings().copyHotKey : HotKey::copyDefault());
}

QString ScreenshotCaptureController::phaseName() const { return QString::fromUtf8(rawValue(phase_).data()); }

QString ScreenshotCaptureController::statusMessageText() const {
    return statusMessage_ ? QString::fromStdString(*statusMessage_) : QString();
}

void ScreenshotCaptureController::setPhase(CaptureInteractionState phase) {
    if (phase_ != phase) {
        phase_ = phase;
        Q_EMIT phaseChanged();
    }
}

void ScreenshotCaptureController::setHoverTarget(HoverTarget value) {
    if (!(hoverTarget_ == value)) {
        hoverTarget_ = value;
        Q_EMIT hoverTargetChanged();
    }
}

void ScreenshotCaptureController::setStatusMessage(std::optional<std::string> value) {
    if (statusMessage_ != value) {
        statusMessage_ = std::move(value);
        Q_EMIT statusMessageChanged();
    }
}

void ScreenshotCaptureController::setScreenPreviewImage(QImage image) {
    screenPreviewImage_ = std::move(image);
    Q_EMIT screenPreviewImageChanged();
}

void ScreenshotCaptureController::setPickingColor(bool picking) {
    if (isPickingColor_ != picking) {
        isPickingColor_ = picking;
        Q_EMIT pickingColorChanged();
    }
}

void ScreenshotCaptureController::setDraggingMove(bool dragging) {
    if (isDraggingMove_ != dragging) {
        isDraggingMove_ = dragging;
        Q_EMIT draggingMoveChanged();
    }
}

void ScreenshotCaptureController::setLongImageSession(bool longImage) {
    if (isLongImageSession_ != longImage) {
        isLongImageSession_ = longImage;
        Q_EMIT longImageSessionChanged();
    }
}

void ScreenshotCaptureController::setAnnotationToolbarFrame(const ScreenshotRect& frame) {
    if (annotationToolbarFrame_ != frame) {
        annotationToolbarFrame_ = frame;
        Q_EMIT annotationToolbarFrameChanged();
    }
}

} // namespace tavrilune
