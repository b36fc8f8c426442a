#include "app/platform/linux/X11WindowList.h"

#include <xcb/res.h>

#include <algorithm>
#include <cmath>

#include "app/platform/QtScreens.h"

namespace tavrilune {

namespace {

using XcbSupport::cardinals;
using XcbSupport::Pointer;

// _NET_WM_WINDOW_OPACITY of a fully opaque window.
constexpr std::uint32_t fullOpacity = 0xFFFFFFFF;

bool contains(const std::vector<std::uint32_t>& values, xcb_atom_t atom) {
    return atom != XCB_NONE && std::find(values.begin(), values.end(), atom) != values.end();
}

bool offersClientIds(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_res_id);
    if (extension == nullptr || extension->present == 0) {
        return false;
    }
    Pointer<xcb_res_query_version_reply_t> version(
        xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
    return version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
}

// The process of the client that created the window, when it is a local client.
std::optional<std::uint32_t> clientProcess(xcb_connection_t* c, xcb_res_query_client_ids_cookie_t cookie) {
    Pointer<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(c, cookie, nullptr));
    if (!reply) {
        return std::nullopt;
    }
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
            xcb_res_client_id_value_value_length(it.data) >= 1) {
            return *xcb_res_client_id_value_value(it.data);
        }
    }
    return std::nullopt;
}

// Left, right, top, bottom.
struct FrameExtents {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

FrameExtents extentsOf(const std::optional<XcbSupport::PropertyValue>& value) {
    const auto items = cardinals(value);
    if (items.size() < 4) {
        return {};
    }
    return FrameExtents{double(items[0]), double(items[1]), double(items[2]), double(items[3])};
}

} // namespace

X11WindowList::X11WindowList() {
    auto own = XcbSupport::OwnConnection::open();
    if (!own.connection) {
        return;
    }
    const auto atoms = XcbSupport::internAtoms(
        own.connection.get(),
        {"_NET_CLIENT_LIST_STACKING", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
         "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_HIDDEN",
         "_NET_FRAME_EXTENTS", "_GTK_FRAME_EXTENTS", "_NET_WM_WINDOW_OPACITY", "WM_STATE"});
    stackingAtom_ = atoms[0];
    pidAtom_ = atoms[1];
    typeAtom_ = atoms[2];
    stateAtom_ = atoms[3];
    normalTypeAtom_ = atoms[4];
    dialogTypeAtom_ = atoms[5];
    aboveStateAtom_ = atoms[6];
    hiddenStateAtom_ = atoms[7];
    frameExtentsAtom_ = atoms[8];
    gtkFrameExtentsAtom_ = atoms[9];
    opacityAtom_ = atoms[10];
    wmStateAtom_ = atoms[11];
    hasClientIds_ = offersClientIds(own.connection.get());
    root_ = own.root;
    connection_ = std::move(own.connection);
}

bool X11WindowList::isOrdinary(const std::optional<XcbSupport::PropertyValue>& types,
                               const std::optional<XcbSupport::PropertyValue>& states) const {
    const auto typeList = cardinals(types);
    // A window that names no type is a normal one.
    const bool ordinaryType =
        typeList.empty() || contains(typeList, normalTypeAtom_) || contains(typeList, dialogTypeAtom_);
    return ordinaryType && !contains(cardinals(states), aboveStateAtom_);
}

