#include "tests/x11/X11Application.h"

#include <memory>

#include <QApplication>

#include <gtest/gtest.h>

#include "tests/support/QmlWarnings.h"

namespace tavrilune::x11 {

namespace {

int argumentCount = 1;
char programName[] = "x11_tests";
char* arguments[] = {programName, nullptr};

std::unique_ptr<QGuiApplication> instance;

// Tears the application down while the test program is still whole, rather than among
// the static destructors.
class ApplicationEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { instance.reset(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(std::make_unique<ApplicationEnvironment>().release());

} // namespace

QGuiApplication& application() {
    if (!instance) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        // Everything here draws in software, as the program does; the GLX integration
        // would load the OpenGL driver, which keeps allocations past its unloading at exit.
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        qputenv("QT_QUICK_BACKEND", "software");
        // Widgets, for the tests of menus.
        instance = std::make_unique<QApplication>(argumentCount, arguments);
        testing::failOnQmlWarnings();
    }
    return *instance;
}

} // namespace tavrilune::x11
