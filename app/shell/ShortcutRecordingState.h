#pragma once

#include <functional>
#include <limits>
#include <memory>

#include "app/platform/ShortcutRecorder.h"
#include "core/support/Clock.h"

namespace tavrilune {

// Whether a shortcut recorder is waiting for a key. While one is, and for 0.15 s after
// each recorder stops, global hot-key actions are ignored, so that the combination being
// recorded does not also fire. One instance serves the whole process.
//
// Recorders are counted rather than flagged: when focus moves from one recording field
// to another, the second starts before the first stops, and a single flag would read
// false (and bring the global hot keys back) while the second still records.
class ShortcutRecordingState final : public ShortcutRecording {
public:
    static constexpr double suppressionSeconds = 0.15;

    explicit ShortcutRecordingState(std::shared_ptr<const Clock> clock);

    bool isRecording() const { return recorders_ > 0; }
    // Monotonic time before which global actions are ignored.
    double suppressGlobalActionsUntil() const { return suppressUntil_; }
    // True while recording and until the suppression window has passed.
    bool suppressesGlobalActions() const;

    // A recorder starts (true) or stops (false) recording. Every stop restarts the
    // suppression window, even an unbalanced one.
    void setRecording(bool recording);

    // A recorder for one shortcut field that counts itself here while it records.
    std::unique_ptr<ShortcutRecorder> makeRecorder(HotKey hotKey, bool allowsUnmodified) override;

    // Called with the new value whenever isRecording changes.
    std::function<void(bool isRecording)> onRecordingChange;

private:
    std::shared_ptr<const Clock> clock_;
    int recorders_ = 0;
    double suppressUntil_ = -std::numeric_limits<double>::infinity();
};

} // namespace tavrilune
