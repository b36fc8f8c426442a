#include "app/platform/linux/X11KeySynthesizer.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrilune {

namespace {

using XcbSupport::Pointer;

constexpr xcb_keysym_t kKeysymV = 0x0076;
constexpr xcb_keysym_t kKeysymControlL = 0xffe3;
constexpr xcb_keysym_t kKeysymShiftL = 0xffe1;
constexpr xcb_keysym_t kKeysymAltL = 0xffe9;
// Lock keys toggle on press: pressing one again to restore it would flip its lock.
constexpr std::array<xcb_keysym_t, 4> kLockKeysyms = {0xffe5 /* Caps_Lock */, 0xffe6 /* Shift_Lock */,
                                                      0xff7f /* Num_Lock */, 0xff14 /* Scroll_Lock */};
// The evdev keycodes of V, left Control and left Shift, for a mapping without them.
constexpr xcb_keycode_t kFallbackV = 55;
constexpr xcb_keycode_t kFallbackControl = 37;
constexpr xcb_keycode_t kFallbackShift = 50;
constexpr xcb_keycode_t kFallbackAlt = 64;

using KeySymbols = std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)>;

xcb_keycode_t keycodeFor(xcb_key_symbols_t* symbols, xcb_keysym_t keysym, xcb_keycode_t fallback) {
    Pointer<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, keysym));
    return codes && codes.get()[0] != XCB_NO_SYMBOL ? codes.get()[0] : fallback;
}

xcb_void_cookie_t fakeKey(xcb_connection_t* connection, std::uint8_t type, xcb_keycode_t keycode) {
    return xcb_test_fake_input_checked(connection, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

bool isDown(const xcb_query_keymap_reply_t& keymap, xcb_keycode_t code) {
    return code != 0 && (keymap.keys[code / 8] & (1u << (code % 8))) != 0;
}

// The pressed keys and the keys that are modifiers, read together; either may be absent.
struct KeyboardState {
    Pointer<xcb_query_keymap_reply_t> keymap;
    Pointer<xcb_get_modifier_mapping_reply_t> modifiers;

    bool holdsKeyOtherThanModifiers() const {
        if (!keymap || !modifiers) {
            return false;
        }
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers.get());
        const xcb_keycode_t* end = codes + xcb_get_modifier_mapping_keycodes_length(modifiers.get());
        for (unsigned code = 8; code < 256; ++code) {
            const auto keycode = static_cast<xcb_keycode_t>(code);
            if (isDown(*keymap, keycode) && std::find(codes, end, keycode) == end) {
                return true;
            }
        }
        return false;
    }
};

KeyboardState readKeyboard(xcb_connection_t* connection) {
    const auto keymapCookie = xcb_query_keymap(connection);
    const auto modifierCookie = xcb_get_modifier_mapping(connection);
    return KeyboardState{
        Pointer<xcb_query_keymap_reply_t>(xcb_query_keymap_reply(connection, keymapCookie, nullptr)),
        Pointer<xcb_get_modifier_mapping_reply_t>(xcb_get_modifier_mapping_reply(connection, modifierCookie, nullptr))};
}

// The window and its ancestors up to the root, the window first; empty when it is gone.
std::vector<xcb_window_t> lineage(xcb_connection_t* connection, xcb_window_t window) {
    std::vector<xcb_window_t> result;
    while (window != XCB_NONE) {
        Pointer<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree) {
            return {};
        }
        result.push_back(window);
        window = tree->parent;
    }
    return result;
}

// Where the keyboard focus is, as far as strokes meant for the target go.
enum class Focus { onTarget, nowhere, elsewhere, targetGone, unknown };

// The window a window manager names on the root as its own. Some managers give it the
// focus while no client has it.
xcb_window_t managerWindow(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t supportingCheck) {
    if (supportingCheck == XCB_NONE) {
        return XCB_NONE;
    }
    return XcbSupport::firstCardinal(
               XcbSupport::awaitProperty(connection, XcbSupport::requestProperty(connection, root, supportingCheck, 4)))
        .value_or(XCB_NONE);
}

