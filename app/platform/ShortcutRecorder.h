#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/platform/KeyAdapter.h"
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

    virtual ~ShortcutRecorder() = default;

    virtual const HotKey& hotKey() const = 0;
    virtual bool isRecording() const = 0;
    virtual const std::string& title() const = 0;

    // The bound key changed elsewhere; taken over only while idle, so that a recording
    // in progress keeps showing its prompt.
    virtual void setHotKey(const HotKey& hotKey) = 0;
    // Whether punctuation keys may be recorded without a modifier.
    virtual void setAllowsUnmodified(bool allows) = 0;

    // A click (or keyboard activation) on the field.
    virtual void startRecording() = 0;
    virtual KeyResult keyDown(const KeyEvent& event) = 0;
    // The field lost keyboard focus: a recording is cancelled.
    virtual void focusLost() = 0;
    // The field left its window: recording stops without touching the title.
    virtual void removedFromWindow() = 0;

    // Writes a recorded or cleared key back into the binding.
    std::function<void(const HotKey&)> onChange;
    // Signals a refused key.
    std::function<void()> onBeep;
};

// Where shortcut fields get their recorders. Every recorder it makes counts towards the
// one process-wide recording state, which keeps global hot keys from firing while a
// field records.
class ShortcutRecording {
public:
    virtual ~ShortcutRecording() = default;
    virtual std::unique_ptr<ShortcutRecorder> makeRecorder(HotKey hotKey, bool allowsUnmodified) = 0;
};

} // namespace tavrilune
