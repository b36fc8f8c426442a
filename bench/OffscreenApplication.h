#pragma once

#include <QGuiApplication>

#include "bench/SharedFixtures.h"

namespace tavrilune::bench {

// The one application of a benchmark that measures fonts, images, painting or Qt Quick
// scenes: offscreen, so no display is needed; Qt Quick draws in software at scale 1, as
// the program's panels do. Made on first use and kept until the runs are over.
inline void ensureOffscreenApplication() {
    static int argumentCount = 1;
    static char name[] = "TavriluneBench";
    static char* arguments[] = {name, nullptr};
    (void)shared<QGuiApplication>("application", [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        qputenv("QT_SCALE_FACTOR", "1");
        return std::make_unique<QGuiApplication>(argumentCount, arguments);
    });
}

} // namespace tavrilune::bench
