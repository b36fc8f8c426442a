#pragma once

#include <cstdint>

#include "core/model/PanelPlacement.h"

namespace tavrilune {

// A connected screen as the panel and capture rules see it, in the desktop space.
struct PanelScreen {
    // Tells screens apart by identity: two screens with the same frame stay two.
    std::uintptr_t id = 0;
    PanelScreenFrame frame;
    // The part of the frame that panels and docks of the desktop leave free.
    PanelScreenFrame visibleFrame;
    // Device pixels per point on this screen (Qt's device pixel ratio).
    double backingScale = 1;

    friend bool operator==(const PanelScreen&, const PanelScreen&) = default;
};

} // namespace tavrilune
