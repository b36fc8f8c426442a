#include <utility>
#include <vector>

#include "app/capture/session/ScreenshotRecording.h"
#include "app/state/AppState.h"

namespace tavrilune {

namespace {

constexpr double kNoScreenBackingScale = 2;
constexpr const char* kAutoZoomOnText = "已开启自动运镜，可在面板里调整镜头和灵敏度";
// This build always offers the microphone, so the build's refusal never shows; it stays
// for a build that leaves microphone support out.
constexpr bool kOffersMicrophone = true;
constexpr const char* kNoMicrophoneSupportText = "当前构建不支持录制麦克风";
constexpr const char* kNoMicrophoneText = "没有可用的麦克风，请在系统的声音设置中检查输入设备。";

} // namespace

void ScreenshotRecording::openPopover() {
    if (host_ == nullptr || host_->phase() != CaptureInteractionState::annotating || !host_->selectionRect() ||
        !host_->commitTextDraft()) {
        return;
    }
    host_->closeOCR();
    const auto appState = host_->appState();
    setDraft(appState ? appState->settings().screenRecordSettings : ScreenRecordSettings::defaults());
    setPopoverShown(true);
    host_->setStatusMessage(std::nullopt);
    host_->presentRecordSettingsPanel();
}

void ScreenshotRecording::closePopover() {
    setPopoverShown(false);
    if (host_ != nullptr) {
        host_->hideRecordSettingsPanel();
    }
}

void ScreenshotRecording::setDraft(ScreenRecordSettings draft) {
    if (draft_ == draft) {
        return;
    }
    draft_ = std::move(draft);
    Q_EMIT draftChanged();
}

void ScreenshotRecording::storeSettings(const std::function<void(ScreenRecordSettings&)>& change) {
    if (const auto appState = host_ != nullptr ? host_->appState() : nullptr) {
        appState->updateSettings([&change](AppSettings& settings) { change(settings.screenRecordSettings); });
    }
}

void ScreenshotRecording::resizePopover() {
    if (host_ != nullptr) {
        host_->resizeRecordSettingsPanel();
    }
}

void ScreenshotRecording::setDuration(double seconds) {
    setDraftField<&ScreenRecordSettings::durationSeconds>(ScreenRecordSettings::clampDuration(seconds));
}

void ScreenshotRecording::setAutoZoomEnabled(bool enabled) {
    setDraftField<&ScreenRecordSettings::autoZoomEnabled>(enabled);
    if (enabled) {
        dismissAutoZoomTip();
    }
    resizePopover();
}

void ScreenshotRecording::dismissAutoZoomTip() {
    setDraftField<&ScreenRecordSettings::autoZoomTipDismissed>(true);
    resizePopover();
}

void ScreenshotRecording::enableAutoZoomFromTip() {
    ScreenRecordSettings draft = draft_;
    draft.autoZoomEnabled = true;
    draft.autoZoomTipDismissed = true;
    setDraft(std::move(draft));
    storeSettings([](ScreenRecordSettings& stored) {
        stored.autoZoomEnabled = true;
        stored.autoZoomTipDismissed = true;
    });
    if (host_ != nullptr) {
        host_->setStatusMessage(kAutoZoomOnText);
    }
    resizePopover();
}

void ScreenshotRecording::setMicrophone(bool on) {
    if (!on) {
        setDraftField<&ScreenRecordSettings::recordMicrophone>(false);
        return;
    }
    if (!kOffersMicrophone) {
        if (host_ != nullptr) {
            host_->setStatusMessage(kNoMicrophoneSupportText);
        }
        return;
    }
    if (microphoneAuthorized_) {
        setDraftField<&ScreenRecordSettings::recordMicrophone>(true);
        return;
    }
    // No system dialog asks on Linux, so the panels keep their levels while the sound
    // server answers; the popover stays usable meanwhile.
    (void)askForMicrophone(QPointer(this));
}

QCoro::Task<> ScreenshotRecording::askForMicrophone(QPointer<ScreenshotRecording> self) {
    bool granted = false;
    if (self->deps_.requestMicrophoneAccess) {
        auto asking = self->deps_.requestMicrophoneAccess();
        granted = co_await std::move(asking);
    }
    if (!self) {
        co_return;
    }
    self->microphoneAuthorized_ = granted;
    if (self->host_ != nullptr) {
        self->host_->raiseRecordSettingsPanel();
    }
    self->setDraftField<&ScreenRecordSettings::recordMicrophone>(granted);
    if (!granted && self->host_ != nullptr) {
        self->host_->setStatusMessage(kNoMicrophoneText);
    }
}

std::optional<ScreenshotRect> ScreenshotRecording::selectionRect() const {
    return host_ != nullptr ? host_->selectionRect() : std::nullopt;
}

double ScreenshotRecording::backingScale() const {
    if (host_ == nullptr || !deps_.desktop) {
        return kNoScreenBackingScale;
    }
    const std::vector<PanelScreen> screens = deps_.desktop->screens();
    if (const auto index = screenIndexShowing(host_->screenFrame(), screens)) {
        return screens[*index].backingScale;
    }
    const std::optional<PanelScreen> main = deps_.desktop->mainScreen();
    return main ? main->backingScale : kNoScreenBackingScale;
}

} // namespace tavrilune
