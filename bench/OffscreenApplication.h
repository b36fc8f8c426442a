#pragma once

#include <memory>

#include <QGuiApplication>

namespace tavrilune::bench {

// The one application of a benchmark that measures fonts, images or painting: offscreen,
// so no display is needed. Made on first use and kept until the program ends.
inline void ensureOffscreenApplication() {
    static int argumentCount = 1;
    static char name[] = "TavriluneBench";
    static char* arguments[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argumentCount, arguments);
    }();
}

} // namespace tavrilune::bench
