#pragma once

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <vector>

#include <QKeyEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QRect>
#include <QRegion>
#include <QWheelEvent>

#include "app/platform/linux/XcbSupport.h"
#include "tests/x11/X11Application.h"

// What the display tests read of windows on the server, and an ordinary window to put
// beneath the program's own.
namespace tavrilune::x11 {

inline xcb_connection_t* connection() {
    return application().nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Where the X server has the window, relative to the root window.
inline QRect serverGeometry(xcb_window_t window) {
    using XcbSupport::Pointer;
    auto* c = connection();
    Pointer<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry) {
        return {};
    }
    Pointer<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr));
    if (!origin) {
        return {};
    }
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// The window the X server sends key presses to.
inline xcb_window_t keyboardWindow() {
    auto* c = connection();
    const XcbSupport::Pointer<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return focus ? focus->focus : XCB_NONE;
}

// The rectangles of one of the window's shapes as the server keeps them, in bands of its
// own making; none when the window has no such shape.
inline std::vector<QRect> shapeRectangles(xcb_window_t window, xcb_shape_kind_t kind) {
    auto* c = connection();
    XcbSupport::Pointer<xcb_shape_get_rectangles_reply_t> reply(
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, kind), nullptr));
    std::vector<QRect> rectangles;
    if (!reply) {
        return rectangles;
    }
    const xcb_rectangle_t* each = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int index = 0; index < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++index) {
        rectangles.emplace_back(each[index].x, each[index].y, each[index].width, each[index].height);
    }
    return rectangles;
}

// The area the rectangles cover, whatever bands they come in.
inline QRegion area(const std::vector<QRect>& rectangles) {
    QRegion region;
    for (const QRect& rect : rectangles) {
        region += rect;
    }
    return region;
}

// An ordinary window of another kind, counting what reaches it.
class WindowBeneath final : public QRasterWindow {
public:
    explicit WindowBeneath(const QRect& geometry) {
        setGeometry(geometry);
        show();
    }

    int presses = 0;
    int wheels = 0;
    int escapes = 0;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkGray); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
    void keyPressEvent(QKeyEvent* event) override { escapes += event->key() == Qt::Key_Escape ? 1 : 0; }
};

} // namespace tavrilune::x11
