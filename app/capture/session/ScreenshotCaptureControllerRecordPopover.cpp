#include <cmath>

#include <QWindow>

#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/panels/framework/PanelDesktop.h"

namespace tavrilune {

namespace {

constexpr double kPanelWidth = 300;
constexpr double kMinimumContentHeight = 100;
constexpr double kFallbackHeight = 480;

} // namespace

// The panel takes the keyboard for its seconds field: a grab the overlay holds would
// keep every key, so it is let go while the panel is open, and the overlay takes the
// keyboard back when the panel closes.
void ScreenshotCaptureController::presentRecordSettingsPanel() {
    hideRecordSettingsPanel();
    if (!panelOpen_ || !selection_->rect() || !deps_.recordingChrome) {
        return;
    }
    const QSizeF size = recordSettingsPanelSize();
    const ScreenshotRect frame =
        recordSettingsPanelFrame(*selection_->rect(), size.width(), size.height(), screenFrame_,
                                 deps_.desktop->screens(), deps_.desktop->mainScreen(), annotationToolbarFrame_);
    (void)deps_.panel->suspendKeyboardGrab();
    chrome_.recordSettingsPanel = deps_.recordingChrome->showRecordSettings(frame, deps_.panel->dialogParent());
}

void ScreenshotCaptureController::hideRecordSettingsPanel() {
    if (!chrome_.recordSettingsPanel) {
        return;
    }
    takeDown(chrome_.recordSettingsPanel);
    // The window manager gives the keyboard of a closed window to a window of its
    // choosing, often the one beneath the frozen screen: the overlay takes it back while
    // it is on the screen.
    const bool overlayShown =
        phase_ == CaptureInteractionState::selecting || phase_ == CaptureInteractionState::annotating;
    if (panelOpen_ && overlayShown && !deps_.panel->ignoresMouseEvents()) {
        deps_.panel->takeKeyboard();
    }
}

QSizeF ScreenshotCaptureController::recordSettingsPanelSize() const {
    const double fitting = deps_.recordingChrome ? deps_.recordingChrome->recordSettingsContentHeight(kPanelWidth) : 0;
    return {kPanelWidth, fitting > kMinimumContentHeight ? std::ceil(fitting) : kFallbackHeight};
}

// The left and top edges stay where they are, wherever that leaves the panel.
void ScreenshotCaptureController::resizeRecordSettingsPanel() {
    QWindow* panel = chrome_.recordSettingsPanel.get();
    if (panel == nullptr) {
        return;
    }
    const QSizeF size = recordSettingsPanelSize();
    const QRect now = panel->geometry();
    panel->setGeometry(now.x(), now.y(), static_cast<int>(size.width()), static_cast<int>(size.height()));
}

void ScreenshotCaptureController::raiseRecordSettingsPanel() {
    if (chrome_.recordSettingsPanel) {
        chrome_.recordSettingsPanel->raise();
    }
}

} // namespace tavrilune
