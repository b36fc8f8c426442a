#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QWindow>

#include "app/capture/session/CaptureFrames.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "core/capture/ScreenshotChromeLayout.h"
#include "core/recording/ScreenRecordSettings.h"

namespace tavrilune {

namespace {

// The visible frame of the screen showing `screenFrame`: the one of that very frame, else
// the first meeting it, else the main screen; `screenFrame` itself without any screen.
ScreenshotRect visibleBounds(const ScreenshotRect& screenFrame, const std::vector<PanelScreen>& screens,
                             const std::optional<PanelScreen>& mainScreen) {
    const PanelScreenFrame frame = frameOf(screenFrame);
    for (const PanelScreen& screen : screens) {
        if (screen.frame == frame) {
            return rectOf(screen.visibleFrame);
        }
    }
    for (const PanelScreen& screen : screens) {
        if (screen.frame.intersects(frame)) {
            return rectOf(screen.visibleFrame);
        }
    }
    return mainScreen ? rectOf(mainScreen->visibleFrame) : screenFrame;
}

} // namespace

void ScreenshotCaptureController::takeDown(std::unique_ptr<QWindow>& panel) {
    if (!panel) {
        return;
    }
    if (deps_.recordingChrome) {
        deps_.recordingChrome->takeDown(std::move(panel));
        return;
    }
    panel->hide();
    panel.reset();
}

void ScreenshotCaptureController::leaveClickThroughScrollingChrome(bool restoreAnnotating) {
    takeDown(chrome_.recordFramePanel);
    takeDown(chrome_.recordHUDPanel);
    chrome_.recordHUDHostingView.reset();
    hideScrollPreviewPanel();
    releaseChromeKeys();
    if (restoreAnnotating && panelOpen_) {
        deps_.panel->restore();
    }
}

void ScreenshotCaptureController::leaveClickThroughRecordingChrome(bool restoreAnnotating) {
    recording_->setCountdownValue(std::nullopt);
    takeDown(chrome_.recordCountdownPanel);
    chrome_.recordCountdownHosting.reset();
    takeDown(chrome_.recordFramePanel);
    takeDown(chrome_.recordHUDPanel);
    chrome_.recordHUDHostingView.reset();
    if (restoreAnnotating && panelOpen_) {
        deps_.panel->restore();
    }
}

void ScreenshotCaptureController::clearPreScrollSnapshot() {
    preScrollScreenImage_.reset();
    preScrollScreenFrame_ = {};
    preScrollSelection_.reset();
    preScrollAnnotations_.clear();
    preScrollPreviewImage_.reset();
    preScrollIsLongImageSession_ = false;
}

void ScreenshotCaptureController::hideScrollPreviewPanel() {
    takeDown(chrome_.scrollPreviewPanel);
    chrome_.scrollPreviewHostingView.reset();
}

std::vector<std::uint32_t> ScreenshotCaptureController::recordChromeWindowIDs() const {
    std::vector<std::uint32_t> ids;
    for (const QWindow* panel :
         {chrome_.recordHUDPanel.get(), chrome_.recordFramePanel.get(), chrome_.recordCountdownPanel.get()}) {
        // Asking a window that was never created for its id would create it.
        if (panel == nullptr || panel->handle() == nullptr) {
            continue;
        }
        const WId id = panel->winId();
        if (id > 0 && id <= 0xFFFFFFFFu) {
            ids.push_back(static_cast<std::uint32_t>(id));
        }
    }
    return ids;
}

ScreenshotRect ScreenshotCaptureController::recordSettingsPanelFrame(const ScreenshotRect& selection, double width,
                                                                     double height, const ScreenshotRect& screenFrame,
                                                                     const std::vector<PanelScreen>& screens,
                                                                     const std::optional<PanelScreen>& mainScreen,
                                                                     const ScreenshotRect& toolbar) {
    return ScreenshotChromeLayout::besideSelection(selection, width, height,
                                                   visibleBounds(screenFrame, screens, mainScreen), toolbar);
}

bool ScreenshotCaptureController::chromeMeetsSelection(const ScreenshotRect& frame, const ScreenshotRect& selection) {
    return ScreenshotChromeLayout::meetsSelection(frame, selection);
}

bool ScreenshotCaptureController::isRecordChromeWindow(const QObject* window) const {
    return window != nullptr &&
           (window == chrome_.recordHUDPanel.get() || window == chrome_.recordSettingsPanel.get() ||
            window == chrome_.recordFramePanel.get() || window == chrome_.recordCountdownPanel.get());
}

void ScreenshotCaptureController::connectChromeStatus() {
    connect(this, &ScreenshotCaptureController::phaseChanged, this, [this] {
        recording_->setPhase(phase_);
        scrolling_->setStitching(phase_ == CaptureInteractionState::exporting);
    });
    connect(this, &ScreenshotCaptureController::statusMessageChanged, this,
            [this] { recording_->setStatusMessage(statusMessage_); });
    connect(selection_.get(), &ScreenshotSelection::rectChanged, recording_.get(), &ScreenshotRecording::regionChanged);
    connect(this, &ScreenshotCaptureController::screenFrameChanged, recording_.get(),
            &ScreenshotRecording::regionChanged);
}

} // namespace tavrilune
