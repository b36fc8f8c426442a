#include "app/shell/ShortcutRecordingState.h"

#include <utility>

#include "app/shell/ShortcutKeyRecorder.h"

namespace tavrilune {

ShortcutRecordingState::ShortcutRecordingState(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

std::unique_ptr<ShortcutRecorder> ShortcutRecordingState::makeRecorder(HotKey hotKey, bool allowsUnmodified) {
    return std::make_unique<ShortcutKeyRecorder>(*this, hotKey, allowsUnmodified);
}

bool ShortcutRecordingState::suppressesGlobalActions() const {
    return isRecording() || clock_->monotonicSeconds() < suppressUntil_;
}

void ShortcutRecordingState::setRecording(bool recording) {
    const bool wasRecording = isRecording();
    if (recording) {
        ++recorders_;
    } else {
        if (recorders_ > 0) {
            --recorders_;
        }
        suppressUntil_ = clock_->monotonicSeconds() + suppressionSeconds;
    }
    if (isRecording() != wasRecording && onRecordingChange) {
        onRecordingChange(isRecording());
    }
}

} // namespace tavrilune
