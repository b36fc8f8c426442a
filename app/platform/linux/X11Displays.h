#pragma once

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>

#include "core/support/Geometry.h"

namespace tavrilune {

// The displays of an X screen as RandR describes them, their colour profiles and their
// stable names.
namespace X11Displays {

struct Monitor {
    // The monitor's name atom; without RandR 1.5 the output's XID; without RandR the root.
    std::uint32_t identifier = 0;
    // What Qt names the screen after.
    std::string name;
    // In root pixels.
    Rect pixels;
    std::vector<xcb_randr_output_t> outputs;
};

// In RandR's order: monitors (RandR 1.5), else the outputs that show something, else the
// whole root as one display.
std::vector<Monitor> monitors(xcb_connection_t* connection, xcb_window_t root);

// The monitor's first output's _ICC_PROFILE, else the root's profile for the Xinerama
// screen covering exactly the monitor's rectangle (_ICC_PROFILE for screen 0,
// _ICC_PROFILE_n for screen n); without Xinerama only the monitor at the root's origin
// has the root's _ICC_PROFILE.
std::optional<QByteArray> iccProfile(xcb_connection_t* connection, xcb_window_t root, const Monitor& monitor);

// Hashes the EDID with the output's name (two monitors of one model without serial
// numbers have the same EDID; their connectors tell them apart), or the monitor's name
// when there is no EDID, into upper-case 8-4-4-4-12 hexadecimal.
std::string displayUUID(std::string_view edid, std::string_view outputName, std::string_view monitorName);
// The same from the server: the monitor's first output's "EDID" property and name.
std::string displayUUID(xcb_connection_t* connection, const Monitor& monitor);

} // namespace X11Displays

} // namespace tavrilune
