#pragma once

#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "app/platform/ScreenshotCapture.h"
#include "media/module/AudioCapture.h"

namespace tavrilune {

// What the overlay shows of a recording: whether the settings popover is open, the
// countdown, the seconds recorded, left and configured, and the HUD's status line made of
// them and the capture's phase (with the status message while exporting). The controller
// feeds it from the recording session. Main thread only.
class ScreenshotRecording final : public QObject {
    Q_OBJECT
    // The record settings are open; the session's pointer handling pauses meanwhile.
    Q_PROPERTY(bool popoverShown READ popoverShown NOTIFY popoverShownChanged FINAL)
    Q_PROPERTY(QString hudStatus READ hudStatusText NOTIFY hudStatusChanged FINAL)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY progressChanged FINAL)
    Q_PROPERTY(double remaining READ remaining NOTIFY progressChanged FINAL)
    Q_PROPERTY(double totalDuration READ totalDuration NOTIFY progressChanged FINAL)

public:
    explicit ScreenshotRecording(QObject* parent = nullptr) : QObject(parent) {}

    bool popoverShown() const { return popoverShown_; }
    // The number the countdown shows; none before it starts counting and after it ends.
    std::optional<int> countdownValue() const { return countdownValue_; }
    double elapsed() const { return elapsed_; }
    double remaining() const { return remaining_; }
    double totalDuration() const { return totalDuration_; }
    std::string hudStatus() const;
    QString hudStatusText() const { return QString::fromStdString(hudStatus()); }
    // The finished recording wanted its keys shown but no key capture was available.
    bool keyHUDUnavailable() const { return keyHUDUnavailable_; }
    void setKeyHUDUnavailable(bool unavailable) { keyHUDUnavailable_ = unavailable; }
    // A sound source the recording was asked to take gives nothing: the status line says
    // so while it records. Cleared for each new recording.
    void setAudioUnavailable(AudioSource source);
    void clearAudioUnavailable();

    // Each signals only a change.
    void setPopoverShown(bool shown);
    void setCountdownValue(std::optional<int> value);
    void setProgress(double elapsed, double remaining, double total);
    // The capture's phase and status message, which the status line follows.
    void setPhase(CaptureInteractionState phase);
    void setStatusMessage(std::optional<std::string> message);

Q_SIGNALS:
    void popoverShownChanged();
    void countdownValueChanged();
    void progressChanged();
    void hudStatusChanged();

private:
    bool popoverShown_ = false;
    std::optional<int> countdownValue_;
    double elapsed_ = 0;
    double remaining_ = 0;
    double totalDuration_ = 5;
    CaptureInteractionState phase_ = CaptureInteractionState::idle;
    std::optional<std::string> statusMessage_;
    bool keyHUDUnavailable_ = false;
    bool systemAudioUnavailable_ = false;
    bool microphoneUnavailable_ = false;
};

} // namespace tavrilune
