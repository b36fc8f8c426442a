#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small RAII and request helpers shared by the X11 clipboard, window and key code.
namespace tavrilune::XcbSupport {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
// Replies, errors and events: malloc'ed by xcb, freed with free().
template <class T>
using Pointer = std::unique_ptr<T, FreeDeleter>;

struct Disconnector {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnector>;

// The connection Qt's xcb platform opened for this program; null without a Qt GUI
// application on xcb, or when that connection has failed.
xcb_connection_t* applicationConnection();

// The screen that $DISPLAY selects, as Qt and xcb_connect pick it; 0 when it names none.
int defaultScreenNumber();

// The root window of screen `screenNumber`; XCB_NONE when the display has no such screen.
inline xcb_window_t rootOfScreen(xcb_connection_t* connection, int screenNumber) {
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; screens.rem > 0; ++index, xcb_screen_next(&screens)) {
        if (index == screenNumber) {
            return screens.data->root;
        }
    }
    return XCB_NONE;
}

// A connection of this program's own to a display ($DISPLAY when none is named), with
// the root window of the screen it selects; empty when the display cannot be reached.
struct OwnConnection {
    Connection connection;
    xcb_window_t root = XCB_NONE;

    static OwnConnection open(const char* displayName = nullptr) {
        OwnConnection result;
        int screenNumber = 0;
        Connection connection(xcb_connect(displayName, &screenNumber));
        if (xcb_connection_has_error(connection.get()) != 0) {
            return result;
        }
        const xcb_window_t root = rootOfScreen(connection.get(), screenNumber);
        if (root == XCB_NONE) {
            return result;
        }
        result.root = root;
        result.connection = std::move(connection);
        return result;
    }
};

// Interns every name with one round trip; XCB_NONE for a name that failed.
inline std::vector<xcb_atom_t> internAtoms(xcb_connection_t* connection, const std::vector<std::string_view>& names) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (std::string_view name : names) {
        cookies.push_back(xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()));
    }
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(names.size());
    for (auto cookie : cookies) {
        Pointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        atoms.push_back(reply ? reply->atom : XCB_NONE);
    }
    return atoms;
}

// The value of a property as bytes, with its type and format; nothing when the window
// or the property is missing.
struct PropertyValue {
    xcb_atom_t type = XCB_NONE;
    std::uint8_t format = 0;
    std::string bytes;
};

inline std::optional<PropertyValue> propertyValue(Pointer<xcb_get_property_reply_t> reply) {
    if (!reply || reply->type == XCB_NONE) {
        return std::nullopt;
    }
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return PropertyValue{reply->type, reply->format,
                         std::string(value, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())))};
}

// Asks for a property whole (up to `maximumBytes`); read the reply with propertyValue.
inline xcb_get_property_cookie_t requestProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                                 std::uint32_t maximumBytes = 1 << 16) {
    return xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, (maximumBytes + 3) / 4);
}

inline std::optional<PropertyValue> awaitProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    return propertyValue(Pointer<xcb_get_property_reply_t>(xcb_get_property_reply(connection, cookie, nullptr)));
}

// The first 32-bit item of a format-32 property.
inline std::optional<std::uint32_t> firstCardinal(const std::optional<PropertyValue>& value) {
    if (!value || value->format != 32 || value->bytes.size() < 4) {
        return std::nullopt;
    }
    std::uint32_t result = 0;
    std::memcpy(&result, value->bytes.data(), 4);
    return result;
}

// Every 32-bit item of a format-32 property (window lists, atom lists); none for any other.
inline std::vector<std::uint32_t> cardinals(const std::optional<PropertyValue>& value) {
    std::vector<std::uint32_t> result;
    if (!value || value->format != 32) {
        return result;
    }
    result.resize(value->bytes.size() / 4);
    if (!result.empty()) {
        std::memcpy(result.data(), value->bytes.data(), result.size() * 4);
    }
    return result;
}

// Makes sure the server has handled every request sent so far.
inline void roundTrip(xcb_connection_t* connection) {
    const auto cookie = xcb_get_input_focus(connection);
    Pointer<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(connection, cookie, nullptr));
}

} // namespace tavrilune::XcbSupport
