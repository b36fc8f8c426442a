#pragma once

#include <xcb/xcb.h>

#include "app/platform/WindowList.h"
#include "app/platform/linux/XcbSupport.h"

namespace tavrilune {

// The managed windows from the window manager's stacking list (_NET_CLIENT_LIST_STACKING),
// mapped ones only, with their _NET_WM_PID, their type and state, and their frame in
// the desktop space through the screen geometry Qt knows. Needs the running
// QGuiApplication for that geometry; without a window manager's list there is nothing.
class X11WindowList final : public WindowList {
public:
    X11WindowList();

    std::optional<std::vector<OnScreenWindow>> onScreenWindows() override;

private:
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
};

} // namespace tavrilune
