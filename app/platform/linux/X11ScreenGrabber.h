#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "app/platform/DisplayGrab.h"
#include "app/platform/ScreenGrabber.h"
#include "app/platform/linux/X11Displays.h"
#include "app/platform/linux/X11RootImage.h"
#include "app/platform/linux/XcbSupport.h"
#include "core/support/MainExecutor.h"
#include "core/support/SerialQueue.h"

namespace tavrilune {

class PlatformInfo;

// Screens are RandR monitors matched to Qt's screens by name; a grab reads the root
// for the monitor's rectangle through MIT-SHM, else with a core GetImage, on a capture
// queue of its own, over a connection of its own.
class X11ScreenGrabber final : public ScreenGrabber {
public:
    X11ScreenGrabber(std::shared_ptr<MainExecutor> mainExecutor, std::shared_ptr<PlatformInfo> platform,
                     DisplayGrab::LogSink log);
    ~X11ScreenGrabber() override;

    std::vector<CaptureScreen> screens() override;
    void grab(CaptureScreen screen, Completion completion) override;
    std::optional<std::string> displayUUID(const CaptureScreen& screen) override;
    void releaseBuffers() override;

    // The grab itself, on the calling thread; `grab` runs it on the capture queue.
    std::optional<QImage> grabNow(const CaptureScreen& screen);

private:
    std::optional<X11Displays::Monitor> monitor(std::uint32_t identifier);

    std::shared_ptr<MainExecutor> mainExecutor_;
    std::shared_ptr<PlatformInfo> platform_;
    DisplayGrab::LogSink log_;
    XcbSupport::Connection connection_;
    xcb_window_t root_ = XCB_NONE;
    // One reader at a time: the capture queue, or a direct caller.
    std::mutex readerMutex_;
    std::unique_ptr<ShmImageReader> reader_;
    // Last, so that it finishes its jobs before anything they use goes.
    SerialQueue queue_{"local.tavrilune.capture"};
};

} // namespace tavrilune
