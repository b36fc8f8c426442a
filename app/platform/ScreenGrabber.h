#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "app/platform/PanelScreen.h"
#include "core/support/Geometry.h"

namespace tavrilune {

// One screen of the desktop as a capture sees it.
struct CaptureScreen {
    PanelScreen screen;
    // The screen's rectangle in root pixels (y down, origin at the root's top left).
    Rect rootPixels;
    // Names the display the screen shows; none when the window system does not know the
    // screen, and then it can be neither grabbed nor named.
    std::optional<std::uint32_t> displayIdentifier;

    friend bool operator==(const CaptureScreen&, const CaptureScreen&) = default;
};

// Freezes a whole screen into one image and names the display stably.
class ScreenGrabber {
public:
    // Gets the image in device pixels, tagged with the display's colour space when it
    // has one, or nothing. Runs on the main thread, later, never inside `grab`.
    using Completion = std::function<void(std::optional<QImage>)>;

    virtual ~ScreenGrabber() = default;

    // The screens in the system's order. Main thread.
    virtual std::vector<CaptureScreen> screens() = 0;
    // Reads the screen off the main thread.
    virtual void grab(CaptureScreen screen, Completion completion) = 0;
    // The display's identifier as upper-case 8-4-4-4-12 hexadecimal, the same across
    // launches and mode changes; none for a screen without a display identifier.
    virtual std::optional<std::string> displayUUID(const CaptureScreen& screen) = 0;
    // Gives up what grabs keep for the next one (the memory a screen is read into); the
    // next grab makes it again. Main thread, never waiting for a grab.
    virtual void releaseBuffers() {}
};

} // namespace tavrilune
