#pragma once

#include <functional>
#include <memory>

#include "app/capture/session/RecordingChrome.h"
#include "app/platform/GlobalHotKeyBackend.h"
#include "app/platform/PanelWindowSystem.h"

class QQmlComponent;
class QQmlEngine;
class QQuickItem;

namespace tavrilune {
class RecordHUDPanel;
}

namespace tavrilune {

class ScreenshotCaptureController;

// The recording chrome as Qt windows: the HUD is a `RecordHUDPanel` showing
// `RecordSessionHUDView.qml` (a scrolling capture's `ScrollingCaptureHUDView.qml`), whose
// keys go to the controller; the frame ring, the countdown and the stitch preview take no
// input and are cut to what they draw, since a clear window without a compositing manager
// would cover the recorded region. The recording's windows are never focused and no
// window manager stacks them, so what is recorded keeps the focus and its place, and
// they stay above it, a full-screen window too.
class QtRecordingChrome final : public RecordingChrome {
public:
    // `sync` makes one round trip to the X server. `hudKeys` takes Space and Escape for
    // the recording HUD, which never has the focus; none gives the HUD the keyboard
    // through the window manager instead.
    QtRecordingChrome(std::shared_ptr<PanelWindowSystem> windowSystem, std::function<void()> sync,
                      std::shared_ptr<GlobalHotKeyBackend> hudKeys);
    ~QtRecordingChrome() override;

    // The controller the HUD shows; set once before the first recording.
    void setController(ScreenshotCaptureController* controller) { controller_ = controller; }

    std::unique_ptr<QWindow> showRecordHUD(const ScreenshotRect& frame) override;
    std::unique_ptr<QWindow> showScrollingHUD(const ScreenshotRect& frame) override;
    std::unique_ptr<QWindow> showScrollPreview(const ScreenshotRect& frame) override;
    std::unique_ptr<QObject> hostScrollPreview(QWindow& panel) override;
    std::unique_ptr<QWindow> showRegionFrame(const ScreenshotRect& frame) override;
    std::unique_ptr<QWindow> showCountdown(std::unique_ptr<QWindow> window, const ScreenshotRect& frame,
                                           int value) override;
    std::unique_ptr<QWindow> showRecordSettings(const ScreenshotRect& frame, QWindow* overlay) override;
    double recordSettingsContentHeight(double width) override;
    void takeDown(std::unique_ptr<QWindow> window) override;
    void sync() override;

private:
    QQmlComponent& component(std::unique_ptr<QQmlComponent>& slot, const char* file);
    // A view of `file` whose `controller` is the controller; none when the component fails.
    std::unique_ptr<QQuickItem> controllerView(std::unique_ptr<QQmlComponent>& slot, const char* file);
    // Shows `content` in `panel` at `frame`, its keys going to the controller.
    std::unique_ptr<QWindow> presentHUD(std::unique_ptr<RecordHUDPanel> panel, std::unique_ptr<QQuickItem> content,
                                        const ScreenshotRect& frame);
    // The settings content with a view model of its own; none when the component fails.
    std::unique_ptr<QQuickItem> makeSettingsContent();

    std::shared_ptr<PanelWindowSystem> windowSystem_;
    std::function<void()> sync_;
    std::shared_ptr<GlobalHotKeyBackend> hudKeys_;
    ScreenshotCaptureController* controller_ = nullptr;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQmlComponent> hudComponent_;
    std::unique_ptr<QQmlComponent> scrollingHUDComponent_;
    std::unique_ptr<QQmlComponent> previewComponent_;
    std::unique_ptr<QQmlComponent> settingsComponent_;
};

} // namespace tavrilune
