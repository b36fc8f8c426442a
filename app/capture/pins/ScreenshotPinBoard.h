#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/capture/pins/PinWindow.h"
#include "app/panels/framework/PanelDesktop.h"
#include "app/platform/PanelWindowSystem.h"
#include "app/platform/PinBoard.h"

class QEvent;
class QObject;

namespace tavrilune {

// Every picture pinned to the screen, one floating window each: at most 12 at once and
// 256 MiB of pixels, each kept at the pixel size its screen needs. The board stacks them
// in its order (the last touched on top), closes them on request and closes the pin
// that holds the keyboard on Escape. Pins are above ordinary windows; while the capture
// overlay is up they are made its transients, the only way to stay above a focused
// full-screen window. One board for the process. Main thread only.
class ScreenshotPinBoard final : public PinBoard {
public:
    struct Dependencies {
        std::shared_ptr<PanelDesktop> desktop;
        std::shared_ptr<PanelWindowSystem> windowSystem;
        PinWindowFactory makeWindow;
    };

    explicit ScreenshotPinBoard(Dependencies dependencies);
    ~ScreenshotPinBoard() override;
    ScreenshotPinBoard(const ScreenshotPinBoard&) = delete;
    ScreenshotPinBoard& operator=(const ScreenshotPinBoard&) = delete;

    bool hasPins() const override { return !pins_.empty(); }
    // Refuses, changing nothing and saying nothing, when 12 pins are open or the
    // picture's cost would take the total past 256 MiB.
    bool pin(const QImage& image, QSizeF displaySize, PanelPoint anchorCenter,
             const std::optional<PanelScreen>& screen) override;

    // The capture overlay's window was mapped, or unmapped.
    void overlayMapped(PanelWindowSystem::NativeWindow overlay);
    void overlayUnmapped();

    // The open pins, bottom first.
    std::vector<const PinWindow*> pins() const;
    // baseLevel + the pin's position; none for a window the board does not hold.
    std::optional<int> level(const PinWindow& window) const;
    std::int64_t totalImageCost() const { return totalImageCost_; }
    bool watchesEscape() const { return escapeFilter_ != nullptr; }

    // Moves the pin to the top; nothing for a window the board does not hold.
    void bringToFront(const PinWindow& window);
    // Closes the window and lets go of it and its cost. A window the board does not
    // hold is closed all the same.
    void remove(PinWindow& window);

private:
    struct Pin {
        std::unique_ptr<PinWindow> window;
        std::int64_t cost = 0;
    };
    class EscapeFilter;

    std::vector<Pin>::iterator find(const PinWindow& window);
    std::optional<PanelScreen> chooseScreen(PanelPoint anchor, const std::optional<PanelScreen>& preferred) const;
    // The window manager's stacking follows the board's order.
    void raiseInOrder();
    bool closesOnEscape(QObject* watched, QEvent* event);
    void stopWatchingEscape();

    Dependencies dependencies_;
    std::vector<Pin> pins_;
    std::int64_t totalImageCost_ = 0;
    std::unique_ptr<EscapeFilter> escapeFilter_;
    std::optional<PanelWindowSystem::NativeWindow> overlay_;
};

} // namespace tavrilune