// Strokes may go out only while the keyboard focus is on the target, inside it, or on
// the frame the window manager put around it: with the focus anywhere else they would
// land in a window the user did not choose. The focus is nowhere while it is on no
// window, the root, or the manager's own window (asked for only when the focus is not
// the target's, so a paste into a focused window costs no extra round trip).
Focus focusOn(xcb_connection_t* connection, xcb_window_t target, xcb_window_t root, xcb_atom_t supportingCheck) {
    const std::vector<xcb_window_t> targetLine = lineage(connection, target);
    if (targetLine.empty()) {
        return Focus::targetGone;
    }
    Pointer<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!focus) {
        return Focus::unknown;
    }
    const xcb_window_t focused = focus->focus;
    if (focused == XCB_NONE || focused == static_cast<xcb_window_t>(XCB_INPUT_FOCUS_POINTER_ROOT) || focused == root) {
        return Focus::nowhere;
    }
    const std::vector<xcb_window_t> focusLine = lineage(connection, focused);
    const bool inside = std::find(focusLine.begin(), focusLine.end(), target) != focusLine.end();
    const bool onFrame = std::find(targetLine.begin(), targetLine.end(), focused) != targetLine.end();
    if (inside || onFrame) {
        return Focus::onTarget;
    }
    const xcb_window_t manager = managerWindow(connection, root, supportingCheck);
    return manager != XCB_NONE && focused == manager ? Focus::nowhere : Focus::elsewhere;
}

KeyStrokeOutcome outcomeOf(Focus focus) {
    switch (focus) {
    case Focus::onTarget: return KeyStrokeOutcome::typed;
    case Focus::targetGone: return KeyStrokeOutcome::targetGone;
    case Focus::unknown: return KeyStrokeOutcome::requestFailed;
    case Focus::nowhere:
    case Focus::elsewhere: break;
    }
    return KeyStrokeOutcome::focusMoved;
}

// The key of a global hot key, while it is down, holds the keyboard grabbed for the
// program that registered it, and the server would hand strokes typed meanwhile to that
// program rather than to the target. A paste that a hot key started therefore waits for
// every key but the modifiers to be let go, asking again every few milliseconds on the
// event loop: a tap takes a tenth of a second, and a key still down after this long is
// not waited for. A window the window manager put in front gets the keyboard focus
// once its own client has answered the manager, which a busy client does late: while
// the focus is nowhere the strokes wait for it the same way.
constexpr double kKeyReleaseWaitSeconds = 1;
constexpr auto kKeyReleasePoll = std::chrono::milliseconds(5);

} // namespace

X11KeySynthesizer::X11KeySynthesizer(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {
    auto own = XcbSupport::OwnConnection::open();
    connection_ = std::move(own.connection);
    root_ = own.root;
    if (connection_) {
        supportingCheckAtom_ = XcbSupport::internAtoms(connection_.get(), {"_NET_SUPPORTING_WM_CHECK"}).front();
    }
    retry_.setSingleShot(true);
    retry_.setInterval(kKeyReleasePoll);
    QObject::connect(&retry_, &QTimer::timeout, [this] { attempt(); });
}

bool X11KeySynthesizer::isTrusted() {
    if (!connection_) {
        return false;
    }
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_.get(), &xcb_test_id);
    return xtest != nullptr && xtest->present;
}

PasteShortcut X11KeySynthesizer::pasteShortcutOf(xcb_window_t window) {
    const auto wmClass = XcbSupport::awaitProperty(
        connection_.get(), XcbSupport::requestProperty(connection_.get(), window, XCB_ATOM_WM_CLASS));
    if (!wmClass || wmClass->format != 8) {
        return PasteShortcut::controlV;
    }
    return pasteShortcutForWindowClass(wmClass->bytes);
}

void X11KeySynthesizer::postPaste(const RunningApplication& target, std::function<void(KeyStrokeOutcome)> completion) {
    cancelPendingPaste();
    if (!isTrusted()) {
        completion(KeyStrokeOutcome::requestFailed);
        return;
    }
    pending_ = Pending{target.window, clock_->monotonicSeconds() + kKeyReleaseWaitSeconds, std::move(completion)};
    attempt();
}

void X11KeySynthesizer::cancelPendingPaste() {
    retry_.stop();
    pending_.reset();
}

void X11KeySynthesizer::finish(KeyStrokeOutcome outcome) {
    // Taken out first: the completion may start the next paste.
    const auto completion = std::move(pending_->completion);
    pending_.reset();
    completion(outcome);
}

