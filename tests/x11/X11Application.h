#pragma once

#include <QGuiApplication>

namespace tavrilune::x11 {

// The one QGuiApplication of the display tests, on the xcb platform of the private X
// server the tests run in. Created on first use and destroyed after the last test.
QGuiApplication& application();

} // namespace tavrilune::x11
