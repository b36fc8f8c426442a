#include "app/platform/linux/X11Displays.h"

#include <xcb/xinerama.h>

#include <cctype>

#include "app/platform/linux/XcbSupport.h"
#include "core/support/Sha256.h"

namespace tavrilune::X11Displays {

namespace {

using XcbSupport::Pointer;

// EDID blocks are 128 bytes each, at most 256 of them.
constexpr std::uint32_t kMaximumPropertyBytes = 1 << 16;

struct RandrVersion {
    bool present = false;
    bool hasMonitors = false;
};

RandrVersion randrVersion(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (extension == nullptr || extension->present == 0) {
        return {};
    }
    Pointer<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    if (!version) {
        return {};
    }
    return RandrVersion{true, version->major_version > 1 || version->minor_version >= 5};
}

std::vector<std::string> atomNames(xcb_connection_t* c, const std::vector<xcb_atom_t>& atoms) {
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (xcb_atom_t atom : atoms) {
        cookies.push_back(xcb_get_atom_name(c, atom));
    }
    std::vector<std::string> names;
    for (auto cookie : cookies) {
        Pointer<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, cookie, nullptr));
        names.push_back(reply ? std::string(xcb_get_atom_name_name(reply.get()),
                                            static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())))
                              : std::string());
    }
    return names;
}

std::vector<Monitor> randrMonitors(xcb_connection_t* c, xcb_window_t root) {
    Pointer<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    if (!reply) {
        return {};
    }
    std::vector<Monitor> result;
    std::vector<xcb_atom_t> nameAtoms;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* info = it.data;
        const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(info);
        result.push_back(
            Monitor{info->name,
                    {},
                    Rect(info->x, info->y, info->width, info->height),
                    std::vector<xcb_randr_output_t>(outputs, outputs + xcb_randr_monitor_info_outputs_length(info))});
        nameAtoms.push_back(info->name);
    }
    const auto names = atomNames(c, nameAtoms);
    for (std::size_t i = 0; i < result.size(); ++i) {
        result[i].name = names[i];
    }
    return result;
}

// Servers older than RandR 1.5: every output that drives a CRTC is one display.
std::vector<Monitor> randrOutputs(xcb_connection_t* c, xcb_window_t root) {
    Pointer<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    if (!resources) {
        return {};
    }
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    std::vector<xcb_randr_get_output_info_cookie_t> cookies;
    for (int i = 0; i < count; ++i) {
        cookies.push_back(xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp));
    }
    std::vector<Monitor> result;
    for (int i = 0; i < count; ++i) {
        Pointer<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(c, cookies[i], nullptr));
        if (!info || info->crtc == XCB_NONE || info->connection != XCB_RANDR_CONNECTION_CONNECTED) {
            continue;
        }
        Pointer<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
            c, xcb_randr_get_crtc_info(c, info->crtc, resources->config_timestamp), nullptr));
        if (!crtc || crtc->width == 0 || crtc->height == 0) {
            continue;
        }
        const auto* name = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get()));
        result.push_back(
            Monitor{outputs[i],
                    std::string(name, static_cast<std::size_t>(xcb_randr_get_output_info_name_length(info.get()))),
                    Rect(crtc->x, crtc->y, crtc->width, crtc->height),
                    {outputs[i]}});
    }
    return result;
}

std::optional<Monitor> wholeRoot(xcb_connection_t* c, xcb_window_t root) {
    Pointer<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    if (!geometry) {
        return std::nullopt;
    }
    return Monitor{root, "root", Rect(0, 0, geometry->width, geometry->height), {}};
}

std::optional<std::string> outputProperty(xcb_connection_t* c, xcb_randr_output_t output, xcb_atom_t property) {
    if (property == XCB_NONE) {
        return std::nullopt;
    }
    Pointer<xcb_randr_get_output_property_reply_t> reply(xcb_randr_get_output_property_reply(
        c,
        xcb_randr_get_output_property(c, output, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaximumPropertyBytes / 4, 0,
                                      0),
        nullptr));
    if (!reply || reply->type == XCB_NONE || reply->format != 8) {
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const char*>(xcb_randr_get_output_property_data(reply.get()));
    const int length = xcb_randr_get_output_property_data_length(reply.get());
    if (length <= 0) {
        return std::nullopt;
    }
    return std::string(data, static_cast<std::size_t>(length));
}

std::string outputName(xcb_connection_t* c, xcb_randr_output_t output) {
    Pointer<xcb_randr_get_output_info_reply_t> info(
        xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, output, XCB_CURRENT_TIME), nullptr));
    if (!info) {
        return {};
    }
    const auto* name = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get()));
    return std::string(name, static_cast<std::size_t>(xcb_randr_get_output_info_name_length(info.get())));
}

