#pragma once

#include <string>

#include "app/platform/ShortcutRecorder.h"
#include "app/shell/ShortcutRecordingState.h"
#include "core/model/HotKey.h"

namespace tavrilune {

// A shortcut field's recorder that counts itself in the process-wide recording state
// while it records.
class ShortcutKeyRecorder final : public ShortcutRecorder {
public:
    ShortcutKeyRecorder(ShortcutRecordingState& recordingState, HotKey hotKey, bool allowsUnmodified);
    // A recorder destroyed while recording stops, so that the shared state stays balanced.
    ~ShortcutKeyRecorder() override;
    ShortcutKeyRecorder(const ShortcutKeyRecorder&) = delete;
    ShortcutKeyRecorder& operator=(const ShortcutKeyRecorder&) = delete;

    const HotKey& hotKey() const override { return hotKey_; }
    bool isRecording() const override { return isRecording_; }
    bool allowsUnmodified() const { return allowsUnmodified_; }
    const std::string& title() const override { return title_; }

    void setHotKey(const HotKey& hotKey) override;
    void setAllowsUnmodified(bool allows) override { allowsUnmodified_ = allows; }

    void startRecording() override;
    KeyResult keyDown(const KeyEvent& event) override;
    void focusLost() override;
    void removedFromWindow() override;

private:
    void stopRecording();
    void showKey();

    ShortcutRecordingState& recordingState_;
    HotKey hotKey_;
    bool allowsUnmodified_;
    bool isRecording_ = false;
    std::string title_;
};

} // namespace tavrilune
