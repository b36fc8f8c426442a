#include "app/shell/ShortcutKeyRecorder.h"

#include "core/model/HotKeyDisplay.h"

namespace tavrilune {

namespace {

constexpr std::uint32_t escapeKeyCode = 53;
constexpr std::uint32_t deleteKeyCode = 51;
constexpr std::uint32_t forwardDeleteKeyCode = 117;

} // namespace

ShortcutKeyRecorder::ShortcutKeyRecorder(ShortcutRecordingState& recordingState, HotKey hotKey, bool allowsUnmodified)
    : recordingState_(recordingState), hotKey_(hotKey), allowsUnmodified_(allowsUnmodified) {
    showKey();
}

ShortcutKeyRecorder::~ShortcutKeyRecorder() {
    if (isRecording_) {
        stopRecording();
    }
}

void ShortcutKeyRecorder::setHotKey(const HotKey& hotKey) {
    if (isRecording_) {
        return;
    }
    hotKey_ = hotKey;
    showKey();
}

void ShortcutKeyRecorder::startRecording() {
    // A second click on a field that already records must not count it twice.
    if (!isRecording_) {
        isRecording_ = true;
        recordingState_.setRecording(true);
    }
    title_ = recordingTitle;
}

ShortcutKeyRecorder::KeyResult ShortcutKeyRecorder::keyDown(const KeyEvent& event) {
    if (!isRecording_) {
        return KeyResult::notRecording;
    }
    if (event.keyCode == escapeKeyCode) {
        stopRecording();
        showKey();
        return KeyResult::cancelled;
    }
    if (event.keyCode == deleteKeyCode || event.keyCode == forwardDeleteKeyCode) {
        hotKey_ = HotKey::unset();
        showKey();
        if (onChange) {
            onChange(hotKey_);
        }
        stopRecording();
        return KeyResult::cleared;
    }
    const std::uint32_t modifiers = event.modifierFlags & HotKey::modifierMask;
    // A key without a stored code could never be registered or matched.
    const bool acceptable =
        event.keyCode < KeyEvent::unknownKeyCode &&
        (modifiers != 0 || HotKey::isFunctionKey(event.keyCode) ||
         (allowsUnmodified_ && KeyCodeNames::isPunctuation(static_cast<std::uint16_t>(event.keyCode))));
    if (!acceptable) {
        if (onBeep) {
            onBeep();
        }
        return KeyResult::refused;
    }
    hotKey_ = HotKey{event.keyCode, modifiers};
    showKey();
    if (onChange) {
        onChange(hotKey_);
    }
    stopRecording();
    return KeyResult::accepted;
}

void ShortcutKeyRecorder::focusLost() {
    if (!isRecording_) {
        return;
    }
    stopRecording();
    showKey();
}

void ShortcutKeyRecorder::removedFromWindow() {
    if (isRecording_) {
        stopRecording();
    }
}

void ShortcutKeyRecorder::stopRecording() {
    isRecording_ = false;
    recordingState_.setRecording(false);
}

void ShortcutKeyRecorder::showKey() { title_ = KeyAdapter::displayText(hotKey_); }

} // namespace tavrilune
