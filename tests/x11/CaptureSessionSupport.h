#pragma once

#include <QProcess>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "app/capture/overlay/QtCaptureOverlayPanel.h"
#include "app/capture/overlay/QtCursorControl.h"
#include "app/capture/overlay/QtTextInputProbe.h"
#include "app/capture/session/ScreenshotCaptureController.h"
#include "app/platform/linux/LinuxPlatformInfo.h"
#include "app/platform/linux/QtFileDialogs.h"
#include "app/platform/linux/QtMainExecutor.h"
#include "app/platform/linux/QtScheduler.h"
#include "app/platform/linux/X11ScreenGrabber.h"
#include "app/platform/linux/X11WindowList.h"
#include "app/platform/linux/XcbPanelWindowSystem.h"
#include "core/support/Clock.h"
#include "core/support/FileSystem.h"
#include "tests/x11/ClipboardPeer.h"
#include "tests/x11/X11Application.h"

namespace tavrilune::testing {

// A capture session on the real ports, in this process.
class RealCaptureSession {
public:
    class NoDetection final : public UIElementDetection {
    public:
        void detect(const UIElementDetectionRequest&, Completion) override {}
    };

    RealCaptureSession() {
        (void)x11::application();
        const auto executor = std::make_shared<QtMainExecutor>();
        const auto scheduler = std::make_shared<QtScheduler>();
        panel_ = std::make_shared<QtCaptureOverlayPanel>(std::make_shared<XcbPanelWindowSystem>(), scheduler);
        controller_ = std::make_unique<ScreenshotCaptureController>(ScreenshotCaptureController::Dependencies{
            std::make_shared<X11ScreenGrabber>(executor,
                                               std::make_shared<LinuxPlatformInfo>(LinuxPlatformInfo::forThisSession()),
                                               [](DiagnosticLogLevel, std::string_view) {}),
            std::make_shared<X11WindowList>(),
            std::make_shared<QtPanelDesktop>(),
            std::make_shared<NoDetection>(),
            scheduler,
            executor,
            [](std::function<void()> job) { job(); },
            {},
            panel_,
            std::make_shared<QtCursorControl>(),
            nullptr,
            [] { return true; },
            0,
            std::make_shared<QtTextInputProbe>([panel = panel_.get()] { return panel->window(); }),
            std::make_shared<RandomUuidSource>(),
            [this] { ++beeps_; },
            {nullptr, nullptr, std::make_shared<QtFileDialogs>([] { return std::filesystem::temp_directory_path(); }),
             std::make_shared<PosixFileSystem>(), std::make_shared<SystemClock>(),
             [] { return std::filesystem::temp_directory_path(); }}});
        panel_->setController(controller_.get());
    }
    ~RealCaptureSession() { controller_->cancel(); }

    ScreenshotCaptureController& controller() { return *controller_; }
    QtCaptureOverlayPanel& panel() { return *panel_; }
    int beeps() const { return beeps_; }

    // Opens a session and waits until its overlay is on screen.
    void open() {
        controller_->start(false);
        ASSERT_TRUE(processEventsUntil([&] {
            return controller_->phase() == CaptureInteractionState::selecting && panel_->window()->isExposed();
        }));
    }

    // Drags with the left button between two root pixels, as a user would.
    static void drag(QPoint from, QPoint to) {
        const QPoint middle = (from + to) / 2;
        ASSERT_EQ(QProcess::execute("xdotool",
                                    {"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown",
                                     "1", "mousemove", QString::number(middle.x()), QString::number(middle.y()),
                                     "mousemove", QString::number(to.x()), QString::number(to.y()), "mouseup", "1"}),
                  0);
    }

private:
    int beeps_ = 0;
    std::shared_ptr<QtCaptureOverlayPanel> panel_;
    std::unique_ptr<ScreenshotCaptureController> controller_;
};

} // namespace tavrilune::testing
