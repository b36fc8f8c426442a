#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QSizeF>

#include "app/platform/PanelWindowSystem.h"
#include "core/model/PanelPlacement.h"

class QWindow;

namespace tavrilune {

// What the pin board asks of the floating window of one pin. The board owns it; letting
// go of it releases the window, even from inside one of its own callbacks. Main thread
// only.
class PinWindow {
public:
    struct Content {
        // Already reduced to the pixels the screen needs.
        QImage image;
        // The image's size in points at zoom 1.
        QSizeF contentSize;
        // The image's lower-left corner in the desktop space.
        PanelPoint origin;
    };

    virtual ~PinWindow() = default;

    // Set once by the board after creation: `onActivated` runs when the user presses a
    // button on the pin, `onClose` when the user asks to close it. The window never
    // closes itself.
    virtual void setCallbacks(std::function<void()> onActivated, std::function<void()> onClose) = 0;
    // Shows the window without taking the keyboard.
    virtual void show() = 0;
    // Stacks the window above the others of its layer.
    virtual void raise() = 0;
    // Ends a drag under way and hides the window for good.
    virtual void close() = 0;
    virtual PanelWindowSystem::NativeWindow nativeWindow() const = 0;
    // The toolkit's window, the focus window while the pin holds the keyboard.
    virtual const QWindow* toolkitWindow() const = 0;
};

using PinWindowFactory = std::function<std::unique_ptr<PinWindow>(PinWindow::Content content)>;

} // namespace tavrilune
