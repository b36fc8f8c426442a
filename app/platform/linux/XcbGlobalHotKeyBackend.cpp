#include "app/platform/linux/XcbGlobalHotKeyBackend.h"

#include <xcb/xcb_keysyms.h>
// The XKB header names a structure member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <memory>
#include <utility>

#include <QCoreApplication>

#include "app/platform/KeyAdapter.h"
#include "app/platform/linux/XcbSupport.h"

namespace tavrilune {

namespace {

using XcbSupport::Pointer;

constexpr xcb_keysym_t numLockKeysym = 0xff7f;
// Mouse-button bits and anything beyond the eight modifiers never take part in a match.
constexpr std::uint16_t modifierBits = 0xFF;

// Repeats of a held key then arrive as further presses without releases in between,
// which the filter can tell from a new press. Best effort: without XKB every repeat
// looks like a new press.
void requestDetectableAutoRepeat(xcb_connection_t* connection) {
    const auto* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (extension == nullptr || !extension->present) {
        return;
    }
    Pointer<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    if (!use || !use->supported) {
        return;
    }
    const auto flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    Pointer<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
        connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
}

// The modifier bit Num Lock sits on in the current modifier mapping; 0 when none.
std::uint16_t findNumLockMask(xcb_connection_t* connection) {
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(xcb_key_symbols_alloc(connection),
                                                                                &xcb_key_symbols_free);
    if (!symbols) {
        return 0;
    }
    Pointer<xcb_keycode_t> numLockCodes(xcb_key_symbols_get_keycode(symbols.get(), numLockKeysym));
    Pointer<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!numLockCodes || !mapping) {
        return 0;
    }
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int slot = 0; slot < perModifier; ++slot) {
            const xcb_keycode_t code = codes[modifier * perModifier + slot];
            for (const xcb_keycode_t* numLock = numLockCodes.get(); code != 0 && *numLock != 0; ++numLock) {
                if (*numLock == code) {
                    return static_cast<std::uint16_t>(1u << modifier);
                }
            }
        }
    }
    return 0;
}

} // namespace

XcbGlobalHotKeyBackend::XcbGlobalHotKeyBackend() : connection_(XcbSupport::applicationConnection()) {
    if (connection_ != nullptr) {
        root_ = XcbSupport::rootOfScreen(connection_, XcbSupport::defaultScreenNumber());
    }
}

XcbGlobalHotKeyBackend::~XcbGlobalHotKeyBackend() {
    for (const auto& [registration, grab] : grabs_) {
        ungrab(grab);
    }
    if (connection_ != nullptr && !grabs_.empty()) {
        xcb_flush(connection_);
    }
}

int XcbGlobalHotKeyBackend::installHandler(std::function<void(std::uint32_t)> onPressed) {
    if (connection_ == nullptr || root_ == XCB_NONE) {
        return unavailableStatus;
    }
    if (!installed_) {
        requestDetectableAutoRepeat(connection_);
        numLockMask_ = findNumLockMask(connection_);
        QCoreApplication::instance()->installNativeEventFilter(this);
        installed_ = true;
    }
    onPressed_ = std::move(onPressed);
    return 0;
}

std::vector<std::uint16_t> XcbGlobalHotKeyBackend::lockVariants(std::uint16_t modifiers) const {
    std::vector<std::uint16_t> variants{modifiers, static_cast<std::uint16_t>(modifiers | XCB_MOD_MASK_LOCK)};
    if (numLockMask_ != 0 && numLockMask_ != XCB_MOD_MASK_LOCK) {
        variants.push_back(static_cast<std::uint16_t>(modifiers | numLockMask_));
        variants.push_back(static_cast<std::uint16_t>(modifiers | numLockMask_ | XCB_MOD_MASK_LOCK));
    }
    std::sort(variants.begin(), variants.end());
    variants.erase(std::unique(variants.begin(), variants.end()), variants.end());
    return variants;
}