std::optional<std::vector<OnScreenWindow>> X11WindowList::onScreenWindows() {
    if (!connection_) {
        return std::nullopt;
    }
    xcb_connection_t* c = connection_.get();
    const auto stacking = XcbSupport::awaitProperty(c, XcbSupport::requestProperty(c, root_, stackingAtom_, 1 << 20));
    if (!stacking || stacking->format != 32) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> windows = cardinals(stacking);
    // The list runs bottom to top.
    std::reverse(windows.begin(), windows.end());

    struct Requests {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t pid;
        xcb_get_property_cookie_t types;
        xcb_get_property_cookie_t states;
        xcb_get_property_cookie_t frameExtents;
        xcb_get_property_cookie_t gtkFrameExtents;
        xcb_get_property_cookie_t opacity;
        std::optional<xcb_res_query_client_ids_cookie_t> client;
    };
    // Every request goes out before the first reply is read: one round trip in all.
    std::vector<Requests> requests;
    requests.reserve(windows.size());
    for (const std::uint32_t window : windows) {
        std::optional<xcb_res_query_client_ids_cookie_t> client;
        if (hasClientIds_) {
            const xcb_res_client_id_spec_t query{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            client = xcb_res_query_client_ids(c, 1, &query);
        }
        requests.push_back(Requests{
            xcb_get_window_attributes(c, window), xcb_get_geometry(c, window),
            xcb_translate_coordinates(c, window, root_, 0, 0), XcbSupport::requestProperty(c, window, pidAtom_, 4),
            XcbSupport::requestProperty(c, window, typeAtom_), XcbSupport::requestProperty(c, window, stateAtom_),
            XcbSupport::requestProperty(c, window, frameExtentsAtom_, 16),
            XcbSupport::requestProperty(c, window, gtkFrameExtentsAtom_, 16),
            XcbSupport::requestProperty(c, window, opacityAtom_, 4), client});
    }

    std::vector<OnScreenWindow> result;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Requests& request = requests[i];
        Pointer<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, request.attributes, nullptr));
        Pointer<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, request.geometry, nullptr));
        Pointer<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, request.origin, nullptr));
        const auto pid = XcbSupport::awaitProperty(c, request.pid);
        const auto types = XcbSupport::awaitProperty(c, request.types);
        const auto states = XcbSupport::awaitProperty(c, request.states);
        const FrameExtents frame = extentsOf(XcbSupport::awaitProperty(c, request.frameExtents));
        const FrameExtents shadow = extentsOf(XcbSupport::awaitProperty(c, request.gtkFrameExtents));
        const auto opacity = XcbSupport::firstCardinal(XcbSupport::awaitProperty(c, request.opacity));
        const auto owner = request.client ? clientProcess(c, *request.client) : std::nullopt;
        if (!attributes || !size || !origin || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            contains(cardinals(states), hiddenStateAtom_)) {
            continue;
        }
        const Rect pixels(origin->dst_x - frame.left + shadow.left, origin->dst_y - frame.top + shadow.top,
                          size->width + frame.left + frame.right - shadow.left - shadow.right,
                          size->height + frame.top + frame.bottom - shadow.top - shadow.bottom);
        const std::uint32_t process = owner.value_or(XcbSupport::firstCardinal(pid).value_or(0));
        result.push_back(OnScreenWindow{windows[i], static_cast<std::int32_t>(process), isOrdinary(types, states),
                                        QtScreens::frameOf(QtScreens::rootPixelsToDesktop(pixels)),
                                        opacity ? double(*opacity) / double(fullOpacity) : 1.0});
    }
    return result;
}

std::optional<std::uint32_t> X11WindowList::windowAt(PanelPoint point) {
    if (!connection_) {
        return std::nullopt;
    }
    xcb_connection_t* c = connection_.get();
    const Point pixel = QtScreens::rootPixelGeometry().toRootPixels(Point{point.x, point.y});
    Pointer<xcb_translate_coordinates_reply_t> hit(xcb_translate_coordinates_reply(
        c,
        xcb_translate_coordinates(c, root_, root_, static_cast<std::int16_t>(std::floor(pixel.x)),
                                  static_cast<std::int16_t>(std::floor(pixel.y))),
        nullptr));
    if (!hit || hit->child == XCB_NONE) {
        return std::nullopt;
    }
    return clientWindow(hit->child, 0);
}

std::optional<xcb_window_t> X11WindowList::clientWindow(xcb_window_t frame, int depth) {
    xcb_connection_t* c = connection_.get();
    if (XcbSupport::awaitProperty(c, XcbSupport::requestProperty(c, frame, wmStateAtom_, 2))) {
        return frame;
    }
    // A window manager's frame holds the application window a level or two down.
    constexpr int deepestFrame = 3;
    if (depth >= deepestFrame) {
        return std::nullopt;
    }
    Pointer<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr));
    if (!tree) {
        return std::nullopt;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // Topmost child first.
    for (int index = xcb_query_tree_children_length(tree.get()) - 1; index >= 0; --index) {
        if (const auto client = clientWindow(children[index], depth + 1)) {
            return client;
        }
    }
    return std::nullopt;
}

} // namespace tavrilune
