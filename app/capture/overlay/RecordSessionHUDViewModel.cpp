#include "app/capture/overlay/RecordSessionHUDViewModel.h"

#include <algorithm>
#include <cmath>

#include "app/capture/session/ScreenshotCaptureController.h"

namespace tavrilune {

namespace {

constexpr double kMinimumTotal = 0.1;

} // namespace

RecordSessionHUDViewModel::RecordSessionHUDViewModel(ScreenshotCaptureController& controller, QObject* parent)
    : QObject(parent), controller_(&controller) {
    connect(&controller, &ScreenshotCaptureController::phaseChanged, this, &RecordSessionHUDViewModel::changed);
    for (auto signal : {&ScreenshotRecording::hudStatusChanged, &ScreenshotRecording::progressChanged}) {
        connect(controller.recording(), signal, this, &RecordSessionHUDViewModel::changed);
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

QString RecordSessionHUDViewModel::statusText() const {
    return controller_ ? controller_->recording()->hudStatusText() : QString();
}

bool RecordSessionHUDViewModel::showsRing() const {
    return controller_ && (controller_->phase() == CaptureInteractionState::recording ||
                           controller_->phase() == CaptureInteractionState::exporting);
}

QColor RecordSessionHUDViewModel::dotColor() const {
    if (controller_ && controller_->phase() == CaptureInteractionState::countdown) {
        return orange();
    }
    QColor dimmed = red();
    dimmed.setAlphaF(0.4f);
    return dimmed;
}

double RecordSessionHUDViewModel::progress() const {
    return controller_ ? progressFor(controller_->phase(), controller_->recording()->elapsed(),
                                     controller_->recording()->totalDuration())
                       : 0;
}

bool RecordSessionHUDViewModel::showsStop() const {
    return controller_ && controller_->phase() == CaptureInteractionState::recording;
}

QColor RecordSessionHUDViewModel::red() { return QColor::fromRgbF(1.0f, 0.23f, 0.19f); }

QColor RecordSessionHUDViewModel::orange() { return QColor::fromRgbF(1.0f, 0.58f, 0.0f); }

void RecordSessionHUDViewModel::stop() {
    if (controller_) {
        controller_->stopRecordingEarly();
    }
}

void RecordSessionHUDViewModel::cancel() {
    if (controller_) {
        controller_->cancelRecording(true);
    }
}

} // namespace tavrilune
