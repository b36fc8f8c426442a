#include "app/capture/overlay/RecordSessionHUDViewModel.h"

#include <algorithm>
#include <cmath>

#include "app/capture/session/ScreenshotRecording.h"

namespace tavrilune {

namespace {

constexpr double kMinimumTotal = 0.1;

} // namespace

RecordSessionHUDViewModel::RecordSessionHUDViewModel(ScreenshotRecording& recording, QObject* parent)
    : QObject(parent), recording_(&recording) {
    for (auto signal : {&ScreenshotRecording::phaseChanged, &ScreenshotRecording::hudStatusChanged,
                        &ScreenshotRecording::progressChanged}) {
        connect(&recording, signal, this, &RecordSessionHUDViewModel::changed);
    }
}

double RecordSessionHUDViewModel::progressFor(CaptureInteractionState phase, double elapsed, double total) {
    switch (phase) {
    case CaptureInteractionState::exporting: return 1;
    case CaptureInteractionState::recording: {
        const double whole = std::max(total, kMinimumTotal);
        return std::clamp(std::clamp(elapsed, 0.0, whole) / whole, 0.0, 1.0);
    }
    default: return 0;
    }
}

QString RecordSessionHUDViewModel::progressTextFor(double progress) {
    const double percent = std::floor(std::clamp(progress, 0.0, 1.0) * 100 + 0.5);
    return QString::number(static_cast<int>(percent)) + QLatin1Char('%');
}

QString RecordSessionHUDViewModel::statusText() const { return recording_ ? recording_->hudStatusText() : QString(); }

bool RecordSessionHUDViewModel::showsRing() const {
    return recording_ && (recording_->phase() == CaptureInteractionState::recording ||
                          recording_->phase() == CaptureInteractionState::exporting);
}

QColor RecordSessionHUDViewModel::dotColor() const {
    if (recording_ && recording_->phase() == CaptureInteractionState::countdown) {
        return orange();
    }
    QColor dimmed = red();
    dimmed.setAlphaF(0.4f);
    return dimmed;
}

double RecordSessionHUDViewModel::progress() const {
    return recording_ ? progressFor(recording_->phase(), recording_->elapsed(), recording_->totalDuration()) : 0;
}

bool RecordSessionHUDViewModel::showsStop() const {
    return recording_ && recording_->phase() == CaptureInteractionState::recording;
}

QColor RecordSessionHUDViewModel::red() { return QColor::fromRgbF(1.0f, 0.23f, 0.19f); }

QColor RecordSessionHUDViewModel::orange() { return QColor::fromRgbF(1.0f, 0.58f, 0.0f); }

void RecordSessionHUDViewModel::stop() {
    if (recording_) {
        recording_->stopEarly();
    }
}

void RecordSessionHUDViewModel::cancel() {
    if (recording_) {
        recording_->cancel();
    }
}

} // namespace tavrilune
