#include "app/capture/session/ScreenshotRecording.h"

#include <algorithm>
#include <utility>

#include "core/recording/ScreenRecordSettings.h"

namespace tavrilune {

namespace {

// A recording set to no length still reads as a clock, not a division by nothing.
constexpr double kShortestHudTotal = 0.1;

std::string unavailableAudioNote(bool system, bool microphone) {
    if (system && microphone) {
        return " · 系统声音和麦克风不可用";
    }
    if (system) {
        return " · 系统声音不可用";
    }
    return microphone ? " · 麦克风不可用" : "";
}

} // namespace

ScreenshotRecording::ScreenshotRecording(Dependencies dependencies, RecordingHost& host, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)), host_(&host) {}

ScreenshotRecording::~ScreenshotRecording() {
    if (saveDialog_) {
        saveDialog_->reject();
    }
}

void ScreenshotRecording::log(DiagnosticLogLevel level, std::string_view message) const {
    if (deps_.log) {
        deps_.log(level, message);
    }
}

std::string ScreenshotRecording::hudStatus() const {
    switch (phase_) {
    case CaptureInteractionState::exporting:
        return statusMessage_ && !statusMessage_->empty() ? *statusMessage_ : "导出中…";
    case CaptureInteractionState::recording: {
        const double total = std::max(totalDuration_, kShortestHudTotal);
        const double shown = std::clamp(elapsed_, 0.0, total);
        return ScreenRecordSettings::formatClock(shown) + " / " + ScreenRecordSettings::formatClock(total) +
               unavailableAudioNote(systemAudioUnavailable_, microphoneUnavailable_);
    }
    case CaptureInteractionState::countdown:
        return countdownValue_ ? "准备中 · " + std::to_string(*countdownValue_) : "准备中…";
    default: return "录屏";
    }
}

void ScreenshotRecording::setAudioUnavailable(AudioSource source) {
    bool& flag = source == AudioSource::system ? systemAudioUnavailable_ : microphoneUnavailable_;
    if (!flag) {
        flag = true;
        Q_EMIT hudStatusChanged();
    }
}

void ScreenshotRecording::clearAudioUnavailable() {
    if (systemAudioUnavailable_ || microphoneUnavailable_) {
        systemAudioUnavailable_ = microphoneUnavailable_ = false;
        Q_EMIT hudStatusChanged();
    }
}

void ScreenshotRecording::setPopoverShown(bool shown) {
    if (popoverShown_ != shown) {
        popoverShown_ = shown;
        Q_EMIT popoverShownChanged();
    }
}

void ScreenshotRecording::setCountdownValue(std::optional<int> value) {
    if (countdownValue_ != value) {
        countdownValue_ = value;
        Q_EMIT countdownValueChanged();
        Q_EMIT hudStatusChanged();
    }
}

void ScreenshotRecording::setProgress(double elapsed, double remaining, double total) {
    if (elapsed_ == elapsed && remaining_ == remaining && totalDuration_ == total) {
        return;
    }
    elapsed_ = elapsed;
    remaining_ = remaining;
    totalDuration_ = total;
    Q_EMIT progressChanged();
    Q_EMIT hudStatusChanged();
}

void ScreenshotRecording::setPhase(CaptureInteractionState phase) {
    if (phase_ != phase) {
        phase_ = phase;
        Q_EMIT phaseChanged();
        Q_EMIT hudStatusChanged();
    }
}

void ScreenshotRecording::setStatusMessage(std::optional<std::string> message) {
    if (statusMessage_ != message) {
        statusMessage_ = std::move(message);
        Q_EMIT hudStatusChanged();
    }
}

} // namespace tavrilune
