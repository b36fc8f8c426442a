#pragma once

#include <xcb/xcb.h>

#include "app/platform/WindowList.h"
#include "app/platform/linux/XcbSupport.h"

namespace tavrilune {

// The managed windows from the window manager's stacking list (_NET_CLIENT_LIST_STACKING),
// mapped ones only, with their owner, their type and state, and their frame in the
// desktop space through the screen geometry Qt knows. The owner is the local client's
// process as the X-Resource extension reports it (right for sandboxed clients too),
// else _NET_WM_PID. The frame is what the user sees as the window: the title bar and
// borders of the window manager included, client-side shadows left out. Needs the
// running QGuiApplication for that geometry; without a window manager's list there is
// nothing. The window at a point is the server's own answer (the root's child there)
// followed down to the application window the window manager framed.
class X11WindowList final : public WindowList {
public:
    X11WindowList();

    std::optional<std::vector<OnScreenWindow>> onScreenWindows() override;
    std::optional<std::uint32_t> windowAt(PanelPoint point) override;

private:
    // The window below `frame` (itself included) that carries WM_STATE.
    std::optional<xcb_window_t> clientWindow(xcb_window_t frame, int depth);
    bool isOrdinary(const std::optional<XcbSupport::PropertyValue>& types,
                    const std::optional<XcbSupport::PropertyValue>& states) const;

    XcbSupport::Connection connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t stackingAtom_ = XCB_NONE;
    xcb_atom_t pidAtom_ = XCB_NONE;
    xcb_atom_t typeAtom_ = XCB_NONE;
    xcb_atom_t stateAtom_ = XCB_NONE;
    xcb_atom_t normalTypeAtom_ = XCB_NONE;
    xcb_atom_t dialogTypeAtom_ = XCB_NONE;
    xcb_atom_t aboveStateAtom_ = XCB_NONE;
    xcb_atom_t hiddenStateAtom_ = XCB_NONE;
    xcb_atom_t frameExtentsAtom_ = XCB_NONE;
    xcb_atom_t gtkFrameExtentsAtom_ = XCB_NONE;
    xcb_atom_t opacityAtom_ = XCB_NONE;
    xcb_atom_t wmStateAtom_ = XCB_NONE;
    // X-Resource 1.2 or later answers client process identifiers.
    bool hasClientIds_ = false;
};

} // namespace tavrilune