// The index of the Xinerama screen whose rectangle is the monitor's; Xinerama's order
// need not be RandR's. Nothing when Xinerama is off or no screen matches; -1 when the
// server has no Xinerama at all.
std::optional<int> xineramaIndex(xcb_connection_t* c, const Rect& pixels) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xinerama_id);
    if (extension == nullptr || extension->present == 0) {
        return -1;
    }
    Pointer<xcb_xinerama_is_active_reply_t> active(xcb_xinerama_is_active_reply(c, xcb_xinerama_is_active(c), nullptr));
    if (!active || active->state == 0) {
        return -1;
    }
    Pointer<xcb_xinerama_query_screens_reply_t> screens(
        xcb_xinerama_query_screens_reply(c, xcb_xinerama_query_screens(c), nullptr));
    if (!screens) {
        return std::nullopt;
    }
    const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(screens.get());
    const int count = xcb_xinerama_query_screens_screen_info_length(screens.get());
    for (int i = 0; i < count; ++i) {
        if (Rect(info[i].x_org, info[i].y_org, info[i].width, info[i].height) == pixels) {
            return i;
        }
    }
    return std::nullopt;
}

std::string uuidText(const std::string& digestHex) {
    std::string text;
    for (std::size_t i = 0; i < 32 && i < digestHex.size(); ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) {
            text.push_back('-');
        }
        text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(digestHex[i]))));
    }
    return text;
}

} // namespace

std::vector<Monitor> monitors(xcb_connection_t* connection, xcb_window_t root) {
    const RandrVersion randr = randrVersion(connection);
    std::vector<Monitor> result;
    if (randr.hasMonitors) {
        result = randrMonitors(connection, root);
    } else if (randr.present) {
        result = randrOutputs(connection, root);
    }
    if (result.empty()) {
        if (auto whole = wholeRoot(connection, root)) {
            result.push_back(std::move(*whole));
        }
    }
    return result;
}

std::optional<QByteArray> iccProfile(xcb_connection_t* connection, xcb_window_t root, const Monitor& monitor) {
    const xcb_atom_t profileAtom = XcbSupport::internAtoms(connection, {"_ICC_PROFILE"})[0];
    if (!monitor.outputs.empty()) {
        if (auto profile = outputProperty(connection, monitor.outputs.front(), profileAtom)) {
            return QByteArray(profile->data(), static_cast<qsizetype>(profile->size()));
        }
    }
    const std::optional<int> index = xineramaIndex(connection, monitor.pixels);
    xcb_atom_t rootAtom = XCB_NONE;
    if (index == -1) {
        if (monitor.pixels.origin == Point{0, 0}) {
            rootAtom = profileAtom;
        }
    } else if (index == 0) {
        rootAtom = profileAtom;
    } else if (index) {
        rootAtom = XcbSupport::internAtoms(connection, {"_ICC_PROFILE_" + std::to_string(*index)})[0];
    }
    if (rootAtom == XCB_NONE) {
        return std::nullopt;
    }
    const auto value = XcbSupport::awaitProperty(
        connection, XcbSupport::requestProperty(connection, root, rootAtom, kMaximumPropertyBytes * 16));
    if (!value || value->format != 8 || value->bytes.empty()) {
        return std::nullopt;
    }
    return QByteArray(value->bytes.data(), static_cast<qsizetype>(value->bytes.size()));
}

std::string displayUUID(std::string_view edid, std::string_view outputName, std::string_view monitorName) {
    Sha256 hash;
    if (!edid.empty()) {
        hash.update(edid);
        hash.update(std::string_view("\0", 1));
        hash.update(outputName);
    } else {
        hash.update("name:");
        hash.update(monitorName);
    }
    return uuidText(hash.finalHex());
}

std::string displayUUID(xcb_connection_t* connection, const Monitor& monitor) {
    if (monitor.outputs.empty()) {
        return displayUUID({}, {}, monitor.name);
    }
    const xcb_randr_output_t output = monitor.outputs.front();
    const xcb_atom_t edidAtom = XcbSupport::internAtoms(connection, {"EDID"})[0];
    const std::string edid = outputProperty(connection, output, edidAtom).value_or(std::string());
    return displayUUID(edid, edid.empty() ? std::string() : outputName(connection, output), monitor.name);
}

} // namespace tavrilune::X11Displays
