#include <cmath>
#include <utility>

#include <QWindow>

#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/state/AppState.h"

namespace tavrilune {

namespace {

constexpr double kPanelWidth = 300;
constexpr double kMinimumContentHeight = 100;
constexpr double kFallbackHeight = 480;
constexpr double kNoScreenBackingScale = 2;
constexpr const char* kAutoZoomOnText = "已开启自动运镜，可在面板里调整镜头和灵敏度";
// This build always offers the microphone, so the build's refusal never shows; it stays
// for a build that leaves microphone support out.
constexpr bool kOffersMicrophone = true;
constexpr const char* kNoMicrophoneSupportText = "当前构建不支持录制麦克风";
constexpr const char* kNoMicrophoneText = "没有可用的麦克风，请在系统的声音设置中检查输入设备。";

} // namespace

void ScreenshotCaptureController::openRecordPopover() {
    if (phase_ != CaptureInteractionState::annotating || !selection_->rect() || !document_->commitTextDraft()) {
        return;
    }
    closeOCR();
    const auto appState = state();
    setRecordDraft(appState ? appState->settings().screenRecordSettings : ScreenRecordSettings::defaults());
    recording_->setPopoverShown(true);
    setStatusMessage(std::nullopt);
    presentRecordSettingsPanel();
}

void ScreenshotCaptureController::closeRecordPopover() {
    recording_->setPopoverShown(false);
    hideRecordSettingsPanel();
}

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

void ScreenshotCaptureController::storeRecordSettings(const std::function<void(ScreenRecordSettings&)>& change) {
    if (const auto appState = state()) {
        appState->updateSettings([&change](AppSettings& settings) { change(settings.screenRecordSettings); });
    }
}

void ScreenshotCaptureController::setRecordDuration(double seconds) {
    setRecordDraftField<&ScreenRecordSettings::durationSeconds>(ScreenRecordSettings::clampDuration(seconds));
}

void ScreenshotCaptureController::setAutoZoomEnabled(bool enabled) {
    setRecordDraftField<&ScreenRecordSettings::autoZoomEnabled>(enabled);
    if (enabled) {
        dismissAutoZoomTip();
    }
    resizeRecordSettingsPanel();
}

void ScreenshotCaptureController::dismissAutoZoomTip() {
    setRecordDraftField<&ScreenRecordSettings::autoZoomTipDismissed>(true);
    resizeRecordSettingsPanel();
}

void ScreenshotCaptureController::enableAutoZoomFromTip() {
    ScreenRecordSettings draft = recordDraft_;
    draft.autoZoomEnabled = true;
    draft.autoZoomTipDismissed = true;
    setRecordDraft(std::move(draft));
    storeRecordSettings([](ScreenRecordSettings& stored) {
        stored.autoZoomEnabled = true;
        stored.autoZoomTipDismissed = true;
    });
    setStatusMessage(kAutoZoomOnText);
    resizeRecordSettingsPanel();
}

void ScreenshotCaptureController::setRecordMicrophone(bool on) {
    if (!on) {
        setRecordDraftField<&ScreenRecordSettings::recordMicrophone>(false);
        return;
    }
    if (!kOffersMicrophone) {
        setStatusMessage(kNoMicrophoneSupportText);
        return;
    }
    if (microphoneAuthorized_) {
        setRecordDraftField<&ScreenRecordSettings::recordMicrophone>(true);
        return;
    }
    // No system dialog asks on Linux, so the panels keep their levels while the sound
    // server answers; the popover stays usable meanwhile.
    (void)askForMicrophone(QPointer(this));
}

QCoro::Task<> ScreenshotCaptureController::askForMicrophone(QPointer<ScreenshotCaptureController> self) {
    bool granted = false;
    if (self->deps_.requestMicrophoneAccess) {
        auto asking = self->deps_.requestMicrophoneAccess();
        granted = co_await std::move(asking);
    }
    if (!self) {
        co_return;
    }
    self->microphoneAuthorized_ = granted;
    if (self->chrome_.recordSettingsPanel) {
        self->chrome_.recordSettingsPanel->raise();
    }
    self->setRecordDraftField<&ScreenRecordSettings::recordMicrophone>(granted);
    if (!granted) {
        self->setStatusMessage(kNoMicrophoneText);
    }
}

double ScreenshotCaptureController::recordBackingScale() const {
    const std::vector<PanelScreen> screens = deps_.desktop->screens();
    const PanelScreenFrame frame{screenFrame_.x, screenFrame_.y, screenFrame_.width, screenFrame_.height};
    for (const PanelScreen& screen : screens) {
        if (screen.frame == frame) {
            return screen.backingScale;
        }
    }
    for (const PanelScreen& screen : screens) {
        if (screen.frame.intersects(frame)) {
            return screen.backingScale;
        }
    }
    const std::optional<PanelScreen> main = deps_.desktop->mainScreen();
    return main ? main->backingScale : kNoScreenBackingScale;
}

} // namespace tavrilune
