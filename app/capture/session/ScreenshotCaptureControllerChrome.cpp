#include <filesystem>
#include <system_error>

#include <QWindow>

#include "app/capture/session/ScreenshotCaptureController.h"

namespace tavrilune {

namespace {

void takeDown(std::unique_ptr<QWindow>& panel) {
    if (panel) {
        panel->hide();
        panel->close();
        panel.reset();
    }
}

} // namespace

void ScreenshotCaptureController::leaveClickThroughScrollingChrome(bool restoreAnnotating) {
    takeDown(chrome_.recordFramePanel);
    takeDown(chrome_.recordHUDPanel);
    chrome_.recordHUDHostingView.reset();
    hideScrollPreviewPanel();
    if (restoreAnnotating && panelOpen_) {
        deps_.panel->restore();
    }
}

void ScreenshotCaptureController::leaveClickThroughRecordingChrome(bool restoreAnnotating) {
    recordCountdownValue_.reset();
    takeDown(chrome_.recordCountdownPanel);
    chrome_.recordCountdownHosting.reset();
    takeDown(chrome_.recordFramePanel);
    takeDown(chrome_.recordHUDPanel);
    chrome_.recordHUDHostingView.reset();
    if (restoreAnnotating && panelOpen_) {
        deps_.panel->restore();
    }
}

void ScreenshotCaptureController::discardRecordingResult(const std::optional<ScreenRecordSession::Result>& result) {
    cancelAutoZoomPrerender();
    if (!result) {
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

void ScreenshotCaptureController::clearPreScrollSnapshot() {
    preScrollScreenImage_.reset();
    preScrollScreenFrame_ = {};
    preScrollSelection_.reset();
    preScrollAnnotations_.clear();
    preScrollPreviewImage_.reset();
    preScrollIsLongImageSession_ = false;
}

void ScreenshotCaptureController::hideRecordSettingsPanel() { takeDown(chrome_.recordSettingsPanel); }

void ScreenshotCaptureController::hideScrollPreviewPanel() {
    takeDown(chrome_.scrollPreviewPanel);
    chrome_.scrollPreviewHostingView.reset();
}

void ScreenshotCaptureController::cancelAutoZoomPrerender() {}

} // namespace tavrilune