GlobalHotKeyBackend::RegisterResult XcbGlobalHotKeyBackend::registerHotKey(const HotKey& hotKey, std::uint32_t id) {
    if (!installed_) {
        return {unavailableStatus, 0};
    }
    const auto position = KeyAdapter::xKeycode(hotKey.keyCode);
    if (!position) {
        return {XCB_VALUE, 0};
    }
    const auto keycode = static_cast<xcb_keycode_t>(*position);
    const std::uint16_t modifiers = KeyAdapter::xModifiers(hotKey.modifierFlags);
    const auto variants = lockVariants(modifiers);

    // All requests go out before the first check, so the whole combination costs one
    // round trip.
    std::vector<xcb_void_cookie_t> cookies;
    for (const auto variant : variants) {
        // Events go to the root window even while one of our own windows has focus.
        cookies.push_back(
            xcb_grab_key_checked(connection_, 0, root_, variant, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    int status = 0;
    std::vector<std::uint16_t> grabbed;
    for (std::size_t index = 0; index < cookies.size(); ++index) {
        Pointer<xcb_generic_error_t> error(xcb_request_check(connection_, cookies[index]));
        if (error) {
            status = status != 0 ? status : error->error_code;
        } else {
            grabbed.push_back(variants[index]);
        }
    }
    if (status != 0) {
        for (const auto variant : grabbed) {
            xcb_ungrab_key(connection_, keycode, root_, variant);
        }
        // Released before the failure is told, so that another client's grab made
        // after it cannot be refused by our leftovers.
        XcbSupport::roundTrip(connection_);
        return {status, 0};
    }
    const Registration registration = nextRegistration_++;
    grabs_[registration] = Grab{keycode, modifiers, id};
    return {0, registration};
}

void XcbGlobalHotKeyBackend::unregisterHotKey(Registration registration) {
    const auto found = grabs_.find(registration);
    if (found == grabs_.end()) {
        return;
    }
    const Grab grab = found->second;
    grabs_.erase(found);
    ungrab(grab);
    xcb_flush(connection_);
    // A key held while its grab goes may release elsewhere; it must not swallow its
    // next press as a repeat.
    const bool stillGrabbed = std::any_of(grabs_.begin(), grabs_.end(),
                                          [&grab](const auto& entry) { return entry.second.keycode == grab.keycode; });
    if (!stillGrabbed) {
        keysDown_.erase(grab.keycode);
    }
}

void XcbGlobalHotKeyBackend::ungrab(const Grab& grab) {
    for (const auto variant : lockVariants(grab.modifiers)) {
        xcb_ungrab_key(connection_, grab.keycode, root_, variant);
    }
}

bool XcbGlobalHotKeyBackend::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS: handleKeyPress(*reinterpret_cast<const xcb_key_press_event_t*>(event)); break;
    case XCB_KEY_RELEASE: handleKeyRelease(*reinterpret_cast<const xcb_key_release_event_t*>(event)); break;
    default: break;
    }
    // Qt has no window to hand a key event of the root window to, so passing them on
    // costs nothing, and the window server reads a hot key's press as the input it is.
    return false;
}

void XcbGlobalHotKeyBackend::handleKeyPress(const xcb_key_press_event_t& event) {
    lastKeyEventTime_ = event.time;
    const Grab* grab = matching(event.detail, event.state);
    if (grab == nullptr || !keysDown_.insert(event.detail).second) {
        return;
    }
    if (event.event == root_) {
        dispatch(grab->id);
    } else {
        holdStarts_[event.detail] = event.time;
    }
}

bool XcbGlobalHotKeyBackend::deliverGrabbedPress(xcb_keycode_t keycode, std::uint16_t state, xcb_timestamp_t time) {
    const Grab* grab = matching(keycode, state);
    if (grab == nullptr) {
        return false;
    }
    const auto start = holdStarts_.find(keycode);
    if (start != holdStarts_.end() && start->second == time) {
        holdStarts_.erase(start);
        dispatch(grab->id);
    }
    return true;
}

const XcbGlobalHotKeyBackend::Grab* XcbGlobalHotKeyBackend::matching(xcb_keycode_t keycode, std::uint16_t state) const {
    const auto modifiers = static_cast<std::uint16_t>(state & modifierBits & ~(XCB_MOD_MASK_LOCK | numLockMask_));
    const auto grab = std::find_if(grabs_.begin(), grabs_.end(), [&](const auto& entry) {
        return entry.second.keycode == keycode && entry.second.modifiers == modifiers;
    });
    return grab == grabs_.end() ? nullptr : &grab->second;
}

void XcbGlobalHotKeyBackend::dispatch(std::uint32_t id) {
    QMetaObject::invokeMethod(
        &dispatchContext_,
        [this, id] {
            if (onPressed_) {
                onPressed_(id);
            }
        },
        Qt::QueuedConnection);
}

void XcbGlobalHotKeyBackend::handleKeyRelease(const xcb_key_release_event_t& event) {
    lastKeyEventTime_ = event.time;
    keysDown_.erase(event.detail);
}

} // namespace tavrilune