void X11KeySynthesizer::attempt() {
    if (!pending_) {
        return;
    }
    xcb_connection_t* c = connection_.get();
    const xcb_window_t target = pending_->target;
    const KeyboardState keyboard = readKeyboard(c);
    const bool mayWait = clock_->monotonicSeconds() < pending_->deadline;
    if (keyboard.holdsKeyOtherThanModifiers() && mayWait) {
        retry_.start();
        return;
    }
    const Focus focus = focusOn(c, target, root_, supportingCheckAtom_);
    if (focus == Focus::nowhere && mayWait) {
        retry_.start();
        return;
    }
    if (focus != Focus::onTarget) {
        finish(outcomeOf(focus));
        return;
    }
    const PasteShortcut shortcut = pasteShortcutOf(target);
    if (shortcut == PasteShortcut::none) {
        // In front with the record on the clipboard, for the user to paste by hand.
        finish(KeyStrokeOutcome::noPasteKey);
        return;
    }
    // Looked up afresh: the user may have switched layouts since the last paste.
    KeySymbols symbols(xcb_key_symbols_alloc(c), &xcb_key_symbols_free);
    if (!symbols) {
        finish(KeyStrokeOutcome::requestFailed);
        return;
    }
    const xcb_keycode_t v = keycodeFor(symbols.get(), kKeysymV, kFallbackV);
    const xcb_keycode_t control = keycodeFor(symbols.get(), kKeysymControlL, kFallbackControl);
    // Pressed with Control, between it and V.
    std::optional<xcb_keycode_t> second;
    if (shortcut == PasteShortcut::controlShiftV) {
        second = keycodeFor(symbols.get(), kKeysymShiftL, kFallbackShift);
    } else if (shortcut == PasteShortcut::controlAltV) {
        second = keycodeFor(symbols.get(), kKeysymAltL, kFallbackAlt);
    }

    // The server serves no other client from the read of the modifiers held to the last
    // stroke: a modifier let go in between (the user lets go of the hot key's Control a
    // moment after its digit) would be pressed again below and stay down, every later key
    // taking it on.
    xcb_grab_server(c);
    const KeyboardState atStrokes = readKeyboard(c);
    std::vector<xcb_keycode_t> held;
    if (atStrokes.keymap && atStrokes.modifiers) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(atStrokes.modifiers.get());
        const int count = xcb_get_modifier_mapping_keycodes_length(atStrokes.modifiers.get());
        for (int i = 0; i < count; ++i) {
            const xcb_keycode_t code = codes[i];
            const bool pressed = isDown(*atStrokes.keymap, code);
            const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols.get(), code, 0);
            const bool isLock = std::find(kLockKeysyms.begin(), kLockKeysyms.end(), keysym) != kLockKeysyms.end();
            if (pressed && !isLock && std::find(held.begin(), held.end(), code) == held.end()) {
                held.push_back(code);
            }
        }
    }

    std::vector<xcb_void_cookie_t> requests;
    for (xcb_keycode_t code : held) {
        requests.push_back(fakeKey(c, XCB_KEY_RELEASE, code));
    }
    requests.push_back(fakeKey(c, XCB_KEY_PRESS, control));
    if (second) {
        requests.push_back(fakeKey(c, XCB_KEY_PRESS, *second));
    }
    requests.push_back(fakeKey(c, XCB_KEY_PRESS, v));
    requests.push_back(fakeKey(c, XCB_KEY_RELEASE, v));
    if (second) {
        requests.push_back(fakeKey(c, XCB_KEY_RELEASE, *second));
    }
    requests.push_back(fakeKey(c, XCB_KEY_RELEASE, control));
    for (xcb_keycode_t code : held) {
        requests.push_back(fakeKey(c, XCB_KEY_PRESS, code));
    }
    xcb_ungrab_server(c);
    // Checking every request also waits until the server has handled the strokes, so
    // the paste counts as done only once they are in its hands.
    bool refused = false;
    for (const xcb_void_cookie_t request : requests) {
        refused = Pointer<xcb_generic_error_t>(xcb_request_check(c, request)) != nullptr || refused;
    }
    finish(refused ? KeyStrokeOutcome::requestFailed : KeyStrokeOutcome::typed);
}

} // namespace tavrilune
