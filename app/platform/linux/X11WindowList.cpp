#include "app/platform/linux/X11WindowList.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>

#include "app/platform/ScreenGeometry.h"

namespace tavrilune {

namespace {

using XcbSupport::cardinals;
using XcbSupport::Pointer;

bool contains(const std::vector<std::uint32_t>& values, xcb_atom_t atom) {
    return atom != XCB_NONE && std::find(values.begin(), values.end(), atom) != values.end();
}

} // namespace

X11WindowList::X11WindowList() {
    auto own = XcbSupport::OwnConnection::open();
    if (!own.connection) {
        return;
    }
    const auto atoms = XcbSupport::internAtoms(
        own.connection.get(), {"_NET_CLIENT_LIST_STACKING", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                               "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE_ABOVE",
                               "_NET_WM_STATE_HIDDEN"});
    stackingAtom_ = atoms[0];
    pidAtom_ = atoms[1];
    typeAtom_ = atoms[2];
    stateAtom_ = atoms[3];
    normalTypeAtom_ = atoms[4];
    dialogTypeAtom_ = atoms[5];
    aboveStateAtom_ = atoms[6];
    hiddenStateAtom_ = atoms[7];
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
    const auto stacking =
        XcbSupport::awaitProperty(c, XcbSupport::requestProperty(c, root_, stackingAtom_, 1 << 20));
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
    };
    // Every request goes out before the first reply is read: one round trip in all.
    std::vector<Requests> requests;
    requests.reserve(windows.size());
    for (const std::uint32_t window : windows) {
        requests.push_back(Requests{xcb_get_window_attributes(c, window), xcb_get_geometry(c, window),
                                    xcb_translate_coordinates(c, window, root_, 0, 0),
                                    XcbSupport::requestProperty(c, window, pidAtom_, 4),
                                    XcbSupport::requestProperty(c, window, typeAtom_),
                                    XcbSupport::requestProperty(c, window, stateAtom_)});
    }

    const QScreen* primary = QGuiApplication::primaryScreen();
    const double ratio = primary != nullptr ? primary->devicePixelRatio() : 1.0;
    const QRect primaryRect = primary != nullptr ? primary->geometry() : QRect();
    const ScreenGeometry geometry(Rect(primaryRect.x(), primaryRect.y(), primaryRect.width(), primaryRect.height()));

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
        if (!attributes || !size || !origin || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            contains(cardinals(states), hiddenStateAtom_)) {
            continue;
        }
        const Rect logical(origin->dst_x / ratio, origin->dst_y / ratio, size->width / ratio, size->height / ratio);
        const Rect desktop = geometry.toDesktop(logical);
        result.push_back(OnScreenWindow{
            windows[i], static_cast<std::int32_t>(XcbSupport::firstCardinal(pid).value_or(0)),
            isOrdinary(types, states),
            PanelScreenFrame{desktop.origin.x, desktop.origin.y, desktop.size.width, desktop.size.height}});
    }
    return result;
}

} // namespace tavrilune
