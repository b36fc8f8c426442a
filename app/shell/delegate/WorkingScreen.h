#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/panels/framework/PanelDesktop.h"
#include "app/platform/WindowList.h"
#include "app/platform/WindowServer.h"

namespace tavrilune::WorkingScreen {

// Whether a listed window belongs to the application: by process when the application
// knows its process, else by the window itself.
bool belongsTo(const OnScreenWindow& window, const RunningApplication& application);

// The screen the user works on in `application`: the one holding most of its
// frontmost ordinary, non-empty window (the earlier screen on equal shares). Nothing
// when there is no application, no window list, no screen, no such window, or the
// window lies on no screen; the panel then chooses its screen itself.
std::optional<std::uintptr_t> screen(const std::optional<RunningApplication>& application,
                                     const std::optional<std::vector<OnScreenWindow>>& windows,
                                     const std::vector<PanelScreen>& screens);

} // namespace tavrilune::WorkingScreen
