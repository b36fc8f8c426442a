#pragma once

// Header-only so that the key adapter itself stays free of Qt; include it only where
// Qt Gui is linked.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include <QKeyEvent>

#include "app/platform/KeyAdapter.h"

namespace tavrilune::QtKeyTranslator {

// Ctrl is command, Alt option, Meta (the Super key on X11) control.
inline std::uint32_t modifierFlags(Qt::KeyboardModifiers modifiers) {
    std::uint32_t flags = 0;
    if (modifiers & Qt::ControlModifier) {
        flags |= HotKey::commandFlag;
    }
    if (modifiers & Qt::AltModifier) {
        flags |= HotKey::optionFlag;
    }
    if (modifiers & Qt::MetaModifier) {
        flags |= HotKey::controlFlag;
    }
    if (modifiers & Qt::ShiftModifier) {
        flags |= HotKey::shiftFlag;
    }
    return flags;
}

// Modifier keys change the modifier state; they are not key presses of their own.
inline bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch: return true;
    default: return false;
    }
}

// The stored key code for a key event that carries no X keycode (events made by Qt
// itself or by tests, and platforms other than xcb), found from the key's meaning on a
// US layout.
inline std::optional<std::uint32_t> keyCodeForQtKey(int key) {
    static constexpr std::uint32_t letters[26] = {0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                                  45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
    static constexpr std::uint32_t digits[10] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
    static constexpr std::uint32_t functionKeys[20] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                                       103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return letters[key - Qt::Key_A];
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return digits[key - Qt::Key_0];
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20) {
        return functionKeys[key - Qt::Key_F1];
    }
    switch (key) {
    case Qt::Key_Equal: return 24;
    case Qt::Key_Minus: return 27;
    case Qt::Key_BracketRight: return 30;
    case Qt::Key_BracketLeft: return 33;
    case Qt::Key_Apostrophe: return 39;
    case Qt::Key_Semicolon: return 41;
    case Qt::Key_Backslash: return 42;
    case Qt::Key_Comma: return 43;
    case Qt::Key_Slash: return 44;
    case Qt::Key_Period: return 47;
    case Qt::Key_QuoteLeft: return 50;
    case Qt::Key_Return: return 36;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 48;
    case Qt::Key_Space: return 49;
    case Qt::Key_Backspace: return 51;
    case Qt::Key_Escape: return 53;
    case Qt::Key_Enter: return 76;
    case Qt::Key_Delete: return 117;
    case Qt::Key_Home: return 115;
    case Qt::Key_End: return 119;
    case Qt::Key_PageUp: return 116;
    case Qt::Key_PageDown: return 121;
    case Qt::Key_Left: return 123;
    case Qt::Key_Right: return 124;
    case Qt::Key_Down: return 125;
    case Qt::Key_Up: return 126;
    // Without a keycode the side is unknown; the left key stands for both.
    case Qt::Key_Shift: return 56;
    default: return std::nullopt;
    }
}

// The stored key code of a key event: by the X keycode (the key's position) when the
// event carries one, by the Qt key otherwise.
inline std::uint32_t storedKeyCode(const QKeyEvent& event) {
    std::optional<std::uint32_t> code;
    const quint32 scanCode = event.nativeScanCode();
    if (scanCode > 0 && scanCode <= 0xFF) {
        code = KeyAdapter::keyCode(KeyAdapter::XKeycode{static_cast<std::uint8_t>(scanCode)});
    } else if (scanCode == 0) {
        code = keyCodeForQtKey(event.key());
    }
    return code.value_or(KeyEvent::unknownKeyCode);
}

// A key press in stored key codes. Nothing for a modifier key on its own. A key this
// program has no code for comes out as KeyEvent::unknownKeyCode. Caps Lock is read from
// the event's X state, since Qt's modifiers leave it out.
inline std::optional<KeyEvent> translate(const QKeyEvent& event) {
    if (isModifierKey(event.key())) {
        return std::nullopt;
    }
    KeyEvent key{storedKeyCode(event), modifierFlags(event.modifiers()), event.text().toStdString(),
                 event.isAutoRepeat()};
    key.capsLock = (event.nativeModifiers() & KeyAdapter::xLockMask) != 0;
    return key;
}

// The modifier flag a modifier key sets; 0 for lock keys and the like.
inline std::uint32_t modifierFlag(int key) {
    switch (key) {
    case Qt::Key_Shift: return HotKey::shiftFlag;
    case Qt::Key_Control: return HotKey::commandFlag;
    case Qt::Key_Alt: return HotKey::optionFlag;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return HotKey::controlFlag;
    default: return 0;
    }
}

// The key events of one window turned into key presses and modifier changes, with what
// a single event cannot tell: whether a press repeats a held key, and the modifiers as
// they are after a modifier key went down or up.
class KeyStream {
public:
    // A key press, or a modifier key's press or release as a flags-changed event.
    // Nothing for the release of any other key.
    std::optional<KeyEvent> translate(const QKeyEvent& event) {
        const quint32 key = event.nativeScanCode() != 0 ? event.nativeScanCode() : static_cast<quint32>(event.key());
        if (isModifierKey(event.key())) {
            return flagsChange(event, key);
        }
        if (event.type() == QEvent::KeyRelease) {
            lastRelease_ = Release{key, event.timestamp()};
            return std::nullopt;
        }
        std::optional<KeyEvent> press = QtKeyTranslator::translate(event);
        // The X server repeats a held key as a release and a press at the same instant;
        // Qt marks the pair only when the press is already queued behind the release.
        press->isRepeat = event.isAutoRepeat() ||
                          (lastRelease_ && lastRelease_->key == key && lastRelease_->time == event.timestamp());
        return press;
    }

private:
    struct Release {
        quint32 key;
        quint64 time;
    };

    // X11 reports the state from before the event; a modifier stays on while another key
    // of it is still down (both Shift keys, say).
    std::optional<KeyEvent> flagsChange(const QKeyEvent& event, quint32 key) {
        const std::uint32_t flag = modifierFlag(event.key());
        std::uint32_t flags = modifierFlags(static_cast<const QInputEvent&>(event).modifiers());
        if (event.type() == QEvent::KeyPress) {
            heldModifiers_[key] = flag;
            flags |= flag;
        } else {
            heldModifiers_.erase(key);
            const bool stillHeld = std::any_of(heldModifiers_.begin(), heldModifiers_.end(),
                                               [flag](const auto& held) { return held.second == flag; });
            if (!stillHeld) {
                flags &= ~flag;
            }
        }
        return KeyEvent{storedKeyCode(event), flags, {}, false, true};
    }

    std::map<quint32, std::uint32_t> heldModifiers_;
    std::optional<Release> lastRelease_;
};

} // namespace tavrilune::QtKeyTranslator
