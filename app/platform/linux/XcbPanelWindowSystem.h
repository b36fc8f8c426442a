#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <QAbstractNativeEventFilter>
#include <QObject>

#include "app/platform/PanelWindowSystem.h"

namespace tavrilune {

// Panel windows on X11, over the application's own X connection: EWMH states for
// drawers, _NET_ACTIVE_WINDOW for activation, the SHAPE extension's input shapes for
// click-through, WM_TRANSIENT_FOR for stacking above another window, and XInput 2 raw button presses on the root window
// for clicks anywhere (raw events reach every client whatever window or grab takes the press). Without an X connection,
// or without an extension, the matching operation does nothing.
class XcbPanelWindowSystem final : public PanelWindowSystem, private QAbstractNativeEventFilter {
public:
    // `lastHotKeyTime` gives the server time of the latest global hot-key press (0 when
    // none), which activation after a hot key must carry.
    explicit XcbPanelWindowSystem(std::function<xcb_timestamp_t()> lastHotKeyTime = {});
    ~XcbPanelWindowSystem() override;
    XcbPanelWindowSystem(const XcbPanelWindowSystem&) = delete;
    XcbPanelWindowSystem& operator=(const XcbPanelWindowSystem&) = delete;

    bool hasCompositingManager() override;
    void prepareDrawer(NativeWindow window) override;
    void bypassCompositor(NativeWindow window) override;
    bool activate(NativeWindow window) override;
    void setInputRegion(NativeWindow window, const std::optional<std::vector<PixelRect>>& region) override;
    void setVisibleRegion(NativeWindow window, const std::optional<std::vector<PixelRect>>& region) override;
    void setTransientFor(NativeWindow window, std::optional<NativeWindow> parent) override;
    std::unique_ptr<Subscription> watchPointerPresses(std::function<void(PixelPoint)> onPress) override;

    // The newest server time of user input this program has seen, 0 before any.
    xcb_timestamp_t lastUserTime() const;

private:
    class Watch;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void noteUserTime(xcb_timestamp_t time);
    void rawButtonPressed(std::uint32_t button);
    void selectRawPresses(bool select);
    void removeWatcher(int id);
    xcb_atom_t atom(const char* name);
    void setShape(NativeWindow window, std::uint8_t kind, const std::optional<std::vector<PixelRect>>& region);
    bool windowManagerIsRunning();

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    int screenNumber_ = 0;
    std::uint8_t inputOpcode_ = 0;
    bool hasInput_ = false;
    bool hasShape_ = false;
    bool installed_ = false;
    std::function<xcb_timestamp_t()> lastHotKeyTime_;
    xcb_timestamp_t lastUserTime_ = 0;
    std::map<int, std::function<void(PixelPoint)>> watchers_;
    int nextWatcher_ = 1;
    std::map<std::string, xcb_atom_t> atoms_;
    // Owns the queued press calls, so that none runs after this object is gone.
    QObject dispatchContext_;
};

} // namespace tavrilune
