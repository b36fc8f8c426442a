#pragma once

#include <functional>

namespace tavrilune {

// Threads of the program's own for the work it starts off the main thread, apart from Qt's
// shared pool: Qt's painting and image conversion on the main thread hand parts of a large
// image to that pool and wait for them, so a recognition waiting on its engines or a
// collage decoding its photos there would hold the screen still until they finished.
// As many threads as the cores the program may use.
void runInBackground(std::function<void()> job);

// Returns once nothing started through runInBackground is running or waiting to run.
void waitForBackgroundWork();

} // namespace tavrilune
