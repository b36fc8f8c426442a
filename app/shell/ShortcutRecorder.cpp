#include "app/shell/ShortcutRecorder.h"

#include "core/model/HotKeyDisplay.h"

namespace tavrilune {

namespace {

constexpr std::uint32_t escapeKeyCode = 53;
constexpr std::uint32_t deleteKeyCode = 51;
constexpr std::uint32_t forwardDeleteKeyCode = 117;

} // namespace

ShortcutRecorder::ShortcutRecorder(ShortcutRecordingState& recordingState, HotKey hotKey, bool allowsUnmodified)
    : recordingState_(recordingState), hotKey_(hotKey), allowsUnmodified_(allowsUnmodified) {
    showKey();
}

ShortcutRecorder::~ShortcutRecorder() {
    if (isRecording_) {
        stopRecording();
    }
}

void ShortcutRecorder::setHotKey(const HotKey& hotKey) {
    if (isRecording_) {
        return;
    }
    hotKey_ = hotKey;
    showKey();
}

void ShortcutRecorder::startRecording() {
    // A second click on a field that already records must not count it twice.
    if (!isRecording_) {
        isRecording_ = true;
        recordingState_.setRecording(true);
    }
    title_ = recordingTitle;
}

ShortcutRecorder::KeyResult ShortcutRecorder::keyDown(const KeyEvent& event) {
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

void ShortcutRecorder::focusLost() {
    if (!isRecording_) {
        return;
    }
    stopRecording();
    showKey();
}

void ShortcutRecorder::removedFromWindow() {
    if (isRecording_) {
        stopRecording();
    }
}

void ShortcutRecorder::stopRecording() {
    isRecording_ = false;
    recordingState_.setRecording(false);
}

void ShortcutRecorder::showKey() { title_ = KeyAdapter::displayText(hotKey_); }

} // namespace tavrilune
