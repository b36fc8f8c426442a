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
const ScreenshotRect kNoScreenBounds{0, 0, 800, 600};

} // namespace

ScreenshotRecording::Dependencies ScreenshotCaptureController::recordingDependencies() const {
    return {deps_.scheduler,
            deps_.mainExecutor,
            deps_.runDetached,
            deps_.log,
            deps_.uuids,
            deps_.desktop,
            deps_.recordOverlay,
            deps_.makeRecordSession,
            deps_.outputs.fileDialogs,
            deps_.outputs.fileSystem,
            deps_.outputs.clock,
            deps_.fileReveal,
            deps_.moviesFolder,
            deps_.renderAutoZoom,
            deps_.randomIndex,
            deps_.recordingTemporaryFolder,
            deps_.requestMicrophoneAccess};
}

ScreenshotRect ScreenshotCaptureController::hudBounds(const ScreenshotRect& screenFrame,
                                                      const std::vector<PanelScreen>& screens,
                                                      const std::optional<PanelScreen>& mainScreen) {
    if (const auto index = ScreenshotRecording::screenIndexShowing(screenFrame, screens)) {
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

void ScreenshotCaptureController::dropAnnotationEdits() {
    dragSession_.reset();
    document_->setDraftAnnotation(std::nullopt);
    document_->setTextDraft(std::nullopt);
}

void ScreenshotCaptureController::letTextEngineGo() { recognition_->stopLoading(); }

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
