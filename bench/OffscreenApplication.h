#pragma once

#include <QGuiApplication>

namespace tavrilune::bench {

// The one application of a benchmark that measures fonts, images, painting or Qt Quick
// scenes: offscreen, so no display is needed; Qt Quick draws in software at scale 1, as
// the program's panels do. Made on first use and never destroyed: an application torn
// down among the static destructors at exit runs Qt's clean-up routines after the
// libraries they belong to have gone (Qt Quick Controls' theme crashes there).
inline void ensureOffscreenApplication() {
    static int argumentCount = 1;
    static char name[] = "TavriluneBench";
    static char* arguments[] = {name, nullptr};
    [[maybe_unused]] static QGuiApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        qputenv("QT_SCALE_FACTOR", "1");
        return new QGuiApplication(argumentCount, arguments);
    }();
}

} // namespace tavrilune::bench
