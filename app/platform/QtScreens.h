#pragma once

#include <cstdint>
#include <vector>

#include "app/platform/PanelScreen.h"
#include "app/platform/ScreenGeometry.h"

class QRect;
class QScreen;

namespace tavrilune {

// The screens Qt knows, as the desktop space and root pixels see them. Main thread.
namespace QtScreens {

inline std::uintptr_t screenId(const QScreen* screen) { return reinterpret_cast<std::uintptr_t>(screen); }

Rect rectOf(const QRect& rect);
PanelScreenFrame frameOf(const Rect& rect);
// The converter for the primary screen Qt knows at the moment of the call.
ScreenGeometry geometry();
PanelScreen panelScreen(const QScreen& screen, const ScreenGeometry& geometry);
NativeScreen nativeScreen(const QScreen& screen);
// In Qt's order.
std::vector<NativeScreen> nativeScreens();
// The primary screen's, or a plain screen at the origin when there is none.
NativeScreen primaryNativeScreen();
// The screens' layout at the moment of the call, for use on any thread.
RootPixelGeometry rootPixelGeometry();
// Root pixels into the desktop space, by the rule of the screen holding the
// rectangle's top-left pixel (the primary screen's when none does).
Rect rootPixelsToDesktop(const Rect& rootPixels);

} // namespace QtScreens

} // namespace tavrilune
