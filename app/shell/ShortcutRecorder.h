#pragma once

#include <functional>
#include <string>

#include "app/platform/KeyAdapter.h"
#include "app/shell/ShortcutRecordingState.h"
#include "core/model/HotKey.h"

namespace tavrilune {

// The rules of one shortcut field: idle, it shows its key; clicked, it records the next
// acceptable key press. Its view forwards clicks, key presses, loss of focus and
// removal, and shows `title()`.
class ShortcutRecorder {
public:
    // What a key press did.
    enum class KeyResult {
        notRecording, // the view handles the key as usual
        cancelled,    // Escape: the key is unchanged
        cleared,      // Delete or Forward Delete: the key is now unset
        accepted,     // the pressed combination is the new key
        refused,      // not a usable shortcut: a beep, recording goes on
    };

    static constexpr const char* recordingTitle = "按下快捷键";

    ShortcutRecorder(ShortcutRecordingState& recordingState, HotKey hotKey, bool allowsUnmodified);
    // A recorder destroyed while recording stops, so that the shared state stays balanced.
    ~ShortcutRecorder();
    ShortcutRecorder(const ShortcutRecorder&) = delete;
    ShortcutRecorder& operator=(const ShortcutRecorder&) = delete;

    const HotKey& hotKey() const { return hotKey_; }
    bool isRecording() const { return isRecording_; }
    bool allowsUnmodified() const { return allowsUnmodified_; }
    const std::string& title() const { return title_; }

    // The bound key changed elsewhere; taken over only while idle, so that a recording
    // in progress keeps showing its prompt.
    void setHotKey(const HotKey& hotKey);
    // Whether punctuation keys may be recorded without a modifier.
    void setAllowsUnmodified(bool allows) { allowsUnmodified_ = allows; }

    // Writes a recorded or cleared key back into the binding.
    std::function<void(const HotKey&)> onChange;
    // Signals a refused key.
    std::function<void()> onBeep;

    // A click (or keyboard activation) on the field.
    void startRecording();
    KeyResult keyDown(const KeyEvent& event);
    // The field lost keyboard focus: a recording is cancelled.
    void focusLost();
    // The field left its window: recording stops without touching the title.
    void removedFromWindow();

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
