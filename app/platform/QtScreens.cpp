#include "app/platform/QtScreens.h"

#include <cmath>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace tavrilune::QtScreens {

Rect rectOf(const QRect& rect) { return Rect(rect.x(), rect.y(), rect.width(), rect.height()); }

PanelScreenFrame frameOf(const Rect& rect) {
    return PanelScreenFrame{rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

ScreenGeometry geometry() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return ScreenGeometry(primary != nullptr ? rectOf(primary->geometry()) : Rect());
}

PanelScreen panelScreen(const QScreen& screen, const ScreenGeometry& geometry) {
    return PanelScreen{screenId(&screen), frameOf(geometry.toDesktop(rectOf(screen.geometry()))),
                       frameOf(geometry.toDesktop(rectOf(screen.availableGeometry()))), screen.devicePixelRatio()};
}

NativeScreen nativeScreen(const QScreen& screen) {
    const QRect logical = screen.geometry();
    const double ratio = screen.devicePixelRatio();
    return NativeScreen{
        Rect(logical.x(), logical.y(), std::round(logical.width() * ratio), std::round(logical.height() * ratio)),
        ratio};
}

std::vector<NativeScreen> nativeScreens() {
    std::vector<NativeScreen> result;
    for (const QScreen* screen : QGuiApplication::screens()) {
        result.push_back(nativeScreen(*screen));
    }
    return result;
}

NativeScreen primaryNativeScreen() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? nativeScreen(*primary) : NativeScreen{};
}

RootPixelGeometry rootPixelGeometry() { return RootPixelGeometry(geometry(), nativeScreens(), primaryNativeScreen()); }

Rect rootPixelsToDesktop(const Rect& rootPixels) { return rootPixelGeometry().toDesktop(rootPixels); }

} // namespace tavrilune::QtScreens
