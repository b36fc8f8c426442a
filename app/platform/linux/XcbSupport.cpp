#include "app/platform/linux/XcbSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace tavrilune::XcbSupport {

xcb_connection_t* applicationConnection() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) {
        return nullptr;
    }
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr || xcb_connection_has_error(x11->connection())) {
        return nullptr;
    }
    return x11->connection();
}

int defaultScreenNumber() {
    char* host = nullptr;
    int display = 0;
    int screenNumber = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber) == 0) {
        screenNumber = 0;
    }
    std::free(host);
    return screenNumber;
}

} // namespace tavrilune::XcbSupport
