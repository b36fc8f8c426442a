#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavrilune {

// What floating panels need of the window system beyond what the toolkit offers:
// drawer window states, activation through focus-stealing prevention, input shapes and
// the presses of the pointer anywhere on the desktop. Windows are named by their native
// handle (QWindow::winId()); positions and rectangles are in device pixels, rectangles
// relative to the window and points relative to the virtual screen, both y down.
// Main thread only.
class PanelWindowSystem {
public:
    using NativeWindow = std::uintptr_t;

    struct PixelRect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;

        friend bool operator==(const PixelRect&, const PixelRect&) = default;
    };

    struct PixelPoint {
        int x = 0;
        int y = 0;

        friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
    };

    // Keeps a press handler installed while it lives.
    class Subscription {
    public:
        virtual ~Subscription() = default;
    };

    virtual ~PanelWindowSystem() = default;

    // Whether a compositing manager draws the screen, so that a window with a clear
    // background shows what lies beneath rather than black.
    virtual bool hasCompositingManager() = 0;

    // Marks a window that is about to be shown as a drawer: on every desktop and kept
    // off the task bar and the pager.
    virtual void prepareDrawer(NativeWindow window) = 0;

    // Asks a compositing manager to leave the window's pixels alone, so a full-screen
    // window shows exactly what it draws, without a frame of delay.
    virtual void bypassCompositor(NativeWindow window) = 0;

    // Asks the window manager to give the window the keyboard as a direct user request,
    // dated with the latest user input the program knows of so that focus-stealing
    // prevention lets it through. False when no window manager takes such requests; the
    // caller then activates the toolkit's way.
    virtual bool activate(NativeWindow window) = 0;

    // Limits where the window takes pointer input; nothing outside reaches it and falls
    // through to whatever lies beneath. An empty list takes no input at all, no list
    // restores input everywhere.
    virtual void setInputRegion(NativeWindow window, const std::optional<std::vector<PixelRect>>& region) = 0;

    // Limits what of the window shows on screen: outside the rectangles the screen shows
    // what lies beneath, without a compositing manager too. An empty list shows
    // nothing, no list the whole window.
    virtual void setVisibleRegion(NativeWindow window, const std::optional<std::vector<PixelRect>>& region) = 0;

    // Makes a shown window transient for `parent`: window managers keep a transient
    // above its parent, in the parent's stacking layer, which no raise of an ordinary
    // window reaches. None gives the window back what the toolkit writes for a window
    // without a parent when it shows it: its client leader.
    virtual void setTransientFor(NativeWindow window, std::optional<NativeWindow> parent) = 0;

    // Calls `onPress` for every press of the primary or secondary pointer button
    // anywhere on the desktop (other programs included; wheel and middle presses do not
    // count), with the pointer position at the moment of the press. The call comes later
    // on the main thread, never inside a call of this interface. Nothing when the window
    // system cannot watch presses.
    virtual std::unique_ptr<Subscription> watchPointerPresses(std::function<void(PixelPoint)> onPress) = 0;
};

} // namespace tavrilune
