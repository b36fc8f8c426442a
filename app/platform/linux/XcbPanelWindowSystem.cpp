#include "app/platform/linux/XcbPanelWindowSystem.h"

#include <xcb/shape.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <QCoreApplication>

#include "app/platform/linux/XcbSupport.h"

namespace tavrilune {

namespace {

using XcbSupport::Pointer;

constexpr std::uint32_t primaryButton = 1;
constexpr std::uint32_t secondaryButton = 3;
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
// _NET_ACTIVE_WINDOW source indication of a direct user request.
constexpr std::uint32_t sourcePager = 2;

// X timestamps wrap around every 49 days; the later one is the one ahead by less than
// half the range.
bool isLater(xcb_timestamp_t time, xcb_timestamp_t than) { return static_cast<std::int32_t>(time - than) > 0; }

std::int16_t clampCoordinate(int value) {
    return static_cast<std::int16_t>(
        std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

std::uint16_t clampExtent(int value) {
    return static_cast<std::uint16_t>(std::clamp<int>(value, 0, std::numeric_limits<std::uint16_t>::max()));
}

} // namespace

class XcbPanelWindowSystem::Watch final : public Subscription {
public:
    Watch(XcbPanelWindowSystem* owner, int id) : owner_(owner), id_(id) {}
    ~Watch() override {
        if (owner_ != nullptr) {
            owner_->removeWatcher(id_);
        }
    }

private:
    XcbPanelWindowSystem* owner_;
    int id_;
};

XcbPanelWindowSystem::XcbPanelWindowSystem(std::function<xcb_timestamp_t()> lastHotKeyTime)
    : connection_(XcbSupport::applicationConnection()), lastHotKeyTime_(std::move(lastHotKeyTime)) {
    if (connection_ == nullptr) {
        return;
    }
    screenNumber_ = XcbSupport::defaultScreenNumber();
    root_ = XcbSupport::rootOfScreen(connection_, screenNumber_);
    // Qt has set up XInput 2 on this connection already; only the opcode is needed.
    if (const auto* input = xcb_get_extension_data(connection_, &xcb_input_id); input != nullptr && input->present) {
        hasInput_ = true;
        inputOpcode_ = input->major_opcode;
    }
    if (const auto* shape = xcb_get_extension_data(connection_, &xcb_shape_id); shape != nullptr && shape->present) {
        hasShape_ = true;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    installed_ = true;
}

XcbPanelWindowSystem::~XcbPanelWindowSystem() {
    if (!watchers_.empty()) {
        selectRawPresses(false);
    }
    if (installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

xcb_atom_t XcbPanelWindowSystem::atom(const char* name) {
    if (const auto found = atoms_.find(name); found != atoms_.end()) {
        return found->second;
    }
    const std::string text(name);
    Pointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(text.size()), text.c_str()), nullptr));
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (value != XCB_ATOM_NONE) {
        atoms_[text] = value;
    }
    return value;
}

bool XcbPanelWindowSystem::hasCompositingManager() {
    if (connection_ == nullptr) {
        return false;
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber_);
    const xcb_atom_t selection = atom(name.c_str());
    if (selection == XCB_ATOM_NONE) {
        return false;
    }
    Pointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
    return owner && owner->owner != XCB_NONE;
}

void XcbPanelWindowSystem::prepareDrawer(NativeWindow nativeWindow) {
    if (connection_ == nullptr) {
        return;
    }
    const auto window = static_cast<xcb_window_t>(nativeWindow);
    const xcb_atom_t stateAtom = atom("_NET_WM_STATE");
    // The toolkit merges its own states into what it finds on the window when it maps
    // it, so states written before the show survive it.
    std::vector<xcb_atom_t> states;
    Pointer<xcb_get_property_reply_t> current(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (current && current->type == XCB_ATOM_ATOM && current->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(current.get()));
        states.assign(values, values + xcb_get_property_value_length(current.get()) / sizeof(xcb_atom_t));
    }
    for (const char* name : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t state = atom(name);
        if (state != XCB_ATOM_NONE && std::find(states.begin(), states.end(), state) == states.end()) {
            states.push_back(state);
        }
    }
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, stateAtom, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    xcb_flush(connection_);
}

bool XcbPanelWindowSystem::windowManagerIsRunning() {
    Pointer<xcb_get_property_reply_t> check(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    return check && check->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(check.get()) > 0;
}

xcb_timestamp_t XcbPanelWindowSystem::lastUserTime() const {
    xcb_timestamp_t time = lastUserTime_;
    if (lastHotKeyTime_) {
        const xcb_timestamp_t hotKey = lastHotKeyTime_();
        if (hotKey != 0 && (time == 0 || isLater(hotKey, time))) {
            time = hotKey;
        }
    }
    return time;
}

void XcbPanelWindowSystem::bypassCompositor(NativeWindow nativeWindow) {
    if (connection_ == nullptr) {
        return;
    }
    const std::uint32_t bypass = 1;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(nativeWindow),
                        atom("_NET_WM_BYPASS_COMPOSITOR"), XCB_ATOM_CARDINAL, 32, 1, &bypass);
    xcb_flush(connection_);
}

bool XcbPanelWindowSystem::activate(NativeWindow nativeWindow) {
    if (connection_ == nullptr || !windowManagerIsRunning()) {
        return false;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(nativeWindow);
    message.type = atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = sourcePager;
    message.data.data32[1] = lastUserTime(); // 0, "now", before any input
    message.data.data32[2] = XCB_NONE;
    xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
    return true;
}

void XcbPanelWindowSystem::setInputRegion(NativeWindow nativeWindow,
                                          const std::optional<std::vector<PixelRect>>& region) {
    setShape(nativeWindow, XCB_SHAPE_SK_INPUT, region);
}

void XcbPanelWindowSystem::setVisibleRegion(NativeWindow nativeWindow,
                                            const std::optional<std::vector<PixelRect>>& region) {
    setShape(nativeWindow, XCB_SHAPE_SK_BOUNDING, region);
}

void XcbPanelWindowSystem::setShape(NativeWindow nativeWindow, std::uint8_t kind,
                                    const std::optional<std::vector<PixelRect>>& region) {
    if (connection_ == nullptr || !hasShape_) {
        return;
    }
    const auto window = static_cast<xcb_window_t>(nativeWindow);
    if (!region) {
        xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, kind, window, 0, 0, XCB_NONE);
    } else {
        std::vector<xcb_rectangle_t> rectangles;
        for (const auto& rect : *region) {
            rectangles.push_back(xcb_rectangle_t{clampCoordinate(rect.x), clampCoordinate(rect.y),
                                                 clampExtent(rect.width), clampExtent(rect.height)});
        }
        xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                             static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
    }
    xcb_flush(connection_);
}

void XcbPanelWindowSystem::setTransientFor(NativeWindow nativeWindow, std::optional<NativeWindow> parent) {
    if (connection_ == nullptr) {
        return;
    }
    const auto window = static_cast<xcb_window_t>(nativeWindow);
    std::optional<xcb_window_t> value;
    if (parent) {
        value = static_cast<xcb_window_t>(*parent);
    } else {
        const auto leader = XcbSupport::firstCardinal(XcbSupport::awaitProperty(
            connection_, xcb_get_property(connection_, 0, window, atom("WM_CLIENT_LEADER"), XCB_ATOM_WINDOW, 0, 1)));
        if (leader && *leader != XCB_NONE) {
            value = *leader;
        }
    }
    if (value) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                            1, &*value);
    } else {
        xcb_delete_property(connection_, window, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(connection_);
}

std::unique_ptr<PanelWindowSystem::Subscription> XcbPanelWindowSystem::watchPointerPresses(
    std::function<void(PixelPoint)> onPress) {
    if (connection_ == nullptr || !hasInput_) {
        return std::make_unique<Watch>(nullptr, 0);
    }
    const int id = nextWatcher_++;
    const bool first = watchers_.empty();
    watchers_[id] = std::move(onPress);
    if (first) {
        selectRawPresses(true);
    }
    return std::make_unique<Watch>(this, id);
}

void XcbPanelWindowSystem::removeWatcher(int id) {
    if (watchers_.erase(id) > 0 && watchers_.empty()) {
        selectRawPresses(false);
    }
}

void XcbPanelWindowSystem::selectRawPresses(bool select) {
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.mask = select ? XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS : 0;
    xcb_input_xi_select_events(connection_, root_, 1, &mask.head);
    xcb_flush(connection_);
}

void XcbPanelWindowSystem::noteUserTime(xcb_timestamp_t time) {
    if (time != 0 && (lastUserTime_ == 0 || isLater(time, lastUserTime_))) {
        lastUserTime_ = time;
    }
}

bool XcbPanelWindowSystem::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS: noteUserTime(reinterpret_cast<const xcb_key_press_event_t*>(event)->time); return false;
    case XCB_BUTTON_PRESS: noteUserTime(reinterpret_cast<const xcb_button_press_event_t*>(event)->time); return false;
    case XCB_GE_GENERIC: break;
    default: return false;
    }
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (!hasInput_ || generic->extension != inputOpcode_) {
        return false;
    }
    // Device and raw events share their first fields, the time among them.
    const auto* press = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
    switch (generic->event_type) {
    case XCB_INPUT_KEY_PRESS:
    case XCB_INPUT_BUTTON_PRESS: noteUserTime(press->time); break;
    case XCB_INPUT_RAW_BUTTON_PRESS:
        noteUserTime(press->time);
        rawButtonPressed(press->detail);
        break;
    default: break;
    }
    return false;
}

void XcbPanelWindowSystem::rawButtonPressed(std::uint32_t button) {
    // Wheel turns (buttons 4 to 7) and middle presses are no clicks elsewhere.
    if ((button != primaryButton && button != secondaryButton) || watchers_.empty()) {
        return;
    }
    // Raw events carry no position: the pointer is read at once, while it still stands
    // where it was pressed.
    Pointer<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
    if (!pointer || !pointer->same_screen) {
        return;
    }
    const PixelPoint position{pointer->root_x, pointer->root_y};
    for (const auto& [id, watcher] : watchers_) {
        QMetaObject::invokeMethod(
            &dispatchContext_,
            [this, id = id, position] {
                if (const auto found = watchers_.find(id); found != watchers_.end()) {
                    auto onPress = found->second;
                    onPress(position);
                }
            },
            Qt::QueuedConnection);
    }
}

} // namespace tavrilune
